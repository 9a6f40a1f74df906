// The driver's colour table, read from the capture window and translated
// into the session's output format.
#pragma once

#include "qnvfw.h"
#include "session/capture_device.h"

namespace qnvfw {

// Fills device.palette for palettised input; any other input succeeds at
// once. On failure `error` is 1 (no memory), 2 (no format from the capture
// window) or 10 (no translation into the output format), and the palette is
// unchanged.
bool BuildPaletteTable(CaptureDevice &device, DeviceErrorCode &error);

}  // namespace qnvfw
