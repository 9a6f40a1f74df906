/*
 * Looks up the scaler for an output format and size in a fixed table, by exact match.
 */
#include "scale/scaler_table.h"

#include "scale/scalers.h"

namespace qnvfw {

constinit const ScalerRow ScalerTable[9] = {
    {PixelFormatRgb555, 1, &ScaleNone},
    {PixelFormatRgb565, 1, &ScaleNone},
    {PixelFormatRgb24, 1, &ScaleNone},
    {PixelFormatRgb555, 2, &ScaleRgb555By2},
    {PixelFormatRgb565, 2, &ScaleRgb565By2},
    {PixelFormatRgb24, 2, &ScaleRgb24By2},
    {PixelFormatRgb555, 4, &ScaleRgb555By4},
    {PixelFormatRgb565, 4, &ScaleRgb565By4},
    {PixelFormatRgb24, 4, &ScaleRgb24By4},
};

FrameScaler FindScaler(int32_t format, int32_t captureWidth, int32_t captureHeight, int32_t outputWidth,
                       int32_t outputHeight) {
    for (const ScalerRow &row : ScalerTable) {
        // A format can match and the factor still fail, so the search goes on.
        if (row.format != format) continue;
        // 64-bit products: a product wrapped in 32 bits could match by accident.
        const int64_t factor = row.factor;
        // One factor must fit both directions: 320 x 240 to 640 x 480 takes factor 2, to 640 x 240
        // nothing.
        if (captureWidth * factor == outputWidth && captureHeight * factor == outputHeight)
            return WidestRunnable(*row.scaler);
    }
    return nullptr;
}

}  // namespace qnvfw
