// The AVX2 versions of the composite scalers: the kernels of enlarge_16.inc
// and enlarge_24.inc on 256-bit vectors. The unpacks and pshufb work within
// 128-bit lanes, so the 16-bit pairs swap lane halves after the unpack and
// the RGB24 step loads its two 16-byte views into the two lanes.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scale/enlarge_walk.h"
#include "scale/packed_pixel.h"
#include "scale/scaler_paths.h"

#define QNVFW_SIMD_REGION 3
#include "records/simd_region_begin.h"

namespace qnvfw::avx2 {
namespace {

#include "records/vector_ops_256.inc"
#include "scale/pixel_averages.inc"

inline constexpr bool kAlignedStores16 = true;

inline void Interleave16(V pixels, V averages, V &first, V &second) {
    // Pixels 0-3 and 8-11, then 4-7 and 12-15.
    const V low = _mm256_unpacklo_epi16(pixels, averages);
    const V high = _mm256_unpackhi_epi16(pixels, averages);
    first = _mm256_permute2x128_si256(low, high, 0x20);
    second = _mm256_permute2x128_si256(low, high, 0x31);
}

inline constexpr int32_t kPixels24 = 8;

inline V Lanes(__m128i low, __m128i high) { return _mm256_set_m128i(high, low); }

// 48 bytes of pairs from eight pixels and the one after them, stored as 32
// and 16. Each 16-byte part is shuffled from a 16-byte view of the pixels
// it needs (pixels 0-4, 2-6 and 3-8, all within the 27 bytes) and from that
// view's averages with the pixel 3 bytes on; -1 picks nothing.
inline void ExpandStep24(const uint8_t *s, uint8_t *t) {
    const V firstFromPixels = Lanes(_mm_setr_epi8(0, 1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1),
                                    _mm_setr_epi8(-1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1, -1, -1, 9, 10));
    const V firstFromAverages = Lanes(_mm_setr_epi8(-1, -1, -1, 0, 1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6),
                                      _mm_setr_epi8(1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1, -1));
    const __m128i restFromPixels = _mm_setr_epi8(6, -1, -1, -1, 7, 8, 9, -1, -1, -1, 10, 11, 12, -1, -1, -1);
    const __m128i restFromAverages = _mm_setr_epi8(-1, 4, 5, 6, -1, -1, -1, 7, 8, 9, -1, -1, -1, 10, 11, 12);
    const V pixels = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(s + 6), reinterpret_cast<const __m128i *>(s));
    const __m128i rest = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 11));
    const V averages = Average8(pixels, _mm256_srli_si256(pixels, 3));
    const __m128i halves = _mm_and_si128(_mm_srli_epi16(rest, 1), _mm_set1_epi8(0x7F));
    const __m128i restAverages =
        _mm_add_epi16(halves, _mm_and_si128(_mm_srli_epi16(_mm_srli_si128(rest, 3), 1), _mm_set1_epi8(0x7F)));
    Store(t, Or(_mm256_shuffle_epi8(pixels, firstFromPixels), _mm256_shuffle_epi8(averages, firstFromAverages)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(t + 32),
                     _mm_or_si128(_mm_shuffle_epi8(rest, restFromPixels), _mm_shuffle_epi8(restAverages, restFromAverages)));
}

}  // namespace

#include "scale/enlarge_16.inc"
#include "scale/enlarge_24.inc"

}  // namespace qnvfw::avx2

#include "records/simd_region_end.h"
