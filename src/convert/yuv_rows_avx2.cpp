// The AVX2 row pairs of the planar YUV converters: 16 blocks (32 columns of
// two rows) per step, the leftover blocks by the scalar routine. The terms
// come from yuv_fixed_point.h; sums and saturation work on bytes, one pixel
// per byte: with each chroma term kept as t + 192 (128 to 255), the
// saturating add L + t + 192 stops at 255 where L + t reaches 63, and the
// saturating subtract of 192 stops at 0, so the two give the level clamped
// to 0-63.
#include <immintrin.h>

#include <cstddef>

#include "frame_walks.h"
#include "records/simd_paths.h"
#include "yuv_fixed_point.h"
#include "yuv_rows.h"

namespace qnvfw::avx2 {
namespace {

// A block's terms as t + 192 for each pixel of 32 columns: a byte per
// pixel, the block's term repeated for both of its columns.
struct BlockTerms {
    __m256i red, green, blue;
};

// 16-bit lanes of signed terms (at most 63) as bytes of t + 192, each
// lane's value in both of its bytes (x 257, as t + 192 fits a byte).
QNVFW_AVX2 inline __m256i PerColumn(__m256i signedTerms) {
    return _mm256_mullo_epi16(_mm256_add_epi16(signedTerms, _mm256_set1_epi16(ChromaTermBias)),
                              _mm256_set1_epi16(257));
}

// |term| = (|C - 128| x multiplier) >> 16, signed like C - 128 (psignw also
// zeroes it where C = 128, where it is 0 anyway); the coefficient's sign is
// applied by the caller.
QNVFW_AVX2 inline __m256i SignedMagnitude(__m256i centred, __m256i magnitudeBase, uint16_t multiplier) {
    return _mm256_sign_epi16(_mm256_mulhi_epu16(magnitudeBase, _mm256_set1_epi16(int16_t(multiplier))), centred);
}

// The terms of blocks 0-15 at `cb` and `cr`, for columns 0-31.
QNVFW_AVX2 inline BlockTerms TermsOf(const uint8_t *cb, const uint8_t *cr) {
    const __m256i offset = _mm256_set1_epi16(128);
    const __m256i dCb = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(cb))),
                                         offset);
    const __m256i dCr = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(cr))),
                                         offset);
    const __m256i aCb = _mm256_abs_epi16(dCb), aCr = _mm256_abs_epi16(dCr);
    static_assert(!RedFromCrFixed.negative && GreenFromCbFixed.negative && GreenFromCrFixed.negative &&
                  !BlueFromCbFixed.negative);
    const __m256i red = SignedMagnitude(dCr, aCr, RedFromCrFixed.multiplier);
    const __m256i blue = SignedMagnitude(dCb, aCb, BlueFromCbFixed.multiplier);
    // Both green terms have negative coefficients: green = -(gCb + gCr).
    const __m256i greenNegated = _mm256_add_epi16(SignedMagnitude(dCb, aCb, GreenFromCbFixed.multiplier),
                                                  SignedMagnitude(dCr, aCr, GreenFromCrFixed.multiplier));
    // A blue term of 64 gives the same level as 63, as L >= 0.
    return {PerColumn(red), PerColumn(_mm256_sub_epi16(_mm256_setzero_si256(), greenNegated)),
            PerColumn(_mm256_min_epi16(blue, _mm256_set1_epi16(ChromaTermMax)))};
}

// Luma terms of 32 bytes of luma.
QNVFW_AVX2 inline __m256i LumaTermsOf(const uint8_t *luma) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(luma));
    const __m256i above16 = _mm256_subs_epu8(y, _mm256_set1_epi8(16));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i multiplier = _mm256_set1_epi16(int16_t(LumaTermMultiplier));
    // The unpacks and the pack work within 128-bit lanes, so the pack puts
    // every byte back in its place.
    const __m256i low = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(above16, zero), multiplier);
    const __m256i high = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(above16, zero), multiplier);
    return _mm256_packus_epi16(low, high);
}

