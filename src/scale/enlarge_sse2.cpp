// The SSE2 versions of the composite scalers: the one-pass enlargement with
// each even row expanded 16 bytes at a time and averaged with the row below
// into the odd row while still in registers. Loads and stores stay within
// the rows they serve; the pixels that do not fill a vector are done one by
// one.
#include <emmintrin.h>

#include <cstring>

#include "records/rgb24_lanes_sse2.h"
#include "scale/enlarge_walk.h"
#include "scale/packed_pixel.h"
#include "scale/scaler_paths.h"

namespace qnvfw::sse2 {
namespace {

QNVFW_SSE2 inline __m128i Load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
QNVFW_SSE2 inline void Store(uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
QNVFW_SSE2 inline void Store64(uint8_t *p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i *>(p), v); }

// The packed average of every 16-bit lane, as AveragePixels.
QNVFW_SSE2 inline __m128i Average16(__m128i a, __m128i b, __m128i mask) {
    return _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(a, 1), mask), _mm_and_si128(_mm_srli_epi16(b, 1), mask));
}

// RGB24 averages are byte by byte: 0x7F7F7F keeps each byte's own bits.
QNVFW_SSE2 inline __m128i Average8(__m128i a, __m128i b) {
    const __m128i mask = _mm_set1_epi8(0x7F);
    return _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(a, 1), mask), _mm_and_si128(_mm_srli_epi16(b, 1), mask));
}

// 16 bytes of the even row at `offset`, and the same bytes of the odd row.
template <bool Average, uint32_t M>
QNVFW_SSE2 inline void StoreRows16(uint8_t *even, const uint8_t *below, uint8_t *odd, size_t offset, __m128i v) {
    Store(even + offset, v);
    Store(odd + offset, Average ? Average16(v, Load(below + offset), _mm_set1_epi16(int16_t(M))) : v);
}

// Vectors of 8 pixels, each with the pixel after it, from the right; a
// vector's stores land at or after twice its first pixel, past every pixel
// still to be read.
template <uint32_t M, bool Average>
QNVFW_SSE2 void ExpandRows16(const uint8_t *source, uint8_t *even, const uint8_t *below, uint8_t *odd, int32_t w) {
    ExpandLastPixel<2, M, Average>(source, even, below, odd, w);
    const __m128i mask = _mm_set1_epi16(int16_t(M));
    int32_t x = w - 1;  // pixels x and on are done
    for (; x >= 8; x -= 8) {
        const uint8_t *s = source + size_t(x - 8) * 2;
        const __m128i pixels = Load(s), next = Load(s + 2);
        const __m128i averages = Average16(pixels, next, mask);
        const size_t t = size_t(x - 8) * 4;
        StoreRows16<Average, M>(even, below, odd, t, _mm_unpacklo_epi16(pixels, averages));
        StoreRows16<Average, M>(even, below, odd, t + 16, _mm_unpackhi_epi16(pixels, averages));
    }
    ExpandPixels<2, M, Average>(source, even, below, odd, x);
}

// Pixel-average pairs as 64-bit lanes of 6 bytes, pixel then average, from
// 32-bit lanes of pixels and of averages (top bytes 0); bytes 6 and 7 are 0.
struct PairLanes {
    __m128i first;   // pairs 0 and 1
    __m128i second;  // pairs 2 and 3
};
QNVFW_SSE2 inline PairLanes Pair24(__m128i pixels, __m128i averages) {
    // The average's blue byte goes into the pixel's free top byte, its
    // green and red into the next 32-bit lane.
    const __m128i low = _mm_or_si128(pixels, _mm_slli_epi32(averages, 24));
    const __m128i high = _mm_srli_epi32(averages, 8);
    return {_mm_unpacklo_epi32(low, high), _mm_unpackhi_epi32(low, high)};
}

