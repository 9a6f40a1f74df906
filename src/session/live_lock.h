// The one lock over the set of live devices, their call counts and their
// sessions' states (the fields of CaptureDevice that say so). Held only
// for a few reads and writes, never across a call into the host.
#pragma once

#include "session/yielding_lock.h"

namespace qnvfw {

// Constant-initialised (live_devices.cpp): the DLL runs no code of its own
// on load.
extern constinit YieldingLock liveLock;

}  // namespace qnvfw
