// The AVX-512 row pairs of the planar YUV converters: the kernel of
// yuv_rows_kernel.inc on 512-bit vectors. The mirrored stores are written
// for VBMI: vpermt2w mirrors the words and undoes the in-lane unpack in one
// step, and vpermt2b with a masked vpermb builds the 3-byte pixels of 64
// columns from the three channel vectors, where narrower tiers shuffle
// within 128-bit lanes.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "frame_walks.h"
#include "yuv_fixed_point.h"
#include "yuv_rows.h"

#define QNVFW_SIMD_REGION 4
#include "records/simd_region_begin.h"

namespace qnvfw::avx512 {
namespace {

#include "records/vector_ops_512.inc"

inline constexpr bool kPairSwappedWords = false;

// Word indices into (unpacklo, unpackhi) of low and high bytes: output word
// m of the first vector is column 63 - m, of the second 31 - m. Column c sits
// in 128-bit lane c / 16 of the unpack of its half of the lane.
struct MirrorWordIndices {
    uint16_t first[32], second[32];
};
constexpr uint16_t WordOfColumn(int c) {
    const int lane = c / 16, within = c % 16;
    return uint16_t(within < 8 ? lane * 8 + within : 32 + lane * 8 + within - 8);
}
constexpr MirrorWordIndices MakeMirrorWordIndices() {
    MirrorWordIndices indices{};
    for (int m = 0; m < 32; ++m) {
        indices.first[m] = WordOfColumn(63 - m);
        indices.second[m] = WordOfColumn(31 - m);
    }
    return indices;
}
alignas(64) constexpr MirrorWordIndices kMirrorWords = MakeMirrorWordIndices();

inline void StoreWordsMirrored(uint8_t *out, V low, V high) {
    const V lo = _mm512_unpacklo_epi8(low, high), hi = _mm512_unpackhi_epi8(low, high);
    Store(out, _mm512_permutex2var_epi16(lo, _mm512_load_si512(kMirrorWords.first), hi));
    Store(out + 64, _mm512_permutex2var_epi16(lo, _mm512_load_si512(kMirrorWords.second), hi));
}

// Output byte m of the 192 is channel m % 3 of column 63 - m / 3. Blue and
// green bytes come from one two-source permute, red is merged in by a
// masked one.
struct MirrorPixelIndices {
    uint8_t blueGreen[3][64], red[3][64];
    uint64_t redMask[3];
};
constexpr MirrorPixelIndices MakeMirrorPixelIndices() {
    MirrorPixelIndices indices{};
    for (int m = 0; m < 192; ++m) {
        const int part = m / 64, t = m % 64, column = 63 - m / 3;
        switch (m % 3) {
        case 0: indices.blueGreen[part][t] = uint8_t(column); break;
        case 1: indices.blueGreen[part][t] = uint8_t(64 + column); break;
        default:
            indices.red[part][t] = uint8_t(column);
            indices.redMask[part] |= uint64_t(1) << t;
        }
    }
    return indices;
}
alignas(64) constexpr MirrorPixelIndices kMirrorPixels = MakeMirrorPixelIndices();

inline void StoreRgb24Mirrored(uint8_t *out, V blue, V green, V red) {
    for (int part = 0; part < 3; ++part) {
        const V blueGreen = _mm512_permutex2var_epi8(blue, _mm512_load_si512(kMirrorPixels.blueGreen[part]), green);
        Store(out + 64 * part, _mm512_mask_permutexvar_epi8(blueGreen, kMirrorPixels.redMask[part],
                                                            _mm512_load_si512(kMirrorPixels.red[part]), red));
    }
}

}  // namespace

#include "yuv_rows_kernel.inc"

}  // namespace qnvfw::avx512

#include "records/simd_region_end.h"
