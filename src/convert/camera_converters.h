// The converters of the formats a session negotiates with a camera on its
// own (format_table.h): YUY2, UYVY, NV12 and Y800 to RGB555, RGB565 and
// RGB24, one entry each with its versions, as in converters.h. Each version
// is a FrameConverter (the palette is never read) for a top-down, tightly
// packed frame of FrameBytesOf bytes, and writes the view of the planar
// converters: top row first, columns mirrored. YUY2, UYVY and NV12 are
// BT.601 video range with the planar term tables and truncation; a Y800
// byte is the grey (Y, Y, Y) by the RGB24 rules, as a decoded MJPG picture.
#pragma once

#include <cstdint>
#include <span>

#include "camera_rows.h"
#include "converters.h"
#include "frame_walks.h"
#include "records/records.h"
#include "simd/tiers.h"

namespace qnvfw {

inline constexpr ConverterEntry ConvertYuy2ToRgb555 =
    QNVFW_WALK_ENTRY(ConvertPacked422Frame, Yuy2ToRgb555MirrorRow, 2);
inline constexpr ConverterEntry ConvertYuy2ToRgb565 =
    QNVFW_WALK_ENTRY(ConvertPacked422Frame, Yuy2ToRgb565MirrorRow, 2);
inline constexpr ConverterEntry ConvertYuy2ToRgb24 =
    QNVFW_WALK_ENTRY(ConvertPacked422Frame, Yuy2ToRgb24MirrorRow, 3);
inline constexpr ConverterEntry ConvertUyvyToRgb555 =
    QNVFW_WALK_ENTRY(ConvertPacked422Frame, UyvyToRgb555MirrorRow, 2);
inline constexpr ConverterEntry ConvertUyvyToRgb565 =
    QNVFW_WALK_ENTRY(ConvertPacked422Frame, UyvyToRgb565MirrorRow, 2);
inline constexpr ConverterEntry ConvertUyvyToRgb24 =
    QNVFW_WALK_ENTRY(ConvertPacked422Frame, UyvyToRgb24MirrorRow, 3);
inline constexpr ConverterEntry ConvertNv12ToRgb555 =
    QNVFW_WALK_ENTRY(ConvertNv12Frame, Nv12ToRgb555MirrorRowPair, 2);
inline constexpr ConverterEntry ConvertNv12ToRgb565 =
    QNVFW_WALK_ENTRY(ConvertNv12Frame, Nv12ToRgb565MirrorRowPair, 2);
inline constexpr ConverterEntry ConvertNv12ToRgb24 =
    QNVFW_WALK_ENTRY(ConvertNv12Frame, Nv12ToRgb24MirrorRowPair, 3);
inline constexpr ConverterEntry ConvertY800ToRgb555 =
    QNVFW_WALK_ENTRY(ConvertTopDownFrame, Y800ToRgb555ReverseRun, 1, 2);
inline constexpr ConverterEntry ConvertY800ToRgb565 =
    QNVFW_WALK_ENTRY(ConvertTopDownFrame, Y800ToRgb565ReverseRun, 1, 2);
inline constexpr ConverterEntry ConvertY800ToRgb24 =
    QNVFW_WALK_ENTRY(ConvertTopDownFrame, Y800ToRgb24ReverseRun, 1, 3);

// One row per pair of camera format and output format. MJPG has none: its
// frames are converted a band at a time (jpeg_band_converters.h).
struct CameraConverterRow {
    uint32_t fourcc;
    int32_t output;
    const ConverterEntry *converter;
};

extern const std::span<const CameraConverterRow> CameraConverterTable;

}  // namespace qnvfw
