// The AVX2 versions of the composite scalers: the kernels of enlarge_16_kernel.inc
// and enlarge_24_kernel.inc on 256-bit vectors. The unpacks and pshufb work within
// 128-bit lanes, so the 16-bit pairs swap lane halves after the unpack and
// the RGB24 step loads its two 16-byte views into the two lanes.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scale/composite_scalers.h"
#include "scale/enlarge_walk.h"
#include "scale/pixel_average.h"
#include "scale/scaler_constants.h"

namespace qnvfw::avx2 {
namespace {

// The pshufb masks of each 32 bytes of an RGB24 step, from the pixels and
// from the averages: the 16-byte parts of the 96 take the masks of kinds
// 0, 1, 2, 0, 1, 2, one kind per view offset within eight pixels (0, 6,
// 11); -1 (255) picks nothing.
constexpr uint8_t kKinds24[2][3][16] = {
    {{0, 1, 2, 255, 255, 255, 3, 4, 5, 255, 255, 255, 6, 7, 8, 255},
     {255, 255, 3, 4, 5, 255, 255, 255, 6, 7, 8, 255, 255, 255, 9, 10},
     {6, 255, 255, 255, 7, 8, 9, 255, 255, 255, 10, 11, 12, 255, 255, 255}},
    {{255, 255, 255, 0, 1, 2, 255, 255, 255, 3, 4, 5, 255, 255, 255, 6},
     {1, 2, 255, 255, 255, 3, 4, 5, 255, 255, 255, 6, 7, 8, 255, 255},
     {255, 4, 5, 6, 255, 255, 255, 7, 8, 9, 255, 255, 255, 10, 11, 12}},
};
// A plain array, not std::array: its member functions, instantiated in the
// AVX2 region, were not inlined in the i686 build.
struct Shuffles24Table {
    uint8_t masks[3][2][32];  // part, pixels or averages, byte
};
constexpr Shuffles24Table Shuffles24() {
    Shuffles24Table table{};
    for (int part = 0; part < 3; ++part)
        for (int from = 0; from < 2; ++from)
            for (int i = 0; i < 32; ++i) table.masks[part][from][i] = kKinds24[from][(2 * part + i / 16) % 3][i % 16];
    return table;
}
constexpr Shuffles24Table kShuffles24 = Shuffles24();

}  // namespace
}  // namespace qnvfw::avx2

#define QNVFW_SIMD_REGION avx2
#include "simd/region_begin.h"

namespace qnvfw::avx2 {
namespace {

#include "simd/vector_ops_256.inc"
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

// 32 bytes of pairs from the 16-byte views at `low` and `high`, each
// shuffled with the masks of its kind; the masks come from constant tables,
// as masks built in the loop went through the stack on every step in the
// 8-register i686 code.
inline V ShiftDown3(V v) { return _mm256_srli_si256(v, 3); }

[[gnu::always_inline]] inline V Part24(const uint8_t *low, const uint8_t *high, int part) {
    const V pixels = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(high), reinterpret_cast<const __m128i *>(low));
    const V averages = AverageWithNextPixel<ShiftDown3>(pixels);
    return Or(_mm256_shuffle_epi8(pixels, Load(kShuffles24.masks[part][0])),
              _mm256_shuffle_epi8(averages, Load(kShuffles24.masks[part][1])));
}

// 96 bytes of pairs from 16 pixels and the one after them. Each 16 bytes
// are shuffled from a 16-byte view of the pixels they need and from that
// view's averages with the pixel 3 bytes on. The views start at bytes 0, 6,
// 11, 24, 30 and 35, all within the 51 bytes of the 17 pixels.
[[gnu::always_inline]] inline Step24 ExpandStep24(const uint8_t *s) {
    return {Part24(s, s + 6, 0), Part24(s + 11, s + 24, 1), Part24(s + 30, s + 35, 2)};
}

}  // namespace

#include "scale/enlarge_16_kernel.inc"
#include "scale/enlarge_24_kernel.inc"

}  // namespace qnvfw::avx2

#include "simd/region_end.h"
