/*
 * Converts whole packed RGB or palettised frames by handing each to a single reverse run of w x h
 * pixels, written from the start of the slot's pixels. Rows are taken as back to back, so
 * reversing the run flips the row order and mirrors each row at once: a 2 x 2 frame stored as 0,
 * 1, 2, 3 comes out as 3, 2, 1, 0.
 */
#include "converters.h"
#include "packed_runs.h"

namespace qnvfw {

namespace {

// The frame is one run of w x h pixels.
uint32_t FramePixels(int32_t w, int32_t h) { return uint32_t(w) * uint32_t(h); }

}  // namespace

// The unnamed palette argument keeps the parameter list the same as that of the palettised
// converters.
void ConvertRgb555ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    Rgb555ToRgb555ReverseRun(source, slot->pixels, FramePixels(w, h));
}

void ConvertRgb555ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    Rgb555ToRgb565ReverseRun(source, slot->pixels, FramePixels(w, h));
}

void ConvertRgb555ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    Rgb555ToRgb24ReverseRun(source, slot->pixels, FramePixels(w, h));
}

void ConvertRgb24ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    Rgb24ToRgb555ReverseRun(source, slot->pixels, FramePixels(w, h));
}

void ConvertRgb24ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    Rgb24ToRgb565ReverseRun(source, slot->pixels, FramePixels(w, h));
}

void ConvertRgb24ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    Rgb24ToRgb24ReverseRun(source, slot->pixels, FramePixels(w, h));
}

// No output format is passed in: the palette's entries decide whether the result is RGB555 or
// RGB565.
void ConvertPalette8ToRgb16(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w,
                            int32_t h) {
    Palette8ToRgb16ReverseRun(source, slot->pixels, FramePixels(w, h), palette);
}

void ConvertPalette8ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w,
                            int32_t h) {
    Palette8ToRgb24ReverseRun(source, slot->pixels, FramePixels(w, h), palette);
}

}  // namespace qnvfw
