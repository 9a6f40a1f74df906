// The SSE2 row pairs of the planar YUV converters: 8 blocks (16 columns of
// two rows) per step, the leftover blocks by the scalar routine. The terms
// come from yuv_fixed_point.h; sums and saturation work on bytes, one pixel
// per byte: with each chroma term kept as t + 192 (128 to 255), the
// saturating add L + t + 192 stops at 255 where L + t reaches 63, and the
// saturating subtract of 192 stops at 0, so the two give the level clamped
// to 0-63.
#include <emmintrin.h>

#include <cstddef>

#include "frame_walks.h"
#include "records/rgb24_lanes_sse2.h"
#include "records/simd_paths.h"
#include "yuv_fixed_point.h"
#include "yuv_rows.h"

namespace qnvfw::sse2 {
namespace {

// A block's terms as t + 192 for each pixel of 16 columns: a byte per
// pixel, the block's term repeated for both of its columns.
struct BlockTerms {
    __m128i red, green, blue;
};

// 16-bit lanes of signed terms (at most 63) as bytes of t + 192, each
// lane's value in both of its bytes (x 257, as t + 192 fits a byte).
QNVFW_SSE2 inline __m128i PerColumn(__m128i signedTerms) {
    return _mm_mullo_epi16(_mm_add_epi16(signedTerms, _mm_set1_epi16(ChromaTermBias)), _mm_set1_epi16(257));
}

// floor((C - 128) x multiplier / 65536) as ChromaTermSignedMultiply takes
// it; `centred` is C - 128.
template <uint16_t Multiplier>
QNVFW_SSE2 inline __m128i FlooredTerm(__m128i centred) {
    const __m128i high = _mm_mulhi_epi16(centred, _mm_set1_epi16(int16_t(Multiplier)));
    if constexpr (Multiplier >= 32768) return _mm_add_epi16(high, centred);
    return high;
}

// The terms of blocks 0-7 at `cb` and `cr`, for columns 0-15: each floored
// product is made a truncated one by subtracting `negative` (-1 where
// C < 128).
QNVFW_SSE2 inline BlockTerms TermsOf(const uint8_t *cb, const uint8_t *cr) {
    const __m128i zero = _mm_setzero_si128(), offset = _mm_set1_epi16(128);
    const __m128i dCb = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(cb)), zero), offset);
    const __m128i dCr = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(cr)), zero), offset);
    const __m128i negativeCb = _mm_cmpgt_epi16(zero, dCb), negativeCr = _mm_cmpgt_epi16(zero, dCr);
    static_assert(!RedFromCrFixed.negative && GreenFromCbFixed.negative && GreenFromCrFixed.negative &&
                  !BlueFromCbFixed.negative);
    const __m128i red = _mm_sub_epi16(FlooredTerm<RedFromCrFixed.multiplier>(dCr), negativeCr);
    const __m128i blue = _mm_sub_epi16(FlooredTerm<BlueFromCbFixed.multiplier>(dCb), negativeCb);
    // Both green terms have negative coefficients: green is minus the sum
    // of the two truncated products.
    const __m128i green = _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(negativeCb, negativeCr),
                                                      FlooredTerm<GreenFromCbFixed.multiplier>(dCb)),
                                        FlooredTerm<GreenFromCrFixed.multiplier>(dCr));
    // A blue term of 64 gives the same level as 63, as L >= 0.
    return {PerColumn(red), PerColumn(green), PerColumn(_mm_min_epi16(blue, _mm_set1_epi16(ChromaTermMax)))};
}

// Luma terms of 16 bytes of luma, in column order.
QNVFW_SSE2 inline __m128i LumaTermsOf(const uint8_t *luma) {
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(luma));
    const __m128i above16 = _mm_subs_epu8(y, _mm_set1_epi8(16));
    const __m128i zero = _mm_setzero_si128();
    const __m128i multiplier = _mm_set1_epi16(int16_t(LumaTermMultiplier));
    return _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(above16, zero), multiplier),
                            _mm_mulhi_epu16(_mm_unpackhi_epi8(above16, zero), multiplier));
}

