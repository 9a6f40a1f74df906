#include "session/session_closing.h"

#include "session/live_lock.h"
#include "session/session_thread.h"
#include "session/session_windows.h"

namespace qnvfw {

CloseStart BeginClose(CaptureDevice &device, bool requestIfElsewhere) {
    CloseStart start = CloseStart::NoSession;
    Acquire(liveLock);
    if (device.sessionState == SessionState::None) {
        start = CloseStart::NoSession;
    } else if (OwnerGone(device)) {
        // Nothing of that thread runs any more, whatever it was doing, and
        // the system destroyed its windows with it.
        device.sessionState = SessionState::Closing;
        start = CloseStart::OwnerGone;
    } else if (!OnCallingThread(device)) {
        // Posted under the lock: the window lives until a close on its own
        // thread has moved the state on, which needs the lock.
        if (requestIfElsewhere && device.sessionState == SessionState::Open) RequestClose(device.frameWindow);
        start = CloseStart::OtherThread;
    } else if (device.sessionState == SessionState::Open) {
        device.sessionState = SessionState::Closing;
        start = CloseStart::Proceed;
    } else {
        start = CloseStart::Busy;
    }
    Release(liveLock);
    return start;
}

void EndClose(CaptureDevice &device) {
    Acquire(liveLock);
    device.sessionState = SessionState::None;
    ForgetSessionThread(device);
    --device.calls;  // the caller still holds it
    Release(liveLock);
}

void AbandonClose(CaptureDevice &device) {
    Acquire(liveLock);
    device.sessionState = SessionState::Open;
    // The open session still holds the device, so this is never the last.
    --device.calls;
    if (!device.live) RequestClose(device.frameWindow);
    Release(liveLock);
}

}  // namespace qnvfw
