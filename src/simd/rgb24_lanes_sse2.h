// RGB24 pixels in and out of 32-bit SSE2 lanes, for the SSE2 tiers of the
// converters and scalers: SSE2 has no byte shuffle, so 3-byte pixels are
// moved with 64-bit shifts and masks.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "simd/tiers.h"

namespace qnvfw::sse2 {

// Bytes 0-11 (four pixels) as four 32-bit lanes, top bytes 0.
[[gnu::always_inline]] QNVFW_SSE2 inline __m128i Widen24(__m128i v) {
    const __m128i pairs = _mm_unpacklo_epi64(v, _mm_srli_si128(v, 6));  // pixels 0, 1 | 2, 3
    const __m128i even = _mm_and_si128(pairs, _mm_set1_epi64x(0xFFFFFF));
    const __m128i odd = _mm_and_si128(_mm_slli_epi64(pairs, 8), _mm_set1_epi64x(0xFFFFFF00000000));
    return _mm_or_si128(even, odd);
}

// Four 32-bit lanes whose top bytes are 0 as bytes 0-11; bytes 12-15 are 0.
[[gnu::always_inline]] QNVFW_SSE2 inline __m128i Narrow24(__m128i v) {
    const __m128i low = _mm_and_si128(v, _mm_set1_epi64x(0xFFFFFFFF));
    const __m128i high = _mm_srli_epi64(_mm_and_si128(v, _mm_set1_epi64x(int64_t(0xFFFFFFFF00000000))), 8);
    const __m128i pairs = _mm_or_si128(low, high);  // 6 bytes in each half
    return _mm_or_si128(_mm_move_epi64(pairs), _mm_slli_si128(_mm_srli_si128(pairs, 8), 6));
}

// Four runs of 12 bytes (each with bytes 12-15 zero, as Narrow24 leaves
// them) stored back to back as 48 bytes.
[[gnu::always_inline]] QNVFW_SSE2 inline void Store48(uint8_t *out, __m128i a, __m128i b, __m128i c, __m128i d) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 32), _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
}

}  // namespace qnvfw::sse2
