#include "session/device_calls.h"

#include "session/live_devices.h"
#include "session/message_queue.h"
#include "session/module_hold.h"
#include "session/session.h"
#include "session/session_closing.h"
#include "session/session_opening.h"
#include "session/unwind_watch.h"

namespace qnvfw {

namespace {

struct Closing {
    CaptureDevice *device;
    HeldMessages held;
    bool ownThread;  // run by the session's thread, not for an ended one
};

void RunClose(void *context) {
    Closing &closing = *static_cast<Closing *>(context);
    CloseSession(*closing.device, closing.ownThread ? &closing.held : nullptr);
}

// A host's handler unwound out of a window procedure that the close
// dispatched: the host's messages it took go back to the queue, and the
// session stays for the next close.
void LeaveClose(void *context) {
    Closing &closing = *static_cast<Closing *>(context);
    RepostMessages(closing.held);
    AbandonClose(*closing.device);
}

// Runs a close begun by BeginClose. True when the session's reference of
// the module may go. A session whose thread ended keeps it: its capture
// window went with that thread, so nothing can tell whether the capture
// service still calls the callbacks, and this module stays loaded.
bool CloseNow(CaptureDevice &device, CloseStart start) {
    Closing closing{&device, {}, start == CloseStart::Proceed};
    RunWatchingUnwind(RunClose, LeaveClose, &closing);
    EndClose(device);
    return closing.ownThread;
}

// Closes when BeginClose allows it, from inside a call the host made;
// false when it does not.
bool CloseInCall(CaptureDevice &device, CloseStart start) {
    if (start != CloseStart::Proceed && start != CloseStart::OwnerGone) return false;
    if (CloseNow(device, start)) LetGoOfModule();
    return true;
}

}  // namespace

DeviceErrorCode OpenDevice(CaptureDevice &device, const CaptureMode &mode) {
    if (!HoldModule()) return DeviceErrorNoMemory;
    DeviceErrorCode code = BeginOpen(device);
    if (code == DeviceErrorNone) {
        code = OpenSession(device, mode);
        if (code != DeviceErrorNone) EndOpen(device, false);
    }
    if (code != DeviceErrorNone) {
        LetGoOfModule();
        return code;
    }
    if (EndOpen(device, true)) return code;
    // Disconnected meanwhile, by another thread: the handle is gone, so
    // nothing else could close this session.
    CloseInCall(device, BeginClose(device, false));
    return DeviceErrorInvalidHandle;
}

DeviceErrorCode CloseDevice(CaptureDevice &device) {
    const CloseStart start = BeginClose(device, false);
    if (CloseInCall(device, start)) return DeviceErrorNone;
    switch (start) {
    case CloseStart::Busy: return DeviceErrorBusy;
    case CloseStart::OtherThread: return DeviceErrorWrongThread;
    default: return DeviceErrorNone;
    }
}

void CloseForDisconnect(CaptureDevice &device) { CloseInCall(device, BeginClose(device, true)); }

HMODULE CloseOnRequest(CaptureDevice &device) {
    // The open session holds the device while its frame window lives.
    EnterDevice(device);
    const CloseStart start = BeginClose(device, false);
    const bool letGo = start == CloseStart::Proceed && CloseNow(device, start);
    LeaveDevice(device);
    return letGo ? ThisModule() : nullptr;
}

}  // namespace qnvfw
