// The 16-bit splats of the MJPG band converters' kernel (jpeg_rows_kernel.inc)
// that the other kernels do not use, out of line as theirs are
// (converter_constants.h); instantiated in jpeg_rows.cpp.
#pragma once

#include "jpeg_fixed_point.h"
#include "simd/vector_constants.h"

#define QNVFW_JPEG_ROW_WORD_SPLATS(X)                                                           \
    X(uint16_t(1 - 512)) X(uint16_t(2 - 512)) X(uint16_t(7 - 2048)) X(uint16_t(8 - 2048))        \
    X(uint16_t(kJpegRedRounding)) X(uint16_t(kJpegBlueRounding)) X(0x8000) X(64)                \
    X(uint16_t(kJpegGreenCbRest)) X(uint16_t(kJpegGreenCrRest))

namespace qnvfw {

QNVFW_JPEG_ROW_WORD_SPLATS(QNVFW_DECLARE_WORD_SPLAT)

}  // namespace qnvfw
