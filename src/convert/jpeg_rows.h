// Row routines of the MJPG band converters: the samples libjpeg-turbo's
// raw decode gives (luma at full size, chroma at full size, half width, or
// half width and half height) to output pixels, as libjpeg-turbo 2.1.5's
// own decode to BGR with its default upsampling gives them, then packed by
// the RGB24 rules. Per output pixel:
// - chroma upsampled by jdsample.c's fancy rules: 4:2:2 (h2v1) weighs the
//   nearer sample 3 to 1 against its neighbour, rounded as (3c + l + 1) >> 2
//   on a sample's left output and (3c + r + 2) >> 2 on its right; 4:2:0
//   (h2v2) first sums each column as 3 x near + far, unrounded, then weighs
//   those sums 3 to 1 with 8 and 7 added before >> 4. Beyond the picture's
//   first and last sample the edge sample stands in, which gives libjpeg's
//   own edge outputs;
// - YCbCr to RGB with jdcolor.c's integer maths and its range limit
//   (jpeg_fixed_point.h);
// - the columns mirrored, as the camera family's view: source column x
//   lands on output pixel width - 1 - x;
// - packed to RGB24 (blue, green, red) or, with each channel truncated, to
//   RGB555 or RGB565.
// Each routine converts source columns first to end - 1 of a row `width`
// columns wide, reading luma columns first to end - 1 only and chroma
// samples from one left of first / 2 to one right of (end - 1) / 2, never
// past the picture's own samples. The scalar routines (jpeg_rows.cpp) are
// the reference; those of the SIMD tiers (jpeg_rows_kernel.inc) write the
// same bytes.
#pragma once

#include <cstdint>

#include "simd/tiers.h"

namespace qnvfw {

// One output row's samples. The chroma rows are the ones of this row:
// for 4:2:0 `cb` and `cr` are the nearer row (row / 2) and the far ones the
// row above for even rows and below for odd rows, the picture's first or
// last chroma row standing in past its edges. Grey reads `luma` only.
struct YccRowSources {
    const uint8_t *luma;
    const uint8_t *cb, *cr;
    const uint8_t *cbFar, *crFar;
};

using YccMirrorColumns = void (*)(const YccRowSources &row, uint8_t *out, uint32_t width, uint32_t first,
                                  uint32_t end);

}  // namespace qnvfw

#define QNVFW_DECLARE_JPEG_ROW(Name) \
    void Name(const YccRowSources &row, uint8_t *out, uint32_t width, uint32_t first, uint32_t end);

// The rows of one sampling to the three outputs.
#define QNVFW_JPEG_ROWS_OF(X, Sampling) \
    X(Sampling##ToRgb555MirrorColumns) X(Sampling##ToRgb565MirrorColumns) X(Sampling##ToRgb24MirrorColumns)

#define QNVFW_JPEG_ROWS(X) \
    QNVFW_JPEG_ROWS_OF(X, Ycc444) QNVFW_JPEG_ROWS_OF(X, Ycc422) QNVFW_JPEG_ROWS_OF(X, Ycc420) QNVFW_JPEG_ROWS_OF(X, Grey)

#define QNVFW_DECLARE_JPEG_ROWS(Tier, ns, ...) \
    namespace ns {                             \
    QNVFW_JPEG_ROWS(QNVFW_DECLARE_JPEG_ROW)    \
    }

namespace qnvfw {

QNVFW_TIERS(QNVFW_DECLARE_JPEG_ROWS)

}  // namespace qnvfw
