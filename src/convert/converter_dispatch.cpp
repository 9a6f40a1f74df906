// The converters that the converter table names. Each runs the widest
// version of itself that the processor has, chosen on its first call.
#include "converter_paths.h"
#include "converters.h"
#include "frame_walks.h"
#include "grey4_runs.h"
#include "packed_runs.h"
#include "yuv_rows.h"

namespace qnvfw {

namespace {

template <ReverseRun Scalar, ReverseRun Sse2, ReverseRun Avx2>
constexpr RoutinePaths<FrameConverter> ReversedPaths{.scalar = ConvertReversedFrame<Scalar>,
                                                     .sse2 = ConvertReversedFrame<Sse2>,
                                                     .avx2 = ConvertReversedFrame<Avx2>};

template <PaletteReverseRun Scalar, PaletteReverseRun Sse2, PaletteReverseRun Avx2>
constexpr RoutinePaths<FrameConverter> PalettePaths{.scalar = ConvertPaletteFrame<Scalar>,
                                                    .sse2 = ConvertPaletteFrame<Sse2>,
                                                    .avx2 = ConvertPaletteFrame<Avx2>};

template <Grey4Run Scalar, Grey4Run Sse2, Grey4Run Avx2>
constexpr RoutinePaths<FrameConverter> Grey4Paths{.scalar = ConvertGrey4Frame<Scalar>,
                                                  .sse2 = ConvertGrey4Frame<Sse2>,
                                                  .avx2 = ConvertGrey4Frame<Avx2>};

// Each tier's row pairs of one output format, in namespaces of the tiers'
// names.
#define QNVFW_YUV_PATHS(RowPair, P, CbFirst)                                                   \
    RoutinePaths<FrameConverter> {                                                            \
        .scalar = ConvertYuvFrame<RowPair, P, CbFirst>, .sse2 = ConvertYuvFrame<sse2::RowPair, P, CbFirst>, \
        .ssse3 = ConvertYuvFrame<ssse3::RowPair, P, CbFirst>, .avx2 = ConvertYuvFrame<avx2::RowPair, P, CbFirst>, \
        .avx512 = ConvertYuvFrame<avx512::RowPair, P, CbFirst>                                \
    }

constexpr auto &Rgb555ToRgb555 =
    ReversedPaths<Rgb555ToRgb555ReverseRun, sse2::Rgb555ToRgb555ReverseRun, avx2::Rgb555ToRgb555ReverseRun>;
constexpr auto &Rgb555ToRgb565 =
    ReversedPaths<Rgb555ToRgb565ReverseRun, sse2::Rgb555ToRgb565ReverseRun, avx2::Rgb555ToRgb565ReverseRun>;
constexpr auto &Rgb555ToRgb24 =
    ReversedPaths<Rgb555ToRgb24ReverseRun, sse2::Rgb555ToRgb24ReverseRun, avx2::Rgb555ToRgb24ReverseRun>;
constexpr auto &Rgb24ToRgb555 =
    ReversedPaths<Rgb24ToRgb555ReverseRun, sse2::Rgb24ToRgb555ReverseRun, avx2::Rgb24ToRgb555ReverseRun>;
constexpr auto &Rgb24ToRgb565 =
    ReversedPaths<Rgb24ToRgb565ReverseRun, sse2::Rgb24ToRgb565ReverseRun, avx2::Rgb24ToRgb565ReverseRun>;
constexpr auto &Rgb24ToRgb24 =
    ReversedPaths<Rgb24ToRgb24ReverseRun, sse2::Rgb24ToRgb24ReverseRun, avx2::Rgb24ToRgb24ReverseRun>;
// No AVX2 version: the SSE2 one serves.
constexpr auto &Palette8ToRgb16 =
    PalettePaths<Palette8ToRgb16ReverseRun, sse2::Palette8ToRgb16ReverseRun, sse2::Palette8ToRgb16ReverseRun>;
constexpr auto &Palette8ToRgb24 =
    PalettePaths<Palette8ToRgb24ReverseRun, sse2::Palette8ToRgb24ReverseRun, sse2::Palette8ToRgb24ReverseRun>;
constexpr RoutinePaths<FrameConverter> Yuv420ToRgb555 = QNVFW_YUV_PATHS(YuvToRgb555MirrorRowPair, 2, true);
constexpr RoutinePaths<FrameConverter> Yuv420ToRgb565 = QNVFW_YUV_PATHS(YuvToRgb565MirrorRowPair, 2, true);
constexpr RoutinePaths<FrameConverter> Yuv420ToRgb24 = QNVFW_YUV_PATHS(YuvToRgb24MirrorRowPair, 3, true);
constexpr RoutinePaths<FrameConverter> Yv12ToRgb555 = QNVFW_YUV_PATHS(YuvToRgb555MirrorRowPair, 2, false);
constexpr RoutinePaths<FrameConverter> Yv12ToRgb565 = QNVFW_YUV_PATHS(YuvToRgb565MirrorRowPair, 2, false);
constexpr RoutinePaths<FrameConverter> Yv12ToRgb24 = QNVFW_YUV_PATHS(YuvToRgb24MirrorRowPair, 3, false);
constexpr auto &Grey4ToRgb555 = Grey4Paths<Grey4ToRgb555Run, sse2::Grey4ToRgb555Run, avx2::Grey4ToRgb555Run>;
constexpr auto &Grey4ToRgb565 = Grey4Paths<Grey4ToRgb565Run, sse2::Grey4ToRgb565Run, avx2::Grey4ToRgb565Run>;
constexpr auto &Grey4ToRgb24 = Grey4Paths<Grey4ToRgb24Run, sse2::Grey4ToRgb24Run, avx2::Grey4ToRgb24Run>;

template <const RoutinePaths<FrameConverter> &Paths>
using Dispatched = DispatchedRoutine<FrameConverter>::Entry<Paths>;

}  // namespace

void ConvertRgb555ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Rgb555ToRgb555>::Call(slot, source, palette, w, h);
}

