/*
 * Picks the converter of top-down RGB24 frames for an output format code; an unserved code yields
 * null, which cannot be called.
 */
#include "top_down_converters.h"

namespace qnvfw {

FrameConverter FindTopDownRgb24Converter(int32_t outputFormat) {
    switch (outputFormat) {
    case PixelFormatRgb555: return WidestRunnable(ConvertTopDownRgb24ToRgb555);
    case PixelFormatRgb565: return WidestRunnable(ConvertTopDownRgb24ToRgb565);
    case PixelFormatRgb24: return WidestRunnable(ConvertTopDownRgb24ToRgb24);
    default: return nullptr;
    }
}

}  // namespace qnvfw
