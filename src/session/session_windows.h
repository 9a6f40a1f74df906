// The window class and the hidden frame window that parents a session's
// capture window.
#pragma once

#include <windows.h>

namespace qnvfw {

// Fails when the class is already registered under this instance, which is
// what keeps one session per module instance.
bool RegisterWindowClass(HINSTANCE instance);
void UnregisterWindowClass(HINSTANCE instance);

// A never-shown top-level window whose client area is width x height.
HWND CreateFrameWindow(HINSTANCE instance, int width, int height);
void SizeFrameWindow(HWND window, int width, int height);

}  // namespace qnvfw
