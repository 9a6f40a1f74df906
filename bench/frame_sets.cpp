#include "frame_sets.h"

#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

namespace qnvfw::bench {

size_t LastLevelCacheBytes() {
    size_t largest = 0;
#ifdef _WIN32
    // Wine answers this from the same sysfs files as below.
    DWORD length = 0;
    GetLogicalProcessorInformation(nullptr, &length);
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> info(length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    if (GetLogicalProcessorInformation(info.data(), &length))
        for (const auto &entry : info)
            if (entry.Relationship == RelationCache && entry.Cache.Size > largest) largest = entry.Cache.Size;
#else
    // Linux describes the caches in sysfs; the last index is the largest.
    for (int index = 0; index < 8; ++index) {
        std::ifstream file("/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/size");
        std::string text;
        if (!(file >> text)) break;
        size_t value = std::stoul(text);
        if (text.back() == 'K') value <<= 10;
        if (text.back() == 'M') value <<= 20;
        if (value > largest) largest = value;
    }
#endif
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

namespace {

constexpr size_t Lines(size_t bytes) { return (bytes + 63) / 64 * 64; }

// Noise in a buffer of `bytes` and room to align its start to a cache line.
std::shared_ptr<uint8_t[]> NoiseBuffer(size_t bytes) {
    std::shared_ptr<uint8_t[]> memory(new uint8_t[bytes + 64]);
    FillPseudoRandom(memory.get(), bytes + 64, 1);
    return memory;
}

uint8_t *Aligned(uint8_t *p) { return p + (64 - reinterpret_cast<uintptr_t>(p) % 64) % 64; }

// 4 x the last-level cache, plus room for the largest frame pair.
size_t ArenaBytes() { return 4 * LastLevelCacheBytes() + (size_t(8) << 20); }

const std::shared_ptr<uint8_t[]> &ColdArena() {
    static const std::shared_ptr<uint8_t[]> arena = NoiseBuffer(ArenaBytes());
    return arena;
}

}  // namespace

FrameSet MakeFrameSet(size_t inputBytes, size_t outputBytes, bool cold) {
    // Pairs start on cache-line boundaries, as heap frames usually do.
    const size_t pairBytes = Lines(inputBytes) + Lines(outputBytes);
    FrameSet set{inputBytes, outputBytes, pairBytes, 1, nullptr, nullptr, 0};
    if (cold) {
        set.memory = ColdArena();
        set.count = (4 * LastLevelCacheBytes() + pairBytes - 1) / pairBytes;
    } else {
        set.memory = NoiseBuffer(pairBytes);
    }
    set.first = Aligned(set.memory.get());
    return set;
}

FramePair NextPair(FrameSet &set) {
    uint8_t *base = set.first + set.next * set.pairBytes;
    set.next = (set.next + 1) % set.count;
    return {base, base + Lines(set.inputBytes)};
}

}  // namespace qnvfw::bench
