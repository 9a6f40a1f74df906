// The live window of --preview: each frame as it is read, drawn with GDI at
// the output size or scaled to the window when the user resizes it. Its
// messages are pumped by the capture loop, like every other of the thread's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image_out.h"

namespace qncap {

struct PreviewWindow {
    HWND hwnd = nullptr;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // blue, green, red, unused: a top-down 32-bit DIB
    bool closed = false;           // the user closed it or pressed Esc
};

// Opens a window whose client area is width x height; false when it cannot.
bool OpenPreview(PreviewWindow &preview, int width, int height, const std::string &title);
// Takes the frame to draw and asks for it to be painted.
void ShowFrame(PreviewWindow &preview, const RgbImage &frame);
void SetPreviewTitle(PreviewWindow &preview, const std::string &title);
void ClosePreview(PreviewWindow &preview);

}  // namespace qncap