struct Levels {
    __m256i red, green, blue;  // 6-bit levels, a byte per pixel
};

QNVFW_AVX2 inline __m256i Level(__m256i luma, __m256i biasedTerm) {
    return _mm256_subs_epu8(_mm256_adds_epu8(luma, biasedTerm), _mm256_set1_epi8(int8_t(ChromaTermBias)));
}

QNVFW_AVX2 inline Levels LevelsOf(__m256i luma, const BlockTerms &terms) {
    return {Level(luma, terms.red), Level(luma, terms.green), Level(luma, terms.blue)};
}

// Bytes shifted by whole 16-bit lanes: the bits that cross into the
// neighbouring byte are masked off with `keep`.
QNVFW_AVX2 inline __m256i ShiftLeft(__m256i v, int bits, uint8_t keep) {
    return _mm256_and_si256(_mm256_slli_epi16(v, bits), _mm256_set1_epi8(int8_t(keep)));
}
QNVFW_AVX2 inline __m256i ShiftRight(__m256i v, int bits, uint8_t keep) {
    return _mm256_and_si256(_mm256_srli_epi16(v, bits), _mm256_set1_epi8(int8_t(keep)));
}

// 32 words, low bytes `low` and high bytes `high` in column order, stored
// mirrored: column 31 first, at `out`.
QNVFW_AVX2 inline void StoreWordsMirrored(uint8_t *out, __m256i low, __m256i high) {
    const __m256i columns0to7and16to23 = _mm256_unpacklo_epi8(low, high);
    const __m256i columns8to15and24to31 = _mm256_unpackhi_epi8(low, high);
    const __m256i reverseWords = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1,  //
                                                  14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    const __m256i right = _mm256_permute2x128_si256(columns8to15and24to31, columns0to7and16to23, 0x31);
    const __m256i left = _mm256_permute2x128_si256(columns8to15and24to31, columns0to7and16to23, 0x20);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm256_shuffle_epi8(right, reverseWords));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 32), _mm256_shuffle_epi8(left, reverseWords));
}

// R5 << 10 | G5 << 5 | B5 with the 5-bit levels the 6-bit ones >> 1.
QNVFW_AVX2 inline void StoreRgb555(uint8_t *out, const Levels &v) {
    const __m256i high = _mm256_or_si256(ShiftLeft(v.red, 1, 0x7C), ShiftRight(v.green, 4, 0x03));
    const __m256i low = _mm256_or_si256(ShiftLeft(v.green, 4, 0xE0), ShiftRight(v.blue, 1, 0x1F));
    StoreWordsMirrored(out, low, high);
}

// R5 << 11 | G5 << 6 | B5: green's 6-bit field holds twice its 5-bit level.
QNVFW_AVX2 inline void StoreRgb565(uint8_t *out, const Levels &v) {
    const __m256i high = _mm256_or_si256(ShiftLeft(v.red, 2, 0xF8), ShiftRight(v.green, 3, 0x07));
    const __m256i low = _mm256_or_si256(ShiftLeft(v.green, 5, 0xC0), ShiftRight(v.blue, 1, 0x1F));
    StoreWordsMirrored(out, low, high);
}

