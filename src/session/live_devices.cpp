#include "session/live_devices.h"

namespace qnvfw {

namespace {

// Constant-initialised: the DLL runs no code of its own on load. The list
// is linked through the devices themselves, so adding one allocates nothing.
constinit SRWLOCK liveLock = SRWLOCK_INIT;
constinit CaptureDevice *liveHead = nullptr;

CaptureDevice **LinkTo(unsigned long handle) {
    CaptureDevice **link = &liveHead;
    while (*link && reinterpret_cast<unsigned long>(*link) != handle) link = &(*link)->nextLive;
    return link;
}

}  // namespace

void AddLiveDevice(CaptureDevice &device) {
    AcquireSRWLockExclusive(&liveLock);
    device.nextLive = liveHead;
    liveHead = &device;
    ReleaseSRWLockExclusive(&liveLock);
}

CaptureDevice *FindLiveDevice(unsigned long handle) {
    AcquireSRWLockShared(&liveLock);
    CaptureDevice *device = *LinkTo(handle);
    ReleaseSRWLockShared(&liveLock);
    return device;
}

CaptureDevice *TakeLiveDevice(unsigned long handle) {
    AcquireSRWLockExclusive(&liveLock);
    CaptureDevice **link = LinkTo(handle);
    CaptureDevice *device = *link;
    if (device) *link = device->nextLive;
    ReleaseSRWLockExclusive(&liveLock);
    return device;
}

}  // namespace qnvfw
