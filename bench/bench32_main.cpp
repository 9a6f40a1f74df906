// qnvfw_bench32: the i686 build of the pixel core timed under Wine, against
// memcpy of the same output bytes in the same process. Google Benchmark has
// no MinGW build here, so this is a plain loop: each case and its memcpy
// take turns in short rounds, and the median of the per-round time ratios is
// reported, which keeps the figure steady while the machine's load drifts.
//
//   qnvfw_bench32 [name-regex]   prints one JSON object per line
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "cases.h"
#include "frame_sets.h"

namespace qnvfw::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Seconds per iteration of `c` over `iterations` iterations.
double TimeIterations(const BenchCase &c, FrameSet &set, int iterations) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < iterations; ++i) {
        const FramePair pair = NextPair(set);
        c.run(pair.input, pair.output);
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / iterations;
}

struct Timing {
    double seconds;  // median per iteration
    double ratio;    // median of the per-round ratios to memcpy
};

Timing Measure(const BenchCase &c, const BenchCase &copy, bool cold) {
    FrameSet set = MakeFrameSet(c.inputBytes, c.outputBytes, cold);
    FrameSet copySet = MakeFrameSet(copy.inputBytes, copy.outputBytes, cold);
    // About 10 ms per round and side, at least two iterations.
    const double once = TimeIterations(c, set, 2);
    const int iterations = std::max(2, int(0.01 / std::max(once, 1e-7)));
    TimeIterations(copy, copySet, iterations);
    constexpr int rounds = 9;
    std::vector<double> ratios, times;
    for (int round = 0; round < rounds; ++round) {
        const double own = TimeIterations(c, set, iterations);
        const double base = TimeIterations(copy, copySet, iterations);
        ratios.push_back(own / base);
        times.push_back(own);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(times.begin(), times.end());
    return {times[rounds / 2], ratios[rounds / 2]};
}

}  // namespace
}  // namespace qnvfw::bench

int main(int argc, char **argv) {
    using namespace qnvfw::bench;
    const std::vector<BenchCase> cases = CoreCases();
    const std::vector<BenchCase> copies = MemcpyCases(cases);
    const std::regex filter(argc > 1 ? argv[1] : ".", std::regex::extended);
    // Let the processor reach its working clock before the first case.
    for (const Clock::time_point start = Clock::now(); Clock::now() - start < std::chrono::milliseconds(300);) {
    }
    for (const BenchCase &c : cases) {
        if (!std::regex_search(c.name, filter)) continue;
        const BenchCase *copy = nullptr;
        for (const BenchCase &candidate : copies)
            if (candidate.outputBytes == c.outputBytes) copy = &candidate;
        for (bool cold : {false, true}) {
            const Timing timing = Measure(c, *copy, cold);
            std::printf("{\"name\": \"%s\", \"row\": \"%s\", \"path\": \"%s\", \"cache\": \"%s\", "
                        "\"seconds\": %.9g, \"ratio_memcpy\": %.4f}\n",
                        c.name.c_str(), c.row.c_str(), c.path.c_str(), cold ? "cold" : "warm", timing.seconds,
                        timing.ratio);
            std::fflush(stdout);
        }
    }
    return 0;
}
