// The frame converters that the ConverterTable names, one entry each with
// its versions: the scalar reference and one per SIMD tier, each a frame
// walk of frame_walks.h over that tier's runs or row pairs. Every version is
// a FrameConverter: it writes the w x h frame in its output format to the
// start of slot->pixels, reading of the slot only `pixels`, and every
// version writes the same bytes. FindConverter hands out the version of the
// widest tier the processor runs.
#pragma once

#include <cstdint>

#include "frame_walks.h"
#include "grey4_runs.h"
#include "packed_runs.h"
#include "qnvfw.h"
#include "simd/tiers.h"
#include "yuv_rows.h"

namespace qnvfw {

using ConverterEntry = RoutineEntry<FrameConverter>;

// An entry whose version in each tier that `Tiers` lists is the frame walk
// `Walk` over that tier's `Run`, with the walk's further arguments. `Tiers`
// is a list like QNVFW_TIERS, narrowest first, of the tiers that change the
// run; the tiers it leaves out run the next narrower one's version. A
// kernel hands the pixels that do not fill a step to its tier's `narrower`
// namespace, so a family names the runs a left-out tier runs there with a
// using-declaration (grey4_runs.h). QNVFW_WALK_ENTRY names every tier.
#define QNVFW_WALK_VERSION(Tier, ns, Walk, Run, ...) .ns = Walk<ns::Run, __VA_ARGS__>,
#define QNVFW_WALK_ENTRY_IN(Tiers, Walk, Run, ...) ConverterEntry{Tiers(QNVFW_WALK_VERSION, Walk, Run, __VA_ARGS__)}
#define QNVFW_WALK_ENTRY(Walk, Run, ...) QNVFW_WALK_ENTRY_IN(QNVFW_TIERS, Walk, Run, __VA_ARGS__)

// Packed RGB and palettised input: the whole pixel order reversed, so the
// bottom-up bitmap comes out top row first with every row mirrored. Source
// rows of packed, palettised and four-bit input are padded to whole 32-bit
// words, as in every uncompressed bitmap; the padding is never read.
inline constexpr ConverterEntry ConvertRgb555ToRgb555 =
    QNVFW_WALK_ENTRY(ConvertReversedFrame, Rgb555ToRgb555ReverseRun, 2, 2);
inline constexpr ConverterEntry ConvertRgb555ToRgb565 =
    QNVFW_WALK_ENTRY(ConvertReversedFrame, Rgb555ToRgb565ReverseRun, 2, 2);
inline constexpr ConverterEntry ConvertRgb555ToRgb24 =
    QNVFW_WALK_ENTRY(ConvertReversedFrame, Rgb555ToRgb24ReverseRun, 2, 3);
inline constexpr ConverterEntry ConvertRgb24ToRgb555 =
    QNVFW_WALK_ENTRY(ConvertReversedFrame, Rgb24ToRgb555ReverseRun, 3, 2);
inline constexpr ConverterEntry ConvertRgb24ToRgb565 =
    QNVFW_WALK_ENTRY(ConvertReversedFrame, Rgb24ToRgb565ReverseRun, 3, 2);
inline constexpr ConverterEntry ConvertRgb24ToRgb24 =
    QNVFW_WALK_ENTRY(ConvertReversedFrame, Rgb24ToRgb24ReverseRun, 3, 3);

// The palette already holds finished output pixels, so one routine serves
// RGB555 and RGB565. SSSE3 and AVX2 run the SSE2 versions (packed_runs.h).
inline constexpr ConverterEntry ConvertPalette8ToRgb16{
    .scalar = ConvertPaletteFrame<scalar::Palette8ToRgb16ReverseRun, 2>,
    .sse2 = ConvertPaletteFrame<sse2::Palette8ToRgb16ReverseRun, 2>,
    .avx512 = avx512::Palette8ToRgb16Frame};
inline constexpr ConverterEntry ConvertPalette8ToRgb24{
    .scalar = ConvertPaletteFrame<scalar::Palette8ToRgb24ReverseRun, 3>,
    .sse2 = ConvertPaletteFrame<sse2::Palette8ToRgb24ReverseRun, 3>,
    .avx512 = avx512::Palette8ToRgb24Frame};

// Planar YUV 4:2:0, columns mirrored. Yuv420 reads Cb then Cr after the
// luma plane (I420, IYUV); Yv12 reads Cr then Cb.
inline constexpr ConverterEntry ConvertYuv420ToRgb555 =
    QNVFW_WALK_ENTRY(ConvertYuvFrame, YuvToRgb555MirrorRowPair, 2, true);
inline constexpr ConverterEntry ConvertYuv420ToRgb565 =
    QNVFW_WALK_ENTRY(ConvertYuvFrame, YuvToRgb565MirrorRowPair, 2, true);
inline constexpr ConverterEntry ConvertYuv420ToRgb24 =
    QNVFW_WALK_ENTRY(ConvertYuvFrame, YuvToRgb24MirrorRowPair, 3, true);
inline constexpr ConverterEntry ConvertYv12ToRgb555 =
    QNVFW_WALK_ENTRY(ConvertYuvFrame, YuvToRgb555MirrorRowPair, 2, false);
inline constexpr ConverterEntry ConvertYv12ToRgb565 =
    QNVFW_WALK_ENTRY(ConvertYuvFrame, YuvToRgb565MirrorRowPair, 2, false);
inline constexpr ConverterEntry ConvertYv12ToRgb24 =
    QNVFW_WALK_ENTRY(ConvertYuvFrame, YuvToRgb24MirrorRowPair, 3, false);

// Four-bit grey, pixel order kept: h rows of w pixels, two a byte.
inline constexpr ConverterEntry ConvertGrey4ToRgb555 =
    QNVFW_WALK_ENTRY_IN(QNVFW_GREY4_RGB16_TIERS, ConvertGrey4Frame, Grey4ToRgb555Run, 2, Grey4LevelToRgb555);
inline constexpr ConverterEntry ConvertGrey4ToRgb565 =
    QNVFW_WALK_ENTRY_IN(QNVFW_GREY4_RGB16_TIERS, ConvertGrey4Frame, Grey4ToRgb565Run, 2, Grey4LevelToRgb565);
inline constexpr ConverterEntry ConvertGrey4ToRgb24 =
    QNVFW_WALK_ENTRY(ConvertGrey4Frame, Grey4ToRgb24Run, 3, Grey4LevelToRgb24);

}  // namespace qnvfw
