/*
 * Converts rows of luma and chroma samples to mirrored RGB555, RGB565 or RGB24, one pixel at a
 * time. For each column ChromaAt upsamples the chroma, BgrOf turns it and the luma into a 24-bit
 * pixel, and a packing function reduces that to the output format. MirrorColumns ties these steps
 * together as a template, and a macro stamps out the named functions. The SIMD constants are also
 * defined here.
 */
#include "jpeg_rows.h"

#include <cstddef>

#include "jpeg_fixed_point.h"
#include "jpeg_row_constants.h"
#include "pixel_rules.h"
#include "records/pixel_bytes.h"
#include "simd/word_splat_definition.h"

namespace qnvfw {

QNVFW_JPEG_ROW_WORD_SPLATS(QNVFW_DEFINE_WORD_SPLAT)

}  // namespace qnvfw

namespace qnvfw::scalar {

namespace {

// MirrorColumns takes these as a template argument, so the layout is settled at compile time and
// not tested per pixel.
enum class Sampling { Ycc444, Ycc422, Ycc420, Grey };

struct Chroma {
    int32_t cb, cr;
};

// Sample i of a half-width chroma row, the edge samples standing in past
// the row's `samples`.
inline uint32_t Clamped(uint32_t i, uint32_t samples) { return i < samples ? i : samples - 1; }

// The two roundings differ, so even and odd columns must not share one. Samples 10 and 20 alone
// give 10, 13, 17, 20: column 1 is (30 + 20 + 2) >> 2, column 2 is (60 + 10 + 1) >> 2.
inline int32_t H2v1(const uint8_t *c, uint32_t x, uint32_t samples) {
    const uint32_t i = x / 2;
    const int32_t near3 = 3 * int32_t(c[i]);
    if (x % 2 == 0) return (near3 + c[i == 0 ? 0 : i - 1] + 1) >> 2;
    return (near3 + c[Clamped(i + 1, samples)] + 2) >> 2;
}

// The sum carries a weight of 4 and reaches 1020. H2v2 adds another 4 and shifts by 4 once;
// rounding here as well would change results.
inline int32_t ColumnSum(const uint8_t *near, const uint8_t *far, uint32_t i) {
    return 3 * int32_t(near[i]) + int32_t(far[i]);
}

// With near and far rows both 10, 20 the column sums are 40 and 80, so column 1 gives (120 + 80 +
// 7) >> 4 = 12.
inline int32_t H2v2(const uint8_t *near, const uint8_t *far, uint32_t x, uint32_t samples) {
    const uint32_t i = x / 2;
    const int32_t sum3 = 3 * ColumnSum(near, far, i);
    if (x % 2 == 0) return (sum3 + ColumnSum(near, far, i == 0 ? 0 : i - 1) + 8) >> 4;
    return (sum3 + ColumnSum(near, far, Clamped(i + 1, samples)) + 7) >> 4;
}

template <Sampling S>
inline Chroma ChromaAt(const YccRowSources &row, uint32_t width, uint32_t x) {
    // Rounded up, so an odd last column has its own sample: width 5 has 3 samples, and column 4
    // uses sample 2.
    const uint32_t samples = (width + 1) / 2;
    if constexpr (S == Sampling::Ycc444) return {row.cb[x], row.cr[x]};
    if constexpr (S == Sampling::Ycc422) return {H2v1(row.cb, x, samples), H2v1(row.cr, x, samples)};
    if constexpr (S == Sampling::Ycc420)
        return {H2v2(row.cb, row.cbFar, x, samples), H2v2(row.cr, row.crFar, x, samples)};
    // Neutral chroma: both offsets are 0 and each colour term rounds to 0, without reading the
    // chroma pointers.
    return {128, 128};
}

// Blue in bits 0-7, green 8-15, red 16-23, as libjpeg's BGR decode gives
// the pixel; grey's chroma of 128 gives three times its luma.
inline uint32_t BgrOf(int32_t y, Chroma c) {
    const int32_t dCb = c.cb - 128, dCr = c.cr - 128;
    // Each channel is limited before it is shifted, or an overflow would spill into its neighbour.
    // Luma 255 with Cr 255 gives red 255 + 178 = 433, stored as 255.
    return uint32_t(JpegRangeLimit(y + JpegBlueTerm(dCb))) |
           uint32_t(JpegRangeLimit(y + JpegGreenTerm(dCb, dCr))) << 8 |
           uint32_t(JpegRangeLimit(y + JpegRedTerm(dCr))) << 16;
}

inline uint32_t Rgb24Pixel(uint32_t bgr) { return bgr; }

// `out` is the start of the whole output row whatever `first` is, so a row can be converted in
// pieces: at width 8, columns 6 and 7 land on pixels 1 and 0. `end` must not exceed `width`, or
// the unsigned subtraction wraps.
template <Sampling S, size_t P, uint32_t (*Pack)(uint32_t)>
void MirrorColumns(const YccRowSources &row, uint8_t *out, uint32_t width, uint32_t first, uint32_t end) {
    for (uint32_t x = first; x < end; ++x)
        StorePixel<P>(out + size_t(width - 1 - x) * P, Pack(BgrOf(row.luma[x], ChromaAt<S>(row, width, x))));
}

}  // namespace

// Layout is pasted into the function names and also picks the Sampling enumerator, so the two
// spellings must match.
#define QNVFW_SCALAR_JPEG_ROWS(Layout)                                                                           \
    void Layout##ToRgb555MirrorColumns(const YccRowSources &row, uint8_t *out, uint32_t width, uint32_t first,   \
                                         uint32_t end) {                                                           \
        MirrorColumns<Sampling::Layout, 2, Rgb24ToRgb555Pixel>(row, out, width, first, end);                     \
    }                                                                                                              \
    void Layout##ToRgb565MirrorColumns(const YccRowSources &row, uint8_t *out, uint32_t width, uint32_t first,   \
                                         uint32_t end) {                                                           \
        MirrorColumns<Sampling::Layout, 2, Rgb24ToRgb565Pixel>(row, out, width, first, end);                     \
    }                                                                                                              \
    void Layout##ToRgb24MirrorColumns(const YccRowSources &row, uint8_t *out, uint32_t width, uint32_t first,    \
                                        uint32_t end) {                                                            \
        MirrorColumns<Sampling::Layout, 3, Rgb24Pixel>(row, out, width, first, end);                             \
    }

QNVFW_SCALAR_JPEG_ROWS(Ycc444)
QNVFW_SCALAR_JPEG_ROWS(Ycc422)
QNVFW_SCALAR_JPEG_ROWS(Ycc420)
QNVFW_SCALAR_JPEG_ROWS(Grey)

#undef QNVFW_SCALAR_JPEG_ROWS

}  // namespace qnvfw::scalar
