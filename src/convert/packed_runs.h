// Reversing runs of the packed RGB, grey and palettised converters: each
// reads `count` source pixels from `source` onward and writes them, last
// first, as `count` output pixels from `destination` onward. A frame is one
// run per source row (frame_walks.h); a part of a row is the run of the
// matching source pixels. The scalar runs (packed_runs.cpp) are the
// reference; those of the SIMD tiers (packed_runs_kernel.inc,
// palette_runs_sse2.cpp and the AVX-512 palettised frames) write the same
// bytes, touching no byte outside the source and output runs.
#pragma once

#include <cstdint>

#include "qnvfw.h"
#include "simd/tiers.h"

// The packed RGB runs of one tier, in its namespace. The Y800 runs read a
// byte of grey a pixel and write the colour (Y, Y, Y) by the RGB24 rules.
#define QNVFW_DECLARE_PACKED_RUNS(Tier, ns, ...)                                               \
    namespace ns {                                                                            \
    void Rgb555ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count); \
    void Rgb555ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count); \
    void Rgb555ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);  \
    void Rgb24ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);  \
    void Rgb24ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);  \
    void Rgb24ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);   \
    void Y800ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);   \
    void Y800ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);   \
    void Y800ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);    \
    }

// The palettised runs: `palette` holds 256 finished output pixels, RGB555
// or RGB565 words in bits 0-15, RGB24 pixels in bits 0-23. Only the scalar
// reference and SSE2 have runs; SSSE3 and AVX2 have no lookup that beats the
// SSE2 runs' single loads (AVX2's gather is slower).
#define QNVFW_DECLARE_PALETTE_RUNS(Tier, ns, ...)                                                   \
    namespace ns {                                                                                 \
    void Palette8ToRgb16ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,    \
                                   const uint32_t *palette);                                       \
    void Palette8ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,    \
                                   const uint32_t *palette);                                       \
    }

namespace qnvfw {

QNVFW_TIERS(QNVFW_DECLARE_PACKED_RUNS)
QNVFW_DECLARE_PALETTE_RUNS(Scalar, scalar)
QNVFW_DECLARE_PALETTE_RUNS(Sse2, sse2)

namespace avx512 {
// Whole palettised frames: the palette's byte tables are gathered once per
// frame.
void Palette8ToRgb16Frame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void Palette8ToRgb24Frame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
}  // namespace avx512

}  // namespace qnvfw
