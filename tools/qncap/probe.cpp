/*
 * Opens and closes one real session per pair of candidate size and input format, one after the
 * other, so that no two attempts hold the device together. TryOpen turns an attempt into a text,
 * and Probe counts the texts that begin with "opened" and collects all of them in a table.
 * Progress goes to stderr while the attempts run and the table to stdout after the last, so
 * redirected output holds no progress lines.
 */
#include "probe.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "names.h"

namespace qncap {

namespace {

struct Size {
    int32_t width;
    int32_t height;
};

// The sizes cameras commonly list, from QQVGA to full HD.
constexpr Size kCandidateSizes[] = {{160, 120}, {176, 144}, {320, 240},  {352, 288},
                                    {640, 480}, {800, 600}, {1280, 720}, {1920, 1080}};
// A planar and a packed request: between them every format the session
// negotiates with a webcam is tried.
constexpr int32_t kCandidateInputs[] = {PixelFormatI420, PixelFormatRgb24};

// Where the output goes: in place on a console, a line each otherwise.
void ShowStep(bool console, unsigned step, unsigned steps, const Size &size, int32_t input) {
    // The console form returns to the start of the line and ends in blanks, which cover what a
    // slightly longer text left behind.
    std::fprintf(stderr, console ? "\rprobing %u of %u: %dx%d %s...   " : "probing %u of %u: %dx%d %s\n", step, steps,
                 size.width, size.height, PixelFormatName(input));
    std::fflush(stderr);
}

// "opened (camera streams YUY2 320x240)", or the code and what it means.
std::string TryOpen(const DeviceFunctionTable &api, const Options &o, const CameraProbe &camera, const Size &size,
                    int32_t input) {
    // Both size pairs are the same, which makes this the factor 1 that Probe announces.
    CaptureMode mode{input, o.outputFormat, size.width, size.height, size.width, size.height, uint16_t(o.frameRate), 0};
    unsigned long device = 0;
    int32_t code = api.connect(GetModuleHandleA(nullptr), uint16_t(o.driver), &device);
    if (code != DeviceErrorNone) return std::to_string(code) + " " + DescribeDeviceError(code);
    code = api.open(device, &mode);
    std::string result;
    if (code == DeviceErrorNone) {
        result = "opened";
        // Asked before the close, while the session is still open; without an answer the text
        // stays a plain "opened".
        if (const auto format = camera.StreamFormat())
            result += " (camera streams " + VideoFormatName(format->biCompression, format->biBitCount) + " " +
                      std::to_string(format->biWidth) + "x" + std::to_string(format->biHeight) + ")";
        api.close(device);
    } else {
        result = std::to_string(code) + " " + DescribeDeviceError(code);
    }
    // Reached whether or not the open succeeded, since the connection exists either way; a failed
    // connect has already returned.
    api.disconnect(device);
    return result;
}

}  // namespace

int Probe(const DeviceFunctionTable &api, const Options &o, const CameraProbe &camera) {
    DWORD consoleMode = 0;
    // GetConsoleMode fails on a file or a pipe, which tells a redirected stderr from a console.
    const bool console = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &consoleMode) != 0;
    // 8 sizes times 2 requests: 16 steps.
    const unsigned steps = std::size(kCandidateSizes) * std::size(kCandidateInputs);
    std::printf("capture driver %u: each size opened as i420 and as rgb24 into %s at factor 1, one after the\n"
                "other (Video for Windows lists no sizes or formats: trying them is the only way to know)\n",
                o.driver, PixelFormatName(o.outputFormat));
    std::fflush(stdout);
    std::string table = "size       request  result\n";
    unsigned step = 0, opened = 0;
    for (const Size &size : kCandidateSizes)
        for (int32_t input : kCandidateInputs) {
            ShowStep(console, ++step, steps, size, input);
            const std::string result = TryOpen(api, o, camera, size, input);
            // Relies on TryOpen's wording: a failure begins with its numeric code, so it cannot
            // match.
            if (result.rfind("opened", 0) == 0) ++opened;
            char cells[32];
            std::snprintf(cells, sizeof cells, "%-10s %-8s ",
                          (std::to_string(size.width) + "x" + std::to_string(size.height)).c_str(),
                          PixelFormatName(input));
            table += cells + result + "\n";
        }
    // Blanks out the progress line, so that the table does not start behind its remains.
    if (console) std::fprintf(stderr, "\r%60s\r", "");
    std::fputs(table.c_str(), stdout);
    std::printf("%u of %u opened\n", opened, steps);
    if (opened == 0) {
        std::fprintf(stderr, "qncap: nothing opened on capture driver %u\n", o.driver);
        return 1;
    }
    return 0;
}

}  // namespace qncap
