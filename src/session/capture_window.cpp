#include "session/capture_window.h"

namespace qnvfw {

namespace {

// SendMessageA returns only after the window procedure has run, so callers may pass records on
// their own stack.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return IsWindow(window) ? SendMessageA(window, message, wParam, lParam) : 0;
}

LPARAM Address(const void *p) { return reinterpret_cast<LPARAM>(p); }

}  // namespace

// Without WS_VISIBLE the window stays hidden; WS_CHILD requires a valid parent.
HWND CreateCaptureWindow(HWND parent, int width, int height) {
    return capCreateCaptureWindowA("My Own Capture Window", WS_CHILD, 0, 0, width, height, parent, 0);
}

bool ConnectDriver(HWND window, uint16_t driverIndex) {
    return Send(window, WM_CAP_DRIVER_CONNECT, driverIndex, 0) != 0;
}

void DisconnectDriver(HWND window) { Send(window, WM_CAP_DRIVER_DISCONNECT, 0, 0); }

void SetUserData(HWND window, LPARAM value) { Send(window, WM_CAP_SET_USER_DATA, 0, value); }

LPARAM GetUserData(HWND window) { return Send(window, WM_CAP_GET_USER_DATA, 0, 0); }

bool GetSequenceSetup(HWND window, CAPTUREPARMS &parms) {
    return Send(window, WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, Address(&parms)) != 0;
}

bool SetSequenceSetup(HWND window, const CAPTUREPARMS &parms) {
    return Send(window, WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, Address(&parms)) != 0;
}

// Size 0 with no block asks for the byte count; ApplyVideoFormat rejects 0 as shorter than a
// header.
uint32_t GetVideoFormatSize(HWND window) { return uint32_t(Send(window, WM_CAP_GET_VIDEOFORMAT, 0, 0)); }

bool GetVideoFormat(HWND window, void *block, uint32_t size) {
    return Send(window, WM_CAP_GET_VIDEOFORMAT, size, Address(block)) != 0;
}

bool SetVideoFormat(HWND window, const void *block, uint32_t size) {
    return Send(window, WM_CAP_SET_VIDEOFORMAT, size, Address(block)) != 0;
}

// CallbacksOff passes null to remove the callback.
void SetStreamCallback(HWND window, CAPVIDEOCALLBACK callback) {
    Send(window, WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<LPARAM>(callback));
}

void SetYieldCallback(HWND window, CAPYIELDCALLBACK callback) {
    Send(window, WM_CAP_SET_CALLBACK_YIELD, 0, reinterpret_cast<LPARAM>(callback));
}

// The ANSI forms: the capture window came from capCreateCaptureWindowA.
void SetStatusCallback(HWND window, CAPSTATUSCALLBACKA callback) {
    Send(window, WM_CAP_SET_CALLBACK_STATUSA, 0, reinterpret_cast<LPARAM>(callback));
}

void SetErrorCallback(HWND window, CAPERRORCALLBACKA callback) {
    Send(window, WM_CAP_SET_CALLBACK_ERRORA, 0, reinterpret_cast<LPARAM>(callback));
}

// Returns early because ApplySequenceSettings set fYield; otherwise it would block until capture
// ended.
bool StartStreaming(HWND window) { return Send(window, WM_CAP_SEQUENCE_NOFILE, 0, 0) != 0; }

void AbortCapture(HWND window) { Send(window, WM_CAP_ABORT, 0, 0); }

bool GetStatus(HWND window, CAPSTATUS &status) {
    return Send(window, WM_CAP_GET_STATUS, sizeof status, Address(&status)) != 0;
}

}  // namespace qnvfw
