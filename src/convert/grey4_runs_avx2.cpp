// The AVX2 four-bit grey runs: 16 source bytes (32 pixels) per step, the
// leftover bytes by the scalar run. A level L goes into each colour field's
// top four bits, which for the 16-bit formats is L times a constant.
#include <immintrin.h>

#include <cstddef>

#include "grey4_runs.h"
#include "records/simd_paths.h"

namespace qnvfw::avx2 {
namespace {

// The 32 levels of 16 source bytes, in pixel order: bits 7-4 of a byte's
// complement, then bits 3-0.
struct Levels32 {
    __m128i first, second;  // pixels 0-15, 16-31
};

QNVFW_AVX2 inline Levels32 LevelsOf(const uint8_t *source) {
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
QNVFW_AVX2 void Grey4ToRgb16Step(const uint8_t *source, uint8_t *out) {
    const Levels32 levels = LevelsOf(source);
    const __m256i multiplier = _mm256_set1_epi16(Multiplier);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out),
                        _mm256_mullo_epi16(_mm256_cvtepu8_epi16(levels.first), multiplier));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 32),
                        _mm256_mullo_epi16(_mm256_cvtepu8_epi16(levels.second), multiplier));
}

// 16 levels x 16 as three equal bytes each: output byte i is level i / 3.
QNVFW_AVX2 inline void StoreGrey24(uint8_t *out, __m128i levels) {
    const __m128i bytes = _mm_slli_epi16(levels, 4);  // levels < 16: no bit crosses a byte
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                     _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16),
                     _mm_shuffle_epi8(bytes, _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 32),
                     _mm_shuffle_epi8(bytes, _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15,
                                                           15)));
}

QNVFW_AVX2 void Grey4ToRgb24Step(const uint8_t *source, uint8_t *out) {
    const Levels32 levels = LevelsOf(source);
    StoreGrey24(out, levels.first);
    StoreGrey24(out + 48, levels.second);
}

template <size_t P, void (*Step)(const uint8_t *, uint8_t *), void (*Scalar)(const uint8_t *, uint8_t *, uint32_t)>
QNVFW_AVX2 void Grey4Steps(const uint8_t *source, uint8_t *destination, uint32_t bytes) {
    uint32_t j = 0;
    for (; j + 16 <= bytes; j += 16) Step(source + j, destination + size_t(j) * 2 * P);
    Scalar(source + j, destination + size_t(j) * 2 * P, bytes - j);
}

}  // namespace

QNVFW_AVX2_ENTRY void Grey4ToRgb555Run(const uint8_t *source, uint8_t *destination, uint32_t bytes) {
    Grey4Steps<2, Grey4ToRgb16Step<0x0842>, qnvfw::Grey4ToRgb555Run>(source, destination, bytes);
}

QNVFW_AVX2_ENTRY void Grey4ToRgb565Run(const uint8_t *source, uint8_t *destination, uint32_t bytes) {
    Grey4Steps<2, Grey4ToRgb16Step<0x1082>, qnvfw::Grey4ToRgb565Run>(source, destination, bytes);
}

QNVFW_AVX2_ENTRY void Grey4ToRgb24Run(const uint8_t *source, uint8_t *destination, uint32_t bytes) {
    Grey4Steps<3, Grey4ToRgb24Step, qnvfw::Grey4ToRgb24Run>(source, destination, bytes);
}

}  // namespace qnvfw::avx2
