// The SSSE3 versions of the RGB24 scalers: the kernel of enlarge_24_kernel.inc on
// 128-bit vectors, its 3-byte pixel moves by pshufb. The 16-bit scalers
// gain nothing from SSSE3 and run the SSE2 versions.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scale/composite_scalers.h"
#include "scale/enlarge_walk.h"
#include "scale/pixel_average.h"
#include "scale/scaler_constants.h"

#define QNVFW_SIMD_REGION ssse3
#include "simd/region_begin.h"

namespace qnvfw::ssse3 {
namespace {

#include "simd/vector_ops_128.inc"
#include "scale/pixel_averages.inc"

inline constexpr bool kAlignedStores24 = false;

// 48 bytes of pairs from eight pixels and the one after them: each 16 bytes
// are shuffled from a 16-byte view of the pixels they need (pixels 0-4, 2-6
// and 3-8, all within the 27 bytes) and from that view's averages with the
// pixel 3 bytes on; -1 picks nothing.
inline V ShiftDown3(V v) { return _mm_srli_si128(v, 3); }

[[gnu::always_inline]] inline V Part24(V view, V fromPixels, V fromAverages) {
    return Or(_mm_shuffle_epi8(view, fromPixels), _mm_shuffle_epi8(AverageWithNextPixel<ShiftDown3>(view), fromAverages));
}

[[gnu::always_inline]] inline Step24 ExpandStep24(const uint8_t *s) {
    const V first = Load(s), second = Load(s + 6), third = Load(s + 11);
    return {Part24(first, _mm_setr_epi8(0, 1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1),
                   _mm_setr_epi8(-1, -1, -1, 0, 1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6)),
            Part24(second, _mm_setr_epi8(-1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1, -1, -1, 9, 10),
                   _mm_setr_epi8(1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1, -1)),
            Part24(third, _mm_setr_epi8(6, -1, -1, -1, 7, 8, 9, -1, -1, -1, 10, 11, 12, -1, -1, -1),
                   _mm_setr_epi8(-1, 4, 5, 6, -1, -1, -1, 7, 8, 9, -1, -1, -1, 10, 11, 12))};
}

}  // namespace

#include "scale/enlarge_24_kernel.inc"

}  // namespace qnvfw::ssse3

#include "simd/region_end.h"
