#include <cstddef>

#include "scale/pixel_average.h"
#include "scale/steps.h"

namespace qnvfw {
namespace {

// The handled columns of a row are every g-th one: all columns at spacing
// 2, the even ones at spacing 4 (the odd ones are left to a later step).
template <int P, int g, uint32_t M>
void AverageRowsRun(const uint8_t *above, const uint8_t *below, uint8_t *target, size_t width) {
    for (size_t c = 0; c < width; c += g)
        StorePixel<P>(target + c * P, AveragePixels(LoadPixel<P>(above + c * P), LoadPixel<P>(below + c * P), M));
}

template <int P, int g>
void CopyRowRun(const uint8_t *source, uint8_t *target, size_t width) {
    for (size_t c = 0; c < width; c += g) CopyPixel<P>(target + c * P, source + c * P);
}

// Known rows every d rows: the row halfway between two known ones is their
// average, the one after the last a copy of it.
template <int P, int d, uint32_t M>
void FillRowsFrame(CaptureBuffer *slot, int32_t a, int32_t b) {
    constexpr int g = d / 2;
    const size_t width = size_t(a) * d;
    const size_t rowBytes = width * P;
    for (int32_t y = 0; y + 1 < b; ++y) {
        uint8_t *known = slot->pixels + size_t(y) * d * rowBytes;
        AverageRowsRun<P, g, M>(known, known + d * rowBytes, known + g * rowBytes, width);
    }
    uint8_t *last = slot->pixels + (size_t(b) - 1) * d * rowBytes;
    CopyRowRun<P, g>(last, last + g * rowBytes, width);
}

}  // namespace

void FillRowsRgb555By2(CaptureBuffer *slot, int32_t a, int32_t b) { FillRowsFrame<2, 2, MaskRgb555>(slot, a, b); }
void FillRowsRgb555By4(CaptureBuffer *slot, int32_t a, int32_t b) { FillRowsFrame<2, 4, MaskRgb555>(slot, a, b); }
void FillRowsRgb565By2(CaptureBuffer *slot, int32_t a, int32_t b) { FillRowsFrame<2, 2, MaskRgb565>(slot, a, b); }
void FillRowsRgb565By4(CaptureBuffer *slot, int32_t a, int32_t b) { FillRowsFrame<2, 4, MaskRgb565>(slot, a, b); }
void FillRowsRgb24By2(CaptureBuffer *slot, int32_t a, int32_t b) { FillRowsFrame<3, 2, MaskRgb24>(slot, a, b); }
void FillRowsRgb24By4(CaptureBuffer *slot, int32_t a, int32_t b) { FillRowsFrame<3, 4, MaskRgb24>(slot, a, b); }

}  // namespace qnvfw
