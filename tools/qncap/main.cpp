// qncap: a host program that captures frames through qnvfw.dll, the way a
// third-party host library does: it loads the DLL by name, takes the
// function table and drives the device through it.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "camera_probe.h"
#include "files.h"
#include "image_out.h"
#include "names.h"
#include "options.h"
#include "preview.h"
#include "probe.h"
#include "progress.h"
#include "qnvfw.h"

namespace qncap {
namespace {

// DeviceTest raises a fault caught on the capture thread as a continuable
// exception on this thread. Only while inside DeviceTest are such exceptions
// taken as driver reports; qncap counts them and carries on.
thread_local bool insideDeviceTest = false;
thread_local DWORD lastRaisedFault = 0;
unsigned faultsRaised = 0;

LONG CALLBACK OnDriverFault(EXCEPTION_POINTERS *info) {
    const EXCEPTION_RECORD *record = info->ExceptionRecord;
    if (!insideDeviceTest || (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE)) return EXCEPTION_CONTINUE_SEARCH;
    lastRaisedFault = record->ExceptionCode;
    ++faultsRaised;
    return EXCEPTION_CONTINUE_EXECUTION;
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

CaptureMode ModeOf(const Options &o, int32_t input, int32_t output, int32_t factor) {
    return CaptureMode{input, output, o.captureWidth, o.captureHeight, o.captureWidth * factor,
                       o.captureHeight * factor, uint16_t(o.frameRate), 0};
}

// One row per input format, one column per output format, the factors
// served in each cell: what the DLL's table serves, which it tells without
// asking the camera.
void ListModes(const DeviceFunctionTable &api, const Options &o) {
    auto factors = [&](int32_t input, int32_t output) {
        std::string served;
        for (int32_t factor : {1, 2, 4}) {
            CaptureMode mode = ModeOf(o, input, output, factor);
            if (api.querySupport(uint16_t(o.driver), &mode))
                served += (served.empty() ? "" : ",") + std::to_string(factor);
        }
        return served;
    };
    std::vector<const FormatName *> inputs, outputs;
    for (const FormatName &in : kFormatNames)
        for (const FormatName &out : kFormatNames)
            if (!factors(in.format, out.format).empty()) {
                if (std::find(inputs.begin(), inputs.end(), &in) == inputs.end()) inputs.push_back(&in);
                if (std::find(outputs.begin(), outputs.end(), &out) == outputs.end()) outputs.push_back(&out);
            }
    // Columns in the order of the names, as the rows are.
    std::sort(outputs.begin(), outputs.end());
    std::printf("factors that qnvfw.dll serves at capture size %dx%d, by input (rows) and output (columns); not\n"
                "what a camera takes, which only opening it tells: qncap --driver N --probe\n",
                o.captureWidth, o.captureHeight);
    auto printRow = [](const char *first, const std::vector<std::string> &cells) {
        std::string line = first;
        for (const std::string &cell : cells) {
            line.resize((line.size() / 9 + 1) * 9, ' ');  // columns 9 wide
            line += cell;
        }
        std::printf("%s\n", line.c_str());
    };
    std::vector<std::string> names;
    for (const FormatName *out : outputs) names.push_back(out->name);
    printRow("", names);
    for (const FormatName *in : inputs) {
        std::vector<std::string> cells;
        for (const FormatName *out : outputs) {
            const std::string served = factors(in->format, out->format);
            cells.push_back(served.empty() ? "-" : served);
        }
        printRow(in->name, cells);
    }
}

// The capture service's drivers, as it names them (it knows indexes 0 to 9).
void ListDrivers() {
    unsigned found = 0;
    for (UINT index = 0; index < 10; ++index) {
        char name[256] = {}, version[256] = {};
        if (!capGetDriverDescriptionA(index, name, sizeof name, version, sizeof version)) continue;
        if (found++ == 0) std::printf("capture drivers (index: name; version):\n");
        std::printf("%u: %s; version %s\n", index, name, version);
    }
    if (found == 0) std::printf("no capture drivers\n");
}

// Which of the frames to be saved (counted from 0) go on the contact sheet:
// up to twelve, spread evenly over the run.
std::vector<unsigned> ContactSheetPicks(const Options &o) {
    constexpr unsigned kSheetFrames = 12;
    if (o.every == 0) return {};
    const unsigned planned = (o.frames + o.every - 1) / o.every;
    const unsigned shown = std::min(kSheetFrames, planned);
    std::vector<unsigned> picks;
    for (unsigned i = 0; i < shown; ++i) picks.push_back(unsigned(uint64_t(i) * planned / shown));
    return picks;
}

const DeviceFunctionTable *LoadDriver() {
    HMODULE dll = LoadLibraryA("qnvfw.dll");
    if (!dll) {
        std::fprintf(stderr, "qncap: cannot load qnvfw.dll (error %lu)\n", GetLastError());
        return nullptr;
    }
    const auto getApi = reinterpret_cast<GetQNVideoDeviceAPIFn>(
        reinterpret_cast<void *>(GetProcAddress(dll, "GetQNVideoDeviceAPI")));
    if (!getApi) {
        std::fprintf(stderr, "qncap: qnvfw.dll has no GetQNVideoDeviceAPI\n");
        return nullptr;
    }
    const DeviceFunctionTable *api = nullptr;
    uint32_t version = 0;
    getApi(&api, &version);
    return api;
}

// What must hold before a device is opened: the mode served, the folder
// there, the picture or video accepted by the camera.
bool Prepare(const DeviceFunctionTable &api, const Options &o, const CameraProbe &camera) {
    CaptureMode mode = ModeOf(o, o.inputFormat, o.outputFormat, o.factor);
    if (!api.querySupport(uint16_t(o.driver), &mode)) {
        std::fprintf(stderr, "qncap: %s -> %s at %dx%d x%d: %s (see --list-modes)\n", PixelFormatName(o.inputFormat),
                     PixelFormatName(o.outputFormat), o.captureWidth, o.captureHeight, o.factor,
                     DescribeDeviceError(DeviceErrorModeNotSupported));
        return false;
    }
    if (o.every != 0) {
        const std::string error = MakeDirectories(o.outDir);
        if (!error.empty()) {
            std::fprintf(stderr, "qncap: cannot create the folder '%s': %s\n", o.outDir.c_str(), error.c_str());
            return false;
        }
    }
    const std::string problem = !o.picture.empty() ? camera.UsePicture(o.picture)
                                : !o.video.empty()   ? camera.UseVideo(o.video)
                                                     : std::string();
    if (!problem.empty()) {
        std::fprintf(stderr, "qncap: cannot stream the %s '%s': %s\n", o.video.empty() ? "picture" : "video",
                     (o.video.empty() ? o.picture : o.video).c_str(), problem.c_str());
        return false;
    }
    return true;
}

// Connects and opens a device in the options' mode; 0 on failure, with the
// driver's result on stderr.
unsigned long OpenDevice(const DeviceFunctionTable &api, const Options &o, CaptureMode &mode) {
    mode = ModeOf(o, o.inputFormat, o.outputFormat, o.factor);
    unsigned long device = 0;
    int32_t code = api.connect(GetModuleHandleA(nullptr), uint16_t(o.driver), &device);
    const char *failed = "connecting the device";
    if (code == DeviceErrorNone) {
        code = api.open(device, &mode);
        failed = "opening the capture session";
        if (code != DeviceErrorNone) api.disconnect(device);
    }
    if (code == DeviceErrorNone) return device;
    std::fprintf(stderr, "qncap: %s on capture driver %u failed: %s\n", failed, o.driver, DescribeDeviceError(code));
    if (code == DeviceErrorNoMemory) {
        // Each slot holds the output frame and an auxBuffer of a byte a pixel.
        const uint64_t pixels = uint64_t(mode.outputWidth) * uint64_t(mode.outputHeight);
        const unsigned bytes = mode.outputFormat == PixelFormatRgb24 ? 3 : 2;
        std::fprintf(stderr,
                     "qncap: the session's 20 frame slots at %dx%d %s take 20 x %d x %d x (%u + 1) bytes = %.0f MiB, "
                     "too much for this 32-bit process: ask for a smaller size or factor\n",
                     mode.outputWidth, mode.outputHeight, PixelFormatName(mode.outputFormat), mode.outputWidth,
                     mode.outputHeight, bytes, double(20 * pixels * (bytes + 1)) / (1024 * 1024));
    }
    return 0;
}

struct Capture {
    unsigned read = 0;
    unsigned saved = 0;                 // frame files written
    std::vector<RgbImage> sheetFrames;  // only the frames the contact sheet shows stay in memory
    bool previewFailed = false;
    bool windowClosed = false;
    bool timedOut = false;
    bool cameraLost = false;  // DeviceTest returned DeviceErrorCameraLost
    std::string failedWrite;  // "'path': the system's error"
    double seconds = 0;
    std::optional<uint32_t> produced;  // by the virtual camera while capturing
    std::optional<CallbackTimes> times;
    std::optional<BITMAPINFOHEADER> cameraFormat;  // what the virtual camera streams
};

// Saves the frame if it is one to save, and shows it in the preview.
void UseFrame(const Options &o, const CaptureBuffer &frame, const std::vector<unsigned> &sheetPicks,
              PreviewWindow &preview, Capture &c) {
    const bool save = o.every != 0 && c.read % o.every == 0;
    if (!save && !o.preview) return;
    RgbImage image = FrameToRgb(frame.format, frame.width, frame.height, frame.pixels);
    if (o.upright) MakeUpright(image, o.inputFormat);
    if (o.preview) ShowFrame(preview, image);
    if (!save) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05u.png", c.read);
    const std::string path = o.outDir + name;
    const std::string error = WriteWholeFile(path, EncodePng(image));
    if (!error.empty()) {
        c.failedWrite = "'" + path + "': " + error;
        return;
    }
    if (std::find(sheetPicks.begin(), sheetPicks.end(), c.saved) != sheetPicks.end())
        c.sheetFrames.push_back(std::move(image));
    ++c.saved;
}

// The loop of every host: pump messages, test, read, use the frame, give
// the slot back; until enough frames are read, the window is closed, a
// file cannot be written or no frame comes.
Capture CaptureFrames(const DeviceFunctionTable &api, unsigned long device, const CaptureMode &mode,
                      const Options &o, const CameraProbe &camera) {
    Capture c;
    const uint32_t producedAtStart = camera.FramesProduced().value_or(0);
    std::printf("capturing %u frames: %s %dx%d -> %s %dx%d at %u fps\n", o.frames, PixelFormatName(o.inputFormat),
                o.captureWidth, o.captureHeight, PixelFormatName(o.outputFormat), mode.outputWidth,
                mode.outputHeight, o.frameRate);
    PreviewWindow preview;
    PreviewStatus status(o, mode);
    if (o.preview && !OpenPreview(preview, mode.outputWidth, mode.outputHeight, status.Title())) {
        std::fprintf(stderr, "qncap: cannot open the preview window (error %lu)\n", GetLastError());
        c.previewFailed = true;
        return c;
    }
    auto dropped = [&]() -> std::optional<uint32_t> {
        const auto produced = camera.FramesProduced();
        if (!produced) return std::nullopt;
        const uint32_t n = *produced - producedAtStart;
        return n > c.read ? n - c.read : 0;
    };

    PVOID handler = AddVectoredExceptionHandler(1, OnDriverFault);
    const std::vector<unsigned> sheetPicks = ContactSheetPicks(o);
    Progress progress;
    const auto start = std::chrono::steady_clock::now();
    auto lastFrame = start;
    while (c.read < o.frames && c.failedWrite.empty()) {
        PumpMessages();
        if (preview.closed) break;
        int ready = 0;
        insideDeviceTest = true;
        const DeviceErrorCode tested = api.test(device, &ready);
        insideDeviceTest = false;
        if (tested == DeviceErrorCameraLost) {
            c.cameraLost = true;
            break;
        }
        CaptureBuffer *frame = nullptr;
        if (!ready || api.read(device, &frame) != DeviceErrorNone) {
            if (std::chrono::steady_clock::now() - lastFrame > std::chrono::milliseconds(o.timeoutMs)) {
                c.timedOut = true;
                break;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            continue;
        }
        lastFrame = std::chrono::steady_clock::now();
        UseFrame(o, *frame, sheetPicks, preview, c);
        frame->inUse = 0;  // give the slot back
        ++c.read;
        progress.Show(c.read, o.frames);
        if (o.preview)
            if (const auto title = status.Update(c.read, dropped())) SetPreviewTitle(preview, *title);
    }
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (const auto produced = camera.FramesProduced()) c.produced = *produced - producedAtStart;
    c.times = camera.Times();
    c.cameraFormat = camera.StreamFormat();
    RemoveVectoredExceptionHandler(handler);
    c.windowClosed = preview.closed;
    ClosePreview(preview);
    return c;
}

// The contact sheet, after the device is closed. A failed run leaves none:
// the frames it would show are not all there.
unsigned WriteFiles(const Options &o, Capture &c) {
    unsigned written = c.saved;
    if (c.sheetFrames.empty() || !c.failedWrite.empty()) return written;
    const std::string sheet = o.outDir + "/contact_sheet.png";
    const std::string error = WriteWholeFile(sheet, EncodePng(ContactSheet(c.sheetFrames, 4, 200)));
    if (!error.empty()) {
        c.failedWrite = "'" + sheet + "': " + error;
        return written;
    }
    std::printf("wrote %u frames and %s\n", c.saved, sheet.c_str());
    return written + 1;
}

// Prints the summary and gives the exit status.
int Summarize(const Options &o, const Capture &c, unsigned written) {
    if (c.windowClosed) std::printf("stopped: the preview window was closed\n");
    if (c.cameraFormat) {
        const std::string streamed = VideoFormatName(c.cameraFormat->biCompression, c.cameraFormat->biBitCount);
        const std::string asked = InputFormatName(o.inputFormat);
        std::printf("camera format:         %s %ldx%ld", streamed.c_str(), long(c.cameraFormat->biWidth),
                    long(c.cameraFormat->biHeight));
        std::printf(streamed == asked ? "\n" : " (the mode asked for %s)\n", asked.c_str());
    }
    std::printf("frames read:           %u\n", c.read);
    if (c.produced) {
        std::printf("frames produced:       %u\n", *c.produced);
        std::printf("frames dropped:        %u\n", *c.produced > c.read ? *c.produced - c.read : 0);
    }
    std::printf("frames per second:     %.1f\n", c.seconds > 0 ? c.read / c.seconds : 0.0);
    if (o.every != 0) std::printf("files written:         %u\n", written);
    if (c.times) {
        std::printf("host wait per frame:   mean %.1f us, 99th percentile %.1f us\n", c.times->hostWait.meanMicros,
                    c.times->hostWait.p99Micros);
        std::printf("driver work per frame: mean %.1f us, 99th percentile %.1f us\n",
                    c.times->driverWork.meanMicros, c.times->driverWork.p99Micros);
    }
    if (faultsRaised)
        std::printf("faults raised by the driver: %u (last code 0x%08lX)\n", faultsRaised, lastRaisedFault);
    if (!c.failedWrite.empty()) {
        std::fprintf(stderr, "qncap: cannot write %s\n", c.failedWrite.c_str());
        return 1;
    }
    if (c.cameraLost) {
        std::fprintf(stderr, "qncap: %s; read %u of %u\n", DescribeDeviceError(DeviceErrorCameraLost), c.read,
                     o.frames);
        return 1;
    }
    if (c.timedOut) {
        std::fprintf(stderr, "qncap: no frame arrived for %u ms; read %u of %u\n", o.timeoutMs, c.read, o.frames);
        return 1;
    }
    return 0;
}

int Run(const Options &o) {
    if (o.listDrivers) {
        ListDrivers();
        return 0;
    }
    const DeviceFunctionTable *api = LoadDriver();
    if (!api) return 1;
    if (o.listModes) {
        ListModes(*api, o);
        return 0;
    }
    const CameraProbe camera = CameraProbe::Find();
    if (o.probe) return Probe(*api, o, camera);
    if (!Prepare(*api, o, camera)) return 1;
    CaptureMode mode{};
    const unsigned long device = OpenDevice(*api, o, mode);
    if (!device) return 1;
    Capture capture = CaptureFrames(*api, device, mode, o, camera);
    api->close(device);
    api->disconnect(device);
    if (capture.previewFailed) return 1;
    const unsigned written = WriteFiles(o, capture);
    return Summarize(o, capture, written);
}

}  // namespace
}  // namespace qncap

int main(int argc, char **argv) {
    const qncap::ParseResult parsed = qncap::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "qncap: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(qncap::UsageText(), stdout);
        return 0;
    }
    return qncap::Run(parsed.options);
}
