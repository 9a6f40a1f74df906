#include "session/session_windows.h"

#include "session/device_calls.h"

namespace qnvfw {

namespace {

constexpr char kClassName[] = "QNLibCaptureWindow";
// Private to the class: no other window gets it.
constexpr UINT kCloseRequest = WM_USER + 0x51;

LRESULT CALLBACK FrameWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kCloseRequest) return DefWindowProcA(window, message, wParam, lParam);
    auto *device = reinterpret_cast<CaptureDevice *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (device) CloseOnRequest(*device);
    return 0;
}

}  // namespace

bool RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = FrameWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass) != 0;
}

void UnregisterWindowClass(HINSTANCE instance) { UnregisterClassA(kClassName, instance); }

HWND CreateFrameWindow(CaptureDevice &device, int width, int height) {
    HWND window = CreateWindowExA(0, kClassName, "Korvex VFW Capture Window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, width, height, nullptr, nullptr, device.instance, nullptr);
    if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&device));
    return window;
}

void SizeFrameWindow(HWND window, int width, int height) {
    RECT rect;
    SetRect(&rect, 0, 0, width, height);
    AdjustWindowRectEx(&rect, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

void RequestClose(HWND frameWindow) { PostMessageA(frameWindow, kCloseRequest, 0, 0); }

}  // namespace qnvfw
