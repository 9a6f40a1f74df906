// The devices that DeviceConnect created and DeviceDisconnect has not yet
// released. The entry points that take a handle look it up here, so that a
// stale, made-up or zero handle is never used as a device. Safe to call from
// any thread; nothing here allocates or runs at load.
#pragma once

#include "session/capture_device.h"

namespace qnvfw {

void AddLiveDevice(CaptureDevice &device);

// The live device whose address is `handle`, or null. The handle is only
// compared, never read through.
CaptureDevice *FindLiveDevice(unsigned long handle);

// Takes the device out of the set and returns it, or null when it was not
// live, so that only one of two racing disconnects releases it.
CaptureDevice *TakeLiveDevice(unsigned long handle);

}  // namespace qnvfw
