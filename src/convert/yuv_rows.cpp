/*
 * Converts two luma rows and the chroma row they share into two mirrored RGB rows, block by block,
 * by table lookup. The three public routines differ only in the packer and pixel size they give
 * one template.
 */
#include "yuv_rows.h"

#include "yuv_pixel_pairs.h"

namespace qnvfw::scalar {

namespace {

// One walk for the three outputs: the chroma terms are looked up once per
// block and serve its four pixels.
template <uint32_t (*Pack)(int32_t, int32_t, int32_t, int32_t), size_t P>
void MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb, const uint8_t *cr,
                   uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    for (uint32_t i = 0; i < pairs; ++i) {
        const YuvBlockTerms terms = YuvBlockTermsOf(cb[i], cr[i]);
        // With `pairs` 4, block 0 puts luma columns 0 and 1 on output pixels 7 and 6, block 3
        // columns 6 and 7 on pixels 1 and 0.
        StoreYuvPairMirrored<Pack, P>(outTop, pairs, i, lumaTop[2 * i], lumaTop[2 * i + 1], terms);
        StoreYuvPairMirrored<Pack, P>(outBottom, pairs, i, lumaBottom[2 * i], lumaBottom[2 * i + 1], terms);
    }
}

}  // namespace

void YuvToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    MirrorRowPair<PackYuvPixelRgb555, 2>(lumaTop, lumaBottom, cb, cr, outTop, outBottom, pairs);
}

void YuvToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    MirrorRowPair<PackYuvPixelRgb565, 2>(lumaTop, lumaBottom, cb, cr, outTop, outBottom, pairs);
}

void YuvToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                             const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    // The size must match the packer: with 2, StorePixel would write bits 0-15 only and lose red.
    MirrorRowPair<PackYuvPixelRgb24, 3>(lumaTop, lumaBottom, cb, cr, outTop, outBottom, pairs);
}

}  // namespace qnvfw::scalar
