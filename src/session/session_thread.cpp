#include "session/session_thread.h"

namespace qnvfw {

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

}  // namespace qnvfw
