// The scalers that the scaler table names. Each is a FrameScaler: it
// enlarges the w x h frame at the start of slot->pixels in place by its
// factor, writing every pixel of the enlarged frame and nothing beyond it.
#pragma once

#include <cstdint>

#include "records/records.h"

namespace qnvfw {

// Factor 1: the converter already left the frame at output size.
void ScaleNone(CaptureBuffer *slot, int32_t w, int32_t h);

void ScaleRgb555By2(CaptureBuffer *slot, int32_t w, int32_t h);
void ScaleRgb565By2(CaptureBuffer *slot, int32_t w, int32_t h);
void ScaleRgb24By2(CaptureBuffer *slot, int32_t w, int32_t h);

void ScaleRgb555By4(CaptureBuffer *slot, int32_t w, int32_t h);
void ScaleRgb565By4(CaptureBuffer *slot, int32_t w, int32_t h);
void ScaleRgb24By4(CaptureBuffer *slot, int32_t w, int32_t h);

}  // namespace qnvfw
