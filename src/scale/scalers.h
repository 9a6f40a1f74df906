// The scalers that the scaler table names, one entry each with its
// versions: the scalar reference and one per SIMD tier that has its own.
// Every version is a FrameScaler: it enlarges the w x h frame at the start
// of slot->pixels in place by its factor, writing every pixel of the
// enlarged frame and nothing beyond it, and every version writes the same
// bytes. FindScaler hands out the version of the widest tier the processor
// runs.
#pragma once

#include "composite_scalers.h"
#include "simd/tiers.h"

namespace qnvfw {

using ScalerEntry = RoutineEntry<FrameScaler>;

inline constexpr ScalerEntry ScaleNone{.scalar = scalar::ScaleNone};

// The 16-bit scalers gain nothing from SSSE3's byte shuffle, and on AVX-512
// measured slower than AVX2 (enlarge_avx512.cpp): those tiers run the next
// narrower version.
inline constexpr ScalerEntry ScaleRgb555By2{
    .scalar = scalar::ScaleRgb555By2, .sse2 = sse2::ScaleRgb555By2, .avx2 = avx2::ScaleRgb555By2};
inline constexpr ScalerEntry ScaleRgb565By2{
    .scalar = scalar::ScaleRgb565By2, .sse2 = sse2::ScaleRgb565By2, .avx2 = avx2::ScaleRgb565By2};
inline constexpr ScalerEntry ScaleRgb24By2 = QNVFW_EVERY_TIER(ScaleRgb24By2);

inline constexpr ScalerEntry ScaleRgb555By4{
    .scalar = scalar::ScaleRgb555By4, .sse2 = sse2::ScaleRgb555By4, .avx2 = avx2::ScaleRgb555By4};
inline constexpr ScalerEntry ScaleRgb565By4{
    .scalar = scalar::ScaleRgb565By4, .sse2 = sse2::ScaleRgb565By4, .avx2 = avx2::ScaleRgb565By4};
inline constexpr ScalerEntry ScaleRgb24By4 = QNVFW_EVERY_TIER(ScaleRgb24By4);

}  // namespace qnvfw
