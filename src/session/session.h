// A capture session: a device bound to a capture driver for one mode.
#pragma once

#include "qnvfw.h"
#include "session/capture_device.h"

namespace qnvfw {

// Opens a session and starts streaming. On failure everything set up is
// undone, the driver given back its own settings and format, and the code
// of the failing step returned. The device must have no session.
DeviceErrorCode OpenSession(CaptureDevice &device, const CaptureMode &mode);

// Stops streaming, waits until the capture service has stopped, gives the
// driver back its settings and format and releases the windows and slots.
// Does nothing without a session.
void CloseSession(CaptureDevice &device);

}  // namespace qnvfw
