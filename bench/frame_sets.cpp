#include "frame_sets.h"

#include <cstring>
#include <fstream>
#include <string>

namespace qnvfw::bench {

size_t LastLevelCacheBytes() {
    // Linux describes the caches in sysfs; the last index is the largest.
    size_t largest = 0;
    for (int index = 0; index < 8; ++index) {
        std::ifstream file("/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/size");
        std::string text;
        if (!(file >> text)) break;
        size_t value = std::stoul(text);
        if (text.back() == 'K') value <<= 10;
        if (text.back() == 'M') value <<= 20;
        if (value > largest) largest = value;
    }
    return largest ? largest : size_t(32) << 20;
}

void FillPseudoRandom(uint8_t *bytes, size_t count, uint32_t seed) {
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = uint8_t(state >> 24);
    }
}

FrameSet MakeFrameSet(size_t inputBytes, size_t outputBytes, bool cold) {
    // Pairs start on cache-line boundaries, as heap frames usually do.
    const size_t pairBytes = (inputBytes + 63) / 64 * 64 + (outputBytes + 63) / 64 * 64;
    size_t count = 1;
    if (cold) count = (4 * LastLevelCacheBytes() + pairBytes - 1) / pairBytes;
    FrameSet set{inputBytes, outputBytes, count, std::unique_ptr<uint8_t[]>(new uint8_t[count * pairBytes + 64]), 0};
    // Every pair holds the same noise: filling one and copying it is quick
    // enough to remake a cold set whenever Google Benchmark returns to it.
    FillPseudoRandom(set.memory.get(), pairBytes + 64, 1);
    for (size_t pair = 1; pair < count; ++pair)
        std::memcpy(set.memory.get() + pair * pairBytes, set.memory.get(), pairBytes + 64);
    return set;
}

FramePair NextPair(FrameSet &set) {
    const size_t inputSpan = (set.inputBytes + 63) / 64 * 64;
    const size_t pairBytes = inputSpan + (set.outputBytes + 63) / 64 * 64;
    uint8_t *base = set.memory.get();
    base += (64 - reinterpret_cast<uintptr_t>(base) % 64) % 64 + set.next * pairBytes;
    set.next = (set.next + 1) % set.count;
    return {base, base + inputSpan};
}

}  // namespace qnvfw::bench
