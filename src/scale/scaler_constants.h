// The 16-bit constants of the scalers' kernels (vector_constants.h): the
// averaging masks.
#pragma once

#include "scale/pixel_average.h"
#include "simd/vector_constants.h"

#define QNVFW_SCALER_WORD_SPLATS(X) X(uint16_t(MaskRgb555 << 1)) X(uint16_t(MaskRgb565 << 1))

namespace qnvfw {
QNVFW_SCALER_WORD_SPLATS(QNVFW_DECLARE_WORD_SPLAT)
}  // namespace qnvfw
