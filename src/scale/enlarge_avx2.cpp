// The AVX2 versions of the composite scalers: the one-pass enlargement with
// each even row expanded 32 bytes at a time and averaged with the row below
// into the odd row while still in registers. Loads and stores stay within
// the rows they serve; the pixels that do not fill a vector are done one by
// one.
#include <immintrin.h>

#include <cstring>

#include "scale/enlarge_walk.h"
#include "scale/packed_pixel.h"
#include "scale/scaler_paths.h"

namespace qnvfw::avx2 {
namespace {

QNVFW_AVX2 inline __m256i Load(const uint8_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
QNVFW_AVX2 inline void Store(uint8_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }
QNVFW_AVX2 inline __m128i Load128(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
QNVFW_AVX2 inline void Store128(uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// The packed average of every 16-bit lane, as AveragePixels.
QNVFW_AVX2 inline __m256i Average16(__m256i a, __m256i b, __m256i mask) {
    return _mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(a, 1), mask),
                            _mm256_and_si256(_mm256_srli_epi16(b, 1), mask));
}

// RGB24 averages are byte by byte: 0x7F7F7F keeps each byte's own bits.
QNVFW_AVX2 inline __m256i Average8(__m256i a, __m256i b) {
    const __m256i mask = _mm256_set1_epi8(0x7F);
    return _mm256_add_epi8(_mm256_and_si256(_mm256_srli_epi16(a, 1), mask),
                           _mm256_and_si256(_mm256_srli_epi16(b, 1), mask));
}
QNVFW_AVX2 inline __m128i Average8(__m128i a, __m128i b) {
    const __m128i mask = _mm_set1_epi8(0x7F);
    return _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(a, 1), mask), _mm_and_si128(_mm_srli_epi16(b, 1), mask));
}

// 32 bytes of the even row at `offset`, and the same bytes of the odd row.
template <bool Average, uint32_t M>
QNVFW_AVX2 inline void StoreRows16(uint8_t *even, const uint8_t *below, uint8_t *odd, size_t offset, __m256i v) {
    Store(even + offset, v);
    Store(odd + offset, Average ? Average16(v, Load(below + offset), _mm256_set1_epi16(int16_t(M))) : v);
}

// Vectors of 16 pixels, each with the pixel after it, from the right; a
// vector's stores land at or after twice its first pixel, past every pixel
// still to be read.
template <uint32_t M, bool Average>
QNVFW_AVX2 void ExpandRows16(const uint8_t *source, uint8_t *even, const uint8_t *below, uint8_t *odd, int32_t w) {
    ExpandLastPixel<2, M, Average>(source, even, below, odd, w);
    const __m256i mask = _mm256_set1_epi16(int16_t(M));
    int32_t x = w - 1;  // pixels x and on are done
    for (; x >= 16; x -= 16) {
        const uint8_t *s = source + size_t(x - 16) * 2;
        const __m256i pixels = Load(s), next = Load(s + 2);
        const __m256i averages = Average16(pixels, next, mask);
        // The unpacks work within 128-bit lanes: pixels 0-3, 8-11 and 4-7, 12-15.
        const __m256i low = _mm256_unpacklo_epi16(pixels, averages);
        const __m256i high = _mm256_unpackhi_epi16(pixels, averages);
        const size_t t = size_t(x - 16) * 4;
        StoreRows16<Average, M>(even, below, odd, t, _mm256_permute2x128_si256(low, high, 0x20));
        StoreRows16<Average, M>(even, below, odd, t + 32, _mm256_permute2x128_si256(low, high, 0x31));
    }
    ExpandPixels<2, M, Average>(source, even, below, odd, x);
}

QNVFW_AVX2 inline __m256i Lanes(const __m128i low, const __m128i high) { return _mm256_set_m128i(high, low); }

// Vectors of 8 pixels with the pixel after them: 48 bytes of enlarged row,
// stored as 32 and 16. Each 16-byte part is shuffled from a 16-byte view of
// the pixels it needs (pixels 0-4, 2-6 and 3-8 of the 9) and from that
// view's averages with the pixel 3 bytes on; -1 picks nothing. All views lie
// within the 27 bytes of the 9 pixels.
QNVFW_AVX2 void ExpandRow24(const uint8_t *source, uint8_t *even, int32_t w) {
    ExpandLastPixel<3, MaskRgb24, false>(source, even, nullptr, even, w);
    const __m256i firstFromPixels = Lanes(_mm_setr_epi8(0, 1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1),
                                          _mm_setr_epi8(-1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1, -1, -1, 9, 10));
    const __m256i firstFromAverages = Lanes(_mm_setr_epi8(-1, -1, -1, 0, 1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6),
                                            _mm_setr_epi8(1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1, -1));
    const __m128i restFromPixels = _mm_setr_epi8(6, -1, -1, -1, 7, 8, 9, -1, -1, -1, 10, 11, 12, -1, -1, -1);
    const __m128i restFromAverages = _mm_setr_epi8(-1, 4, 5, 6, -1, -1, -1, 7, 8, 9, -1, -1, -1, 10, 11, 12);
    int32_t x = w - 1;  // pixels x and on are done
    for (; x >= 8; x -= 8) {
        const uint8_t *s = source + size_t(x - 8) * 3;
        const __m256i pixels = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(s + 6),
                                                   reinterpret_cast<const __m128i *>(s));
        const __m128i rest = Load128(s + 11);  // the last byte of pixel 3, then pixels 4 to 8
        const __m256i averages = Average8(pixels, _mm256_srli_si256(pixels, 3));
        const __m128i restAverages = Average8(rest, _mm_srli_si128(rest, 3));
        uint8_t *t = even + size_t(x - 8) * 6;
        Store(t, _mm256_or_si256(_mm256_shuffle_epi8(pixels, firstFromPixels),
                                 _mm256_shuffle_epi8(averages, firstFromAverages)));
        Store128(t + 32, _mm_or_si128(_mm_shuffle_epi8(rest, restFromPixels),
                                      _mm_shuffle_epi8(restAverages, restFromAverages)));
    }
    ExpandPixels<3, MaskRgb24, false>(source, even, nullptr, even, x);
}

