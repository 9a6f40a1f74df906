// The SSE2 row pairs of the planar YUV converters: the kernel of
// yuv_rows_kernel.inc on 128-bit vectors. SSE2 has no byte shuffle, so its
// mirrored stores are written for it: words are mirrored by one dword
// reversal of pair-swapped columns, RGB24 pixels by 64-bit shifts.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "frame_walks.h"
#include "records/rgb24_lanes_sse2.h"
#include "yuv_fixed_point.h"
#include "yuv_rows.h"

#define QNVFW_SIMD_REGION 1
#include "records/simd_region_begin.h"

namespace qnvfw::sse2 {
namespace {

#include "records/vector_ops_128.inc"

inline constexpr bool kPairSwappedWords = true;

// 16 words of pair-swapped columns (column 1, 0, 3, 2, ...), low bytes `low`
// and high bytes `high`, stored mirrored: column 15 first, at `out`.
inline void StoreWordsMirrored(uint8_t *out, V low, V high) {
    Store(out, _mm_shuffle_epi32(_mm_unpackhi_epi8(low, high), 0x1B));
    Store(out + 16, _mm_shuffle_epi32(_mm_unpacklo_epi8(low, high), 0x1B));
}

// Two 6-byte runs in the low bytes of each 64-bit half, as 12 bytes, the
// high half's run first; bytes 12-15 are 0.
inline V HighRunFirst(V runs) { return _mm_or_si128(_mm_srli_si128(runs, 8), _mm_slli_si128(_mm_move_epi64(runs), 6)); }

// Columns 15 down to 0. A 16-bit lane holds columns 2j and 2j + 1, which
// are output as the 6 bytes (three words) B G | R B | G R of column 2j + 1
// then 2j; the words are made for all lanes at once, interleaved into one
// 6-byte run per lane, and the runs stored last lane first.
inline void StoreRgb24Mirrored(uint8_t *out, V blue, V green, V red) {
    const V lowBytes = Set16(0xFF), highBytes = Set16(0xFF00);
    const V first = Or(ShiftRight16(blue, 8), And(green, highBytes));
    const V second = Or(ShiftRight16(red, 8), ShiftLeft16(blue, 8));
    const V third = Or(And(green, lowBytes), ShiftLeft16(red, 8));
    const V firstSecondLow = _mm_unpacklo_epi16(first, second), firstSecondHigh = _mm_unpackhi_epi16(first, second);
    const V thirdLow = _mm_unpacklo_epi16(third, Zero()), thirdHigh = _mm_unpackhi_epi16(third, Zero());
    Store48(out, HighRunFirst(_mm_unpackhi_epi32(firstSecondHigh, thirdHigh)),
            HighRunFirst(_mm_unpacklo_epi32(firstSecondHigh, thirdHigh)),
            HighRunFirst(_mm_unpackhi_epi32(firstSecondLow, thirdLow)),
            HighRunFirst(_mm_unpacklo_epi32(firstSecondLow, thirdLow)));
}

}  // namespace

#include "yuv_rows_kernel.inc"

}  // namespace qnvfw::sse2

#include "records/simd_region_end.h"
