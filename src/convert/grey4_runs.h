// Runs of the four-bit grey converters: each reads `bytes` source bytes from
// `source` onward, two pixels per byte (bits 7-4 first), and writes 2 x
// `bytes` output pixels from `destination` onward in the same order. A
// stored value n is the level 15 - n, counted from white. The scalar runs
// (grey4_runs.cpp) are the reference; those of the SIMD tiers
// (grey4_runs_kernel.inc, grey4_rgb16_runs_kernel.inc) write the same
// bytes, touching no byte outside the source and output runs.
#pragma once

#include <cstdint>

#include "simd/tiers.h"

// The runs of one tier, in its namespace.
#define QNVFW_DECLARE_GREY4_RGB16_RUNS(Tier, ns, ...)                                   \
    namespace ns {                                                                     \
    void Grey4ToRgb555Run(const uint8_t *source, uint8_t *destination, uint32_t bytes); \
    void Grey4ToRgb565Run(const uint8_t *source, uint8_t *destination, uint32_t bytes); \
    }
#define QNVFW_DECLARE_GREY4_RGB24_RUN(Tier, ns, ...)                                   \
    namespace ns {                                                                    \
    void Grey4ToRgb24Run(const uint8_t *source, uint8_t *destination, uint32_t bytes); \
    }

// The tiers with 16-bit runs of their own, as QNVFW_TIERS lists them.
// SSSE3's byte shuffle changes only the RGB24 run's stores: its 16-bit runs
// were SSE2's instructions, so SSSE3 runs SSE2's.
#define QNVFW_GREY4_RGB16_TIERS(X, ...) \
    X(Scalar, scalar, __VA_ARGS__)      \
    X(Sse2, sse2, __VA_ARGS__)          \
    X(Avx2, avx2, __VA_ARGS__)          \
    X(Avx512, avx512, __VA_ARGS__)

namespace qnvfw {

// Grey pixels of a level 0-15: the level in the top four bits of every
// colour field, the field's low bits 0.
inline uint32_t Grey4LevelToRgb555(uint32_t level) { return level << 11 | level << 6 | level << 1; }
inline uint32_t Grey4LevelToRgb565(uint32_t level) { return level << 12 | level << 7 | level << 1; }
inline uint32_t Grey4LevelToRgb24(uint32_t level) { return level << 20 | level << 12 | level << 4; }

QNVFW_GREY4_RGB16_TIERS(QNVFW_DECLARE_GREY4_RGB16_RUNS)
QNVFW_TIERS(QNVFW_DECLARE_GREY4_RGB24_RUN)

// AVX2's 16-bit runs hand what does not fill a step to the narrower tier,
// whose runs these are.
namespace ssse3 {
using sse2::Grey4ToRgb555Run;
using sse2::Grey4ToRgb565Run;
}  // namespace ssse3

}  // namespace qnvfw
