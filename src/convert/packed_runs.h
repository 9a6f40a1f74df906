// Reversing runs of the packed RGB and palettised converters: each reads
// `count` source pixels from `source` onward and writes them, last first, as
// `count` output pixels from `destination` onward. A frame is one run per
// source row (frame_walks.h); a part of a row is the run of the matching
// source pixels. The routines in namespace qnvfw are the scalar reference;
// those in sse2 and avx2 write the same bytes, touching no byte outside the
// source and output runs. The palettised runs have no AVX2 version: AVX2's
// gather is slower than the SSE2 runs' single loads.
#pragma once

#include <cstdint>

#include "qnvfw.h"

namespace qnvfw {

void Rgb555ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb555ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb555ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);

// `palette` holds 256 finished output pixels: RGB555 or RGB565 words in
// bits 0-15, RGB24 pixels in bits 0-23.
void Palette8ToRgb16ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette);
void Palette8ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette);

namespace sse2 {
void Rgb555ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb555ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb555ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Palette8ToRgb16ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette);
void Palette8ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette);
}  // namespace sse2

namespace ssse3 {
void Rgb555ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb555ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb555ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
}  // namespace ssse3

namespace avx2 {
void Rgb555ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb555ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb555ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
}  // namespace avx2

namespace avx512 {
void Rgb555ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb555ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb555ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
void Rgb24ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count);
// Whole palettised frames: the palette's byte tables are gathered once per
// frame.
void Palette8ToRgb16Frame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void Palette8ToRgb24Frame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
}  // namespace avx512

}  // namespace qnvfw
