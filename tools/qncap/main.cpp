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

int Fail(const std::string &what, int32_t code, unsigned driver) {
    std::fprintf(stderr, "qncap: %s failed: %s (%s)\n", what.c_str(), ErrorCodeName(code).c_str(),
                 ErrorCodeMeaning(code, driver).c_str());
    return 1;
}

void ListModes(const DeviceFunctionTable &api, const Options &o) {
    static const int32_t kFormats[] = {1, 2, 3, 6, 8, 9, 10, 11};
    std::printf("modes served at capture size %dx%d (input -> output xfactor):\n", o.captureWidth, o.captureHeight);
    for (int32_t input : kFormats)
        for (int32_t output : kFormats)
            for (int32_t factor : {1, 2, 4}) {
                CaptureMode mode{input, output, o.captureWidth, o.captureHeight,
                                 o.captureWidth * factor, o.captureHeight * factor, uint16_t(o.frameRate), 0};
                if (api.querySupport(0, &mode))
                    std::printf("%s -> %s x%d\n", PixelFormatName(input), PixelFormatName(output), factor);
            }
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

class Progress {
public:
    Progress() {
        DWORD mode = 0;
        terminal_ = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
    }
    void Show(unsigned read, unsigned total) {
        const auto now = std::chrono::steady_clock::now();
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

private:
    bool terminal_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// The window's title: the mode, and once a second the frame rate of the
// last second and the frames dropped so far.
class PreviewStatus {
public:
    PreviewStatus(const Options &o, const CaptureMode &mode) {
        char text[160];
        std::snprintf(text, sizeof text, "qncap: %s %dx%d -> %s %dx%d%s", PixelFormatName(o.inputFormat),
                      o.captureWidth, o.captureHeight, PixelFormatName(o.outputFormat), mode.outputWidth,
                      mode.outputHeight, o.upright ? ", upright" : "");
        mode_ = text;
    }
    std::string Title() const { return mode_; }
    // The new title once a second has passed, or nothing.
    std::optional<std::string> Update(unsigned read, std::optional<uint32_t> dropped) {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - since_).count();
        if (seconds < 1) return std::nullopt;
        char text[96];
        const int n = std::snprintf(text, sizeof text, ", %.1f fps", (read - readBefore_) / seconds);
        if (dropped) std::snprintf(text + n, sizeof text - size_t(n), ", %u dropped", *dropped);
        since_ = now;
        readBefore_ = read;
        return mode_ + text;
    }

private:
    std::string mode_;
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
    unsigned readBefore_ = 0;
};

int Run(const Options &o) {
    HMODULE dll = LoadLibraryA("qnvfw.dll");
    if (!dll) {
        std::fprintf(stderr, "qncap: cannot load qnvfw.dll (error %lu)\n", GetLastError());
        return 1;
    }
    const auto getApi = reinterpret_cast<GetQNVideoDeviceAPIFn>(
        reinterpret_cast<void *>(GetProcAddress(dll, "GetQNVideoDeviceAPI")));
    if (!getApi) {
        std::fprintf(stderr, "qncap: qnvfw.dll has no GetQNVideoDeviceAPI\n");
        return 1;
    }
    const DeviceFunctionTable *api = nullptr;
    uint32_t version = 0;
    getApi(&api, &version);
    if (o.listModes) {
        ListModes(*api, o);
        return 0;
    }

    CaptureMode mode{o.inputFormat, o.outputFormat, o.captureWidth, o.captureHeight,
                     o.captureWidth * o.factor, o.captureHeight * o.factor, uint16_t(o.frameRate), 0};
    if (!api->querySupport(0, &mode)) {
        std::fprintf(stderr, "qncap: %s -> %s at %dx%d x%d: %s (%s)\n", PixelFormatName(o.inputFormat),
                     PixelFormatName(o.outputFormat), o.captureWidth, o.captureHeight, o.factor,
                     ErrorCodeName(DeviceErrorModeNotSupported).c_str(),
                     ErrorCodeMeaning(DeviceErrorModeNotSupported, o.driver).c_str());
        return 1;
    }
    if (o.every != 0) {
        const std::string error = MakeDirectories(o.outDir);
        if (!error.empty()) {
            std::fprintf(stderr, "qncap: cannot create the folder '%s': %s\n", o.outDir.c_str(), error.c_str());
            return 1;
        }
    }
    const CameraProbe camera = CameraProbe::Find();
    const std::string problem = !o.picture.empty() ? camera.UsePicture(o.picture)
                                : !o.video.empty()   ? camera.UseVideo(o.video)
                                                     : std::string();
    if (!problem.empty()) {
        std::fprintf(stderr, "qncap: cannot stream the %s '%s': %s\n", o.video.empty() ? "picture" : "video",
                     (o.video.empty() ? o.picture : o.video).c_str(), problem.c_str());
        return 1;
    }

    unsigned long device = 0;
    int32_t code = api->connect(GetModuleHandleA(nullptr), uint16_t(o.driver), &device);
    if (code != DeviceErrorNone) return Fail("connecting the device", code, o.driver);
    code = api->open(device, &mode);
    if (code != DeviceErrorNone) {
        api->disconnect(device);
        return Fail("opening the capture session", code, o.driver);
    }
    const uint32_t producedAtStart = camera.FramesProduced().value_or(0);
    std::printf("capturing %u frames: %s %dx%d -> %s %dx%d at %u fps\n", o.frames, PixelFormatName(o.inputFormat),
                o.captureWidth, o.captureHeight, PixelFormatName(o.outputFormat), mode.outputWidth,
                mode.outputHeight, o.frameRate);

    PreviewWindow preview;
    PreviewStatus status(o, mode);
    if (o.preview && !OpenPreview(preview, mode.outputWidth, mode.outputHeight, status.Title())) {
        std::fprintf(stderr, "qncap: cannot open the preview window (error %lu)\n", GetLastError());
        api->close(device);
        api->disconnect(device);
        return 1;
    }
    auto dropped = [&](unsigned read) -> std::optional<uint32_t> {
        const auto produced = camera.FramesProduced();
        if (!produced) return std::nullopt;
        const uint32_t n = *produced - producedAtStart;
        return n > read ? n - read : 0;
    };

    PVOID handler = AddVectoredExceptionHandler(1, OnDriverFault);
    // Only the frames the contact sheet shows stay in memory.
    const std::vector<unsigned> sheetPicks = ContactSheetPicks(o);
    std::vector<RgbImage> sheetFrames;
    unsigned saved = 0;
    Progress progress;
    unsigned read = 0;
    bool timedOut = false;
    std::string failedWrite;  // "path: the system's error"
    const auto start = std::chrono::steady_clock::now();
    auto lastFrame = start;
    while (read < o.frames && !preview.closed && failedWrite.empty()) {
        PumpMessages();
        if (preview.closed) break;
        int ready = 0;
        insideDeviceTest = true;
        api->test(device, &ready);
        insideDeviceTest = false;
        CaptureBuffer *frame = nullptr;
        if (!ready || api->read(device, &frame) != DeviceErrorNone) {
            if (std::chrono::steady_clock::now() - lastFrame > std::chrono::milliseconds(o.timeoutMs)) {
                timedOut = true;
                break;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            continue;
        }
        lastFrame = std::chrono::steady_clock::now();
        const bool save = o.every != 0 && read % o.every == 0;
        if (save || o.preview) {
            RgbImage image = FrameToRgb(frame->format, frame->width, frame->height, frame->pixels);
            if (o.upright) MakeUpright(image, o.inputFormat);
            if (o.preview) ShowFrame(preview, image);
            if (save) {
                char name[32];
                std::snprintf(name, sizeof name, "/frame_%05u.png", read);
                const std::string path = o.outDir + name;
                const std::string error = WriteWholeFile(path, EncodePng(image));
                if (!error.empty()) {
                    failedWrite = "'" + path + "': " + error;
                } else {
                    if (std::find(sheetPicks.begin(), sheetPicks.end(), saved) != sheetPicks.end())
                        sheetFrames.push_back(std::move(image));
                    ++saved;
                }
            }
        }
        frame->inUse = 0;  // give the slot back
        ++read;
        progress.Show(read, o.frames);
        if (o.preview)
            if (const auto title = status.Update(read, dropped(read))) SetPreviewTitle(preview, *title);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint32_t produced = camera.FramesProduced().value_or(0) - producedAtStart;
    const auto times = camera.Times();
    api->close(device);
    api->disconnect(device);
    RemoveVectoredExceptionHandler(handler);
    ClosePreview(preview);

    // A failed run leaves no contact sheet: the frames it would show are not all there.
    unsigned written = saved;
    if (!sheetFrames.empty() && failedWrite.empty()) {
        const std::string sheet = o.outDir + "/contact_sheet.png";
        const std::string error = WriteWholeFile(sheet, EncodePng(ContactSheet(sheetFrames, 4, 200)));
        if (error.empty()) {
            ++written;
            std::printf("wrote %u frames and %s\n", saved, sheet.c_str());
        } else {
            failedWrite = "'" + sheet + "': " + error;
        }
    }

    if (preview.closed) std::printf("stopped: the preview window was closed\n");
    std::printf("frames read:           %u\n", read);
    if (camera.present()) {
        std::printf("frames produced:       %u\n", produced);
        std::printf("frames dropped:        %u\n", produced > read ? produced - read : 0);
    }
    std::printf("frames per second:     %.1f\n", seconds > 0 ? read / seconds : 0.0);
    if (o.every != 0) std::printf("files written:         %u\n", written);
    if (times) {
        std::printf("host wait per frame:   mean %.1f us, 99th percentile %.1f us\n", times->hostWait.meanMicros,
                    times->hostWait.p99Micros);
        std::printf("driver work per frame: mean %.1f us, 99th percentile %.1f us\n", times->driverWork.meanMicros,
                    times->driverWork.p99Micros);
    }
    if (faultsRaised)
        std::printf("faults raised by the driver: %u (last code 0x%08lX)\n", faultsRaised, lastRaisedFault);

    if (!failedWrite.empty()) {
        std::fprintf(stderr, "qncap: cannot write %s\n", failedWrite.c_str());
        return 1;
    }
    if (timedOut) {
        std::fprintf(stderr, "qncap: no frame arrived for %u ms; read %u of %u\n", o.timeoutMs, read, o.frames);
        return 1;
    }
    return 0;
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
