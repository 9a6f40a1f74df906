// The window class and the hidden frame window that parents a session's
// capture window.
#pragma once

#include <windows.h>

#include "session/capture_device.h"

namespace qnvfw {

// Fails when the class is already registered under this instance, which is
// what keeps one session per module instance.
bool RegisterWindowClass(HINSTANCE instance);
void UnregisterWindowClass(HINSTANCE instance);

// A never-shown top-level window whose client area is width x height. Its
// procedure hands every message to the default one but the request to
// close `device`'s session.
HWND CreateFrameWindow(CaptureDevice &device, int width, int height);
void SizeFrameWindow(HWND window, int width, int height);

// Asks the frame window's thread to close the session: from another thread
// a session's windows cannot be destroyed. The request is served when that
// thread next dispatches its messages; a window that is gone by then takes
// the request with it.
void RequestClose(HWND frameWindow);

// Asks the frame window's thread to start capture again (capture_restart.h);
// false when the request could not be posted.
bool RequestRestart(HWND frameWindow);

}  // namespace qnvfw