// Bytes blue, green, red, each the 5-bit level x 8, for columns 31 down to
// 0: each 128-bit lane shuffles its 16 columns into 48 bytes, reversed.
QNVFW_AVX2 inline void StoreRgb24(uint8_t *out, const Levels &v) {
    const __m256i blue = ShiftLeft(v.blue, 2, 0xF8), green = ShiftLeft(v.green, 2, 0xF8),
                  red = ShiftLeft(v.red, 2, 0xF8);
    // Output byte 3k + c of a lane's 48 is channel c of its column 15 - k.
    const __m256i masks[3][3] = {
        {_mm256_broadcastsi128_si256(_mm_setr_epi8(15, -1, -1, 14, -1, -1, 13, -1, -1, 12, -1, -1, 11, -1, -1, 10)),
         _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, 15, -1, -1, 14, -1, -1, 13, -1, -1, 12, -1, -1, 11, -1, -1)),
         _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, 15, -1, -1, 14, -1, -1, 13, -1, -1, 12, -1, -1, 11, -1))},
        {_mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, 9, -1, -1, 8, -1, -1, 7, -1, -1, 6, -1, -1, 5, -1)),
         _mm256_broadcastsi128_si256(_mm_setr_epi8(10, -1, -1, 9, -1, -1, 8, -1, -1, 7, -1, -1, 6, -1, -1, 5)),
         _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, 10, -1, -1, 9, -1, -1, 8, -1, -1, 7, -1, -1, 6, -1, -1))},
        {_mm256_broadcastsi128_si256(_mm_setr_epi8(-1, 4, -1, -1, 3, -1, -1, 2, -1, -1, 1, -1, -1, 0, -1, -1)),
         _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, 4, -1, -1, 3, -1, -1, 2, -1, -1, 1, -1, -1, 0, -1)),
         _mm256_broadcastsi128_si256(_mm_setr_epi8(5, -1, -1, 4, -1, -1, 3, -1, -1, 2, -1, -1, 1, -1, -1, 0))},
    };
    for (int part = 0; part < 3; ++part) {
        const __m256i bytes = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(blue, masks[part][0]), _mm256_shuffle_epi8(green, masks[part][1])),
            _mm256_shuffle_epi8(red, masks[part][2]));
        // Columns 16-31 (the high lane) come first in the mirrored row.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * part), _mm256_extracti128_si256(bytes, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 48 + 16 * part), _mm256_castsi256_si128(bytes));
    }
}

// Steps of 16 blocks from the left of the source; their 32 output pixels end
// where the previous step's begin. The blocks that do not fill a step go to
// the scalar routine, whose output is the start of the mirrored rows.
template <size_t P, void (*Store)(uint8_t *, const Levels &), YuvMirrorRowPair Scalar>
QNVFW_AVX2 void MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb, const uint8_t *cr,
                   uint8_t *outTop, uint8_t *outBottom, uint32_t pairs) {
    uint32_t i = 0;
    for (; i + 16 <= pairs; i += 16) {
        const BlockTerms terms = TermsOf(cb + i, cr + i);
        const size_t out = (size_t(pairs - i) * 2 - 32) * P;
        Store(outTop + out, LevelsOf(LumaTermsOf(lumaTop + 2 * size_t(i)), terms));
        Store(outBottom + out, LevelsOf(LumaTermsOf(lumaBottom + 2 * size_t(i)), terms));
    }
    Scalar(lumaTop + 2 * size_t(i), lumaBottom + 2 * size_t(i), cb + i, cr + i, outTop, outBottom, pairs - i);
}

}  // namespace

QNVFW_AVX2_ENTRY void YuvToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                                               const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom,
                                               uint32_t pairs) {
    MirrorRowPair<2, StoreRgb555, qnvfw::YuvToRgb555MirrorRowPair>(lumaTop, lumaBottom, cb, cr, outTop, outBottom,
                                                                    pairs);
}

QNVFW_AVX2_ENTRY void YuvToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                                               const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom,
                                               uint32_t pairs) {
    MirrorRowPair<2, StoreRgb565, qnvfw::YuvToRgb565MirrorRowPair>(lumaTop, lumaBottom, cb, cr, outTop, outBottom,
                                                                    pairs);
}

QNVFW_AVX2_ENTRY void YuvToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom,
                                              uint32_t pairs) {
    MirrorRowPair<3, StoreRgb24, qnvfw::YuvToRgb24MirrorRowPair>(lumaTop, lumaBottom, cb, cr, outTop, outBottom,
                                                                  pairs);
}

}  // namespace qnvfw::avx2
