// The AVX2 tier of the YUV rows and packed runs: their kernels on 256-bit
// vectors. pshufb works within 128-bit lanes, so the pixel moves swap or
// load the lanes apart as well.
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

#define QNVFW_SIMD_REGION avx2
#include "simd/region_begin.h"

namespace qnvfw::avx2 {
namespace {

#include "simd/vector_ops_256.inc"
#include "simd/vector_ops_bytes.inc"

inline constexpr bool kPairSwappedWords = false;
inline constexpr bool kPrefetchesOutput = true;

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

// The masks are a table in memory (lane_shuffle_masks.h): as a local array
// of vectors they were stored to the stack on every call, and those stores
// then waited in the store queue behind the stores to a cold frame. A single
// literal mask, like reverseWords above, is read from read-only memory and
// costs no store.
inline V ShuffleLanes(V v, const int8_t (&mask)[16]) {
    return _mm256_shuffle_epi8(v, _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(mask))));
}

// Columns 16-31 (the high lane) come first in the mirrored row: the three
// parts' high lanes, then their low lanes, stored 32 bytes at a time.
inline void StoreRgb24Lanes(uint8_t *out, V p0, V p1, V p2) {
    Store(out, _mm256_permute2x128_si256(p0, p1, 0x31));
    Store(out + 32, _mm256_permute2x128_si256(p2, p0, 0x21));
    Store(out + 64, _mm256_permute2x128_si256(p1, p2, 0x20));
}

#include "rgb24_shuffled_parts.inc"

inline V ReverseWords(V v) {
    const V reverse = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1,  //
                                       14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reverse), 0x4E);
}

inline void StoreYuvWordsMirrored(uint8_t *out, V low, V high) { StoreWordsMirrored(out, low, high); }

// Each 128-bit lane takes its 16 pixels: chunk k of the low lane's 48 bytes
// and of the high lane's.
inline V LoadChunk(const uint8_t *p, int k) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(p + 48 + 16 * k),
                               reinterpret_cast<const __m128i *>(p + 16 * k));
}

inline Channels LoadRgb24(const uint8_t *p) {
    const V c0 = LoadChunk(p, 0), c1 = LoadChunk(p, 1), c2 = LoadChunk(p, 2);
    return {LoadChannel(c0, c1, c2, 0), LoadChannel(c0, c1, c2, 1), LoadChannel(c0, c1, c2, 2)};
}

#include "rgb24_mirror_128.inc"

// 32 pixels as two blocks of 16: the source's second half first.
inline void ReverseRgb24(const uint8_t *block, uint8_t *out) {
    MirrorRgb24Sixteen(block + 48, out);
    MirrorRgb24Sixteen(block, out + 48);
}

// The unpacks work within 128-bit lanes; the halves are put in order.
inline void ZipBytes(V a, V b, V &first, V &second) {
    const V low = _mm256_unpacklo_epi8(a, b), high = _mm256_unpackhi_epi8(a, b);
    first = _mm256_permute2x128_si256(low, high, 0x20);
    second = _mm256_permute2x128_si256(low, high, 0x31);
}

// Each 128-bit lane spreads its 16 bytes over 48; the low lane's come first.
inline void StoreGrey24(uint8_t *out, V bytes) {
    const V first = ShuffleLanes(bytes, kGrey24Masks[0]);
    const V second = ShuffleLanes(bytes, kGrey24Masks[1]);
    const V third = ShuffleLanes(bytes, kGrey24Masks[2]);
    Store(out, _mm256_permute2x128_si256(first, second, 0x20));
    Store(out + 32, _mm256_permute2x128_si256(third, first, 0x30));
    Store(out + 64, _mm256_permute2x128_si256(second, third, 0x31));
}

}  // namespace

namespace narrower = ssse3;

#include "yuv_rows_kernel.inc"
#include "camera_rows_kernel.inc"
#include "packed_runs_kernel.inc"
#include "grey4_runs_kernel.inc"
#include "grey4_rgb16_runs_kernel.inc"
#include "jpeg_rows_kernel.inc"

}  // namespace qnvfw::avx2

#include "simd/region_end.h"
