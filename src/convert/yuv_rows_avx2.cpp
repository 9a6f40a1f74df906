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
// byte 3k + c of a lane's 48 is channel c of its column 15 - k. The 96 bytes
// are stored in address order.
inline void StoreRgb24Mirrored(uint8_t *out, V blue, V green, V red) {
    const V masks[3][3] = {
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
    V bytes[3];
    for (int part = 0; part < 3; ++part)
        bytes[part] = Or(Or(_mm256_shuffle_epi8(blue, masks[part][0]), _mm256_shuffle_epi8(green, masks[part][1])),
                         _mm256_shuffle_epi8(red, masks[part][2]));
    // Columns 16-31 (the high lane) come first in the mirrored row.
    for (int part = 0; part < 3; ++part)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * part), _mm256_extracti128_si256(bytes[part], 1));
    for (int part = 0; part < 3; ++part)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 48 + 16 * part), _mm256_castsi256_si128(bytes[part]));
}

}  // namespace

#include "yuv_rows_kernel.inc"

}  // namespace qnvfw::avx2

#include "records/simd_region_end.h"
