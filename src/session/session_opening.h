// Whether a session may open on the calling thread, and the end of that
// open. The session's state changes under the live devices' lock, so an
// open, a close and a disconnect on other threads see it move in one step.
// An open session holds the device like a call (live_devices.h).
#pragma once

#include "qnvfw.h"
#include "session/capture_device.h"

namespace qnvfw {

// Whether an open may start on the calling thread: 0 (the session is now
// opening), DeviceErrorRegisterClass when a session is open or opening,
// DeviceErrorBusy while one is closing, or DeviceErrorNoMemory when no
// handle to the thread can be had.
DeviceErrorCode BeginOpen(CaptureDevice &device);

// Ends an open begun by BeginOpen: with `opened`, the session is open and
// holds the device. False when the device left the set meanwhile, so that
// no one else can close the session any more.
bool EndOpen(CaptureDevice &device, bool opened);

}  // namespace qnvfw
