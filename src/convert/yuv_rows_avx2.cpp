// The AVX2 row pairs of the planar YUV converters: the kernel of
// yuv_rows_kernel.inc on 256-bit vectors. pshufb works within 128-bit
// lanes, so the mirrored stores swap the lanes as well.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "frame_walks.h"
#include "yuv_fixed_point.h"
#include "yuv_rows.h"

#define QNVFW_SIMD_REGION 3
#include "records/simd_region_begin.h"

namespace qnvfw::avx2 {
namespace {

#include "records/vector_ops_256.inc"

inline constexpr bool kPairSwappedWords = false;

inline void StoreWordsMirrored(uint8_t *out, V low, V high) {
    const V columns0to7and16to23 = _mm256_unpacklo_epi8(low, high);
    const V columns8to15and24to31 = _mm256_unpackhi_epi8(low, high);
    const V reverseWords = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1,  //
                                            14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    const V right = _mm256_permute2x128_si256(columns8to15and24to31, columns0to7and16to23, 0x31);
    const V left = _mm256_permute2x128_si256(columns8to15and24to31, columns0to7and16to23, 0x20);
    Store(out, _mm256_shuffle_epi8(right, reverseWords));
    Store(out + 32, _mm256_shuffle_epi8(left, reverseWords));
}

// Each 128-bit lane shuffles its 16 columns into 48 bytes, reversed: output
// byte 3k + c of a lane's 48 is channel c of its column 15 - k. The masks
// are read from memory: masks built as locals are stored to the stack on
// every call, and those stores then wait in the store queue behind the
// stores to a cold frame.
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

inline V Rgb24Mask(int part, int channel) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(kRgb24Masks[part][channel])));
}

inline V Rgb24Part(V blue, V green, V red, int part) {
    return Or(Or(_mm256_shuffle_epi8(blue, Rgb24Mask(part, 0)), _mm256_shuffle_epi8(green, Rgb24Mask(part, 1))),
              _mm256_shuffle_epi8(red, Rgb24Mask(part, 2)));
}

// Columns 16-31 (the high lane) come first in the mirrored row: the three
// parts' high lanes, then their low lanes, stored 32 bytes at a time.
inline void StoreRgb24Mirrored(uint8_t *out, V blue, V green, V red) {
    const V first = Rgb24Part(blue, green, red, 0), second = Rgb24Part(blue, green, red, 1),
            third = Rgb24Part(blue, green, red, 2);
    Store(out, _mm256_permute2x128_si256(first, second, 0x31));
    Store(out + 32, _mm256_permute2x128_si256(third, first, 0x21));
    Store(out + 64, _mm256_permute2x128_si256(second, third, 0x20));
}

}  // namespace

#include "yuv_rows_kernel.inc"

}  // namespace qnvfw::avx2

#include "records/simd_region_end.h"
