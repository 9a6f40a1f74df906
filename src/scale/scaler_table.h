// Which scaler serves an output format and size: a constant table of
// (format, factor, scaler), searched from the top.
#pragma once

#include <cstdint>

#include "records/records.h"

namespace qnvfw {

struct ScalerRow {
    int32_t format;   // output PixelFormat code
    uint16_t factor;  // the same across and down
    FrameScaler scaler;
};

extern const ScalerRow ScalerTable[9];

// The scaler of the first row whose format matches and whose factor takes
// the capture size to the output size in both directions; null when none
// does, when a capture size is not positive, or when the output frame's
// bytes would not fit in 32 bits.
FrameScaler FindScaler(int32_t format, int32_t captureWidth, int32_t captureHeight, int32_t outputWidth,
                       int32_t outputHeight);

}  // namespace qnvfw
