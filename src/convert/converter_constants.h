// The constants of the converters' kernels that are read from memory, out of
// line like vector_constants.h's, so that the compiler cannot fold them back
// into values it builds itself: the 16-bit splats, and the AVX-512 tier's
// 64-bit byte masks.
#pragma once

#include "simd/vector_constants.h"
#include "yuv_fixed_point.h"

// Packed runs; four-bit grey runs; the SSE2 palette runs; the YUV rows; the
// camera rows.
#define QNVFW_CONVERTER_WORD_SPLATS(X)                                                                  \
    X(0x001F) X(0x00F8) X(0xFFC0)                                                                      \
    X(0x000F) X(0x00FF) X(0x0842) X(0x1082)                                                            \
    X(0xFF00)                                                                                          \
    X(128) X(257) X(uint16_t(ChromaTermBias)) X(uint16_t(ChromaTermMax)) X(LumaTermMultiplier)         \
    X(RedFromCrFixed.multiplier) X(GreenFromCbFixed.multiplier) X(GreenFromCrFixed.multiplier)         \
    X(BlueFromCbFixed.multiplier)                                                                      \
    X(16)

namespace qnvfw {

QNVFW_CONVERTER_WORD_SPLATS(QNVFW_DECLARE_WORD_SPLAT)

// The masks of avx512_byte_indices.h, read by kmovq: the i686 build, which
// has no 64-bit registers, builds a constant mask on the stack from two
// 32-bit halves on every use, and those stores then wait in the store queue
// behind the stores to a cold frame.
struct Avx512ByteMasks {
    unsigned long long mirroredRed[3];  // MirrorPixelIndices::redMask
    unsigned long long rgb24High[3];    // Rgb24LoadIndices::highMask
};
extern const Avx512ByteMasks kAvx512ByteMasks;

}  // namespace qnvfw
