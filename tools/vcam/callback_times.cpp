/*
 * Sorts durations into fixed-width bins as they arrive, and later walks the bins from the shortest
 * up to find the 99th percentile.
 */
#include "callback_times.h"

#include <algorithm>

namespace vcam {

namespace {

constexpr double kBinsPerMicro = 4;
constexpr size_t kBins = 65536;  // up to 16.384 ms

}  // namespace

void AddCallbackTime(CallbackTimes &times, double micros) {
    if (times.bins.empty()) times.bins.assign(kBins, 0);
    const double bin = std::max(0.0, micros) * kBinsPerMicro;
    // 2.6 microseconds give 10.4, so bin 10, whose upper edge is reported as 2.75.
    ++times.bins[bin >= double(kBins - 1) ? kBins - 1 : size_t(bin)];
    ++times.count;
    times.totalMicros += std::max(0.0, micros);
}

bool SummariseCallbackTimes(const CallbackTimes &times, double &meanMicros, double &p99Micros) {
    if (times.count == 0) return false;
    meanMicros = times.totalMicros / times.count;
    // The smallest duration that at least 99 % of the callbacks did not exceed.
    const uint64_t rank = (uint64_t(times.count) * 99 + 99) / 100;
    // With 150 durations the rank is 149: 148.5 rounded up.
    uint64_t seen = 0;
    size_t bin = 0;
    while (bin + 1 < times.bins.size() && (seen += times.bins[bin]) < rank) ++bin;
    p99Micros = double(bin + 1) / kBinsPerMicro;
    return true;
}

}  // namespace vcam
