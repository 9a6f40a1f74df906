// Whether a capture mode is served, and by which routines: the one answer
// that DeviceQuerySupport gives and DeviceOpen acts on. Portable: no
// Windows headers.
#pragma once

#include "records/records.h"

namespace qnvfw {

struct ModeRoutines {
    FrameConverter converter;
    FrameScaler scaler;
};

// True, with the routines in `routines`, when the converter table has a row
// for the mode's formats, the scaler table one for its output format and
// factor, and its sizes fit the driver's 32-bit buffers (ModeFits). The
// scaler is looked up only when there is a converter.
bool FindModeRoutines(const CaptureMode &mode, ModeRoutines &routines);

}  // namespace qnvfw
