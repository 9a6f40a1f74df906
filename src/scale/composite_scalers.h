// The versions of the composite scalers, one namespace per tier. The scalar
// ones (scalers_scalar.cpp) chain the steps in their listed order and are
// the reference; the SIMD ones make the one-pass enlargement of
// enlarge_walk.h, from the kernels of enlarge_16_kernel.inc and enlarge_24_kernel.inc, and
// write the same bytes. Each tier declares the whole family; it defines the
// versions its entries in scalers.h name (the 16-bit scalers have none for
// SSSE3 and AVX-512).
#pragma once

#include <cstdint>

#include "records/records.h"
#include "simd/tiers.h"

// The composite scalers of one tier, in its namespace.
#define QNVFW_DECLARE_COMPOSITE_SCALERS(Tier, ns, ...)              \
    namespace ns {                                                  \
    void ScaleRgb555By2(CaptureBuffer *slot, int32_t w, int32_t h); \
    void ScaleRgb565By2(CaptureBuffer *slot, int32_t w, int32_t h); \
    void ScaleRgb24By2(CaptureBuffer *slot, int32_t w, int32_t h);  \
    void ScaleRgb555By4(CaptureBuffer *slot, int32_t w, int32_t h); \
    void ScaleRgb565By4(CaptureBuffer *slot, int32_t w, int32_t h); \
    void ScaleRgb24By4(CaptureBuffer *slot, int32_t w, int32_t h);  \
    }

namespace qnvfw {

QNVFW_TIERS(QNVFW_DECLARE_COMPOSITE_SCALERS)

namespace scalar {
// Factor 1: the converter already left the frame at output size.
void ScaleNone(CaptureBuffer *slot, int32_t w, int32_t h);
}  // namespace scalar

}  // namespace qnvfw
