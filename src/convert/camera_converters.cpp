/*
 * Picks the converter for a camera format and an output format by a linear scan of a constant
 * table, then narrows the entry found to one version for the running processor.
 */
#include "camera_converters.h"

#include "records/camera_formats.h"

namespace qnvfw {

// Rows are keyed by the code that aliases fold to. Each pair appears once, so row order does not
// affect the result.
constinit const CameraConverterRow CameraConverterTable[9] = {
    {FourccYuy2, PixelFormatRgb555, &ConvertYuy2ToRgb555}, {FourccYuy2, PixelFormatRgb565, &ConvertYuy2ToRgb565},
    {FourccYuy2, PixelFormatRgb24, &ConvertYuy2ToRgb24},   {FourccUyvy, PixelFormatRgb555, &ConvertUyvyToRgb555},
    {FourccUyvy, PixelFormatRgb565, &ConvertUyvyToRgb565}, {FourccUyvy, PixelFormatRgb24, &ConvertUyvyToRgb24},
    {FourccNv12, PixelFormatRgb555, &ConvertNv12ToRgb555}, {FourccNv12, PixelFormatRgb565, &ConvertNv12ToRgb565},
    {FourccNv12, PixelFormatRgb24, &ConvertNv12ToRgb24},
};

FrameConverter FindCameraConverter(uint32_t fourcc, int32_t outputFormat) {
    const uint32_t format = FoldFourccAlias(fourcc);
    for (const CameraConverterRow &row : CameraConverterTable)
        if (row.fourcc == format && row.output == outputFormat) return WidestRunnable(*row.converter);
    return nullptr;
}

}  // namespace qnvfw
