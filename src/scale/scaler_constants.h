// The 16-bit constants of the scalers' kernels (vector_constants.h): the
// averaging masks.
#pragma once

#include "records/vector_constants.h"
#include "scale/packed_pixel.h"

#define QNVFW_SCALER_WORD_SPLATS(X) X(uint16_t(MaskRgb555 << 1)) X(uint16_t(MaskRgb565 << 1))

namespace qnvfw {
QNVFW_SCALER_WORD_SPLATS(QNVFW_DECLARE_WORD_SPLAT)
}  // namespace qnvfw
