/*
 * Compares a mode's size products with the 32-bit limit; the byte counts then use unchecked 32-bit
 * arithmetic, so they rely on ModeFits having passed. Both counts split padded from planar input
 * by HasPaddedRows, one covering the whole image, the other stopping at the last byte read.
 */
#include "mode_limits.h"

#include "records.h"

namespace qnvfw {

namespace {

constexpr uint64_t kMax32 = 0xFFFFFFFFu;

bool ProductFits(uint64_t bits, int32_t w, int32_t h) {
    return bits * uint64_t(w) * uint64_t(h) <= kMax32;
}

}  // namespace

bool ModeFits(const CaptureMode &mode) {
    // A negative size would become a huge unsigned factor in ProductFits.
    if (mode.captureWidth <= 0 || mode.captureHeight <= 0 || mode.outputWidth <= 0 || mode.outputHeight <= 0)
        return false;
    // The input check also covers padded rows: a row's bytes, padding
    // included, never exceed its width x bits (4 bytes for one 4-bit pixel).
    return ProductFits(BitsPerPixel(mode.outputFormat), mode.outputWidth, mode.outputHeight) &&
           ProductFits(1, mode.outputWidth, mode.outputHeight) &&
           ProductFits(BitsPerPixel(mode.inputFormat), mode.captureWidth, mode.captureHeight);
}

bool HasPaddedRows(int32_t inputFormat) {
    switch (inputFormat) {
    case PixelFormatPalette8:
    case PixelFormatRgb555:
    case PixelFormatRgb24:
    case PixelFormatGrey4: return true;
    default: return false;
    }
}

uint32_t InputImageBytes(int32_t inputFormat, int32_t w, int32_t h) {
    const uint32_t bits = BitsPerPixel(inputFormat);
    if (HasPaddedRows(inputFormat)) return DibRowBytes(uint32_t(w), bits) * uint32_t(h);
    return bits * uint32_t(w) * uint32_t(h) / 8u;
}

uint32_t InputFrameBytes(int32_t inputFormat, int32_t w, int32_t h) {
    if (HasPaddedRows(inputFormat)) {
        // With no rows, h - 1 below would wrap.
        if (h == 0) return 0;
        const uint32_t bits = BitsPerPixel(inputFormat);
        // RGB24 at 5 x 2 gives 16 + 15 = 31, one byte less than InputImageBytes.
        return DibRowBytes(uint32_t(w), bits) * (uint32_t(h) - 1) + (uint32_t(w) * bits + 7) / 8;
    }
    switch (inputFormat) {
    case PixelFormatYV12:
    case PixelFormatI420:
    case PixelFormatIYUV: {
        const uint32_t pixels = uint32_t(w) * uint32_t(h);
        // The second chroma plane starts pixels / 4 after the first, so 5 x 5 ends at 25 + 6 + 4 =
        // 35.
        const uint32_t chroma = (uint32_t(w) / 2) * (uint32_t(h) / 2);
        return pixels + pixels / 4 + chroma;
    }
    default: return 0;
    }
}

}  // namespace qnvfw
