// The SSE2 tier of the YUV rows and packed runs: their kernels on 128-bit
// vectors. SSE2 has no byte shuffle, so its pixel moves are written for it:
// words are reversed by word and dword shuffles (for the YUV rows by one
// dword reversal of pair-swapped columns), 3-byte pixels are moved through
// 32-bit lanes with 64-bit shifts.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "camera_rows.h"
#include "converter_constants.h"
#include "frame_walks.h"
#include "grey4_runs.h"
#include "jpeg_row_constants.h"
#include "jpeg_rows.h"
#include "packed_runs.h"
#include "simd/rgb24_lanes_sse2.h"
#include "yuv_fixed_point.h"
#include "yuv_rows.h"

#define QNVFW_SIMD_REGION sse2
#include "simd/region_begin.h"

namespace qnvfw::sse2 {
namespace {

#include "simd/vector_ops_128.inc"
#include "simd/vector_ops_bytes.inc"

inline constexpr bool kPairSwappedWords = true;
// SSE2's YUV rows are bound by their arithmetic cold as warm: its steps do
// not ask for output lines ahead.
inline constexpr bool kPrefetchesOutput = false;

// pmulhrsw's (a x b + 2^14) >> 15 without SSSE3, for a of at most 128 in
// magnitude, which the JPEG rows' chroma offsets are: pmulhw of a x 256
// gives floor(a x b / 256), and (that + 64) >> 7 the rest.
inline V MulHiRounded16(V a, V b) {
    return _mm_srai_epi16(_mm_add_epi16(_mm_mulhi_epi16(_mm_slli_epi16(a, 8), b), Set16<64>()), 7);
}

// 16 words of pair-swapped columns (column 1, 0, 3, 2, ...), low bytes `low`
// and high bytes `high`, stored mirrored: column 15 first, at `out`.
inline void StorePairSwappedWordsMirrored(uint8_t *out, V low, V high) {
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
    const V lowBytes = Set16<0xFF>(), highBytes = Set16<0xFF00>();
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


#include "rgb24_parts_by_channel.inc"

inline V ReverseWords(V v) { return _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B), 0x4E); }

#include "pixel_moves_128.inc"

inline void StoreYuvWordsMirrored(uint8_t *out, V low, V high) { StorePairSwappedWordsMirrored(out, low, high); }

// Pixels 4g to 4g + 3 of 16 as 32-bit lanes; the last group is bytes 4-15
// of the load at 32, so that it ends with the block.
inline V Group24(const uint8_t *p, int g) {
    return Widen24(g == 3 ? _mm_srli_si128(Load(p + 32), 4) : Load(p + 12 * g));
}

inline V ChannelLanes(V group, int shift) { return _mm_and_si128(_mm_srli_epi32(group, shift), _mm_set1_epi32(0xFF)); }

inline V ChannelOf(V g0, V g1, V g2, V g3, int shift) {
    return _mm_packus_epi16(_mm_packs_epi32(ChannelLanes(g0, shift), ChannelLanes(g1, shift)),
                            _mm_packs_epi32(ChannelLanes(g2, shift), ChannelLanes(g3, shift)));
}

inline Channels LoadRgb24(const uint8_t *p) {
    const V g0 = Group24(p, 0), g1 = Group24(p, 1), g2 = Group24(p, 2), g3 = Group24(p, 3);
    return {ChannelOf(g0, g1, g2, g3, 0), ChannelOf(g0, g1, g2, g3, 8), ChannelOf(g0, g1, g2, g3, 16)};
}

// 16 RGB24 pixels mirrored: each group of four as 32-bit lanes, reversed.
inline void ReverseRgb24(const uint8_t *block, uint8_t *out) {
    Store48(out, Narrow24(_mm_shuffle_epi32(Group24(block, 3), 0x1B)),
            Narrow24(_mm_shuffle_epi32(Group24(block, 2), 0x1B)), Narrow24(_mm_shuffle_epi32(Group24(block, 1), 0x1B)),
            Narrow24(_mm_shuffle_epi32(Group24(block, 0), 0x1B)));
}

// Four lanes of a byte repeated four times as 12 bytes of three.
inline V Grey24Lanes(V quads) { return Narrow24(_mm_and_si128(quads, _mm_set1_epi32(0xFFFFFF))); }

// Every byte spread over a 32-bit lane, the top byte dropped.
inline void StoreGrey24(uint8_t *out, V bytes) {
    const V pairsLow = _mm_unpacklo_epi8(bytes, bytes), pairsHigh = _mm_unpackhi_epi8(bytes, bytes);
    Store48(out, Grey24Lanes(_mm_unpacklo_epi16(pairsLow, pairsLow)),
            Grey24Lanes(_mm_unpackhi_epi16(pairsLow, pairsLow)), Grey24Lanes(_mm_unpacklo_epi16(pairsHigh, pairsHigh)),
            Grey24Lanes(_mm_unpackhi_epi16(pairsHigh, pairsHigh)));
}

}  // namespace

namespace narrower = scalar;

#include "yuv_rows_kernel.inc"
#include "camera_rows_kernel.inc"
#include "packed_runs_kernel.inc"
#include "grey4_runs_kernel.inc"
#include "grey4_rgb16_runs_kernel.inc"
#include "jpeg_rows_kernel.inc"

}  // namespace qnvfw::sse2

#include "simd/region_end.h"
