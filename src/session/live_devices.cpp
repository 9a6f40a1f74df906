#include "session/live_devices.h"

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

}  // namespace

void AddLiveDevice(CaptureDevice &device) {
    Acquire(liveLock);
    device.nextLive = liveHead;
    liveHead = &device;
    Release(liveLock);
}

CaptureDevice *FindLiveDevice(unsigned long handle) {
    Acquire(liveLock);
    CaptureDevice *device = *LinkTo(handle);
    Release(liveLock);
    return device;
}

CaptureDevice *TakeLiveDevice(unsigned long handle) {
    Acquire(liveLock);
    CaptureDevice **link = LinkTo(handle);
    CaptureDevice *device = *link;
    if (device) *link = device->nextLive;
    Release(liveLock);
    return device;
}

}  // namespace qnvfw