void ConvertRgb555ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Rgb555ToRgb565>::Call(slot, source, palette, w, h);
}

void ConvertRgb555ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Rgb555ToRgb24>::Call(slot, source, palette, w, h);
}

void ConvertRgb24ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Rgb24ToRgb555>::Call(slot, source, palette, w, h);
}

void ConvertRgb24ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Rgb24ToRgb565>::Call(slot, source, palette, w, h);
}

void ConvertRgb24ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Rgb24ToRgb24>::Call(slot, source, palette, w, h);
}

void ConvertPalette8ToRgb16(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Palette8ToRgb16>::Call(slot, source, palette, w, h);
}

void ConvertPalette8ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Palette8ToRgb24>::Call(slot, source, palette, w, h);
}

void ConvertYuv420ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Yuv420ToRgb555>::Call(slot, source, palette, w, h);
}

void ConvertYuv420ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Yuv420ToRgb565>::Call(slot, source, palette, w, h);
}

void ConvertYuv420ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Yuv420ToRgb24>::Call(slot, source, palette, w, h);
}

void ConvertYv12ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Yv12ToRgb555>::Call(slot, source, palette, w, h);
}

void ConvertYv12ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Yv12ToRgb565>::Call(slot, source, palette, w, h);
}

void ConvertYv12ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Yv12ToRgb24>::Call(slot, source, palette, w, h);
}

void ConvertGrey4ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Grey4ToRgb555>::Call(slot, source, palette, w, h);
}

void ConvertGrey4ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Grey4ToRgb565>::Call(slot, source, palette, w, h);
}

void ConvertGrey4ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Grey4ToRgb24>::Call(slot, source, palette, w, h);
}

constinit const ConverterPathsRow ConverterPathTable[17] = {
    {ConvertRgb555ToRgb555, Rgb555ToRgb555}, {ConvertRgb555ToRgb565, Rgb555ToRgb565},
    {ConvertRgb555ToRgb24, Rgb555ToRgb24},   {ConvertRgb24ToRgb555, Rgb24ToRgb555},
    {ConvertRgb24ToRgb565, Rgb24ToRgb565},   {ConvertRgb24ToRgb24, Rgb24ToRgb24},
    {ConvertPalette8ToRgb16, Palette8ToRgb16}, {ConvertPalette8ToRgb24, Palette8ToRgb24},
    {ConvertYuv420ToRgb555, Yuv420ToRgb555}, {ConvertYuv420ToRgb565, Yuv420ToRgb565},
    {ConvertYuv420ToRgb24, Yuv420ToRgb24},   {ConvertYv12ToRgb555, Yv12ToRgb555},
    {ConvertYv12ToRgb565, Yv12ToRgb565},     {ConvertYv12ToRgb24, Yv12ToRgb24},
    {ConvertGrey4ToRgb555, Grey4ToRgb555},   {ConvertGrey4ToRgb565, Grey4ToRgb565},
    {ConvertGrey4ToRgb24, Grey4ToRgb24},
};

}  // namespace qnvfw
