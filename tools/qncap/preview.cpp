/*
 * Shows captured frames in a window drawn with GDI. OpenPreview registers the class, sizes the
 * pixel buffer and creates the window, whose user data points back to the caller's PreviewWindow.
 * ShowFrame repacks each frame into that buffer, and the WM_PAINT handler stretches the buffer
 * over the client area. Closing the window or pressing Esc sets a flag for the caller to read;
 * ClosePreview destroys the window.
 */
#include "preview.h"

namespace qncap {

namespace {

constexpr char kClassName[] = "QncapPreview";

PreviewWindow *StateOf(HWND hwnd) { return reinterpret_cast<PreviewWindow *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

void Paint(HWND hwnd, const PreviewWindow &p) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = p.width;
    info.bmiHeader.biHeight = -p.height;  // top-down: the frame's first row at the top, as in the files
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, p.width, p.height, p.pixels.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
    EndPaint(hwnd, &paint);
}

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA *>(lParam)->lpCreateParams));
    PreviewWindow *p = StateOf(hwnd);
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no state yet.
    if (!p) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(hwnd, *p);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the frame covers the whole client area
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) p->closed = true;
        return 0;
    case WM_CLOSE:
        // The capture loop sees it and ends; the window goes with the summary.
        p->closed = true;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

bool OpenPreview(PreviewWindow &preview, int width, int height, const std::string &title) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA c{};
    c.lpfnWndProc = PreviewProc;
    c.hInstance = instance;
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.lpszClassName = kClassName;
    if (!RegisterClassA(&c)) return false;
    preview.width = width;
    preview.height = height;
    // Filled before the window exists, since a paint reads this buffer; it is black until the
    // first frame.
    preview.pixels.assign(size_t(width) * size_t(height), 0);
    // The rectangle grows outwards from the client area, so left and top turn negative and the
    // outer size is a difference.
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    // The window keeps the address of preview, which must therefore stay in place until
    // ClosePreview.
    preview.hwnd = CreateWindowExA(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                   frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                   &preview);
    if (!preview.hwnd) return false;
    ShowWindow(preview.hwnd, SW_SHOW);
    return true;
}

void ShowFrame(PreviewWindow &preview, const RgbImage &frame) {
    // The copy below indexes the frame by the buffer's size, so a frame of another size is skipped
    // and the last picture stays.
    if (frame.width != preview.width || frame.height != preview.height) return;
    for (size_t i = 0; i < preview.pixels.size(); ++i) {
        const uint8_t *px = &frame.rgb[i * 3];
        // Red 0x11, green 0x22, blue 0x33 become 0x00112233, which lies in memory as 33 22 11 00,
        // the DIB's byte order.
        preview.pixels[i] = uint32_t(px[2]) | uint32_t(px[1]) << 8 | uint32_t(px[0]) << 16;
    }
    InvalidateRect(preview.hwnd, nullptr, FALSE);
    // Sends WM_PAINT directly, so the frame is drawn before this returns rather than when the
    // queue runs empty.
    UpdateWindow(preview.hwnd);
}

void SetPreviewTitle(PreviewWindow &preview, const std::string &title) { SetWindowTextA(preview.hwnd, title.c_str()); }

void ClosePreview(PreviewWindow &preview) {
    if (preview.hwnd) DestroyWindow(preview.hwnd);
    preview.hwnd = nullptr;
}

}  // namespace qncap
