#include "session/live_devices.h"

#include "session/live_lock.h"

namespace qnvfw {

constinit YieldingLock liveLock;

namespace {

// The list is linked through the devices themselves, so adding one
// allocates nothing.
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

}  // namespace qnvfw
