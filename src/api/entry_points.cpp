#include "api/entry_points.h"

#include "convert/converter_table.h"
#include "records/mode_limits.h"
#include "scale/scaler_table.h"
#include "session/capture_device.h"
#include "session/frame_delivery.h"
#include "session/live_devices.h"
#include "session/session.h"

extern "C" {

int DeviceQuerySupport(unsigned short, CaptureMode *mode) {
    if (!mode || !qnvfw::FindConverter(mode->inputFormat, mode->outputFormat)) return 0;
    if (!qnvfw::FindScaler(mode->outputFormat, mode->captureWidth, mode->captureHeight, mode->outputWidth,
                           mode->outputHeight))
        return 0;
    // A mode whose buffers wrap in 32-bit arithmetic cannot be opened.
    return qnvfw::ModeFits(*mode) ? 1 : 0;
}

int DeviceQuerySettingSupport(DeviceProperty) { return 0; }

DeviceErrorCode DeviceConnect(void *instance, unsigned short driverIndex, unsigned long *handle) {
    qnvfw::CaptureDevice *device = qnvfw::CreateDevice(static_cast<HINSTANCE>(instance), driverIndex);
    if (!device) return DeviceErrorNoMemory;
    qnvfw::AddLiveDevice(*device);
    *handle = reinterpret_cast<unsigned long>(device);
    return DeviceErrorNone;
}

DeviceErrorCode DeviceSetOrGet(unsigned long, DeviceProperty, unsigned long) { return DeviceErrorNotSupported; }

// A handle that is not a live device is refused before anything is read
// through it or through the other arguments.

DeviceErrorCode DeviceOpen(unsigned long handle, CaptureMode *mode) {
    qnvfw::CaptureDevice *device = qnvfw::FindLiveDevice(handle);
    if (!device) return DeviceErrorInvalidHandle;
    // No mode is answered as DeviceQuerySupport answers it: not served.
    return mode ? qnvfw::OpenSession(*device, *mode) : DeviceErrorModeNotSupported;
}

DeviceErrorCode DeviceTest(unsigned long handle, int *ready) {
    qnvfw::CaptureDevice *device = qnvfw::FindLiveDevice(handle);
    return device ? qnvfw::TestForFrame(*device, ready) : DeviceErrorInvalidHandle;
}

DeviceErrorCode DeviceRead(unsigned long handle, CaptureBuffer **frame) {
    qnvfw::CaptureDevice *device = qnvfw::FindLiveDevice(handle);
    return device ? qnvfw::ReadFrame(*device, frame) : DeviceErrorInvalidHandle;
}

DeviceErrorCode DeviceClose(unsigned long handle) {
    qnvfw::CaptureDevice *device = qnvfw::FindLiveDevice(handle);
    return device ? qnvfw::CloseSession(*device) : DeviceErrorInvalidHandle;
}

void DeviceDisconnect(unsigned long handle) {
    // Out of the set first: a second disconnect of the same handle finds
    // nothing to release.
    qnvfw::CaptureDevice *device = qnvfw::TakeLiveDevice(handle);
    if (!device) return;
    // A session left open would keep the capture service calling into the
    // released device: close it first.
    qnvfw::CloseSession(*device);
    qnvfw::DestroyDevice(device);
}

}
