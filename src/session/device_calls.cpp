#include "session/device_calls.h"

#include "session/live_devices.h"
#include "session/session.h"

namespace qnvfw {

namespace {

void CloseNow(CaptureDevice &device) {
    HeldMessages held;
    CloseSession(device, &held);
    EndClose(device);
}

}  // namespace

DeviceErrorCode OpenDevice(CaptureDevice &device, const CaptureMode &mode) {
    DeviceErrorCode code = BeginOpen(device);
    if (code != DeviceErrorNone) return code;
    code = OpenSession(device, mode);
    const bool opened = code == DeviceErrorNone;
    if (EndOpen(device, opened) || !opened) return code;
    // Disconnected meanwhile, by another thread: the handle is gone, so
    // nothing else could close this session.
    if (BeginClose(device, false) == CloseStart::Proceed) CloseNow(device);
    return DeviceErrorInvalidHandle;
}

DeviceErrorCode CloseDevice(CaptureDevice &device) {
    switch (BeginClose(device, false)) {
    case CloseStart::NoSession: return DeviceErrorNone;
    case CloseStart::Busy: return DeviceErrorBusy;
    case CloseStart::OtherThread: return DeviceErrorWrongThread;
    case CloseStart::Proceed: break;
    }
    CloseNow(device);
    return DeviceErrorNone;
}

void CloseForDisconnect(CaptureDevice &device) {
    if (BeginClose(device, true) == CloseStart::Proceed) CloseNow(device);
}

void CloseOnRequest(CaptureDevice &device) {
    // The open session holds the device while its frame window lives.
    EnterDevice(device);
    if (BeginClose(device, false) == CloseStart::Proceed) CloseNow(device);
    LeaveDevice(device);
}

}  // namespace qnvfw
