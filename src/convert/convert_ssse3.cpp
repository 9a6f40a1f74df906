// The SSSE3 tier of the YUV rows and packed runs: their kernels on 128-bit
// vectors, the pixel moves by pshufb.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "frame_walks.h"
#include "grey4_runs.h"
#include "packed_runs.h"
#include "yuv_fixed_point.h"
#include "yuv_rows.h"

#define QNVFW_SIMD_REGION 2
#include "records/simd_region_begin.h"

namespace qnvfw::ssse3 {
namespace {

#include "records/vector_ops_128.inc"
#include "records/vector_ops_bytes.inc"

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


inline void StoreYuvWordsMirrored(uint8_t *out, V low, V high) { StoreWordsMirrored(out, low, high); }

// Masks that gather channel c of 16 RGB24 pixels from the 16-byte chunk k
// of their 48 bytes: pixel j's byte is source byte 3j + c.
struct Rgb24LoadMasks {
    int8_t mask[3][3][16];  // channel, chunk, byte
};
constexpr Rgb24LoadMasks MakeRgb24LoadMasks() {
    Rgb24LoadMasks masks{};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 16; ++j) {
                const int at = 3 * j + c - 16 * k;
                masks.mask[c][k][j] = int8_t(at >= 0 && at < 16 ? at : -1);
            }
    return masks;
}
alignas(16) constexpr Rgb24LoadMasks kRgb24Load = MakeRgb24LoadMasks();

inline V LoadChannel(V c0, V c1, V c2, int c) {
    const auto &m = kRgb24Load.mask[c];
    return Or(Or(_mm_shuffle_epi8(c0, Load(reinterpret_cast<const uint8_t *>(m[0]))),
                 _mm_shuffle_epi8(c1, Load(reinterpret_cast<const uint8_t *>(m[1])))),
              _mm_shuffle_epi8(c2, Load(reinterpret_cast<const uint8_t *>(m[2]))));
}

inline Channels LoadRgb24(const uint8_t *p) {
    const V c0 = Load(p), c1 = Load(p + 16), c2 = Load(p + 32);
    return {LoadChannel(c0, c1, c2, 0), LoadChannel(c0, c1, c2, 1), LoadChannel(c0, c1, c2, 2)};
}

// 16 RGB24 pixels mirrored: output byte i is source byte
// 3 (15 - i / 3) + i % 3, and each 16 output bytes need 18 source bytes,
// read as two loads 2 bytes apart.
struct Rgb24ReverseMasks {
    int8_t near[3][16], far[3][16];  // per output chunk: from the load at its start, 2 bytes on
};
inline constexpr int kRgb24ReverseStart[3] = {30, 15, 0};
constexpr Rgb24ReverseMasks MakeRgb24ReverseMasks() {
    Rgb24ReverseMasks masks{};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 16; ++i) {
            const int at = 16 * k + i, relative = 3 * (15 - at / 3) + at % 3 - kRgb24ReverseStart[k];
            masks.near[k][i] = int8_t(relative < 16 ? relative : -1);
            masks.far[k][i] = int8_t(relative < 16 ? -1 : relative - 2);
        }
    return masks;
}
alignas(16) constexpr Rgb24ReverseMasks kRgb24Reverse = MakeRgb24ReverseMasks();

inline void ReverseRgb24(const uint8_t *block, uint8_t *out) {
    for (int k = 0; k < 3; ++k) {
        const uint8_t *start = block + kRgb24ReverseStart[k];
        Store(out + 16 * k, Or(_mm_shuffle_epi8(Load(start), Load(reinterpret_cast<const uint8_t *>(kRgb24Reverse.near[k]))),
                               _mm_shuffle_epi8(Load(start + 2), Load(reinterpret_cast<const uint8_t *>(kRgb24Reverse.far[k])))));
    }
}

inline void ZipBytes(V a, V b, V &first, V &second) {
    first = _mm_unpacklo_epi8(a, b);
    second = _mm_unpackhi_epi8(a, b);
}

// Output byte i of the 48 is byte i / 3.
alignas(16) constexpr int8_t kGrey24Masks[3][16] = {
    {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
    {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
    {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15},
};

inline void StoreGrey24(uint8_t *out, V bytes) {
    for (int k = 0; k < 3; ++k) Store(out + 16 * k, _mm_shuffle_epi8(bytes, Load(reinterpret_cast<const uint8_t *>(kGrey24Masks[k]))));
}

}  // namespace

namespace narrower = sse2;

#include "yuv_rows_kernel.inc"
#include "packed_runs_kernel.inc"
#include "grey4_runs_kernel.inc"

}  // namespace qnvfw::ssse3

#include "records/simd_region_end.h"
