// The SSSE3 row pairs of the planar YUV converters: the kernel of
// yuv_rows_kernel.inc on 128-bit vectors, its mirrored stores by pshufb.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "frame_walks.h"
#include "yuv_fixed_point.h"
#include "yuv_rows.h"

#define QNVFW_SIMD_REGION 2
#include "records/simd_region_begin.h"

namespace qnvfw::ssse3 {
namespace {

#include "records/vector_ops_128.inc"

inline constexpr bool kPairSwappedWords = false;

inline V ReverseWords(V v) { return _mm_shuffle_epi8(v, _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1)); }

inline void StoreWordsMirrored(uint8_t *out, V low, V high) {
    Store(out, ReverseWords(_mm_unpackhi_epi8(low, high)));
    Store(out + 16, ReverseWords(_mm_unpacklo_epi8(low, high)));
}

// Output byte 3k + c of the 48 is channel c of column 15 - k: each 16 bytes
// are three shuffles ORed. The masks are read from memory: masks built as
// locals are stored to the stack on every call, and those stores then wait
// in the store queue behind the stores to a cold frame.
alignas(16) constexpr int8_t kRgb24Masks[3][3][16] = {
    {{15, -1, -1, 14, -1, -1, 13, -1, -1, 12, -1, -1, 11, -1, -1, 10},
     {-1, 15, -1, -1, 14, -1, -1, 13, -1, -1, 12, -1, -1, 11, -1, -1},
     {-1, -1, 15, -1, -1, 14, -1, -1, 13, -1, -1, 12, -1, -1, 11, -1}},
    {{-1, -1, 9, -1, -1, 8, -1, -1, 7, -1, -1, 6, -1, -1, 5, -1},
     {10, -1, -1, 9, -1, -1, 8, -1, -1, 7, -1, -1, 6, -1, -1, 5},
     {-1, 10, -1, -1, 9, -1, -1, 8, -1, -1, 7, -1, -1, 6, -1, -1}},
    {{-1, 4, -1, -1, 3, -1, -1, 2, -1, -1, 1, -1, -1, 0, -1, -1},
     {-1, -1, 4, -1, -1, 3, -1, -1, 2, -1, -1, 1, -1, -1, 0, -1},
     {5, -1, -1, 4, -1, -1, 3, -1, -1, 2, -1, -1, 1, -1, -1, 0}},
};

inline V Rgb24Mask(int part, int channel) { return Load(reinterpret_cast<const uint8_t *>(kRgb24Masks[part][channel])); }

inline V Rgb24Part(V blue, V green, V red, int part) {
    return Or(Or(_mm_shuffle_epi8(blue, Rgb24Mask(part, 0)), _mm_shuffle_epi8(green, Rgb24Mask(part, 1))),
              _mm_shuffle_epi8(red, Rgb24Mask(part, 2)));
}

inline void StoreRgb24Mirrored(uint8_t *out, V blue, V green, V red) {
    Store(out, Rgb24Part(blue, green, red, 0));
    Store(out + 16, Rgb24Part(blue, green, red, 1));
    Store(out + 32, Rgb24Part(blue, green, red, 2));
}

}  // namespace

#include "yuv_rows_kernel.inc"

}  // namespace qnvfw::ssse3

#include "records/simd_region_end.h"
