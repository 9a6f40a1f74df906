#include "api/entry_points.h"

#include "session/capture_device.h"
#include "session/capture_restart.h"
#include "session/device_calls.h"
#include "session/frame_delivery.h"
#include "session/live_devices.h"
#include "session/mode_support.h"

namespace {

// Runs call(device) on the live device `handle`, which stays allocated
// until the call returns even when another call disconnects it meanwhile.
// A handle that is not a live device is refused before anything is read
// through it or through the other arguments.
template <typename Call>
DeviceErrorCode OnLiveDevice(unsigned long handle, Call call) {
    qnvfw::CaptureDevice *device = qnvfw::EnterLiveDevice(handle);
    if (!device) return DeviceErrorInvalidHandle;
    const DeviceErrorCode code = call(*device);
    qnvfw::LeaveDevice(*device);
    return code;
}

}  // namespace

extern "C" {

int DeviceQuerySupport(unsigned short, CaptureMode *mode) {
    qnvfw::ModeRoutines routines{};
    return mode && qnvfw::FindModeRoutines(*mode, routines) ? 1 : 0;
}

int DeviceQuerySettingSupport(DeviceProperty) { return 0; }

DeviceErrorCode DeviceConnect(void *instance, unsigned short driverIndex, unsigned long *handle) {
    // Without a place for the handle the device could never be disconnected.
    if (!handle) return DeviceErrorInvalidArgument;
    qnvfw::CaptureDevice *device = qnvfw::CreateDevice(static_cast<HINSTANCE>(instance), driverIndex);
    if (!device) return DeviceErrorNoMemory;
    qnvfw::AddLiveDevice(*device);
    *handle = reinterpret_cast<unsigned long>(device);
    return DeviceErrorNone;
}

DeviceErrorCode DeviceSetOrGet(unsigned long, DeviceProperty, unsigned long) { return DeviceErrorNotSupported; }

DeviceErrorCode DeviceOpen(unsigned long handle, CaptureMode *mode) {
    return OnLiveDevice(handle, [mode](qnvfw::CaptureDevice &device) {
        // No mode is answered as DeviceQuerySupport answers it: not served.
        return mode ? qnvfw::OpenDevice(device, *mode) : DeviceErrorModeNotSupported;
    });
}

DeviceErrorCode DeviceTest(unsigned long handle, int *ready) {
    uint32_t fault = 0;
    bool pending = false;
    bool lost = false;
    const DeviceErrorCode code = OnLiveDevice(handle, [&](qnvfw::CaptureDevice &device) {
        fault = qnvfw::TakeFault(device);
        qnvfw::KeepCapturing(device);
        pending = qnvfw::FramePending(device);
        lost = qnvfw::CameraLost(device);
        return DeviceErrorNone;
    });
    if (code != DeviceErrorNone) return code;
    // Raised once the device is let go of: a host handler may unwind
    // instead of resuming.
    if (fault) RaiseException(fault, 0, 0, nullptr);
    if (!ready) return DeviceErrorInvalidArgument;
    *ready = pending;
    // A frame still pending is read first.
    return !pending && lost ? DeviceErrorCameraLost : DeviceErrorNone;
}

DeviceErrorCode DeviceRead(unsigned long handle, CaptureBuffer **frame) {
    return OnLiveDevice(handle, [frame](qnvfw::CaptureDevice &device) {
        if (!frame) return DeviceErrorInvalidArgument;
        qnvfw::KeepCapturing(device);
        return qnvfw::ReadFrame(device, frame);
    });
}

DeviceErrorCode DeviceClose(unsigned long handle) { return OnLiveDevice(handle, qnvfw::CloseDevice); }

void DeviceDisconnect(unsigned long handle) {
    // Out of the set first: later calls with the handle, a second
    // disconnect among them, find nothing.
    qnvfw::CaptureDevice *device = qnvfw::TakeLiveDevice(handle);
    if (!device) return;
    // A session left open would keep the capture service calling into the
    // device: it is closed first, on its own thread. The device is released
    // when that close and every other running call have returned.
    qnvfw::CloseForDisconnect(*device);
    qnvfw::LeaveDevice(*device);
}

}
