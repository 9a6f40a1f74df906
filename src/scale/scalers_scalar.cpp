// The scalar composite scalers: the steps in their listed order. They are
// the reference that the SIMD versions match byte for byte.
#include "scale/composite_scalers.h"
#include "scale/steps.h"

namespace qnvfw::scalar {

void ScaleNone(CaptureBuffer *, int32_t, int32_t) {}

void ScaleRgb555By2(CaptureBuffer *slot, int32_t w, int32_t h) {
    Spread16By2(slot, w, h);
    FillColumnsRgb555By2(slot, w, h);
    FillRowsRgb555By2(slot, w, h);
}

void ScaleRgb565By2(CaptureBuffer *slot, int32_t w, int32_t h) {
    Spread16By2(slot, w, h);
    FillColumnsRgb565By2(slot, w, h);
    FillRowsRgb565By2(slot, w, h);
}

void ScaleRgb24By2(CaptureBuffer *slot, int32_t w, int32_t h) {
    Spread24By2(slot, w, h);
    FillColumnsRgb24By2(slot, w, h);
    FillRowsRgb24By2(slot, w, h);
}

// Factor 4 is factor 2 twice: the first three steps build the even rows and
// columns, a 2w x 2h grid, which the spacing-2 steps then complete.
void ScaleRgb555By4(CaptureBuffer *slot, int32_t w, int32_t h) {
    Spread16By4(slot, w, h);
    FillColumnsRgb555By4(slot, w, h);
    FillRowsRgb555By4(slot, w, h);
    FillColumnsRgb555By2(slot, 2 * w, 2 * h);
    FillRowsRgb555By2(slot, 2 * w, 2 * h);
}

void ScaleRgb565By4(CaptureBuffer *slot, int32_t w, int32_t h) {
    Spread16By4(slot, w, h);
    FillColumnsRgb565By4(slot, w, h);
    FillRowsRgb565By4(slot, w, h);
    FillColumnsRgb565By2(slot, 2 * w, 2 * h);
    FillRowsRgb565By2(slot, 2 * w, 2 * h);
}

void ScaleRgb24By4(CaptureBuffer *slot, int32_t w, int32_t h) {
    Spread24By4(slot, w, h);
    FillColumnsRgb24By4(slot, w, h);
    FillRowsRgb24By4(slot, w, h);
    FillColumnsRgb24By2(slot, 2 * w, 2 * h);
    FillRowsRgb24By2(slot, 2 * w, 2 * h);
}

}  // namespace qnvfw::scalar
