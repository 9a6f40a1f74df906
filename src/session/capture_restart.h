// Keeping a session capturing for as long as it is open. The capture
// service may end a capture by itself: when its index of frames is full,
// after a driver error, for reasons of its own. Its status callback says so
// with IDS_CAP_END, the last status of every capture, its error callback
// may say so, and WM_CAP_GET_STATUS confirms that capture has stopped. The
// session then starts capture again on its own thread, with no timer or
// thread of its own: inside DeviceTest or DeviceRead called on that thread,
// or when that thread dispatches a request posted to the frame window. At
// most one try every 200 ms; after 5 failed tries in a row the camera
// counts as lost, for good, and DeviceTest and DeviceRead say so.
#pragma once

#include <windows.h>

#include "session/capture_device.h"

namespace qnvfw {

// Registered with the capture window before capture starts; called on the
// capture thread, and the error callback also on the session's.
LRESULT CALLBACK StatusCallback(HWND window, int id, LPCSTR text);
LRESULT CALLBACK ErrorCallback(HWND window, int id, LPCSTR text);

// At open, before capture starts: no end seen, no try made.
void PrepareRestart(CaptureDevice &device);
// The session stops its own capture (a close): nothing starts it again.
void StopRestarting(CaptureDevice &device);
// The session is gone: the camera no longer counts as lost.
void EndRestarting(CaptureDevice &device);

// From DeviceTest and DeviceRead on any thread, on a held device: a try
// when one is due, made here on the session's thread, else asked of it.
void KeepCapturing(CaptureDevice &device);
// The frame window's answer to that request, on the session's thread.
void ServeRestartRequest(CaptureDevice &device);

bool CameraLost(CaptureDevice &device);

}  // namespace qnvfw