// RGB24 rows are averaged in a pass of their own over whole vectors: the
// 48-byte steps of the expansion would average in 32 and 16.
QNVFW_AVX2 void AverageRows24(const uint8_t *above, const uint8_t *below, uint8_t *target, size_t bytes) {
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) Store(target + i, Average8(Load(above + i), Load(below + i)));
    for (; i < bytes; ++i) target[i] = uint8_t((above[i] >> 1) + (below[i] >> 1));
}

template <uint32_t M>
QNVFW_AVX2_ENTRY void ExpandRowsRgb16(const uint8_t *source, uint8_t *even, const uint8_t *below, uint8_t *odd,
                                      int32_t w) {
    if (below)
        ExpandRows16<M, true>(source, even, below, odd, w);
    else
        ExpandRows16<M, false>(source, even, below, odd, w);
}

QNVFW_AVX2_ENTRY void ExpandRowsRgb24(const uint8_t *source, uint8_t *even, const uint8_t *below, uint8_t *odd,
                                      int32_t w) {
    ExpandRow24(source, even, w);
    if (below)
        AverageRows24(even, below, odd, size_t(w) * 6);
    else
        std::memcpy(odd, even, size_t(w) * 6);
}

constexpr auto By2Rgb555 = EnlargeBy2<2, ExpandRowsRgb16<MaskRgb555>>;
constexpr auto By2Rgb565 = EnlargeBy2<2, ExpandRowsRgb16<MaskRgb565>>;
constexpr auto By2Rgb24 = EnlargeBy2<3, ExpandRowsRgb24>;

}  // namespace

void ScaleRgb555By2(CaptureBuffer *slot, int32_t w, int32_t h) { ScaleBy2<By2Rgb555>(slot, w, h); }
void ScaleRgb565By2(CaptureBuffer *slot, int32_t w, int32_t h) { ScaleBy2<By2Rgb565>(slot, w, h); }
void ScaleRgb24By2(CaptureBuffer *slot, int32_t w, int32_t h) { ScaleBy2<By2Rgb24>(slot, w, h); }
void ScaleRgb555By4(CaptureBuffer *slot, int32_t w, int32_t h) { ScaleBy4<By2Rgb555>(slot, w, h); }
void ScaleRgb565By4(CaptureBuffer *slot, int32_t w, int32_t h) { ScaleBy4<By2Rgb565>(slot, w, h); }
void ScaleRgb24By4(CaptureBuffer *slot, int32_t w, int32_t h) { ScaleBy4<By2Rgb24>(slot, w, h); }

}  // namespace qnvfw::avx2
