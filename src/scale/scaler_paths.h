// The versions of the composite scalers, one namespace per instruction-set
// path. The scalar ones chain the steps in their listed order and are the
// reference; the SIMD ones make the one-pass enlargement of enlarge_walk.h,
// from the kernels of enlarge_16.inc and enlarge_24.inc, and write the same
// bytes. The scalers of scalers.h run the widest version the processor has.
#pragma once

#include <cstdint>

#include "records/records.h"
#include "records/simd_paths.h"

// The six composite scalers of one path, declared in its namespace.
#define QNVFW_COMPOSITE_SCALERS                                      \
    void ScaleRgb555By2(CaptureBuffer *slot, int32_t w, int32_t h); \
    void ScaleRgb565By2(CaptureBuffer *slot, int32_t w, int32_t h); \
    void ScaleRgb24By2(CaptureBuffer *slot, int32_t w, int32_t h);  \
    void ScaleRgb555By4(CaptureBuffer *slot, int32_t w, int32_t h); \
    void ScaleRgb565By4(CaptureBuffer *slot, int32_t w, int32_t h); \
    void ScaleRgb24By4(CaptureBuffer *slot, int32_t w, int32_t h);

namespace qnvfw {

namespace scalar {
QNVFW_COMPOSITE_SCALERS
}  // namespace scalar

namespace sse2 {
QNVFW_COMPOSITE_SCALERS
}  // namespace sse2

// Only RGB24 has an SSSE3 version: pshufb moves 3-byte pixels, and the
// 16-bit scalers have nothing to shuffle.
namespace ssse3 {
void ScaleRgb24By2(CaptureBuffer *slot, int32_t w, int32_t h);
void ScaleRgb24By4(CaptureBuffer *slot, int32_t w, int32_t h);
}  // namespace ssse3

namespace avx2 {
QNVFW_COMPOSITE_SCALERS
}  // namespace avx2

// Only RGB24 has an AVX-512 version (enlarge_avx512.cpp says why).
namespace avx512 {
void ScaleRgb24By2(CaptureBuffer *slot, int32_t w, int32_t h);
void ScaleRgb24By4(CaptureBuffer *slot, int32_t w, int32_t h);
}  // namespace avx512

// Each composite scaler of the scaler table with its versions.
struct ScalerPathsRow {
    FrameScaler scaler;
    RoutinePaths<FrameScaler> paths;
};

extern const ScalerPathsRow ScalerPathTable[6];

}  // namespace qnvfw