// Luma terms of 16 bytes of luma with the two columns of each block
// swapped (column 2k + 1 in byte 2k). A block's columns share its chroma
// terms, so the pixels come out swapped the same way, and a mirrored row of
// 16-bit pixels is then one dword reversal away.
QNVFW_SSE2 inline __m128i PairSwappedLumaTermsOf(const uint8_t *luma) {
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(luma));
    const __m128i above16 = _mm_subs_epu8(y, _mm_set1_epi8(16));
    const __m128i multiplier = _mm_set1_epi16(int16_t(LumaTermMultiplier));
    const __m128i even = _mm_mulhi_epu16(_mm_and_si128(above16, _mm_set1_epi16(0xFF)), multiplier);
    const __m128i odd = _mm_mulhi_epu16(_mm_srli_epi16(above16, 8), multiplier);
    return _mm_or_si128(_mm_slli_epi16(even, 8), odd);
}

struct Levels {
    __m128i red, green, blue;  // 6-bit levels, a byte per pixel
};

QNVFW_SSE2 inline __m128i Level(__m128i luma, __m128i biasedTerm) {
    return _mm_subs_epu8(_mm_adds_epu8(luma, biasedTerm), _mm_set1_epi8(int8_t(ChromaTermBias)));
}

QNVFW_SSE2 inline Levels LevelsOf(__m128i luma, const BlockTerms &terms) {
    return {Level(luma, terms.red), Level(luma, terms.green), Level(luma, terms.blue)};
}

// Bytes shifted by whole 16-bit lanes: the bits that cross into the
// neighbouring byte are masked off with `keep`.
QNVFW_SSE2 inline __m128i ShiftLeft(__m128i v, int bits, uint8_t keep) {
    return _mm_and_si128(_mm_slli_epi16(v, bits), _mm_set1_epi8(int8_t(keep)));
}
QNVFW_SSE2 inline __m128i ShiftRight(__m128i v, int bits, uint8_t keep) {
    return _mm_and_si128(_mm_srli_epi16(v, bits), _mm_set1_epi8(int8_t(keep)));
}

// 16 words of pair-swapped columns (column 1, 0, 3, 2, ...), low bytes `low`
// and high bytes `high`, stored mirrored: column 15 first, at `out`.
QNVFW_SSE2 inline void StoreWordsMirrored(uint8_t *out, __m128i low, __m128i high) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_shuffle_epi32(_mm_unpackhi_epi8(low, high), 0x1B));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), _mm_shuffle_epi32(_mm_unpacklo_epi8(low, high), 0x1B));
}

// R5 << 10 | G5 << 5 | B5 with the 5-bit levels the 6-bit ones >> 1; the
// levels of pair-swapped columns.
QNVFW_SSE2 inline void StoreRgb555(uint8_t *out, const Levels &v) {
    const __m128i high = _mm_or_si128(ShiftLeft(v.red, 1, 0x7C), ShiftRight(v.green, 4, 0x03));
    const __m128i low = _mm_or_si128(ShiftLeft(v.green, 4, 0xE0), ShiftRight(v.blue, 1, 0x1F));
    StoreWordsMirrored(out, low, high);
}

// R5 << 11 | G5 << 6 | B5: green's 6-bit field holds twice its 5-bit level;
// the levels of pair-swapped columns.
QNVFW_SSE2 inline void StoreRgb565(uint8_t *out, const Levels &v) {
    const __m128i high = _mm_or_si128(ShiftLeft(v.red, 2, 0xF8), ShiftRight(v.green, 3, 0x07));
    const __m128i low = _mm_or_si128(ShiftLeft(v.green, 5, 0xC0), ShiftRight(v.blue, 1, 0x1F));
    StoreWordsMirrored(out, low, high);
}

// Two 6-byte runs in the low bytes of each 64-bit half, as 12 bytes, the
// high half's run first; bytes 12-15 are 0.
QNVFW_SSE2 inline __m128i HighRunFirst(__m128i runs) {
    return _mm_or_si128(_mm_srli_si128(runs, 8), _mm_slli_si128(_mm_move_epi64(runs), 6));
}

