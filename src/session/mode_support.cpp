#include "session/mode_support.h"

#include "convert/converter_table.h"
#include "records/mode_limits.h"
#include "scale/scaler_table.h"

namespace qnvfw {

bool FindModeRoutines(const CaptureMode &mode, ModeRoutines &routines) {
    routines.converter = FindConverter(mode.inputFormat, mode.outputFormat);
    if (!routines.converter) return false;
    routines.scaler =
        FindScaler(mode.outputFormat, mode.captureWidth, mode.captureHeight, mode.outputWidth, mode.outputHeight);
    // A mode whose buffers would wrap in 32-bit arithmetic gets slots too
    // small for the frames written into them.
    return routines.scaler && ModeFits(mode);
}

}  // namespace qnvfw
