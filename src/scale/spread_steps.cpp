#include <cstddef>

#include "scale/pixel_average.h"
#include "scale/steps.h"

namespace qnvfw {
namespace {

// Source pixel x goes to pixel d*x of the target row. Right to left, so a
// row spread onto itself (row 0) reads every pixel before it is covered.
template <int P, int d>
void SpreadRow(const uint8_t *source, uint8_t *target, int32_t a) {
    for (int32_t x = a - 1; x >= 0; --x) CopyPixel<P>(target + size_t(x) * d * P, source + size_t(x) * P);
}

// Every pixel lands at or after its own position, so walking the source
// backwards from its last pixel works in place.
template <int P, int d>
void SpreadFrame(CaptureBuffer *slot, int32_t a, int32_t b) {
    const size_t sourceRowBytes = size_t(a) * P;
    const size_t targetRowBytes = sourceRowBytes * d;
    for (int32_t y = b - 1; y >= 0; --y)
        SpreadRow<P, d>(slot->pixels + size_t(y) * sourceRowBytes, slot->pixels + size_t(y) * d * targetRowBytes, a);
}

}  // namespace

void Spread16By2(CaptureBuffer *slot, int32_t a, int32_t b) { SpreadFrame<2, 2>(slot, a, b); }
void Spread24By2(CaptureBuffer *slot, int32_t a, int32_t b) { SpreadFrame<3, 2>(slot, a, b); }
void Spread16By4(CaptureBuffer *slot, int32_t a, int32_t b) { SpreadFrame<2, 4>(slot, a, b); }
void Spread24By4(CaptureBuffer *slot, int32_t a, int32_t b) { SpreadFrame<3, 4>(slot, a, b); }

}  // namespace qnvfw