// Bytes blue, green, red, each the 5-bit level x 8, for columns 15 down to
// 0. A 16-bit lane holds columns 2j and 2j + 1, which are output as the 6
// bytes (three words) B G | R B | G R of column 2j + 1 then 2j; the words
// are made for all lanes at once, interleaved into one 6-byte run per
// lane, and the runs stored last lane first.
QNVFW_SSE2 inline void StoreRgb24(uint8_t *out, const Levels &v) {
    const __m128i blue = ShiftLeft(v.blue, 2, 0xF8), green = ShiftLeft(v.green, 2, 0xF8),
                  red = ShiftLeft(v.red, 2, 0xF8), zero = _mm_setzero_si128();
    const __m128i lowBytes = _mm_set1_epi16(0xFF), highBytes = _mm_set1_epi16(int16_t(0xFF00));
    const __m128i first = _mm_or_si128(_mm_srli_epi16(blue, 8), _mm_and_si128(green, highBytes));
    const __m128i second = _mm_or_si128(_mm_srli_epi16(red, 8), _mm_slli_epi16(blue, 8));
    const __m128i third = _mm_or_si128(_mm_and_si128(green, lowBytes), _mm_slli_epi16(red, 8));
    const __m128i firstSecondLow = _mm_unpacklo_epi16(first, second),
                  firstSecondHigh = _mm_unpackhi_epi16(first, second);
    const __m128i thirdLow = _mm_unpacklo_epi16(third, zero), thirdHigh = _mm_unpackhi_epi16(third, zero);
    Store48(out, HighRunFirst(_mm_unpackhi_epi32(firstSecondHigh, thirdHigh)),
            HighRunFirst(_mm_unpacklo_epi32(firstSecondHigh, thirdHigh)),
            HighRunFirst(_mm_unpackhi_epi32(firstSecondLow, thirdLow)),
            HighRunFirst(_mm_unpacklo_epi32(firstSecondLow, thirdLow)));
}

// Steps of 8 blocks from the left of the source; their 16 output pixels end
// where the previous step's begin. The blocks that do not fill a step go to
// the scalar routine, whose output is the start of the mirrored rows.
template <size_t P, __m128i (*LumaTerms)(const uint8_t *), void (*Store)(uint8_t *, const Levels &),
          YuvMirrorRowPair Scalar>
QNVFW_SSE2 void MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    uint32_t i = 0;
    for (; i + 8 <= pairs; i += 8) {
        const BlockTerms terms = TermsOf(cb + i, cr + i);
        const size_t out = (size_t(pairs - i) * 2 - 16) * P;
        Store(outTop + out, LevelsOf(LumaTerms(lumaTop + 2 * size_t(i)), terms));
        Store(outBottom + out, LevelsOf(LumaTerms(lumaBottom + 2 * size_t(i)), terms));
    }
    Scalar(lumaTop + 2 * size_t(i), lumaBottom + 2 * size_t(i), cb + i, cr + i, outTop, outBottom, pairs - i);
}

}  // namespace

QNVFW_SSE2_ENTRY void YuvToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                                               const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom,
                                               uint32_t pairs) {
    MirrorRowPair<2, PairSwappedLumaTermsOf, StoreRgb555, qnvfw::YuvToRgb555MirrorRowPair>(
        lumaTop, lumaBottom, cb, cr, outTop, outBottom, pairs);
}

QNVFW_SSE2_ENTRY void YuvToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                                               const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom,
                                               uint32_t pairs) {
    MirrorRowPair<2, PairSwappedLumaTermsOf, StoreRgb565, qnvfw::YuvToRgb565MirrorRowPair>(
        lumaTop, lumaBottom, cb, cr, outTop, outBottom, pairs);
}

QNVFW_SSE2_ENTRY void YuvToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom,
                                              uint32_t pairs) {
    MirrorRowPair<3, LumaTermsOf, StoreRgb24, qnvfw::YuvToRgb24MirrorRowPair>(lumaTop, lumaBottom, cb, cr, outTop,
                                                                             outBottom, pairs);
}

}  // namespace qnvfw::sse2
