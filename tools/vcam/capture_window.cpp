// The capture window: its class, its procedure and capCreateCaptureWindowA;
// capGetDriverDescriptionA.
#include "capture_window.h"

#include "driver.h"
#include "messages.h"
#include "profiles.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vcam {

namespace {

constexpr char kClassName[] = "ClsCapWin";

HINSTANCE ServiceInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

CaptureWindow *StateOf(HWND hwnd) { return reinterpret_cast<CaptureWindow *>(GetWindowLongPtrA(hwnd, 0)); }

LRESULT CALLBACK CaptureWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window owns its state from its first message to its last.
    if (message == WM_NCCREATE) {
        auto *state = new CaptureWindow;
        state->hwnd = hwnd;
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
        DriverLock lock;
        state->sequence = TheDriver().windowSequence;
        ++TheDriver().stats.windowsAlive;
    }
    CaptureWindow *state = StateOf(hwnd);
    if (!state) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (IsCaptureMessage(message)) return ServeCaptureMessage(*state, message, wParam, lParam);
    if (message == WM_DESTROY) EndCaptureWindow(*state);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, 0, 0);
        DriverLock lock;
        if (!state->ended) --TheDriver().stats.windowsAlive;
        delete state;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Registered on first use rather than at load, where window calls are unsafe.
bool RegisterCaptureClass() {
    static const ATOM atom = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = CaptureWindowProc;
        c.cbWndExtra = sizeof(CaptureWindow *);
        c.hInstance = ServiceInstance();
        c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        c.lpszClassName = kClassName;
        return RegisterClassA(&c);
    }();
    return atom != 0;
}

}  // namespace

}  // namespace vcam

extern "C" HWND WINAPI capCreateCaptureWindowA(LPCSTR title, DWORD style, int x, int y, int width, int height,
                                               HWND parent, int id) {
    using namespace vcam;
    {
        DriverLock lock;
        if (Failing(TheDriver(), VcamFailCreateWindow)) return nullptr;
    }
    if (!RegisterCaptureClass()) return nullptr;
    // The identifier is a child's; for any other window that argument is a menu.
    const HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)) : nullptr;
    HWND hwnd = CreateWindowExA(0, kClassName, title, style, x, y, width, height, parent, menu, ServiceInstance(),
                                nullptr);
    if (!hwnd) return nullptr;
    DriverLock lock;
    ++TheDriver().stats.windowsCreated;
    return hwnd;
}

// As the system's service documents it: TRUE with the name and version of
// the driver at the index, each cut to its buffer and ended with a zero;
// FALSE when no driver has the index.
extern "C" BOOL WINAPI capGetDriverDescriptionA(UINT index, LPSTR name, int nameBytes, LPSTR version,
                                                int versionBytes) {
    using namespace vcam;
    int profile;
    {
        DriverLock lock;
        const Driver &d = TheDriver();
        if (index >= d.count) return FALSE;
        profile = ProfileOf(d, index);
    }
    const auto copy = [](LPSTR out, int bytes, const char *text) {
        if (!out || bytes <= 0) return;
        lstrcpynA(out, text, bytes);
    };
    copy(name, nameBytes, ProfileName(profile));
    copy(version, versionBytes, ProfileVersion(profile));
    return TRUE;
}
