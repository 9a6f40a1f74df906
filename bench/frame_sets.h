// Buffers that a benchmark case works on. A warm set is one input and one
// output buffer used for every iteration, so both stay in cache. A cold set
// is a ring of input/output pairs whose total is several times the last-level
// cache, so each iteration meets memory that the previous ones have evicted.
// Every cold set is a view of one arena, made once, so that switching
// between cases costs nothing and a 32-bit process does not run out of room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qnvfw::bench {

struct FrameSet {
    size_t inputBytes;
    size_t outputBytes;
    size_t pairBytes;                   // input then output, each from a cache-line boundary
    size_t count;                       // pairs in the ring
    std::shared_ptr<uint8_t[]> memory;  // own buffer (warm) or the shared arena (cold)
    uint8_t *first;                     // the first pair, 64-byte aligned
    size_t next;                        // pair the next iteration uses
};

// Bytes of the last-level cache of this machine (32 MiB when unknown).
size_t LastLevelCacheBytes();

// A set whose buffers hold pseudo-random bytes from a fixed seed.
FrameSet MakeFrameSet(size_t inputBytes, size_t outputBytes, bool cold);

struct FramePair {
    uint8_t *input;
    uint8_t *output;
};

// The pair for this iteration; advances the ring.
FramePair NextPair(FrameSet &set);

// Deterministic filler for test pictures and palettes.
void FillPseudoRandom(uint8_t *bytes, size_t count, uint32_t seed);

}  // namespace qnvfw::bench
