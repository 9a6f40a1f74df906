// The frame converters that the ConverterTable names. Each is a
// FrameConverter: it writes the w x h frame in its output format to the
// start of slot->pixels, reading of the slot only `pixels`.
#pragma once

#include <cstdint>

#include "qnvfw.h"

namespace qnvfw {

// Packed RGB and palettised input: the whole pixel order reversed, so the
// bottom-up bitmap comes out top row first with every row mirrored. Source
// rows of packed, palettised and four-bit input are padded to whole 32-bit
// words, as in every uncompressed bitmap; the padding is never read.
void ConvertRgb555ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertRgb555ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertRgb555ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertRgb24ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertRgb24ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertRgb24ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
// The palette already holds finished output pixels, so one routine serves
// RGB555 and RGB565.
void ConvertPalette8ToRgb16(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertPalette8ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);

// Planar YUV 4:2:0, columns mirrored. Yuv420 reads Cb then Cr after the
// luma plane (I420, IYUV); Yv12 reads Cr then Cb.
void ConvertYuv420ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertYuv420ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertYuv420ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertYv12ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertYv12ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertYv12ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);

// Four-bit grey, pixel order kept: h rows of w pixels, two a byte.
void ConvertGrey4ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertGrey4ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertGrey4ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);

}  // namespace qnvfw
