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

// Each 128-bit lane shuffles its 16 columns into 48 bytes, reversed:
// output byte 3k + c of a lane's 48 is channel c of its column 15 - k. Green
// and red are paired by one unpack first, so that the three parts take
// seven shuffles instead of nine. The masks are a table in memory
// (lane_shuffle_masks.h): as a local array of vectors they were stored to
// the stack on every call, and those stores then waited in the store queue
// behind the stores to a cold frame. A single literal mask, like
// reverseWords above, is read from read-only memory and costs no store.
inline V LoadMask(const int8_t (&mask)[16]) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(mask)));
}

// Each lane's 48 output bytes of its 16 columns, in three parts.
struct Rgb24Parts {
    V part[3];
};

// Columns 16-31 (the high lane) come first in the mirrored row: the three
// parts' high lanes, then their low lanes, stored 32 bytes at a time.
inline void StoreRgb24Parts(uint8_t *out, const Rgb24Parts &p) {
    Store(out, _mm256_permute2x128_si256(p.part[0], p.part[1], 0x31));
    Store(out + 32, _mm256_permute2x128_si256(p.part[2], p.part[0], 0x21));
    Store(out + 64, _mm256_permute2x128_si256(p.part[1], p.part[2], 0x20));
}

inline void StoreRgb24Mirrored(uint8_t *out, V blue, V green, V red) {
    const V low = _mm256_unpacklo_epi8(green, red), high = _mm256_unpackhi_epi8(green, red);
    const auto blueOf = [blue](int part) { return _mm256_shuffle_epi8(blue, LoadMask(kRgb24Store.blue[part])); };
    StoreRgb24Parts(out, {{Or(blueOf(0), _mm256_shuffle_epi8(high, LoadMask(kRgb24Store.high[0]))),
                           Or(Or(blueOf(1), _mm256_shuffle_epi8(high, LoadMask(kRgb24Store.high[1]))),
                              _mm256_shuffle_epi8(low, LoadMask(kRgb24Store.low[1]))),
                           Or(blueOf(2), _mm256_shuffle_epi8(low, LoadMask(kRgb24Store.low[2])))}});
}

// The YUV rows' levels in output byte order (kRgb24Order), each lane its own.
inline Rgb24Parts Rgb24PartsOfLuma(V luma) {
    const auto part = [luma](int k) { return _mm256_shuffle_epi8(luma, LoadMask(kRgb24Order.luma[k])); };
    return {{part(0), part(1), part(2)}};
}

inline Rgb24Parts Rgb24PartsOfTerms(V red, V green, V blue) {
    const V redBlue = _mm256_packus_epi16(red, blue);
    const auto part = [redBlue, green](int k) {
        return Or(_mm256_shuffle_epi8(redBlue, LoadMask(kRgb24Order.redBlue[k])),
                  _mm256_shuffle_epi8(green, LoadMask(kRgb24Order.green[k])));
    };
    return {{part(0), part(1), part(2)}};
}

inline V ReverseWords(V v) {
    const V reverse = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1,  //
                                       14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reverse), 0x4E);
}

inline void StoreYuvWordsMirrored(uint8_t *out, V low, V high) { StoreWordsMirrored(out, low, high); }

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
#include "grey4_rgb16_runs_kernel.inc"
#include "jpeg_rows_kernel.inc"

}  // namespace qnvfw::avx2

#include "simd/region_end.h"
