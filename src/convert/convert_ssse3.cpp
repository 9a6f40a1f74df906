// The SSSE3 tier of the YUV rows and packed runs: their kernels on 128-bit
// vectors, the pixel moves by pshufb.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "camera_rows.h"
#include "converter_constants.h"
#include "frame_walks.h"
#include "grey4_runs.h"
#include "jpeg_row_constants.h"
#include "jpeg_rows.h"
#include "lane_shuffle_masks.h"
#include "packed_runs.h"
#include "yuv_fixed_point.h"
#include "yuv_rows.h"

#define QNVFW_SIMD_REGION ssse3
#include "simd/region_begin.h"

namespace qnvfw::ssse3 {
namespace {

#include "simd/vector_ops_128.inc"
#include "simd/vector_ops_bytes.inc"

inline constexpr bool kPairSwappedWords = false;
inline constexpr bool kPrefetchesOutput = true;

// pmulhrsw: (a x b + 2^14) >> 15.
inline V MulHiRounded16(V a, V b) { return _mm_mulhrs_epi16(a, b); }

inline V ReverseWords(V v) {
    return _mm_shuffle_epi8(v, _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1));
}

#include "pixel_moves_128.inc"

// The masks are a table in memory (lane_shuffle_masks.h): as a local array
// of vectors they were stored to the stack on every call, and those stores
// then waited in the store queue behind the stores to a cold frame. A single
// literal mask, like ReverseWords', is read from read-only memory and costs
// no store.
inline V ShuffleLanes(V v, const int8_t (&mask)[16]) {
    return _mm_shuffle_epi8(v, Load(reinterpret_cast<const uint8_t *>(mask)));
}

// The 48 output bytes of 16 columns in order.
inline void StoreRgb24Lanes(uint8_t *out, V p0, V p1, V p2) {
    Store(out, p0);
    Store(out + 16, p1);
    Store(out + 32, p2);
}

#include "rgb24_shuffled_parts.inc"

inline void StoreYuvWordsMirrored(uint8_t *out, V low, V high) { StoreWordsMirrored(out, low, high); }

inline Channels LoadRgb24(const uint8_t *p) {
    const V c0 = Load(p), c1 = Load(p + 16), c2 = Load(p + 32);
    return {LoadChannel(c0, c1, c2, 0), LoadChannel(c0, c1, c2, 1), LoadChannel(c0, c1, c2, 2)};
}

#include "rgb24_mirror_128.inc"

inline void ReverseRgb24(const uint8_t *block, uint8_t *out) { MirrorRgb24Sixteen(block, out); }

inline void StoreGrey24(uint8_t *out, V bytes) {
    for (int k = 0; k < 3; ++k)
        Store(out + 16 * k, ShuffleLanes(bytes, kGrey24Masks[k]));
}

}  // namespace

namespace narrower = sse2;

#include "yuv_rows_kernel.inc"
#include "camera_rows_kernel.inc"
#include "packed_runs_kernel.inc"
#include "grey4_runs_kernel.inc"
#include "jpeg_rows_kernel.inc"

}  // namespace qnvfw::ssse3

#include "simd/region_end.h"
