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

// The numbers are bytes per source pixel, then per output pixel. The run is named once and looked
// up in each tier's namespace, so .sse2 becomes
// ConvertReversedFrame<sse2::Rgb555ToRgb555ReverseRun, 2, 2>; a tier without a run of that name
// fails to compile.
constexpr auto Rgb555ToRgb555 = QNVFW_TIER_PATHS(ConvertReversedFrame, Rgb555ToRgb555ReverseRun, 2, 2);
constexpr auto Rgb555ToRgb565 = QNVFW_TIER_PATHS(ConvertReversedFrame, Rgb555ToRgb565ReverseRun, 2, 2);
constexpr auto Rgb555ToRgb24 = QNVFW_TIER_PATHS(ConvertReversedFrame, Rgb555ToRgb24ReverseRun, 2, 3);
constexpr auto Rgb24ToRgb555 = QNVFW_TIER_PATHS(ConvertReversedFrame, Rgb24ToRgb555ReverseRun, 3, 2);
constexpr auto Rgb24ToRgb565 = QNVFW_TIER_PATHS(ConvertReversedFrame, Rgb24ToRgb565ReverseRun, 3, 2);
// Equal formats still need a run: the pixels come out in reverse order while the three bytes
// within each keep theirs, so a plain copy would not do.
constexpr auto Rgb24ToRgb24 = QNVFW_TIER_PATHS(ConvertReversedFrame, Rgb24ToRgb24ReverseRun, 3, 3);
// SSE2 and AVX-512 versions only: SSSE3 and AVX2 have no lookup that beats
// the SSE2 runs' single loads (AVX2's gather is slower), so they run those.
constexpr RoutinePaths<FrameConverter> Palette8ToRgb16{.scalar = ConvertPaletteFrame<Palette8ToRgb16ReverseRun, 2>,
                                                       .sse2 = ConvertPaletteFrame<sse2::Palette8ToRgb16ReverseRun, 2>,
                                                       .avx512 = avx512::Palette8ToRgb16Frame};
// The AVX-512 entry is a whole-frame routine rather than a run under the shared walk, because it
// splits the palette into byte planes once per frame. Its rows go in blocks of 64 pixels and the
// rest through the SSE2 run: a width of 100 gives one block and 36 pixels for SSE2.
constexpr RoutinePaths<FrameConverter> Palette8ToRgb24{.scalar = ConvertPaletteFrame<Palette8ToRgb24ReverseRun, 3>,
                                                       .sse2 = ConvertPaletteFrame<sse2::Palette8ToRgb24ReverseRun, 3>,
                                                       .avx512 = avx512::Palette8ToRgb24Frame};
// The routine takes rows in pairs, as 4:2:0 has one chroma row for two luma rows. The 2 is bytes
// per output pixel; the flag is all that sets these three apart from the Yv12 ones.
constexpr auto Yuv420ToRgb555 = QNVFW_TIER_PATHS(ConvertYuvFrame, YuvToRgb555MirrorRowPair, 2, true);
constexpr auto Yuv420ToRgb565 = QNVFW_TIER_PATHS(ConvertYuvFrame, YuvToRgb565MirrorRowPair, 2, true);
constexpr auto Yuv420ToRgb24 = QNVFW_TIER_PATHS(ConvertYuvFrame, YuvToRgb24MirrorRowPair, 3, true);
// YV12 stores its Cr plane ahead of Cb. The row-pair routines are the same as above, so the layout
// is settled in the walk and a kernel change affects both formats.
constexpr auto Yv12ToRgb555 = QNVFW_TIER_PATHS(ConvertYuvFrame, YuvToRgb555MirrorRowPair, 2, false);
constexpr auto Yv12ToRgb565 = QNVFW_TIER_PATHS(ConvertYuvFrame, YuvToRgb565MirrorRowPair, 2, false);
constexpr auto Yv12ToRgb24 = QNVFW_TIER_PATHS(ConvertYuvFrame, YuvToRgb24MirrorRowPair, 3, false);
// The level function is passed on unqualified, so every tier's walk gets the same one; only the
// run differs between tiers.
constexpr auto Grey4ToRgb555 = QNVFW_TIER_PATHS(ConvertGrey4Frame, Grey4ToRgb555Run, 2, Grey4LevelToRgb555);
constexpr auto Grey4ToRgb565 = QNVFW_TIER_PATHS(ConvertGrey4Frame, Grey4ToRgb565Run, 2, Grey4LevelToRgb565);
constexpr auto Grey4ToRgb24 = QNVFW_TIER_PATHS(ConvertGrey4Frame, Grey4ToRgb24Run, 3, Grey4LevelToRgb24);

// Takes the paths by reference as a template argument, which needs objects of static storage like
// the constants above. Each converter thus gets an Entry type of its own, even where two sets of
// paths look alike.
template <const RoutinePaths<FrameConverter> &Paths>
using Dispatched = DispatchedRoutine<FrameConverter>::Entry<Paths>;

}  // namespace

// All the converters share this signature so that they fit the FrameConverter type; the palette is
// passed along even for formats whose pixels hold their colours directly.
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

// Serves RGB555 and RGB565 alike, as the palette entries already hold finished output words in
// their low 16 bits: 0x7C1F is written as bytes 1F 7C. The palette needs all 256 entries, since
// the AVX-512 version reads the whole of it for any frame with pixels, whatever indices occur.
void ConvertPalette8ToRgb16(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Palette8ToRgb16>::Call(slot, source, palette, w, h);
}

// Here the low three bytes of an entry are the pixel, lowest first: 0x00112233 is written as 33 22
// 11.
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

// Makes the paths, which are local to this file, reachable from outside, copied beside the
// converter that dispatches over them. All rows have the same types, so the compiler cannot catch
// a converter paired with another's paths. Adding a converter means raising the size here and in
// the header: too many rows fail to compile, but too few leave empty ones at the end.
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
