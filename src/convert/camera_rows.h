// Row routines of the camera formats' converters (YUY2, UYVY, NV12). Like
// the planar rows, they write mirrored rows: source column x of a row of
// `pairs` pairs lands on output pixel 2 x pairs - 1 - x. The scalar routines
// (camera_rows.cpp) are the reference, with the term tables; those of the
// SIMD tiers (camera_rows_kernel.inc) write the same bytes.
#pragma once

#include <cstdint>

#include "simd/tiers.h"

// The row routines of one tier, in its namespace. The 4:2:2 rows read
// `pairs` blocks of 4 bytes (two pixels and their chroma pair); the NV12 row
// pairs read `pairs` blocks of 2 x 2 luma samples and their U, V bytes at
// `uv`.
#define QNVFW_DECLARE_CAMERA_ROWS(Tier, ns, ...)                                                       \
    namespace ns {                                                                                    \
    void Yuy2ToRgb555MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs);                  \
    void Yuy2ToRgb565MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs);                  \
    void Yuy2ToRgb24MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs);                   \
    void UyvyToRgb555MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs);                  \
    void UyvyToRgb565MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs);                  \
    void UyvyToRgb24MirrorRow(const uint8_t *source, uint8_t *out, uint32_t pairs);                   \
    void Nv12ToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *uv, \
                                   uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);              \
    void Nv12ToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *uv, \
                                   uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);              \
    void Nv12ToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *uv,  \
                                  uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);               \
    }

namespace qnvfw {

QNVFW_TIERS(QNVFW_DECLARE_CAMERA_ROWS)

}  // namespace qnvfw
