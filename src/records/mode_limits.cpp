#include "mode_limits.h"

#include "format_table.h"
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

bool HasPaddedRows(int32_t inputFormat) { return FormatOfCode(inputFormat).paddedRows; }

uint32_t InputImageBytes(int32_t inputFormat, int32_t w, int32_t h) {
    return ImageBytesOf(FormatOfCode(inputFormat), w, h);
}

uint32_t InputFrameBytes(int32_t inputFormat, int32_t w, int32_t h) {
    return FrameBytesOf(FormatOfCode(inputFormat), w, h);
}

}  // namespace qnvfw
