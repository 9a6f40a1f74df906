// The 16-bit constants of the converters' kernels (vector_constants.h).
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
}  // namespace qnvfw
