// Reversing runs of the packed RGB and palettised converters: each reads
// `count` source pixels from `source` onward and writes them, last first, as
// `count` output pixels from `destination` onward. A frame is one run per
// source row (frame_walks.h); a part of a row is the run of the matching
// source pixels. The routines in namespace qnvfw are the scalar reference;
// those of the SIMD tiers (packed_runs_kernel.inc, palette_runs_sse2.cpp and
// the AVX-512 palettised frames) write the same bytes, touching no byte
// outside the source and output runs.
#pragma once

#include <cstdint>

#include "qnvfw.h"

namespace qnvfw {

#include "packed_run_routines.inc"

// `palette` holds 256 finished output pixels: RGB555 or RGB565 words in
// bits 0-15, RGB24 pixels in bits 0-23.
void Palette8ToRgb16ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette);
void Palette8ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette);

namespace sse2 {
#include "packed_run_routines.inc"
void Palette8ToRgb16ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette);
void Palette8ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette);
}  // namespace sse2

namespace ssse3 {
#include "packed_run_routines.inc"
}  // namespace ssse3

namespace avx2 {
#include "packed_run_routines.inc"
}  // namespace avx2

namespace avx512 {
#include "packed_run_routines.inc"
// Whole palettised frames: the palette's byte tables are gathered once per
// frame.
void Palette8ToRgb16Frame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void Palette8ToRgb24Frame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
}  // namespace avx512

}  // namespace qnvfw
