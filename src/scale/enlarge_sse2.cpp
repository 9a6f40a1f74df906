// The SSE2 versions of the composite scalers: the kernels of enlarge_16_kernel.inc
// and enlarge_24_kernel.inc on 128-bit vectors. SSE2 has no byte shuffle, so the
// RGB24 step widens the pixels to 32-bit lanes and narrows the pairs back
// with shifts and masks.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scale/composite_scalers.h"
#include "scale/enlarge_walk.h"
#include "scale/pixel_average.h"
#include "scale/scaler_constants.h"
#include "simd/rgb24_lanes_sse2.h"

#define QNVFW_SIMD_REGION sse2
#include "simd/region_begin.h"

namespace qnvfw::sse2 {
namespace {

#include "simd/vector_ops_128.inc"
#include "scale/pixel_averages.inc"

inline constexpr bool kAlignedStores16 = false;

inline void Interleave16(V pixels, V averages, V &first, V &second) {
    first = _mm_unpacklo_epi16(pixels, averages);
    second = _mm_unpackhi_epi16(pixels, averages);
}

inline constexpr bool kAlignedStores24 = false;

// Pixel-average pairs as 64-bit lanes of 6 bytes, pixel then average, from
// 32-bit lanes of pixels and of averages (top bytes 0); bytes 6 and 7 are 0.
struct PairLanes {
    V first;   // pairs 0 and 1
    V second;  // pairs 2 and 3
};
inline PairLanes Pair24(V pixels, V averages) {
    // The average's blue byte goes into the pixel's free top byte, its
    // green and red into the next 32-bit lane.
    const V low = Or(pixels, _mm_slli_epi32(averages, 24));
    const V high = _mm_srli_epi32(averages, 8);
    return {_mm_unpacklo_epi32(low, high), _mm_unpackhi_epi32(low, high)};
}

// The four pairs' 24 bytes as bytes 0-15 and 16-23 (bytes 8-15 of the
// second are 0).
struct Bytes24 {
    V first16, last8;
};
inline Bytes24 Join24(PairLanes pairs) {
    const V first12 = Or(_mm_move_epi64(pairs.first), _mm_slli_si128(_mm_srli_si128(pairs.first, 8), 6));
    return {Or(first12, _mm_slli_si128(pairs.second, 12)),
            Or(_mm_srli_si128(_mm_slli_si128(pairs.second, 10), 14), _mm_srli_si128(pairs.second, 6))};
}

// Eight pixels with the pixel after them, read as two 16-byte views within
// their 27 bytes: pixels 0 to 4, and the last byte of pixel 3 with pixels 4
// to 8. Each pixel is widened once; its neighbour's half comes from
// shifting the halves one lane on.
[[gnu::always_inline]] inline Step24 ExpandStep24(const uint8_t *s) {
    const V mask = _mm_set1_epi32(MaskRgb24);
    const V front = Load(s), back = Load(s + 11);
    const V first = Widen24(front);                     // pixels 0-3
    const V second = Widen24(_mm_srli_si128(back, 1));  // pixels 4-7
    const V last = _mm_srli_si128(back, 13);            // pixel 8
    const V firstHalves = And(_mm_srli_epi32(first, 1), mask);
    const V secondHalves = And(_mm_srli_epi32(second, 1), mask);
    const V lastHalf = And(_mm_srli_epi32(last, 1), mask);
    const Bytes24 low = Join24(Pair24(
        first, _mm_add_epi32(firstHalves, Or(_mm_srli_si128(firstHalves, 4), _mm_slli_si128(secondHalves, 12)))));
    const Bytes24 high = Join24(Pair24(
        second, _mm_add_epi32(secondHalves, Or(_mm_srli_si128(secondHalves, 4), _mm_slli_si128(lastHalf, 12)))));
    return {low.first16, Or(low.last8, _mm_slli_si128(high.first16, 8)),
            Or(_mm_srli_si128(high.first16, 8), _mm_slli_si128(high.last8, 8))};
}

}  // namespace

#include "scale/enlarge_16_kernel.inc"
#include "scale/enlarge_24_kernel.inc"

}  // namespace qnvfw::sse2

#include "simd/region_end.h"
