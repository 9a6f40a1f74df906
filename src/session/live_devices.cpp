#include "session/live_devices.h"

#include "session/session_windows.h"

namespace qnvfw {

namespace {

// Constant-initialised: the DLL runs no code of its own on load. The list
// is linked through the devices themselves, so adding one allocates nothing.
constinit SRWLOCK liveLock = SRWLOCK_INIT;
constinit CaptureDevice *liveHead = nullptr;

void Lock() { AcquireSRWLockExclusive(&liveLock); }
void Unlock() { ReleaseSRWLockExclusive(&liveLock); }

CaptureDevice **LinkTo(unsigned long handle) {
    CaptureDevice **link = &liveHead;
    while (*link && reinterpret_cast<unsigned long>(*link) != handle) link = &(*link)->nextLive;
    return link;
}

bool OnCallingThread(const CaptureDevice &device) { return device.sessionThread == GetCurrentThreadId(); }

}  // namespace

void AddLiveDevice(CaptureDevice &device) {
    Lock();
    device.nextLive = liveHead;
    device.live = true;
    liveHead = &device;
    Unlock();
}

CaptureDevice *EnterLiveDevice(unsigned long handle) {
    Lock();
    CaptureDevice *device = *LinkTo(handle);
    if (device) ++device->calls;
    Unlock();
    return device;
}

CaptureDevice *TakeLiveDevice(unsigned long handle) {
    Lock();
    CaptureDevice **link = LinkTo(handle);
    CaptureDevice *device = *link;
    if (device) {
        *link = device->nextLive;
        device->live = false;
        ++device->calls;
    }
    Unlock();
    return device;
}

void EnterDevice(CaptureDevice &device) {
    Lock();
    ++device.calls;
    Unlock();
}

void LeaveDevice(CaptureDevice &device) {
    Lock();
    const bool last = --device.calls == 0 && !device.live;
    Unlock();
    if (last) DestroyDevice(&device);
}

DeviceErrorCode BeginOpen(CaptureDevice &device) {
    Lock();
    const SessionState state = device.sessionState;
    if (state == SessionState::None) {
        device.sessionState = SessionState::Opening;
        device.sessionThread = GetCurrentThreadId();
    }
    Unlock();
    switch (state) {
    case SessionState::None: return DeviceErrorNone;
    case SessionState::Closing: return DeviceErrorBusy;
    default: return DeviceErrorRegisterClass;
    }
}

bool EndOpen(CaptureDevice &device, bool opened) {
    Lock();
    device.sessionState = opened ? SessionState::Open : SessionState::None;
    if (opened) ++device.calls;
    const bool live = device.live;
    Unlock();
    return live;
}

CloseStart BeginClose(CaptureDevice &device, bool requestIfElsewhere) {
    CloseStart start = CloseStart::NoSession;
    Lock();
    if (device.sessionState == SessionState::None) {
        start = CloseStart::NoSession;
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
    Unlock();
    return start;
}

void EndClose(CaptureDevice &device) {
    Lock();
    device.sessionState = SessionState::None;
    --device.calls;  // the caller still holds it
    Unlock();
}

}  // namespace qnvfw
