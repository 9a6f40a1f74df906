// The thread a session belongs to, as the opening and closing of a
// session see it. Called under the live devices' lock (live_lock.h).
#pragma once

#include "session/capture_device.h"

namespace qnvfw {

// Whether the session's thread has ended. The ID alone could be a new
// thread's once the owner has ended; while the handle is open the ID stays
// the owner's.
bool OwnerGone(const CaptureDevice &device);

bool OnCallingThread(const CaptureDevice &device);

// Closes the handle to the session's thread once the session is gone.
void ForgetSessionThread(CaptureDevice &device);

}  // namespace qnvfw
