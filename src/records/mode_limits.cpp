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
    if (mode.captureWidth <= 0 || mode.captureHeight <= 0 || mode.outputWidth <= 0 || mode.outputHeight <= 0)
        return false;
    return ProductFits(BitsPerPixel(mode.outputFormat), mode.outputWidth, mode.outputHeight) &&
           ProductFits(1, mode.outputWidth, mode.outputHeight) &&
           ProductFits(BitsPerPixel(mode.inputFormat), mode.captureWidth, mode.captureHeight);
}

uint32_t InputFrameBytes(int32_t inputFormat, int32_t w, int32_t h) {
    const uint32_t pixels = uint32_t(w) * uint32_t(h);
    switch (inputFormat) {
    case PixelFormatPalette8: return pixels;
    case PixelFormatRgb555: return 2 * pixels;
    case PixelFormatRgb24: return 3 * pixels;
    case PixelFormatGrey4: return (uint32_t(w) / 2) * uint32_t(h);
    case PixelFormatYV12:
    case PixelFormatI420:
    case PixelFormatIYUV: {
        const uint32_t chroma = (uint32_t(w) / 2) * (uint32_t(h) / 2);
        return pixels + pixels / 4 + chroma;
    }
    default: return 0;
    }
}

}  // namespace qnvfw
