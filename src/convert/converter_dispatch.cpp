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

template <ReverseRun Scalar, ReverseRun Sse2, ReverseRun Avx2, size_t S, size_t P>
constexpr RoutinePaths<FrameConverter> ReversedPaths{.scalar = ConvertReversedFrame<Scalar, S, P>,
                                                     .sse2 = ConvertReversedFrame<Sse2, S, P>,
                                                     .avx2 = ConvertReversedFrame<Avx2, S, P>};

template <PaletteReverseRun Scalar, PaletteReverseRun Sse2, PaletteReverseRun Avx2, size_t P>
constexpr RoutinePaths<FrameConverter> PalettePaths{.scalar = ConvertPaletteFrame<Scalar, P>,
                                                    .sse2 = ConvertPaletteFrame<Sse2, P>,
                                                    .avx2 = ConvertPaletteFrame<Avx2, P>};

template <Grey4Run Scalar, Grey4Run Sse2, Grey4Run Avx2, size_t P, uint32_t (*LevelPixel)(uint32_t)>
constexpr RoutinePaths<FrameConverter> Grey4Paths{.scalar = ConvertGrey4Frame<Scalar, P, LevelPixel>,
                                                  .sse2 = ConvertGrey4Frame<Sse2, P, LevelPixel>,
                                                  .avx2 = ConvertGrey4Frame<Avx2, P, LevelPixel>};

template <YuvMirrorRowPair Scalar, YuvMirrorRowPair Sse2, YuvMirrorRowPair Avx2, size_t P, bool CbFirst>
constexpr RoutinePaths<FrameConverter> YuvPaths{.scalar = ConvertYuvFrame<Scalar, P, CbFirst>,
                                                .sse2 = ConvertYuvFrame<Sse2, P, CbFirst>,
                                                .avx2 = ConvertYuvFrame<Avx2, P, CbFirst>};

constexpr auto &Rgb555ToRgb555 =
    ReversedPaths<Rgb555ToRgb555ReverseRun, sse2::Rgb555ToRgb555ReverseRun, avx2::Rgb555ToRgb555ReverseRun, 2, 2>;
constexpr auto &Rgb555ToRgb565 =
    ReversedPaths<Rgb555ToRgb565ReverseRun, sse2::Rgb555ToRgb565ReverseRun, avx2::Rgb555ToRgb565ReverseRun, 2, 2>;
constexpr auto &Rgb555ToRgb24 =
    ReversedPaths<Rgb555ToRgb24ReverseRun, sse2::Rgb555ToRgb24ReverseRun, avx2::Rgb555ToRgb24ReverseRun, 2, 3>;
constexpr auto &Rgb24ToRgb555 =
    ReversedPaths<Rgb24ToRgb555ReverseRun, sse2::Rgb24ToRgb555ReverseRun, avx2::Rgb24ToRgb555ReverseRun, 3, 2>;
constexpr auto &Rgb24ToRgb565 =
    ReversedPaths<Rgb24ToRgb565ReverseRun, sse2::Rgb24ToRgb565ReverseRun, avx2::Rgb24ToRgb565ReverseRun, 3, 2>;
constexpr auto &Rgb24ToRgb24 =
    ReversedPaths<Rgb24ToRgb24ReverseRun, sse2::Rgb24ToRgb24ReverseRun, avx2::Rgb24ToRgb24ReverseRun, 3, 3>;
// No AVX2 version: the SSE2 one serves.
constexpr auto &Palette8ToRgb16 =
    PalettePaths<Palette8ToRgb16ReverseRun, sse2::Palette8ToRgb16ReverseRun, sse2::Palette8ToRgb16ReverseRun, 2>;
constexpr auto &Palette8ToRgb24 =
    PalettePaths<Palette8ToRgb24ReverseRun, sse2::Palette8ToRgb24ReverseRun, sse2::Palette8ToRgb24ReverseRun, 3>;
constexpr auto &Yuv420ToRgb555 =
    YuvPaths<YuvToRgb555MirrorRowPair, sse2::YuvToRgb555MirrorRowPair, avx2::YuvToRgb555MirrorRowPair, 2, true>;
constexpr auto &Yuv420ToRgb565 =
    YuvPaths<YuvToRgb565MirrorRowPair, sse2::YuvToRgb565MirrorRowPair, avx2::YuvToRgb565MirrorRowPair, 2, true>;
constexpr auto &Yuv420ToRgb24 =
    YuvPaths<YuvToRgb24MirrorRowPair, sse2::YuvToRgb24MirrorRowPair, avx2::YuvToRgb24MirrorRowPair, 3, true>;
constexpr auto &Yv12ToRgb555 =
    YuvPaths<YuvToRgb555MirrorRowPair, sse2::YuvToRgb555MirrorRowPair, avx2::YuvToRgb555MirrorRowPair, 2, false>;
constexpr auto &Yv12ToRgb565 =
    YuvPaths<YuvToRgb565MirrorRowPair, sse2::YuvToRgb565MirrorRowPair, avx2::YuvToRgb565MirrorRowPair, 2, false>;
constexpr auto &Yv12ToRgb24 =
    YuvPaths<YuvToRgb24MirrorRowPair, sse2::YuvToRgb24MirrorRowPair, avx2::YuvToRgb24MirrorRowPair, 3, false>;
constexpr auto &Grey4ToRgb555 =
    Grey4Paths<Grey4ToRgb555Run, sse2::Grey4ToRgb555Run, avx2::Grey4ToRgb555Run, 2, Grey4LevelToRgb555>;
constexpr auto &Grey4ToRgb565 =
    Grey4Paths<Grey4ToRgb565Run, sse2::Grey4ToRgb565Run, avx2::Grey4ToRgb565Run, 2, Grey4LevelToRgb565>;
constexpr auto &Grey4ToRgb24 =
    Grey4Paths<Grey4ToRgb24Run, sse2::Grey4ToRgb24Run, avx2::Grey4ToRgb24Run, 3, Grey4LevelToRgb24>;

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
