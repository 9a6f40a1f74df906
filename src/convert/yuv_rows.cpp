#include "yuv_rows.h"

#include <cstddef>

#include "records/pixel_bytes.h"
#include "yuv_tables.h"

namespace qnvfw::scalar {

namespace {

// One walk for the three outputs: the chroma terms are looked up once per
// block and serve its four pixels.
template <uint32_t (*Pack)(int32_t, int32_t, int32_t, int32_t), void (*Store)(uint8_t *, uint32_t),
          size_t P>
void MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb, const uint8_t *cr,
                   uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    for (uint32_t i = 0; i < pairs; ++i) {
        const int32_t red = RedFromCrTable[cr[i]];
        const int32_t green = GreenFromCbTable[cb[i]] + GreenFromCrTable[cr[i]];
        const int32_t blue = BlueFromCbTable[cb[i]];
        // Source columns 2i and 2i + 1 land on output pixels 2(pairs - i) - 1 and 2(pairs - i) - 2.
        const size_t right = (size_t(pairs - i) * 2 - 1) * P;
        const size_t left = right - P;
        Store(outTop + right, Pack(LumaTermTable[lumaTop[2 * i]], red, green, blue));
        Store(outTop + left, Pack(LumaTermTable[lumaTop[2 * i + 1]], red, green, blue));
        Store(outBottom + right, Pack(LumaTermTable[lumaBottom[2 * i]], red, green, blue));
        Store(outBottom + left, Pack(LumaTermTable[lumaBottom[2 * i + 1]], red, green, blue));
    }
}

}  // namespace

void YuvToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    MirrorRowPair<PackYuvPixelRgb555, StorePixel<2>, 2>(lumaTop, lumaBottom, cb, cr, outTop, outBottom, pairs);
}

void YuvToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    MirrorRowPair<PackYuvPixelRgb565, StorePixel<2>, 2>(lumaTop, lumaBottom, cb, cr, outTop, outBottom, pairs);
}

void YuvToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                             const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    MirrorRowPair<PackYuvPixelRgb24, StorePixel<3>, 3>(lumaTop, lumaBottom, cb, cr, outTop, outBottom, pairs);
}

}  // namespace qnvfw::scalar
