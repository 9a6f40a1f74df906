// Durations of the stream callbacks: an exact mean and a 99th percentile
// read from a histogram, so that a long run keeps a fixed amount of memory.
#pragma once

#include <cstdint>
#include <vector>

namespace vcam {

struct CallbackTimes {
    uint32_t count = 0;
    double totalMicros = 0;
    // Quarter-microsecond bins from 0; the last bin also takes every longer
    // duration. Allocated with the first duration.
    std::vector<uint32_t> bins;
};

void AddCallbackTime(CallbackTimes &times, double micros);

// False when no duration has been added. The percentile is the upper edge
// of the bin that holds it.
bool SummariseCallbackTimes(const CallbackTimes &times, double &meanMicros, double &p99Micros);

}  // namespace vcam
