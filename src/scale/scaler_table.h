// Which scaler serves an output format and size: a constant table of
// (format, factor, scaler), searched from the top.
#pragma once

#include <cstdint>

#include "records/records.h"
#include "simd/tiers.h"

namespace qnvfw {

struct ScalerRow {
    int32_t format;   // output PixelFormat code
    uint16_t factor;  // the same across and down
    const RoutineEntry<FrameScaler> *scaler;  // an entry of scalers.h
};

extern const ScalerRow ScalerTable[9];

// The version, for the widest tier this processor runs, of the scaler of
// the first row whose format matches and whose factor takes the capture size
// to the output size in both directions; null when none does. Whether the
// sizes fit the session's buffers is ModeFits' question (mode_limits.h).
FrameScaler FindScaler(int32_t format, int32_t captureWidth, int32_t captureHeight, int32_t outputWidth,
                       int32_t outputHeight);

}  // namespace qnvfw
