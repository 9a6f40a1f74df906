/*
 * Converts camera rows to mirrored RGB one pixel pair at a time, without vector instructions. Two
 * templates hold the loops, one for packed 4:2:2 rows and one for NV12 row pairs; the named
 * routines only fix the byte offsets, the pixel packer and the pixel size. Both work out the
 * chroma terms once per block and hand them with two luma samples to the same store routine, so
 * the formats differ only in where their samples are read.
 */
#include "camera_rows.h"

#include "yuv_pixel_pairs.h"

namespace qnvfw::scalar {

namespace {

// A 4:2:2 row: each 4-byte block holds its two luma samples and its chroma
// pair at the given byte offsets.
template <size_t Y0, size_t U, size_t Y1, size_t V, uint32_t (*Pack)(int32_t, int32_t, int32_t, int32_t), size_t P>
void MirrorRow422(const uint8_t *source, uint8_t *out, uint32_t pairs) {
    for (uint32_t i = 0; i < pairs; ++i) {
        const uint8_t *block = source + size_t(4) * i;
        // The store gets the row's pair count because the target is counted from the row's end:
        // with 4 pairs, block 0 holds columns 0 and 1, which land on pixels 7 and 6.
        StoreYuvPairMirrored<Pack, P>(out, pairs, i, block[Y0], block[Y1], YuvBlockTermsOf(block[U], block[V]));
    }
}

// Handles two luma rows per call because they share one chroma row; zero pairs writes nothing.
template <uint32_t (*Pack)(int32_t, int32_t, int32_t, int32_t), size_t P>
void MirrorRowPairNv12(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *uv, uint8_t *outTop,
                       uint8_t *outBottom, uint32_t pairs) {
    for (uint32_t i = 0; i < pairs; ++i) {
        // One U, V pair colours four pixels: for i = 3, bytes 6 and 7 of uv serve columns 6 and 7
        // of both rows.
        const YuvBlockTerms terms = YuvBlockTermsOf(uv[2 * i], uv[2 * i + 1]);
        StoreYuvPairMirrored<Pack, P>(outTop, pairs, i, lumaTop[2 * i], lumaTop[2 * i + 1], terms);
        StoreYuvPairMirrored<Pack, P>(outBottom, pairs, i, lumaBottom[2 * i], lumaBottom[2 * i + 1], terms);
    }
}

}  // namespace

void Yuy2ToRgb555MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs) {
    MirrorRow422<0, 1, 2, 3, PackYuvPixelRgb555, 2>(source, out, pairs);
}
void Yuy2ToRgb565MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs) {
    MirrorRow422<0, 1, 2, 3, PackYuvPixelRgb565, 2>(source, out, pairs);
}
void Yuy2ToRgb24MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs) {
    MirrorRow422<0, 1, 2, 3, PackYuvPixelRgb24, 3>(source, out, pairs);
}
void UyvyToRgb555MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs) {
    // Offsets are in the order Y0, U, Y1, V, so 1, 0, 3, 2 reads a block stored as U, Y0, V, Y1.
    MirrorRow422<1, 0, 3, 2, PackYuvPixelRgb555, 2>(source, out, pairs);
}
void UyvyToRgb565MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs) {
    MirrorRow422<1, 0, 3, 2, PackYuvPixelRgb565, 2>(source, out, pairs);
}
void UyvyToRgb24MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs) {
    MirrorRow422<1, 0, 3, 2, PackYuvPixelRgb24, 3>(source, out, pairs);
}

void Nv12ToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *uv,
                               uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    MirrorRowPairNv12<PackYuvPixelRgb555, 2>(lumaTop, lumaBottom, uv, outTop, outBottom, pairs);
}
void Nv12ToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *uv,
                               uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    MirrorRowPairNv12<PackYuvPixelRgb565, 2>(lumaTop, lumaBottom, uv, outTop, outBottom, pairs);
}
void Nv12ToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *uv,
                              uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    // The last argument is bytes per output pixel and must match the packer: 3 here, 2 for the
    // 16-bit formats.
    MirrorRowPairNv12<PackYuvPixelRgb24, 3>(lumaTop, lumaBottom, uv, outTop, outBottom, pairs);
}

}  // namespace qnvfw::scalar
