// The devices that DeviceConnect created and DeviceDisconnect has not yet
// taken out, the calls running on them and the state of their sessions.
// The entry points that take a handle look it up here, so that a stale,
// made-up or zero handle is never used as a device. A device found here is
// held by a count of the calls running on it, not by the lock, since a
// close runs the host's window procedures; it is released once it has left
// the set and the last call on it has returned. An open session counts as
// a call, because its windows and the capture thread still reach the
// device. Safe to call from any thread; nothing here allocates or runs at
// load.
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

// Whether an open may start on the calling thread: 0 (the session is now
// opening), DeviceErrorRegisterClass when a session is open or opening,
// DeviceErrorBusy while one is closing, or DeviceErrorNoMemory when no
// handle to the thread can be had.
DeviceErrorCode BeginOpen(CaptureDevice &device);

// Ends an open begun by BeginOpen: with `opened`, the session is open and
// holds the device. False when the device left the set meanwhile, so that
// no one else can close the session any more.
bool EndOpen(CaptureDevice &device, bool opened);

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
