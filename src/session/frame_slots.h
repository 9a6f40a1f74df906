// The device's frame slots: buffers at output size, allocated per session.
#pragma once

#include "session/capture_device.h"

namespace qnvfw {

// Allocates all slots for device.mode, all or none: on failure the slots
// allocated so far are released again.
bool AllocateSlots(CaptureDevice &device);

// Releases the buffers of every slot, held by the host or not.
void ReleaseSlots(CaptureDevice &device);

}  // namespace qnvfw
