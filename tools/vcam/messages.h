// The capture-window messages the service serves, and the window's end.
#pragma once

#include "capture_window.h"

namespace vcam {

// The WM_CAP_* range.
bool IsCaptureMessage(UINT message);

// Logs the message, serves it and returns its result (0 for messages the
// service does not serve).
LRESULT ServeCaptureMessage(CaptureWindow &window, UINT message, WPARAM wParam, LPARAM lParam);

// The window is being destroyed: stops its capture and drops what it held.
void EndCaptureWindow(CaptureWindow &window);

}  // namespace vcam
