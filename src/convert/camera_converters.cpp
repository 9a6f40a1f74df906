/*
 * Lists, as constant data behind one span, which converter turns a camera format into an RGB
 * output format.
 */
#include "camera_converters.h"

#include "records/format_table.h"

namespace qnvfw {

namespace {

// Each pair of formats appears once, so a search on both fields finds at most one row.
constinit const CameraConverterRow kRows[] = {
    {FourccYuy2, PixelFormatRgb555, &ConvertYuy2ToRgb555},
    {FourccYuy2, PixelFormatRgb565, &ConvertYuy2ToRgb565},
    {FourccYuy2, PixelFormatRgb24, &ConvertYuy2ToRgb24},
    {FourccUyvy, PixelFormatRgb555, &ConvertUyvyToRgb555},
    {FourccUyvy, PixelFormatRgb565, &ConvertUyvyToRgb565},
    {FourccUyvy, PixelFormatRgb24, &ConvertUyvyToRgb24},
    {FourccNv12, PixelFormatRgb555, &ConvertNv12ToRgb555},
    {FourccNv12, PixelFormatRgb565, &ConvertNv12ToRgb565},
    {FourccNv12, PixelFormatRgb24, &ConvertNv12ToRgb24},
    {FourccY800, PixelFormatRgb555, &ConvertY800ToRgb555},
    {FourccY800, PixelFormatRgb565, &ConvertY800ToRgb565},
    {FourccY800, PixelFormatRgb24, &ConvertY800ToRgb24},
};

}  // namespace

// The span takes its length, 12, from the array; the header's extern declaration gives this const
// external linkage.
constinit const std::span<const CameraConverterRow> CameraConverterTable(kRows);

}  // namespace qnvfw
