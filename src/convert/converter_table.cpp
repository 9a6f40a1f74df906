/*
 * Maps an input and output format to the frame converter to run, by linear search of constant
 * tables. Rows hold pointers to entries with one version per tier, and the version is picked by
 * WidestRunnable at lookup, after a row matches. Source formats with a nonzero code go to the
 * table here, those with code 0 to the camera table by fourcc.
 */
#include "converter_table.h"

#include "camera_converters.h"
#include "converters.h"

namespace qnvfw {

// Formats that share a layout still need their own rows, since the lookup compares codes exactly:
// IYUV repeats I420's entries. Keep the size equal to the row count, here and in the header:
// missing rows would be zeroed, with a null converter that a lookup of (0, 0) would dereference.
constinit const ConverterRow ConverterTable[21] = {
    {PixelFormatRgb555, PixelFormatRgb555, &ConvertRgb555ToRgb555},
    {PixelFormatRgb555, PixelFormatRgb565, &ConvertRgb555ToRgb565},
    {PixelFormatRgb555, PixelFormatRgb24, &ConvertRgb555ToRgb24},
    {PixelFormatRgb24, PixelFormatRgb555, &ConvertRgb24ToRgb555},
    {PixelFormatRgb24, PixelFormatRgb565, &ConvertRgb24ToRgb565},
    {PixelFormatRgb24, PixelFormatRgb24, &ConvertRgb24ToRgb24},
    {PixelFormatYV12, PixelFormatRgb555, &ConvertYv12ToRgb555},
    {PixelFormatYV12, PixelFormatRgb565, &ConvertYv12ToRgb565},
    {PixelFormatYV12, PixelFormatRgb24, &ConvertYv12ToRgb24},
    {PixelFormatI420, PixelFormatRgb555, &ConvertYuv420ToRgb555},
    {PixelFormatI420, PixelFormatRgb565, &ConvertYuv420ToRgb565},
    {PixelFormatI420, PixelFormatRgb24, &ConvertYuv420ToRgb24},
    {PixelFormatIYUV, PixelFormatRgb555, &ConvertYuv420ToRgb555},
    {PixelFormatIYUV, PixelFormatRgb565, &ConvertYuv420ToRgb565},
    {PixelFormatIYUV, PixelFormatRgb24, &ConvertYuv420ToRgb24},
    {PixelFormatPalette8, PixelFormatRgb555, &ConvertPalette8ToRgb16},
    {PixelFormatPalette8, PixelFormatRgb565, &ConvertPalette8ToRgb16},
    {PixelFormatPalette8, PixelFormatRgb24, &ConvertPalette8ToRgb24},
    {PixelFormatGrey4, PixelFormatRgb555, &ConvertGrey4ToRgb555},
    {PixelFormatGrey4, PixelFormatRgb565, &ConvertGrey4ToRgb565},
    {PixelFormatGrey4, PixelFormatRgb24, &ConvertGrey4ToRgb24},
};

FrameConverter FindConverter(int32_t input, int32_t output) {
    for (const ConverterRow &row : ConverterTable)
        if (row.input == input && row.output == output) return WidestRunnable(*row.converter);
    return nullptr;
}

FrameConverter FindFrameConverter(const FormatFacts &source, int32_t output) {
    // A nonzero code without a matching row yields null here; the camera rows are not tried.
    if (source.code != 0) return FindConverter(source.code, output);
    for (const CameraConverterRow &row : CameraConverterTable)
        if (row.fourcc == source.fourcc && row.output == output) return WidestRunnable(*row.converter);
    return nullptr;
}

}  // namespace qnvfw
