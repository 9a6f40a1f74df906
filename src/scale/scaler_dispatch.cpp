// The scalers that the scaler table names. Each composite one runs the
// widest version of itself that the processor has, chosen on its first call.
#include "records/simd_paths.h"
#include "scale/scaler_paths.h"
#include "scale/scalers.h"

namespace qnvfw {

namespace {

// Designated initialisers name only the versions that exist; the members left out, here those for
// SSSE3 and AVX-512, keep their defaults. The names must follow the member order of RoutinePaths,
// as C++20 requires.
constexpr RoutinePaths<FrameScaler> Rgb555By2{.scalar = scalar::ScaleRgb555By2,
                                            .sse2 = sse2::ScaleRgb555By2,
                                            .avx2 = avx2::ScaleRgb555By2};
constexpr RoutinePaths<FrameScaler> Rgb565By2{.scalar = scalar::ScaleRgb565By2,
                                            .sse2 = sse2::ScaleRgb565By2,
                                            .avx2 = avx2::ScaleRgb565By2};
constexpr RoutinePaths<FrameScaler> Rgb24By2{.scalar = scalar::ScaleRgb24By2,
                                            .sse2 = sse2::ScaleRgb24By2,
                                            .ssse3 = ssse3::ScaleRgb24By2,
                                            .avx2 = avx2::ScaleRgb24By2,
                                            .avx512 = avx512::ScaleRgb24By2};
constexpr RoutinePaths<FrameScaler> Rgb555By4{.scalar = scalar::ScaleRgb555By4,
                                            .sse2 = sse2::ScaleRgb555By4,
                                            .avx2 = avx2::ScaleRgb555By4};
constexpr RoutinePaths<FrameScaler> Rgb565By4{.scalar = scalar::ScaleRgb565By4,
                                            .sse2 = sse2::ScaleRgb565By4,
                                            .avx2 = avx2::ScaleRgb565By4};
constexpr RoutinePaths<FrameScaler> Rgb24By4{.scalar = scalar::ScaleRgb24By4,
                                            .sse2 = sse2::ScaleRgb24By4,
                                            .ssse3 = ssse3::ScaleRgb24By4,
                                            .avx2 = avx2::ScaleRgb24By4,
                                            .avx512 = avx512::ScaleRgb24By4};

// The table is a template argument by reference, so its identity and not its contents selects the
// Entry: each scaler gets an instantiation of its own. This needs tables with static storage,
// which namespace scope gives them.
template <const RoutinePaths<FrameScaler> &Paths>
using Dispatched = DispatchedRoutine<FrameScaler>::Entry<Paths>;

}  // namespace

// At factor 1 the captured frame already has the output size, so its pixels stay as they are.
void ScaleNone(CaptureBuffer *, int32_t, int32_t) {}

// w and h are the size before enlargement. The result overwrites the source from slot->pixels on,
// so the buffer must hold 2w x 2h pixels: a 4 x 2 RGB555 frame grows from 16 to 64 bytes.
void ScaleRgb555By2(CaptureBuffer *slot, int32_t w, int32_t h) { Dispatched<Rgb555By2>::Call(slot, w, h); }
void ScaleRgb565By2(CaptureBuffer *slot, int32_t w, int32_t h) { Dispatched<Rgb565By2>::Call(slot, w, h); }
void ScaleRgb24By2(CaptureBuffer *slot, int32_t w, int32_t h) { Dispatched<Rgb24By2>::Call(slot, w, h); }
// Here the buffer must hold 4w x 4h pixels, 16 times the source bytes.
void ScaleRgb555By4(CaptureBuffer *slot, int32_t w, int32_t h) { Dispatched<Rgb555By4>::Call(slot, w, h); }
void ScaleRgb565By4(CaptureBuffer *slot, int32_t w, int32_t h) { Dispatched<Rgb565By4>::Call(slot, w, h); }
void ScaleRgb24By4(CaptureBuffer *slot, int32_t w, int32_t h) { Dispatched<Rgb24By4>::Call(slot, w, h); }

// Pairs each dispatching scaler with the table it chooses from, so that a single version can also
// be reached directly. ScaleNone has no versions and so no row.
constinit const ScalerPathsRow ScalerPathTable[6] = {
    {ScaleRgb555By2, Rgb555By2}, {ScaleRgb565By2, Rgb565By2}, {ScaleRgb24By2, Rgb24By2},
    {ScaleRgb555By4, Rgb555By4}, {ScaleRgb565By4, Rgb565By4}, {ScaleRgb24By4, Rgb24By4},
};

}  // namespace qnvfw
