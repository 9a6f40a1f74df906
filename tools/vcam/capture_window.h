// What one capture window keeps: its user data, its driver connection, its
// capture settings, its callbacks and its streaming capture. Touched on the
// window's own thread, except the Capture fields kept under the driver lock.
#pragma once

#include "capture_thread.h"

namespace vcam {

// The records of the capture interface, as 32-bit Windows lays them out.
static_assert(sizeof(CAPTUREPARMS) == 96);
static_assert(sizeof(CAPSTATUS) == 76);
static_assert(sizeof(VIDEOHDR) == 40);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct CaptureWindow {
    HWND hwnd = nullptr;
    LPARAM userData = 0;
    bool connected = false;
    unsigned driver = 0;  // the index connected
    CAPTUREPARMS sequence{};  // the window's own, from its creation on
    Callbacks callbacks;
    Capture capture;
    bool ended = false;  // gone with its thread, under the driver lock
};

}  // namespace vcam
