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

inline constexpr bool kAlignedStores24 = true;

// 96 bytes of pairs from 16 pixels and the one after them. Each 16 bytes
// are shuffled from a 16-byte view of the pixels they need and from that
// view's averages with the pixel 3 bytes on; -1 picks nothing. Per eight
// pixels the views start at bytes 0, 6 and 11, so each 16 bytes of pairs
// has one of three shuffles, and every view lies within the 51 bytes of
// the 17 pixels: the views start at bytes 0, 6, 11, 24, 30 and 35.
// The pixel and average shuffles of the three kinds of 16 bytes.
inline __m128i FromPixels(int kind) {
    return kind == 0   ? _mm_setr_epi8(0, 1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1)
           : kind == 1 ? _mm_setr_epi8(-1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1, -1, -1, 9, 10)
                       : _mm_setr_epi8(6, -1, -1, -1, 7, 8, 9, -1, -1, -1, 10, 11, 12, -1, -1, -1);
}
inline __m128i FromAverages(int kind) {
    return kind == 0   ? _mm_setr_epi8(-1, -1, -1, 0, 1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6)
           : kind == 1 ? _mm_setr_epi8(1, 2, -1, -1, -1, 3, 4, 5, -1, -1, -1, 6, 7, 8, -1, -1)
                       : _mm_setr_epi8(-1, 4, 5, 6, -1, -1, -1, 7, 8, 9, -1, -1, -1, 10, 11, 12);
}

// 32 bytes of pairs from the views at `low` and `high`, of kinds
// `lowKind` and `highKind`.
template <int LowKind, int HighKind>
inline V Part24(const uint8_t *low, const uint8_t *high) {
    const V pixels = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(high), reinterpret_cast<const __m128i *>(low));
    const V averages = Average8(pixels, _mm256_srli_si256(pixels, 3));
    return Or(_mm256_shuffle_epi8(pixels, _mm256_set_m128i(FromPixels(HighKind), FromPixels(LowKind))),
              _mm256_shuffle_epi8(averages, _mm256_set_m128i(FromAverages(HighKind), FromAverages(LowKind))));
}

inline Step24 ExpandStep24(const uint8_t *s) {
    return {Part24<0, 1>(s, s + 6), Part24<2, 0>(s + 11, s + 24), Part24<1, 2>(s + 30, s + 35)};
}

}  // namespace

#include "scale/enlarge_16.inc"
#include "scale/enlarge_24.inc"

}  // namespace qnvfw::avx2

#include "records/simd_region_end.h"
