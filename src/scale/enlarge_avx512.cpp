// The AVX-512 versions of the composite scalers: the kernels of
// enlarge_16.inc and enlarge_24.inc on 512-bit vectors. VBMI changes the
// algorithm: the 16-bit pairs and the RGB24 pairs are each one two-source
// permute (vpermt2w, vpermt2b) per output vector.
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

// Byte o of part `part` of the 192 bytes of pairs of ExpandStep24: byte
// g % 6 of pair g / 6, g = 64 x part + o, its first three from the pixels
// and the others from the averages (+ 64), both vectors read from byte
// kViews24[part] of the source on. The last view ends with the 99th byte.
inline constexpr size_t kViews24[3] = {0, 30, 35};
constexpr std::array<uint8_t, 192> PairBytes() {
    std::array<uint8_t, 192> bytes{};
    for (int g = 0; g < 192; ++g) {
        const int pair = g / 6, byte = g % 6, view = int(kViews24[g / 64]);
        bytes[size_t(g)] = uint8_t(byte < 3 ? 3 * pair + byte - view : 64 + 3 * pair + byte - 3 - view);
    }
    return bytes;
}
constexpr std::array<uint8_t, 192> kPairBytes = PairBytes();

// Byte i + 3 of a vector at byte i: the pixel after each pixel.
constexpr std::array<uint8_t, 64> NextPixelBytes() {
    std::array<uint8_t, 64> bytes{};
    for (int i = 0; i < 64; ++i) bytes[size_t(i)] = uint8_t((i + 3) % 64);
    return bytes;
}
constexpr std::array<uint8_t, 64> kNextPixelBytes = NextPixelBytes();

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

inline constexpr bool kAlignedStores24 = false;

// 192 bytes of pairs from 32 pixels and the one after them, each 64 one
// permute of a view of the pixels and of its averages with the pixel 3
// bytes on. The last view's neighbours come from a permute of itself, so
// that no load reaches past the 99 bytes of the 33 pixels; no masked loads,
// whose 64-bit masks i686 code can only build through the stack.
[[gnu::always_inline]] inline V Part24(V view, V next, int part) {
    return _mm512_permutex2var_epi8(view, _mm512_loadu_si512(kPairBytes.data() + 64 * part), Average8(view, next));
}

[[gnu::always_inline]] inline Step24 ExpandStep24(const uint8_t *s) {
    const V last = Load(s + kViews24[2]);
    return {Part24(Load(s), Load(s + 3), 0), Part24(Load(s + kViews24[1]), Load(s + kViews24[1] + 3), 1),
            Part24(last, _mm512_permutex2var_epi8(last, _mm512_loadu_si512(kNextPixelBytes.data()), last), 2)};
}

}  // namespace

#include "scale/enlarge_16.inc"
#include "scale/enlarge_24.inc"

}  // namespace qnvfw::avx512

#include "records/simd_region_end.h"
