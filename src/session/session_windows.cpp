#include "session/session_windows.h"

#include "session/capture_restart.h"
#include "session/device_calls.h"

namespace qnvfw {

namespace {

constexpr char kClassName[] = "QNLibCaptureWindow";
// Private to the class: no other window gets it.
constexpr UINT kCloseRequest = WM_USER + 0x51;
constexpr UINT kRestartRequest = WM_USER + 0x52;

}  // namespace

}  // namespace qnvfw

// The frame window's procedure proper. Sets *letGo to the module when the
// procedure must let go of a reference of it as it leaves.
extern "C" LRESULT qnvfw_ServeFrameWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HMODULE *letGo) {
    if (message != qnvfw::kCloseRequest && message != qnvfw::kRestartRequest)
        return DefWindowProcA(window, message, wParam, lParam);
    auto *device = reinterpret_cast<qnvfw::CaptureDevice *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!device) return 0;
    if (message == qnvfw::kCloseRequest)
        *letGo = qnvfw::CloseOnRequest(*device);
    else
        qnvfw::ServeRestartRequest(*device);
    return 0;
}

// The procedure the class registers. The close it serves may let go of the
// session's reference of the module, perhaps the last one once the host
// has unloaded the DLL, so that FreeLibrary may unmap the code it would
// return to: the procedure leaves through FreeLibrary, with the stack made
// as though the dispatcher had called FreeLibrary(module) instead, and
// returns straight to the dispatcher. The result is then FreeLibrary's,
// which no one reads for that private message.
extern "C" LRESULT CALLBACK qnvfw_FrameWindowProcedure(HWND, UINT, WPARAM, LPARAM);
asm(R"(
    .text
    .p2align 4
    .globl _qnvfw_FrameWindowProcedure@16
    .def _qnvfw_FrameWindowProcedure@16; .scl 2; .type 32; .endef
_qnvfw_FrameWindowProcedure@16:
    pushl %ebp
    movl %esp, %ebp
    pushl $0                    # letGo
    movl %esp, %eax
    pushl %eax
    pushl 20(%ebp)              # lParam
    pushl 16(%ebp)              # wParam
    pushl 12(%ebp)              # message
    pushl 8(%ebp)               # window
    call _qnvfw_ServeFrameWindow
    movl -4(%ebp), %ecx
    movl %ebp, %esp
    popl %ebp
    testl %ecx, %ecx
    jnz 1f
    ret $16
1:                              # [return][window][message][wParam][lParam]
    movl (%esp), %edx
    movl %edx, 12(%esp)         # [return][module] over wParam and lParam,
    movl %ecx, 16(%esp)
    addl $12, %esp              # which FreeLibrary's own ret 4 pops
    jmp *__imp__FreeLibrary@4
)");

namespace qnvfw {

bool RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = qnvfw_FrameWindowProcedure;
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

bool RequestRestart(HWND frameWindow) { return PostMessageA(frameWindow, kRestartRequest, 0, 0) != 0; }

}  // namespace qnvfw
