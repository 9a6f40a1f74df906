/*
 * Limits how often capture progress is reported. Progress prints the frame count and PreviewStatus
 * builds the title text; each remembers when it last reported and skips calls that come too soon.
 */
#include "progress.h"

#include <windows.h>

#include <cstdio>

#include "names.h"

namespace qncap {

Progress::Progress() {
    DWORD mode = 0;
    // GetConsoleMode fails for a file or pipe, which selects the line-by-line output.
    terminal_ = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void Progress::Show(unsigned read, unsigned total) {
    const auto now = std::chrono::steady_clock::now();
    // The final count is exempt from the interval, so the output ends with the full total.
    if (read != total && now - last_ < std::chrono::milliseconds(terminal_ ? 100 : 1000)) return;
    last_ = now;
    if (terminal_) {
        std::printf("\rframes %u/%u", read, total);
        if (read == total) std::printf("\n");
    } else {
        std::printf("frames %u/%u\n", read, total);
    }
    std::fflush(stdout);
}

PreviewStatus::PreviewStatus(const Options &o, const CaptureMode &mode) {
    char text[160];
    std::snprintf(text, sizeof text, "qncap: %s %dx%d -> %s %dx%d%s", PixelFormatName(o.inputFormat),
                  o.captureWidth, o.captureHeight, PixelFormatName(o.outputFormat), mode.outputWidth,
                  mode.outputHeight, o.upright ? ", upright" : "");
    mode_ = text;
}

std::optional<std::string> PreviewStatus::Update(unsigned read, std::optional<uint32_t> dropped) {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - since_).count();
    // An early call leaves the start time and count alone, so the interval keeps growing: 15
    // frames over 1.25 s give 12.0 fps.
    if (seconds < 1) return std::nullopt;
    char text[96];
    const int n = std::snprintf(text, sizeof text, ", %.1f fps", (read - readBefore_) / seconds);
    if (dropped) std::snprintf(text + n, sizeof text - size_t(n), ", %u dropped", *dropped);
    since_ = now;
    readBefore_ = read;
    return mode_ + text;
}

}  // namespace qncap
