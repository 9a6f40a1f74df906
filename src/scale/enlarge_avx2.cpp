// The AVX2 versions of the composite scalers: the one-pass enlargement with
// rows expanded and averaged 32 bytes at a time. Loads and stores stay within
// the row they serve; the pixels that do not fill a vector are done one by one.
#include <immintrin.h>

#include "scale/enlarge_walk.h"
#include "scale/packed_pixel.h"
#include "scale/scaler_paths.h"

namespace qnvfw::avx2 {
namespace {

QNVFW_AVX2 inline __m256i Load(const uint8_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
QNVFW_AVX2 inline void Store(uint8_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }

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

// Pixel x of the enlarged row from source pixels x / 2 and x / 2 + 1, for the
// pixels left of the vectors.
template <int P, uint32_t M>
void ExpandPixels(const uint8_t *source, uint8_t *target, int32_t count) {
    for (int32_t x = count - 1; x >= 0; --x) {
        const uint32_t left = LoadPixel<P>(source + size_t(x) * P);
        const uint32_t right = LoadPixel<P>(source + size_t(x + 1) * P);
        StorePixel<P>(target + size_t(x) * 2 * P, left);
        StorePixel<P>(target + size_t(x) * 2 * P + P, AveragePixels(left, right, M));
    }
}

// The last pixel has no right neighbour and fills both of its places. Read
// before written, so that a row expanded onto itself keeps it.
template <int P>
void ExpandLastPixel(const uint8_t *source, uint8_t *target, int32_t w) {
    const uint32_t last = LoadPixel<P>(source + size_t(w - 1) * P);
    StorePixel<P>(target + size_t(w - 1) * 2 * P, last);
    StorePixel<P>(target + size_t(w - 1) * 2 * P + P, last);
}

// Vectors of 16 pixels, each with the pixel after it, from the right; a
// vector's stores land at or after twice its first pixel, past every pixel
// still to be read.
template <uint32_t M>
QNVFW_AVX2_ENTRY void ExpandRow16(const uint8_t *source, uint8_t *target, int32_t w) {
    ExpandLastPixel<2>(source, target, w);
    const __m256i mask = _mm256_set1_epi16(int16_t(M));
    int32_t x = w - 1;  // pixels x and on are done
    for (; x >= 16; x -= 16) {
        const uint8_t *s = source + size_t(x - 16) * 2;
        const __m256i pixels = Load(s), next = Load(s + 2);
        const __m256i averages = Average16(pixels, next, mask);
        // The unpacks work within 128-bit lanes: pixels 0-3, 8-11 and 4-7, 12-15.
        const __m256i low = _mm256_unpacklo_epi16(pixels, averages);
        const __m256i high = _mm256_unpackhi_epi16(pixels, averages);
        uint8_t *t = target + size_t(x - 16) * 4;
        Store(t, _mm256_permute2x128_si256(low, high, 0x20));
        Store(t + 32, _mm256_permute2x128_si256(low, high, 0x31));
    }
    ExpandPixels<2, M>(source, target, x);
}

QNVFW_AVX2 inline __m256i Lanes(const __m128i low, const __m128i high) {
    return _mm256_set_m128i(high, low);
}

// Vectors of 8 pixels with the pixel after them: 48 bytes of enlarged row,
// stored as 32 and 16. Each 16-byte part is shuffled from a 16-byte view of
// the pixels it needs (pixels 0-4, 2-6 and 3-8 of the 9) and from that
// view's averages with the pixel 3 bytes on; -1 picks nothing. All views lie
// within the 27 bytes of the 9 pixels.
QNVFW_AVX2_ENTRY void ExpandRow24(const uint8_t *source, uint8_t *target, int32_t w) {
    ExpandLastPixel<3>(source, target, w);
    const __m256i firstFromPixels = Lanes(_mm_setr_epi8(0, 1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1),
                                          _mm_setr_epi8(-1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1, -1, -1, 9, 10));
    const __m256i firstFromAverages = Lanes(_mm_setr_epi8(-1, -1, -1, 0, 1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6),
                                            _mm_setr_epi8(1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1, -1));
    const __m128i restFromPixels = _mm_setr_epi8(6, -1, -1, -1, 7, 8, 9, -1, -1, -1, 10, 11, 12, -1, -1, -1);
    const __m128i restFromAverages = _mm_setr_epi8(-1, 4, 5, 6, -1, -1, -1, 7, 8, 9, -1, -1, -1, 10, 11, 12);
    const __m128i byteMask = _mm_set1_epi8(0x7F);
    int32_t x = w - 1;  // pixels x and on are done
    for (; x >= 8; x -= 8) {
        const uint8_t *s = source + size_t(x - 8) * 3;
        const __m256i pixels = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(s + 6),
                                                   reinterpret_cast<const __m128i *>(s));
        const __m128i rest = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 11));  // pixels 3 (its last byte) to 8
        const __m256i averages = Average8(pixels, _mm256_srli_si256(pixels, 3));
        const __m128i restNext = _mm_srli_si128(rest, 3);
        const __m128i restAverages = _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(rest, 1), byteMask),
                                                  _mm_and_si128(_mm_srli_epi16(restNext, 1), byteMask));
        uint8_t *t = target + size_t(x - 8) * 6;
        Store(t, _mm256_or_si256(_mm256_shuffle_epi8(pixels, firstFromPixels),
                                 _mm256_shuffle_epi8(averages, firstFromAverages)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(t + 32),
                         _mm_or_si128(_mm_shuffle_epi8(rest, restFromPixels),
                                      _mm_shuffle_epi8(restAverages, restFromAverages)));
    }
    ExpandPixels<3, MaskRgb24>(source, target, x);
}

