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
// byte 3k + c of a lane's 48 is channel c of its column 15 - k. The nine
// masks, picked by part and channel, are a table in memory
// (converter_constants.h): as a local array of vectors they were stored to
// the stack on every call, and those stores then waited in the store queue
// behind the stores to a cold frame. A single literal mask, like
// reverseWords above, is read from read-only memory and costs no store.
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

inline V ReverseWords(V v) {
    const V reverse = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1,  //
                                       14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reverse), 0x4E);
}

inline void StoreYuvWordsMirrored(uint8_t *out, V low, V high) { StoreWordsMirrored(out, low, high); }

inline V LoadMask(const int8_t (&mask)[16]) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(mask)));
}

inline V LoadChannel(V c0, V c1, V c2, int c) {
    const auto &m = kRgb24Load.mask[c];
    return Or(Or(_mm256_shuffle_epi8(c0, LoadMask(m[0])), _mm256_shuffle_epi8(c1, LoadMask(m[1]))),
              _mm256_shuffle_epi8(c2, LoadMask(m[2])));
}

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

// 32 RGB24 pixels mirrored: output byte i is source byte
// 3 (31 - i / 3) + i % 3. Each 16 output bytes need 18 source bytes, read as
// two loads 2 bytes apart: the low 128-bit lanes give output bytes 0-47 of
// the block's last 16 pixels, the high lanes the next 48.
inline V LoadLanes(const uint8_t *high, const uint8_t *low) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(high), reinterpret_cast<const __m128i *>(low));
}

// Output chunk k of both 48-byte halves.
inline V ReversedPart(const uint8_t *block, int k) {
    const uint8_t *start = block + kRgb24ReverseStart[k];
    return Or(_mm256_shuffle_epi8(LoadLanes(start, start + 48), LoadMask(kRgb24Reverse.near[k])),
              _mm256_shuffle_epi8(LoadLanes(start + 2, start + 50), LoadMask(kRgb24Reverse.far[k])));
}

inline void ReverseRgb24(const uint8_t *block, uint8_t *out) {
    const V first = ReversedPart(block, 0), second = ReversedPart(block, 1), third = ReversedPart(block, 2);
    Store(out, _mm256_permute2x128_si256(first, second, 0x20));
    Store(out + 32, _mm256_permute2x128_si256(third, first, 0x30));
    Store(out + 64, _mm256_permute2x128_si256(second, third, 0x31));
}

// The unpacks work within 128-bit lanes; the halves are put in order.
inline void ZipBytes(V a, V b, V &first, V &second) {
    const V low = _mm256_unpacklo_epi8(a, b), high = _mm256_unpackhi_epi8(a, b);
    first = _mm256_permute2x128_si256(low, high, 0x20);
    second = _mm256_permute2x128_si256(low, high, 0x31);
}

// Each 128-bit lane spreads its 16 bytes over 48; the low lane's come first.
inline void StoreGrey24(uint8_t *out, V bytes) {
    const V first = _mm256_shuffle_epi8(bytes, LoadMask(kGrey24Masks[0]));
    const V second = _mm256_shuffle_epi8(bytes, LoadMask(kGrey24Masks[1]));
    const V third = _mm256_shuffle_epi8(bytes, LoadMask(kGrey24Masks[2]));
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
#include "jpeg_rows_kernel.inc"

}  // namespace qnvfw::avx2

#include "simd/region_end.h"
