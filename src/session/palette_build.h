// The driver's colour table, read from the capture window and translated
// into the session's output format.
#pragma once

#include "qnvfw.h"
#include "session/capture_device.h"

namespace qnvfw {

// Fills device.palette for palettised input; any other input succeeds at
// once. On failure `error` is DeviceErrorNoMemory, DeviceErrorGetFormat (no
// format from the capture window) or DeviceErrorModeNotSupported (no
// translation into the output format), and the palette is unchanged.
bool BuildPaletteTable(CaptureDevice &device, DeviceErrorCode &error);

}  // namespace qnvfw
