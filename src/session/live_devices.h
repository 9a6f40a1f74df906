// The devices that DeviceConnect created and DeviceDisconnect has not yet
// taken out, and the calls running on them. The entry points that take a
// handle look it up here, so that a stale, made-up or zero handle is never
// used as a device. A device found here is held by a count of the calls
// running on it, not by the lock, since a close runs the host's window
// procedures; it is released once it has left the set and the last call on
// it has returned. An open session counts as a call, because its windows
// and the capture thread still reach the device (session_opening.h). Safe
// to call from any thread; nothing here allocates or runs at load.
#pragma once

#include "session/capture_device.h"

namespace qnvfw {

void AddLiveDevice(CaptureDevice &device);

// The live device whose address is `handle`, now held by the caller, or
// null. The handle is only compared, never read through.
CaptureDevice *EnterLiveDevice(unsigned long handle);

// Takes the device out of the set and returns it, held by the caller, or
// null when it was not live, so that only one of two racing disconnects
// goes on. Later lookups of the handle find nothing.
CaptureDevice *TakeLiveDevice(unsigned long handle);

// Holds a device that a window of its session reached.
void EnterDevice(CaptureDevice &device);

// Lets go of a device held by EnterLiveDevice, TakeLiveDevice or
// EnterDevice; the last to let go of a device out of the set releases it.
void LeaveDevice(CaptureDevice &device);

}  // namespace qnvfw
