// The SSE2 four-bit grey runs: 16 source bytes (32 pixels) per step, the
// leftover bytes by the scalar run. A level L goes into each colour field's
// top four bits, which for the 16-bit formats is L times a constant.
#include <emmintrin.h>

#include <cstddef>

#include "grey4_runs.h"
#include "records/rgb24_lanes_sse2.h"
#include "records/simd_paths.h"

namespace qnvfw::sse2 {
namespace {

QNVFW_SSE2 inline void Store(uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// The 32 levels of 16 source bytes, in pixel order: bits 7-4 of a byte's
// complement, then bits 3-0.
struct Levels32 {
    __m128i first, second;  // pixels 0-15, 16-31
};

QNVFW_SSE2 inline Levels32 LevelsOf(const uint8_t *source) {
    const __m128i complement = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(source)),
                                             _mm_set1_epi8(-1));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(complement, 4), nibble);
    const __m128i low = _mm_and_si128(complement, nibble);
    return {_mm_unpacklo_epi8(high, low), _mm_unpackhi_epi8(high, low)};
}

// L << 11 | L << 6 | L << 1 (RGB555) and L << 12 | L << 7 | L << 1 (RGB565)
// as one product: the three fields never overlap.
template <int16_t Multiplier>
QNVFW_SSE2 void Grey4ToRgb16Step(const uint8_t *source, uint8_t *out) {
    const Levels32 levels = LevelsOf(source);
    const __m128i zero = _mm_setzero_si128(), multiplier = _mm_set1_epi16(Multiplier);
    Store(out, _mm_mullo_epi16(_mm_unpacklo_epi8(levels.first, zero), multiplier));
    Store(out + 16, _mm_mullo_epi16(_mm_unpackhi_epi8(levels.first, zero), multiplier));
    Store(out + 32, _mm_mullo_epi16(_mm_unpacklo_epi8(levels.second, zero), multiplier));
    Store(out + 48, _mm_mullo_epi16(_mm_unpackhi_epi8(levels.second, zero), multiplier));
}

// Four lanes of a byte repeated four times as 12 bytes of three.
QNVFW_SSE2 inline __m128i Pixels24(__m128i quads) { return Narrow24(_mm_and_si128(quads, _mm_set1_epi32(0xFFFFFF))); }

// 16 levels x 16 as three equal bytes each: every byte spread over a 32-bit
// lane, the top byte dropped.
QNVFW_SSE2 inline void StoreGrey24(uint8_t *out, __m128i levels) {
    const __m128i bytes = _mm_slli_epi16(levels, 4);  // levels < 16: no bit crosses a byte
    const __m128i pairsLow = _mm_unpacklo_epi8(bytes, bytes), pairsHigh = _mm_unpackhi_epi8(bytes, bytes);
    Store48(out, Pixels24(_mm_unpacklo_epi16(pairsLow, pairsLow)), Pixels24(_mm_unpackhi_epi16(pairsLow, pairsLow)),
            Pixels24(_mm_unpacklo_epi16(pairsHigh, pairsHigh)), Pixels24(_mm_unpackhi_epi16(pairsHigh, pairsHigh)));
}

QNVFW_SSE2 void Grey4ToRgb24Step(const uint8_t *source, uint8_t *out) {
    const Levels32 levels = LevelsOf(source);
    StoreGrey24(out, levels.first);
    StoreGrey24(out + 48, levels.second);
}

template <size_t P, void (*Step)(const uint8_t *, uint8_t *), void (*Scalar)(const uint8_t *, uint8_t *, uint32_t)>
QNVFW_SSE2 void Grey4Steps(const uint8_t *source, uint8_t *destination, uint32_t bytes) {
    uint32_t j = 0;
    for (; j + 16 <= bytes; j += 16) Step(source + j, destination + size_t(j) * 2 * P);
    Scalar(source + j, destination + size_t(j) * 2 * P, bytes - j);
}

}  // namespace

QNVFW_SSE2_ENTRY void Grey4ToRgb555Run(const uint8_t *source, uint8_t *destination, uint32_t bytes) {
    Grey4Steps<2, Grey4ToRgb16Step<0x0842>, qnvfw::Grey4ToRgb555Run>(source, destination, bytes);
}

QNVFW_SSE2_ENTRY void Grey4ToRgb565Run(const uint8_t *source, uint8_t *destination, uint32_t bytes) {
    Grey4Steps<2, Grey4ToRgb16Step<0x1082>, qnvfw::Grey4ToRgb565Run>(source, destination, bytes);
}

QNVFW_SSE2_ENTRY void Grey4ToRgb24Run(const uint8_t *source, uint8_t *destination, uint32_t bytes) {
    Grey4Steps<3, Grey4ToRgb24Step, qnvfw::Grey4ToRgb24Run>(source, destination, bytes);
}

}  // namespace qnvfw::sse2
