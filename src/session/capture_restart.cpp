#include "session/capture_restart.h"

#include <atomic>

#include "session/capture_window.h"
#include "session/live_devices.h"
#include "session/live_lock.h"
#include "session/session_thread.h"
#include "session/session_windows.h"

namespace qnvfw {

namespace {

constexpr uint32_t kCaptureEnded = 1;  // IDS_CAP_END: capture is over, or about to be
constexpr uint32_t kCaptureError = 2;  // an error, which may have ended it
constexpr DWORD kTryIntervalMs = 200;
constexpr uint32_t kTriesBeforeLost = 5;

template <typename T>
std::atomic_ref<T> Shared(T &word) {
    return std::atomic_ref<T>(word);
}

bool Due(CaptureRestart &restart) {
    return int32_t(GetTickCount() - Shared(restart.nextTry).load(std::memory_order_acquire)) >= 0;
}

// One request on its way at a time; one that cannot be posted is not on
// its way.
void AskSessionThread(CaptureRestart &restart, HWND frameWindow) {
    if (Shared(restart.asked).exchange(1, std::memory_order_acq_rel) != 0) return;
    if (!RequestRestart(frameWindow)) Shared(restart.asked).store(0, std::memory_order_release);
}

// On the capture thread. The frame window parents the capture window and
// holds the device: read without waiting for the session's thread, and
// alive while capture runs, since a close waits for capture to stop.
void NoteCaptureEvent(HWND captureWindow, uint32_t event) {
    HWND frameWindow = GetParent(captureWindow);
    auto *device = frameWindow ? reinterpret_cast<CaptureDevice *>(GetWindowLongPtrA(frameWindow, GWLP_USERDATA))
                               : nullptr;
    if (!device) return;
    Shared(device->restart.events).fetch_or(event, std::memory_order_acq_rel);
    AskSessionThread(device->restart, frameWindow);
}

// True when the calling thread is the open session's own; on any other
// thread the session's is asked to try. Under the lock, as a close on the
// session's thread needs it to move the state on before its window goes.
bool TryHereOrAsk(CaptureDevice &device) {
    bool here = false;
    Acquire(liveLock);
    if (device.sessionState == SessionState::Open && !OwnerGone(device)) {
        here = OnCallingThread(device);
        if (!here) AskSessionThread(device.restart, device.frameWindow);
    }
    Release(liveLock);
    return here;
}

// On the session's thread, the session open. A capture still running is
// left alone: an error that did not end it is forgotten, an end is waited
// for.
void TryRestart(CaptureDevice &device) {
    CaptureRestart &restart = device.restart;
    if (restart.stopped || restart.trying || !Due(restart)) return;
    const uint32_t events = Shared(restart.events).load(std::memory_order_acquire);
    if (!events || Shared(restart.lost).load(std::memory_order_acquire)) return;
    restart.trying = true;
    CAPSTATUS status{};
    if (GetStatus(device.captureWindow, status) && status.fCapturingNow) {
        if (!(events & kCaptureEnded)) Shared(restart.events).fetch_and(~kCaptureError, std::memory_order_acq_rel);
        restart.trying = false;
        return;
    }
    // Cleared first: the end of the capture started now is news again.
    Shared(restart.events).store(0, std::memory_order_release);
    const bool started = StartStreaming(device.captureWindow);
    restart.trying = false;
    // A close that the start let in has taken the session away.
    if (restart.stopped) return;
    Shared(restart.nextTry).store(GetTickCount() + kTryIntervalMs, std::memory_order_release);
    if (started) {
        restart.failedTries = 0;
    } else if (++restart.failedTries == kTriesBeforeLost) {
        Shared(restart.lost).store(1, std::memory_order_release);
    } else {
        Shared(restart.events).fetch_or(kCaptureEnded, std::memory_order_acq_rel);
    }
}

}  // namespace

LRESULT CALLBACK StatusCallback(HWND window, int id, LPCSTR) {
    if (id == IDS_CAP_END) NoteCaptureEvent(window, kCaptureEnded);
    return 1;
}

LRESULT CALLBACK ErrorCallback(HWND window, int id, LPCSTR) {
    // 0 clears the last error as an operation starts: nothing happened.
    if (id != 0) NoteCaptureEvent(window, kCaptureError);
    return 1;
}

void PrepareRestart(CaptureDevice &device) {
    device.restart = CaptureRestart{};
    device.restart.nextTry = GetTickCount();
}

void StopRestarting(CaptureDevice &device) { device.restart.stopped = true; }

void EndRestarting(CaptureDevice &device) { Shared(device.restart.lost).store(0, std::memory_order_release); }

void KeepCapturing(CaptureDevice &device) {
    CaptureRestart &restart = device.restart;
    if (!Shared(restart.events).load(std::memory_order_acquire) ||
        Shared(restart.lost).load(std::memory_order_acquire) || !Due(restart))
        return;
    if (TryHereOrAsk(device)) TryRestart(device);
}

void ServeRestartRequest(CaptureDevice &device) {
    // The open session holds the device while its frame window lives; held
    // once more in case a close comes in while capture starts.
    EnterDevice(device);
    Shared(device.restart.asked).store(0, std::memory_order_release);
    if (TryHereOrAsk(device)) TryRestart(device);
    LeaveDevice(device);
}

bool CameraLost(CaptureDevice &device) { return Shared(device.restart.lost).load(std::memory_order_acquire) != 0; }

}  // namespace qnvfw
