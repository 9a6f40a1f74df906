// A capture session: a device bound to a capture driver for one mode.
#pragma once

#include "qnvfw.h"
#include "session/capture_device.h"
#include "session/message_queue.h"

namespace qnvfw {

// Opens a session and starts streaming. On failure everything set up is
// undone, the driver given back its own settings and format, and the code
// of the failing step returned. The device must have no session.
DeviceErrorCode OpenSession(CaptureDevice &device, const CaptureMode &mode);

// Stops streaming, waits until the capture service has stopped, gives the
// driver back its settings and format and releases the windows and slots.
// Does nothing without a session. On the session's own thread, `held`
// keeps the host's thread messages that the wait takes, to be posted again
// after it; without, the calling thread is not the one that owns the
// windows and serves none of its messages.
void CloseSession(CaptureDevice &device, HeldMessages *held);

}  // namespace qnvfw
