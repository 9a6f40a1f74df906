/*
 * Defines the kernels' in-memory constants: the list macro expands to one splat definition per
 * entry, and the AVX-512 masks are copied at compile time from the index tables, so no start-up
 * code fills them.
 */
#include "converter_constants.h"

#include "avx512_byte_indices.h"
#include "simd/word_splat_definition.h"

namespace qnvfw {

QNVFW_CONVERTER_WORD_SPLATS(QNVFW_DEFINE_WORD_SPLAT)

namespace {

constexpr Avx512ByteMasks MakeAvx512ByteMasks() {
    constexpr MirrorPixelIndices mirror = MakeMirrorPixelIndices();
    constexpr Rgb24LoadIndices load = MakeRgb24LoadIndices();
    Avx512ByteMasks masks{};
    for (int k = 0; k < 3; ++k) {
        masks.mirroredRed[k] = mirror.redMask[k];
        masks.rgb24High[k] = load.highMask[k];
    }
    return masks;
}

}  // namespace

constinit const Avx512ByteMasks kAvx512ByteMasks = MakeAvx512ByteMasks();

}  // namespace qnvfw
