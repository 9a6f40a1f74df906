#include <cstddef>

#include "scale/pixel_average.h"
#include "scale/steps.h"

namespace qnvfw {
namespace {

// A row with known pixels at every d-th column: the pixel halfway between
// two known ones is their average, the one after the last a copy of it.
template <int P, int d, uint32_t M>
void FillColumnsRow(uint8_t *row, int32_t a) {
    constexpr size_t known = size_t(d) * P;
    constexpr size_t half = known / 2;
    for (int32_t k = 0; k + 1 < a; ++k) {
        uint8_t *left = row + size_t(k) * known;
        StorePixel<P>(left + half, AveragePixels(LoadPixel<P>(left), LoadPixel<P>(left + known), M));
    }
    uint8_t *last = row + (size_t(a) - 1) * known;
    CopyPixel<P>(last + half, last);
}

template <int P, int d, uint32_t M>
void FillColumnsFrame(CaptureBuffer *slot, int32_t a, int32_t b) {
    const size_t rowBytes = size_t(a) * d * P;
    for (int32_t y = 0; y < b; ++y) FillColumnsRow<P, d, M>(slot->pixels + size_t(y) * d * rowBytes, a);
}

}  // namespace

void FillColumnsRgb555By2(CaptureBuffer *slot, int32_t a, int32_t b) { FillColumnsFrame<2, 2, MaskRgb555>(slot, a, b); }
void FillColumnsRgb555By4(CaptureBuffer *slot, int32_t a, int32_t b) { FillColumnsFrame<2, 4, MaskRgb555>(slot, a, b); }
void FillColumnsRgb565By2(CaptureBuffer *slot, int32_t a, int32_t b) { FillColumnsFrame<2, 2, MaskRgb565>(slot, a, b); }
void FillColumnsRgb565By4(CaptureBuffer *slot, int32_t a, int32_t b) { FillColumnsFrame<2, 4, MaskRgb565>(slot, a, b); }
void FillColumnsRgb24By2(CaptureBuffer *slot, int32_t a, int32_t b) { FillColumnsFrame<3, 2, MaskRgb24>(slot, a, b); }
void FillColumnsRgb24By4(CaptureBuffer *slot, int32_t a, int32_t b) { FillColumnsFrame<3, 4, MaskRgb24>(slot, a, b); }

}  // namespace qnvfw
