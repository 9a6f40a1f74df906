// What one capture window keeps: its user data, its driver connection, its
// callbacks and its streaming capture. Touched on the window's own thread,
// except the Capture fields kept under the driver lock.
#pragma once

#include "capture_thread.h"

namespace vcam {

struct CaptureWindow {
    HWND hwnd = nullptr;
    LPARAM userData = 0;
    bool connected = false;
    CAPVIDEOCALLBACK stream = nullptr;
    CAPYIELDCALLBACK yield = nullptr;
    Capture capture;
};

}  // namespace vcam