template <uint32_t M>
QNVFW_AVX2_ENTRY void AverageRows16(const uint8_t *above, const uint8_t *below, uint8_t *target, size_t bytes) {
    const __m256i mask = _mm256_set1_epi16(int16_t(M));
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) Store(target + i, Average16(Load(above + i), Load(below + i), mask));
    for (; i < bytes; i += 2)
        StorePixel<2>(target + i, AveragePixels(LoadPixel<2>(above + i), LoadPixel<2>(below + i), M));
}

QNVFW_AVX2_ENTRY void AverageRows24(const uint8_t *above, const uint8_t *below, uint8_t *target, size_t bytes) {
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) Store(target + i, Average8(Load(above + i), Load(below + i)));
    for (; i < bytes; ++i) target[i] = uint8_t((above[i] >> 1) + (below[i] >> 1));
}

constexpr auto By2Rgb555 = EnlargeBy2<2, ExpandRow16<MaskRgb555>, AverageRows16<MaskRgb555>>;
constexpr auto By2Rgb565 = EnlargeBy2<2, ExpandRow16<MaskRgb565>, AverageRows16<MaskRgb565>>;
constexpr auto By2Rgb24 = EnlargeBy2<3, ExpandRow24, AverageRows24>;

}  // namespace

void ScaleRgb555By2(CaptureBuffer *slot, int32_t w, int32_t h) { By2Rgb555(slot->pixels, w, h); }
void ScaleRgb565By2(CaptureBuffer *slot, int32_t w, int32_t h) { By2Rgb565(slot->pixels, w, h); }
void ScaleRgb24By2(CaptureBuffer *slot, int32_t w, int32_t h) { By2Rgb24(slot->pixels, w, h); }

void ScaleRgb555By4(CaptureBuffer *slot, int32_t w, int32_t h) {
    By2Rgb555(slot->pixels, w, h);
    By2Rgb555(slot->pixels, 2 * w, 2 * h);
}
void ScaleRgb565By4(CaptureBuffer *slot, int32_t w, int32_t h) {
    By2Rgb565(slot->pixels, w, h);
    By2Rgb565(slot->pixels, 2 * w, 2 * h);
}
void ScaleRgb24By4(CaptureBuffer *slot, int32_t w, int32_t h) {
    By2Rgb24(slot->pixels, w, h);
    By2Rgb24(slot->pixels, 2 * w, 2 * h);
}

}  // namespace qnvfw::avx2
