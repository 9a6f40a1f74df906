#include "api/entry_points.h"

#include "convert/converter_table.h"
#include "records/mode_limits.h"
#include "scale/scaler_table.h"
#include "session/capture_device.h"
#include "session/frame_delivery.h"
#include "session/session.h"

namespace {

qnvfw::CaptureDevice &DeviceOf(unsigned long handle) { return *reinterpret_cast<qnvfw::CaptureDevice *>(handle); }

}  // namespace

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
    *handle = reinterpret_cast<unsigned long>(device);
    return DeviceErrorNone;
}

DeviceErrorCode DeviceSetOrGet(unsigned long, DeviceProperty, unsigned long) { return DeviceErrorNotSupported; }

DeviceErrorCode DeviceOpen(unsigned long handle, CaptureMode *mode) { return qnvfw::OpenSession(DeviceOf(handle), *mode); }

DeviceErrorCode DeviceTest(unsigned long handle, int *ready) { return qnvfw::TestForFrame(DeviceOf(handle), ready); }

DeviceErrorCode DeviceRead(unsigned long handle, CaptureBuffer **frame) {
    return qnvfw::ReadFrame(DeviceOf(handle), frame);
}

DeviceErrorCode DeviceClose(unsigned long handle) { return qnvfw::CloseSession(DeviceOf(handle)); }

void DeviceDisconnect(unsigned long handle) {
    if (handle == 0) return;
    // A session left open would keep the capture service calling into the
    // released device: close it first.
    qnvfw::CloseSession(DeviceOf(handle));
    qnvfw::DestroyDevice(&DeviceOf(handle));
}

}
