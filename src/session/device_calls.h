// The calls that open and close a device's session, for a device the
// caller holds (live_devices.h). A session belongs to the thread that
// opened it, which owns its windows: only that thread closes it, or any
// thread once it has ended. A session holds the DLL's module while it
// exists (module_hold.h). A close that the host unwinds out of leaves the
// session open for the next close to finish.
#pragma once

#include "qnvfw.h"
#include "session/capture_device.h"

namespace qnvfw {

// DeviceOpen: DeviceErrorRegisterClass while a session is open or opening,
// DeviceErrorBusy while one is closing (a window procedure that close
// dispatched is calling in), DeviceErrorInvalidHandle when the device was
// disconnected while the session opened (it is closed again).
DeviceErrorCode OpenDevice(CaptureDevice &device, const CaptureMode &mode);

// DeviceClose: 0 once the session is closed or when there is none,
// DeviceErrorBusy from inside this thread's open or close of it,
// DeviceErrorWrongThread from any thread but the session's own while that
// one runs; those two change nothing.
DeviceErrorCode CloseDevice(CaptureDevice &device);

// DeviceDisconnect, after the device left the live set: the session is
// closed here when it is this thread's or its thread has ended, and asked
// to close on its own thread otherwise. A close already running finishes
// by itself.
void CloseForDisconnect(CaptureDevice &device);

// The frame window's answer to that request, on the session's thread. The
// module when the window procedure must let go of the session's reference
// of it as it leaves, or null.
HMODULE CloseOnRequest(CaptureDevice &device);

}  // namespace qnvfw
