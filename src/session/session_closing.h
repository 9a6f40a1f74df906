// Whether a session may close on the calling thread, and the end of that
// close, or its undoing when the host unwound out of it. The session's
// state changes under the live devices' lock (live_lock.h).
#pragma once

#include "session/capture_device.h"

namespace qnvfw {

enum class CloseStart {
    NoSession,    // nothing to close
    Proceed,      // the session is closing on the calling thread, its own
    OwnerGone,    // its thread has ended: what is left is torn down on the calling thread
    Busy,         // the calling thread is opening or closing it already
    OtherThread,  // it belongs to another thread, which is running
};

// Whether a close may start on the calling thread. With `requestIfElsewhere`,
// an open session of another thread is asked to close on its own thread.
CloseStart BeginClose(CaptureDevice &device, bool requestIfElsewhere);

// Ends a close begun by BeginClose: no session, and it no longer holds the
// device.
void EndClose(CaptureDevice &device);

// A close begun by BeginClose that the host unwound out of: the session is
// open again for the next close to finish, and the call that ran the close
// no longer holds the device. With the handle gone, the session's thread
// is asked to finish it.
void AbandonClose(CaptureDevice &device);

}  // namespace qnvfw
