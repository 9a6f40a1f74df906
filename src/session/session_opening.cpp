#include "session/session_opening.h"

#include "session/live_lock.h"
#include "session/session_thread.h"

namespace qnvfw {

DeviceErrorCode BeginOpen(CaptureDevice &device) {
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
    if (!thread) return DeviceErrorNoMemory;
    Acquire(liveLock);
    const SessionState state = device.sessionState;
    if (state == SessionState::None) {
        device.sessionState = SessionState::Opening;
        device.sessionThread = GetCurrentThreadId();
        device.sessionThreadHandle = thread;
    }
    Release(liveLock);
    switch (state) {
    case SessionState::None: return DeviceErrorNone;
    case SessionState::Closing: CloseHandle(thread); return DeviceErrorBusy;
    default: CloseHandle(thread); return DeviceErrorRegisterClass;
    }
}

bool EndOpen(CaptureDevice &device, bool opened) {
    Acquire(liveLock);
    device.sessionState = opened ? SessionState::Open : SessionState::None;
    if (opened)
        ++device.calls;
    else
        ForgetSessionThread(device);
    const bool live = device.live;
    Release(liveLock);
    return live;
}

}  // namespace qnvfw
