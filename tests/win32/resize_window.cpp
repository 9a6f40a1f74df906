// Gives the first top-level window of a class a client area of the given
// size, as a user dragging its frame would. For the preview test.
// usage: resize_window CLASS WIDTH HEIGHT
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fputs("usage: resize_window CLASS WIDTH HEIGHT\n", stderr);
        return 2;
    }
    const HWND window = FindWindowA(argv[1], nullptr);
    if (!window) {
        std::fprintf(stderr, "resize_window: no window of class %s\n", argv[1]);
        return 1;
    }
    RECT frame{0, 0, std::atoi(argv[2]), std::atoi(argv[3])};
    AdjustWindowRect(&frame, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE);
    if (!SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                      SWP_NOMOVE | SWP_NOZORDER)) {
        std::fprintf(stderr, "resize_window: SetWindowPos failed (error %lu)\n", GetLastError());
        return 1;
    }
    return 0;
}
