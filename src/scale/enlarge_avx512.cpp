// The AVX-512 versions of the composite scalers: the kernels of
// enlarge_16.inc and enlarge_24.inc on 512-bit vectors. VBMI changes the
// algorithm: the 16-bit pairs and the RGB24 pairs are each one two-source
// permute (vpermt2w, vpermt2b) per output vector, and the RGB24 step reads
// exactly its 17 pixels with masked loads.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scale/enlarge_walk.h"
#include "scale/packed_pixel.h"
#include "scale/scaler_paths.h"

namespace qnvfw::avx512 {
namespace {

// Lane i of the first and second result of Interleave16: pixel i / 2
// (below 32) or average i / 2 (32 and on) of the vector's 32.
constexpr std::array<uint16_t, 64> PairWords() {
    std::array<uint16_t, 64> lanes{};
    for (int i = 0; i < 64; ++i) lanes[size_t(i)] = uint16_t(i / 2 | (i & 1) << 5);
    return lanes;
}
constexpr std::array<uint16_t, 64> kPairWords = PairWords();

// Byte o of the 96 bytes of pairs of RGB24Step: byte o % 6 of pair o / 6,
// its first three from the pixels (below 64), the rest from the averages.
constexpr std::array<uint8_t, 128> PairBytes() {
    std::array<uint8_t, 128> bytes{};
    for (int o = 0; o < 96; ++o) {
        const int pair = o / 6, byte = o % 6;
        bytes[size_t(o)] = uint8_t(byte < 3 ? 3 * pair + byte : 64 + 3 * pair + byte - 3);
    }
    return bytes;
}
constexpr std::array<uint8_t, 128> kPairBytes = PairBytes();

}  // namespace
}  // namespace qnvfw::avx512

#define QNVFW_SIMD_REGION 4
#include "records/simd_region_begin.h"

namespace qnvfw::avx512 {
namespace {

#include "records/vector_ops_512.inc"
#include "scale/pixel_averages.inc"

inline constexpr bool kAlignedStores16 = false;

inline void Interleave16(V pixels, V averages, V &first, V &second) {
    first = _mm512_permutex2var_epi16(pixels, _mm512_loadu_si512(kPairWords.data()), averages);
    second = _mm512_permutex2var_epi16(pixels, _mm512_loadu_si512(kPairWords.data() + 32), averages);
}

inline constexpr int32_t kPixels24 = 16;

// 96 bytes of pairs from 16 pixels and the one after them, stored as 64 and
// 32: the 51 bytes of the 17 pixels, the 48 from the second one on for the
// neighbours, and each output vector one permute of pixels and averages.
inline void ExpandStep24(const uint8_t *s, uint8_t *t) {
    const V pixels = _mm512_maskz_loadu_epi8((__mmask64(1) << 51) - 1, s);
    const V averages = Average8(pixels, _mm512_maskz_loadu_epi8((__mmask64(1) << 48) - 1, s + 3));
    Store(t, _mm512_permutex2var_epi8(pixels, _mm512_loadu_si512(kPairBytes.data()), averages));
    _mm512_mask_storeu_epi8(t + 64, (__mmask64(1) << 32) - 1,
                            _mm512_permutex2var_epi8(pixels, _mm512_loadu_si512(kPairBytes.data() + 64), averages));
}

}  // namespace

#include "scale/enlarge_16.inc"
#include "scale/enlarge_24.inc"

}  // namespace qnvfw::avx512

#include "records/simd_region_end.h"
