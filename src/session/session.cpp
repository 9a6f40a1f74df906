#include "session/session.h"

#include <atomic>
#include <cstring>

#include "decode/mjpg_decoder.h"
#include "records/camera_formats.h"
#include "records/mode_limits.h"
#include "session/capture_restart.h"
#include "session/capture_window.h"
#include "session/driver_settings.h"
#include "session/frame_delivery.h"
#include "session/frame_slots.h"
#include "session/message_queue.h"
#include "session/mode_support.h"
#include "session/palette_build.h"
#include "session/session_windows.h"

namespace qnvfw {

namespace {

// Where undoing a failed open starts; each step undoes itself and then
// everything below it.
enum class Undo { Callbacks, VideoFormat, SequenceSettings, Driver, CaptureWindow, FrameWindow };

void ReleaseWindowsAndSlots(CaptureDevice &device) {
    ReleaseSlots(device);
    CloseMjpgDecoder(device.mjpg);
    device.mjpg = nullptr;
    device.captureWindow = nullptr;
    device.frameWindow = nullptr;
}

DeviceErrorCode UndoOpen(CaptureDevice &device, Undo from, DeviceErrorCode code) {
    switch (from) {
    case Undo::Callbacks: CallbacksOff(device.captureWindow); [[fallthrough]];
    case Undo::VideoFormat: RestoreVideoFormat(device); [[fallthrough]];
    case Undo::SequenceSettings: RestoreSequenceSettings(device); [[fallthrough]];
    case Undo::Driver: DisconnectDriver(device.captureWindow); [[fallthrough]];
    case Undo::CaptureWindow:
        if (device.captureWindow) DestroyWindow(device.captureWindow);
        [[fallthrough]];
    case Undo::FrameWindow:
        if (device.frameWindow) DestroyWindow(device.frameWindow);
        UnregisterWindowClass(device.instance);
    }
    ReleaseWindowsAndSlots(device);
    return code;
}

// Until the capture service reports that it has stopped, serves the
// messages its capture thread is sending to this thread's windows, keeping
// the host's thread messages in `held`. Between passes the thread sleeps
// until a message comes or 10 ms have gone by; there is no limit, since the
// slots may be released only once capture has stopped. Without `held` the
// windows are not the calling thread's, and it only waits.
void WaitForCaptureToStop(HWND captureWindow, HeldMessages *held) {
    for (;;) {
        if (held) DrainMessages(held);
        CAPSTATUS status{};
        if (!GetStatus(captureWindow, status) || !status.fCapturingNow) break;
        if (held)
            MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        else
            Sleep(10);
    }
    if (held) RepostMessages(*held);
}

}  // namespace

DeviceErrorCode OpenSession(CaptureDevice &device, const CaptureMode &mode) {
    std::memcpy(&device.mode, &mode, sizeof mode);
    device.formatSaved = false;
    // Sizes that wrap in 32-bit arithmetic would give slots too small for
    // the frames written into them, so they are refused before any
    // allocation; the slots come before the routines, so that a mode whose
    // slots do not fit memory answers 1 whether or not it is served.
    if (!ModeFits(device.mode)) return DeviceErrorModeNotSupported;
    device.frameBytes = InputFrameBytes(device.mode.inputFormat, device.mode.captureWidth, device.mode.captureHeight);
    if (!AllocateSlots(device)) return DeviceErrorNoMemory;
    // The routines are picked once, here, and called directly on every frame.
    ModeRoutines routines{};
    if (!FindModeRoutines(device.mode, routines)) {
        ReleaseSlots(device);
        return DeviceErrorModeNotSupported;
    }
    device.converter = routines.converter;
    device.scaler = routines.scaler;
    if (!RegisterWindowClass(device.instance)) {
        ReleaseSlots(device);
        return DeviceErrorRegisterClass;
    }

    const int w = device.mode.captureWidth;
    const int h = device.mode.captureHeight;
    device.frameWindow = CreateFrameWindow(device, w, h);
    if (!device.frameWindow) return UndoOpen(device, Undo::FrameWindow, DeviceErrorCreateFrameWindow);
    SizeFrameWindow(device.frameWindow, w, h);
    device.captureWindow = CreateCaptureWindow(device.frameWindow, w, h);
    if (!device.captureWindow) return UndoOpen(device, Undo::CaptureWindow, DeviceErrorCreateCaptureWindow);

    if (!ConnectDriver(device.captureWindow, device.driverIndex))
        return UndoOpen(device, Undo::Driver, DeviceErrorConnectDriver);
    SetUserData(device.captureWindow, reinterpret_cast<LPARAM>(&device));
    // Without the driver's own settings there is nothing to give back.
    if (!SaveSequenceSettings(device)) return UndoOpen(device, Undo::Driver, DeviceErrorSequenceSetup);
    if (!ApplySequenceSettings(device)) return UndoOpen(device, Undo::SequenceSettings, DeviceErrorSequenceSetup);

    DeviceErrorCode error = DeviceErrorNone;
    if (!ApplyVideoFormat(device, error) || !BuildPaletteTable(device, error))
        return UndoOpen(device, Undo::VideoFormat, error);
    // The decoder of a camera that agreed on MJPG, for its largest frame.
    if (device.format->biCompression == FourccMjpg) {
        device.mjpg = OpenMjpgDecoder(w, h, device.format->biSizeImage);
        if (!device.mjpg) return UndoOpen(device, Undo::VideoFormat, DeviceErrorNoMemory);
    }

    PrepareRestart(device);
    CallbacksOn(device.captureWindow);
    if (!StartStreaming(device.captureWindow)) return UndoOpen(device, Undo::Callbacks, DeviceErrorStartCapture);
    return DeviceErrorNone;
}

void CloseSession(CaptureDevice &device, HeldMessages *held) {
    if (!device.captureWindow) return;
    StopRestarting(device);
    AbortCapture(device.captureWindow);
    WaitForCaptureToStop(device.captureWindow, held);
    CallbacksOff(device.captureWindow);
    RestoreSequenceSettings(device);
    RestoreVideoFormat(device);
    DisconnectDriver(device.captureWindow);
    DestroyWindow(device.captureWindow);
    DestroyWindow(device.frameWindow);
    UnregisterWindowClass(device.instance);
    // No frame is pending before any buffer goes: a DeviceRead on another
    // thread from now on finds none, and one that took the frame before
    // holds it as the host holds any slot, whose buffers go at close.
    std::atomic_ref<CaptureBuffer *>(device.pending).store(nullptr, std::memory_order_seq_cst);
    EndRestarting(device);
    ReleaseWindowsAndSlots(device);
}

}  // namespace qnvfw
