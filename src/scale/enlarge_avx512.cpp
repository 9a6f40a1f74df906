// The AVX-512 versions of the RGB24 scalers: the kernel of enlarge_24_kernel.inc
// on 512-bit vectors. VBMI changes the algorithm: the pairs of each output
// vector are one two-source permute (vpermt2b) of the pixels and their
// averages. The 16-bit scalers run the AVX2 versions: with one vpermt2w per
// output vector they measured 10 to 20 % slower than AVX2 on frames in
// cache on Zen 4 (512-bit operations there take two passes, and the stores
// cross cache lines), and no faster on frames that are not.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scale/composite_scalers.h"
#include "scale/enlarge_walk.h"
#include "scale/pixel_average.h"
#include "scale/scaler_constants.h"

namespace qnvfw::avx512 {
namespace {

// The permute tables, as plain arrays: member functions of std::array
// called in the region may be left out of line (they were in the i686 AVX2
// code).
struct Tables {
    // Byte o of part `part` of the 192 bytes of pairs of ExpandStep24: byte
    // g % 6 of pair g / 6, g = 64 x part + o, its first three from the
    // pixels and the others from the averages (+ 64), both vectors read
    // from byte kViews24[part] of the source on.
    uint8_t pairBytes[192];
    // Byte i + 3 of a vector at byte i: the pixel after each pixel.
    uint8_t nextPixelBytes[64];
};

// The last view ends with the 99th byte of the 33 pixels.
inline constexpr size_t kViews24[3] = {0, 30, 35};

constexpr Tables MakeTables() {
    Tables t{};
    for (int g = 0; g < 192; ++g) {
        const int pair = g / 6, byte = g % 6, view = int(kViews24[g / 64]);
        t.pairBytes[g] = uint8_t(byte < 3 ? 3 * pair + byte - view : 64 + 3 * pair + byte - 3 - view);
    }
    for (int i = 0; i < 64; ++i) t.nextPixelBytes[i] = uint8_t((i + 3) % 64);
    return t;
}
constexpr Tables kTables = MakeTables();

}  // namespace
}  // namespace qnvfw::avx512

#define QNVFW_SIMD_REGION avx512
#include "simd/region_begin.h"

namespace qnvfw::avx512 {
namespace {

#include "simd/vector_ops_512.inc"
#include "scale/pixel_averages.inc"

inline constexpr bool kAlignedStores24 = false;

// 192 bytes of pairs from 32 pixels and the one after them, each 64 one
// permute of a view of the pixels and of its averages with the pixel 3
// bytes on. The last view's neighbours come from a permute of itself, so
// that no load reaches past the 99 bytes of the 33 pixels; no masked loads,
// whose 64-bit masks i686 code can only build through the stack.
[[gnu::always_inline]] inline V Part24(V view, V next, int part) {
    return _mm512_permutex2var_epi8(view, _mm512_loadu_si512(kTables.pairBytes + 64 * part), Average8(view, next));
}

[[gnu::always_inline]] inline Step24 ExpandStep24(const uint8_t *s) {
    const V last = Load(s + kViews24[2]);
    return {Part24(Load(s), Load(s + 3), 0), Part24(Load(s + kViews24[1]), Load(s + kViews24[1] + 3), 1),
            Part24(last, _mm512_permutex2var_epi8(last, _mm512_loadu_si512(kTables.nextPixelBytes), last), 2)};
}

}  // namespace

#include "scale/enlarge_24_kernel.inc"

}  // namespace qnvfw::avx512

#include "simd/region_end.h"
