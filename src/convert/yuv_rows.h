// Row-pair routines of the planar YUV 4:2:0 converters. Each converts
// `pairs` 2 x 2 blocks: luma columns 0 to 2 x pairs - 1 of the rows at
// `lumaTop` and `lumaBottom`, chroma samples 0 to pairs - 1 at `cb` and `cr`.
// The rows come out mirrored: source column x lands on output pixel
// 2 x pairs - 1 - x of the rows at `outTop` and `outBottom`. The scalar
// routines (yuv_rows.cpp) are the reference, with the term tables; those of
// the SIMD tiers (yuv_rows_kernel.inc) compute the terms in fixed point
// (yuv_fixed_point.h) and write the same bytes.
#pragma once

#include <cstdint>

#include "simd/tiers.h"

// The row-pair routines of one tier, in its namespace.
#define QNVFW_DECLARE_YUV_ROW_PAIRS(Tier, ns, ...)                                                      \
    namespace ns {                                                                                     \
    void YuvToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb, \
                                  const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs); \
    void YuvToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb, \
                                  const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs); \
    void YuvToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,  \
                                 const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);  \
    }

namespace qnvfw {

QNVFW_TIERS(QNVFW_DECLARE_YUV_ROW_PAIRS)

}  // namespace qnvfw
