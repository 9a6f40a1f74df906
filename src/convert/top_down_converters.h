// Converters of top-down RGB24 frames, rows back to back with no padding, as
// the MJPG decoder writes them: blue, green, red a pixel. The output is in
// the planar family's view, top row first with the columns mirrored, by the
// RGB24 rules (channels truncated). FrameConverters; the palette is unused.
#pragma once

#include <cstdint>

#include "records/records.h"

namespace qnvfw {

void ConvertTopDownRgb24ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w,
                                 int32_t h);
void ConvertTopDownRgb24ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w,
                                 int32_t h);
void ConvertTopDownRgb24ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w,
                                int32_t h);

// The converter for an output format code, null for one that is not served.
FrameConverter FindTopDownRgb24Converter(int32_t outputFormat);

}  // namespace qnvfw