// The four pairs' 24 bytes as bytes 0-15 and 16-23.
struct Bytes24 {
    __m128i first16, last8;
};
QNVFW_SSE2 inline Bytes24 Join24(PairLanes pairs) {
    const __m128i first12 = _mm_or_si128(_mm_move_epi64(pairs.first),
                                         _mm_slli_si128(_mm_srli_si128(pairs.first, 8), 6));
    return {_mm_or_si128(first12, _mm_slli_si128(pairs.second, 12)),
            _mm_or_si128(_mm_srli_si128(_mm_slli_si128(pairs.second, 10), 14), _mm_srli_si128(pairs.second, 6))};
}

// The four pairs' 24 bytes, stored as 16 and 8.
QNVFW_SSE2 inline void StorePairs24(uint8_t *t, __m128i pixels, __m128i averages) {
    const Bytes24 bytes = Join24(Pair24(pixels, averages));
    Store(t, bytes.first16);
    Store64(t + 16, bytes.last8);
}

// Vectors of 8 pixels with the pixel after them, read as two 16-byte views
// within their 27 bytes: pixels 0 to 4, and the last byte of pixel 3 with
// pixels 4 to 8. Each pixel is widened once; its neighbour's half comes from
// shifting the halves one lane on.
QNVFW_SSE2 void ExpandRow24(const uint8_t *source, uint8_t *even, int32_t w) {
    ExpandLastPixel<3, MaskRgb24, false>(source, even, nullptr, even, w);
    const __m128i mask = _mm_set1_epi32(MaskRgb24);
    int32_t x = w - 1;  // pixels x and on are done
    for (; x >= 8; x -= 8) {
        const uint8_t *s = source + size_t(x - 8) * 3;
        const __m128i front = Load(s), back = Load(s + 11);
        const __m128i first = Widen24(front);                     // pixels 0-3
        const __m128i second = Widen24(_mm_srli_si128(back, 1));  // pixels 4-7
        const __m128i last = _mm_srli_si128(back, 13);            // pixel 8
        const __m128i firstHalves = _mm_and_si128(_mm_srli_epi32(first, 1), mask);
        const __m128i secondHalves = _mm_and_si128(_mm_srli_epi32(second, 1), mask);
        const __m128i lastHalf = _mm_and_si128(_mm_srli_epi32(last, 1), mask);
        const __m128i firstAverages = _mm_add_epi32(
            firstHalves, _mm_or_si128(_mm_srli_si128(firstHalves, 4), _mm_slli_si128(secondHalves, 12)));
        const __m128i secondAverages = _mm_add_epi32(
            secondHalves, _mm_or_si128(_mm_srli_si128(secondHalves, 4), _mm_slli_si128(lastHalf, 12)));
        uint8_t *t = even + size_t(x - 8) * 6;
        StorePairs24(t, first, firstAverages);
        StorePairs24(t + 24, second, secondAverages);
    }
    ExpandPixels<3, MaskRgb24, false>(source, even, nullptr, even, x);
}

// RGB24 rows are averaged in a pass of their own over whole vectors: the
// 48-byte steps of the expansion would average in 16 and 8.
QNVFW_SSE2 void AverageRows24(const uint8_t *above, const uint8_t *below, uint8_t *target, size_t bytes) {
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) Store(target + i, Average8(Load(above + i), Load(below + i)));
    for (; i < bytes; ++i) target[i] = uint8_t((above[i] >> 1) + (below[i] >> 1));
}

template <uint32_t M>
QNVFW_SSE2_ENTRY void ExpandRowsRgb16(const uint8_t *source, uint8_t *even, const uint8_t *below, uint8_t *odd,
                                      int32_t w) {
    if (below)
        ExpandRows16<M, true>(source, even, below, odd, w);
    else
        ExpandRows16<M, false>(source, even, below, odd, w);
}

QNVFW_SSE2_ENTRY void ExpandRowsRgb24(const uint8_t *source, uint8_t *even, const uint8_t *below, uint8_t *odd,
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

}  // namespace qnvfw::sse2
