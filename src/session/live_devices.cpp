#include "session/live_devices.h"

#include "session/session_windows.h"
#include "session/yielding_lock.h"

namespace qnvfw {

namespace {

// Constant-initialised: the DLL runs no code of its own on load. The list
// is linked through the devices themselves, so adding one allocates nothing.
constinit YieldingLock liveLock;
constinit CaptureDevice *liveHead = nullptr;

CaptureDevice **LinkTo(unsigned long handle) {
    CaptureDevice **link = &liveHead;
    while (*link && reinterpret_cast<unsigned long>(*link) != handle) link = &(*link)->nextLive;
    return link;
}

// The ID alone could be a new thread's once the owner has ended; while
// the handle is open the ID stays the owner's.
bool OwnerGone(const CaptureDevice &device) {
    return WaitForSingleObject(device.sessionThreadHandle, 0) == WAIT_OBJECT_0;
}

bool OnCallingThread(const CaptureDevice &device) {
    return device.sessionThread == GetCurrentThreadId() && !OwnerGone(device);
}

void ForgetSessionThread(CaptureDevice &device) {
    CloseHandle(device.sessionThreadHandle);
    device.sessionThreadHandle = nullptr;
}

}  // namespace

void AddLiveDevice(CaptureDevice &device) {
    Acquire(liveLock);
    device.nextLive = liveHead;
    device.live = true;
    liveHead = &device;
    Release(liveLock);
}

CaptureDevice *EnterLiveDevice(unsigned long handle) {
    Acquire(liveLock);
    CaptureDevice *device = *LinkTo(handle);
    if (device) ++device->calls;
    Release(liveLock);
    return device;
}

CaptureDevice *TakeLiveDevice(unsigned long handle) {
    Acquire(liveLock);
    CaptureDevice **link = LinkTo(handle);
    CaptureDevice *device = *link;
    if (device) {
        *link = device->nextLive;
        device->live = false;
        ++device->calls;
    }
    Release(liveLock);
    return device;
}

void EnterDevice(CaptureDevice &device) {
    Acquire(liveLock);
    ++device.calls;
    Release(liveLock);
}

void LeaveDevice(CaptureDevice &device) {
    Acquire(liveLock);
    const bool last = --device.calls == 0 && !device.live;
    Release(liveLock);
    if (last) DestroyDevice(&device);
}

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
