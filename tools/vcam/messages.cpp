// The capture-window messages, served as Microsoft documents avicap32:
// - CAPTUREPARMS belong to each window and start from avicap's defaults.
// - Messages that need a driver (the settings, the format, capture and its
//   status) answer FALSE until one is connected.
// - WM_CAP_SET_USER_DATA and the callbacks cannot change while capture runs.
// - WM_CAP_SET_VIDEOFORMAT takes only a block that holds what its header
//   promises, with a biSizeImage that only an uncompressed format may leave
//   0, and only a format the driver offers (profiles.cpp); an 8-bit driver
//   keeps its own palette.
// - Each driver index has its own format (the any-format ones share one),
//   and capGetDriverDescriptionA names each index below the count.
// - Frames come as the driver lays them out, bitmap rows padded to 32-bit
//   words; dwCurrentVideoFrame counts every frame that fell due,
//   dwCurrentVideoFramesDropped those that fell due while the stream
//   callback was still busy; a capture ends after dwIndexSize frames.
// - Each capture's status callbacks start with IDS_CAP_BEGIN and end with
//   IDS_CAP_END, and fCapturingNow stays TRUE until IDS_CAP_END has been
//   sent; WM_CAP_SEQUENCE_NOFILE first calls the error callback with 0, as
//   every operation starts by clearing the last error.
// - An unplugged driver (VcamUnplug) ends its running capture with the
//   error callback's IDS_CAP_DRIVER_ERROR, then IDS_CAP_END, and refuses
//   WM_CAP_DRIVER_CONNECT and WM_CAP_SEQUENCE_NOFILE until VcamReset. That
//   is what a USB camera pulled out of a WDM bridge is modelled as; a real
//   bridge may differ: it may go on answering and deliver nothing, so
//   that the capture runs on without frames, report the loss with another
//   error or none, or take the camera back once it is plugged in again,
//   while here it stays gone. Every other message keeps answering as
//   before, as the capture window itself is still there.
// Left out: capture always runs on the service's own thread and starts at
// once. With fYield FALSE the system's service would capture inside the
// WM_CAP_SEQUENCE_NOFILE call, on the caller's thread, and return only at
// the end; fMakeUserHitOKToCapture would ask the user first; the abort keys
// and mouse buttons, the time limit, the error for more dropped frames than
// wPercentDropForError allows, audio, MCI and capture files are not
// modelled. The driver asks for none of them.
#include "messages.h"

#include "driver.h"
#include "picture.h"
#include "profiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace vcam {

namespace {

constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr uint32_t kDefaultIndexSize = 34952;  // frames, for a dwIndexSize of 0

// Keeps a gauge of the windows that have something (a driver, a callback).
void Track(uint32_t &gauge, bool was, bool now) {
    if (was && !now) --gauge;
    if (!was && now) ++gauge;
}

LRESULT Connect(CaptureWindow &w, WPARAM index, LPARAM) {
    DriverLock lock;
    Driver &d = TheDriver();
    if (Failing(d, VcamFailConnect) || index >= d.count || Unplugged(d, unsigned(index))) return 0;
    Track(d.stats.connected, w.connected, true);
    w.connected = true;
    w.driver = unsigned(index);
    return 1;
}

LRESULT Disconnect(CaptureWindow &w, WPARAM, LPARAM) {
    StopCapture(w.capture);
    DriverLock lock;
    Track(TheDriver().stats.connected, w.connected, false);
    w.connected = false;
    return 1;
}

LRESULT SetUserData(CaptureWindow &w, WPARAM, LPARAM value) {
    if (CaptureInProgress(w.capture)) return 0;
    w.userData = value;
    return 1;
}

LRESULT GetUserData(CaptureWindow &w, WPARAM, LPARAM) {
    // Sent from another thread: the stream callback, waiting for this answer.
    if (InSendMessage()) NoteUserDataAnswer(w.capture);
    return w.userData;
}

LRESULT GetSequence(CaptureWindow &w, WPARAM size, LPARAM block) {
    {
        DriverLock lock;
        if (Failing(TheDriver(), VcamFailGetSequence) || !block) return 0;
    }
    std::memcpy(reinterpret_cast<void *>(block), &w.sequence, std::min<size_t>(size, sizeof w.sequence));
    return 1;
}

LRESULT SetSequence(CaptureWindow &w, WPARAM size, LPARAM block) {
    {
        DriverLock lock;
        if (Failing(TheDriver(), VcamFailSetSequence) || !block) return 0;
    }
    std::memcpy(&w.sequence, reinterpret_cast<const void *>(block), std::min<size_t>(size, sizeof w.sequence));
    return 1;
}

// Without a block: the size of the format. With one: fills it (up to its
// size) and returns the format's size, as the system's service does.
LRESULT GetVideoFormat(CaptureWindow &w, WPARAM size, LPARAM block) {
    DriverLock lock;
    Driver &d = TheDriver();
    const std::vector<uint8_t> &format = FormatOf(d, w.driver);
    if (!block) return Failing(d, VcamFailFormatSize) ? 0 : LRESULT(format.size());
    if (Failing(d, VcamFailGetFormat)) return 0;
    const uint32_t earlierReads = d.formatReads++;
    if (earlierReads > 0 && Failing(d, VcamFailSecondGetFormat)) return 0;
    if (earlierReads > 1 && Failing(d, VcamFailThirdGetFormat)) return 0;
    std::memcpy(reinterpret_cast<void *>(block), format.data(), std::min<size_t>(size, format.size()));
    return LRESULT(format.size());
}

BITMAPINFOHEADER HeaderOf(const std::vector<uint8_t> &format) {
    BITMAPINFOHEADER header{};
    if (format.size() >= kHeaderBytes) std::memcpy(&header, format.data(), kHeaderBytes);
    return header;
}

// An uncompressed format of 8 bits or fewer is followed by its colour table
// (biClrUsed entries, 0 meaning all 2^bits), and biSizeImage holds a whole
// frame. Only an uncompressed format may leave biSizeImage 0: the size of
// a FOURCC frame is the format's to say.
bool HoldsWhatItPromises(const std::vector<uint8_t> &block) {
    const BITMAPINFOHEADER h = HeaderOf(block);
    if (h.biCompression == BI_RGB && h.biBitCount <= 8) {
        const uint64_t colours = h.biClrUsed ? h.biClrUsed : uint64_t(1) << h.biBitCount;
        if (kHeaderBytes + sizeof(RGBQUAD) * colours > block.size()) return false;
    }
    if (h.biSizeImage == 0) return h.biCompression == BI_RGB;
    return h.biSizeImage >= DescribeFormat(block).imageBytes;
}

// The 8-bit driver's palette: its current format's table when that format
// is 8-bit and has one, else the camera's 256 colours.
std::vector<uint8_t> OwnPalette(const std::vector<uint8_t> &format) {
    const BITMAPINFOHEADER h = HeaderOf(format);
    if (h.biCompression == BI_RGB && h.biBitCount == 8 && format.size() > kHeaderBytes)
        return {format.begin() + ptrdiff_t(kHeaderBytes), format.end()};
    const auto *palette = reinterpret_cast<const uint8_t *>(CameraPalette());
    return {palette, palette + kCameraPaletteSize * sizeof(RGBQUAD)};
}

// A camera keeps to the formats it lists (profiles.cpp).
LRESULT SetVideoFormat(CaptureWindow &w, WPARAM size, LPARAM block) {
    if (!block || size < kHeaderBytes) return 0;
    const auto *bytes = reinterpret_cast<const uint8_t *>(block);
    std::vector<uint8_t> format(bytes, bytes + size);
    BITMAPINFOHEADER header = HeaderOf(format);
    if (header.biSize != kHeaderBytes || !HoldsWhatItPromises(format)) return 0;
    DriverLock lock;
    Driver &d = TheDriver();
    if (Failing(d, VcamFailSetFormat) || !Offers(ProfileOf(d, w.driver), header)) return 0;
    std::vector<uint8_t> &current = FormatOf(d, w.driver);
    if (header.biCompression == BI_RGB && header.biBitCount == 8) {
        const std::vector<uint8_t> palette = OwnPalette(current);
        header.biClrUsed = palette.size() / sizeof(RGBQUAD) == 256 ? 0 : DWORD(palette.size() / sizeof(RGBQUAD));
        format.assign(reinterpret_cast<const uint8_t *>(&header), reinterpret_cast<const uint8_t *>(&header + 1));
        format.insert(format.end(), palette.begin(), palette.end());
    }
    if (d.keepSizeFor != 0 && header.biCompression == d.keepSizeFor) {
        const BITMAPINFOHEADER kept = HeaderOf(current);
        header.biWidth = kept.biWidth;
        header.biHeight = kept.biHeight;
        std::memcpy(format.data(), &header, kHeaderBytes);
    }
    current = std::move(format);
    return 1;
}

// Callbacks cannot change while capture runs, as with the system's service.
template <typename Callback>
LRESULT SetCallback(CaptureWindow &w, Callback &slot, uint32_t VcamStats::*gauge, LPARAM callback) {
    if (CaptureInProgress(w.capture)) return 0;
    const auto set = reinterpret_cast<Callback>(callback);
    DriverLock lock;
    Track(TheDriver().stats.*gauge, slot != nullptr, set != nullptr);
    slot = set;
    return 1;
}

LRESULT SetStreamCallback(CaptureWindow &w, WPARAM, LPARAM callback) {
    return SetCallback(w, w.callbacks.stream, &VcamStats::streamCallbackSet, callback);
}

LRESULT SetYieldCallback(CaptureWindow &w, WPARAM, LPARAM callback) {
    return SetCallback(w, w.callbacks.yield, &VcamStats::yieldCallbackSet, callback);
}

LRESULT SetStatusCallback(CaptureWindow &w, WPARAM, LPARAM callback) {
    return SetCallback(w, w.callbacks.status, &VcamStats::statusCallbackSet, callback);
}

LRESULT SetErrorCallback(CaptureWindow &w, WPARAM, LPARAM callback) {
    return SetCallback(w, w.callbacks.error, &VcamStats::errorCallbackSet, callback);
}

// On the service's own thread, whatever fYield says (see the notes above).
LRESULT SequenceNoFile(CaptureWindow &w, WPARAM, LPARAM) {
    uint32_t frameLimit;
    {
        DriverLock lock;
        const Driver &d = TheDriver();
        if (Failing(d, VcamFailStartCapture) || Unplugged(d, w.driver)) return 0;
        frameLimit = (w.sequence.dwIndexSize ? w.sequence.dwIndexSize : kDefaultIndexSize) / d.indexDivisor;
    }
    if (CaptureInProgress(w.capture)) return 0;
    if (w.callbacks.error) w.callbacks.error(w.hwnd, 0, nullptr);
    if (!StartCapture(w.capture, w.hwnd, w.driver, w.callbacks, w.sequence.dwRequestMicroSecPerFrame, frameLimit))
        return 0;
    DriverLock lock;
    Driver &d = TheDriver();
    d.streamFormat = FormatOf(d, w.driver);
    return 1;
}

LRESULT Abort(CaptureWindow &w, WPARAM, LPARAM) {
    if (!CaptureInProgress(w.capture)) return 0;
    RequestStop(w.capture);
    return 1;
}

LRESULT GetStatus(CaptureWindow &w, WPARAM size, LPARAM block) {
    CAPSTATUS status{};
    {
        DriverLock lock;
        Driver &d = TheDriver();
        status.fCapturingNow = w.capture.capturingNow;
        if (Failing(d, VcamFailGetStatus) || !block) return 0;
        const std::vector<uint8_t> &format = FormatOf(d, w.driver);
        if (format.size() >= kHeaderBytes) {
            const BITMAPINFOHEADER header = HeaderOf(format);
            status.uiImageWidth = UINT(header.biWidth);
            status.uiImageHeight = UINT(std::abs(header.biHeight));
        }
        status.dwCurrentVideoFrame = w.capture.frames + w.capture.dropped;
        status.dwCurrentVideoFramesDropped = w.capture.dropped;
    }
    std::memcpy(reinterpret_cast<void *>(block), &status, std::min<size_t>(size, sizeof status));
    return 1;
}

using Serve = LRESULT (*)(CaptureWindow &, WPARAM, LPARAM);

struct Handler {
    UINT message;
    bool needsDriver;  // returns 0 while no driver is connected
    Serve serve;
};

constexpr Handler kHandlers[] = {
    {WM_CAP_DRIVER_CONNECT, false, Connect},
    {WM_CAP_DRIVER_DISCONNECT, true, Disconnect},
    {WM_CAP_SET_USER_DATA, false, SetUserData},
    {WM_CAP_GET_USER_DATA, false, GetUserData},
    {WM_CAP_GET_SEQUENCE_SETUP, true, GetSequence},
    {WM_CAP_SET_SEQUENCE_SETUP, true, SetSequence},
    {WM_CAP_GET_VIDEOFORMAT, true, GetVideoFormat},
    {WM_CAP_SET_VIDEOFORMAT, true, SetVideoFormat},
    {WM_CAP_SET_CALLBACK_VIDEOSTREAM, false, SetStreamCallback},
    {WM_CAP_SET_CALLBACK_YIELD, false, SetYieldCallback},
    {WM_CAP_SET_CALLBACK_STATUSA, false, SetStatusCallback},
    {WM_CAP_SET_CALLBACK_ERRORA, false, SetErrorCallback},
    {WM_CAP_SEQUENCE_NOFILE, true, SequenceNoFile},
    {WM_CAP_ABORT, false, Abort},
    {WM_CAP_GET_STATUS, true, GetStatus},
};

// The bytes a log entry keeps of what was sent.
void KeepSentData(LogRecord &record) {
    const void *source = nullptr;
    switch (record.message) {
    case WM_CAP_SET_SEQUENCE_SETUP:
    case WM_CAP_SET_VIDEOFORMAT:
        if (!record.lParam) return;
        source = reinterpret_cast<const void *>(record.lParam);
        record.dataSize = uint32_t(record.wParam);
        break;
    case WM_CAP_SET_USER_DATA:
        source = &record.lParam;
        record.dataSize = sizeof record.lParam;
        break;
    default:
        return;
    }
    const auto *bytes = static_cast<const uint8_t *>(source);
    record.data.assign(bytes, bytes + std::min<size_t>(record.dataSize, sizeof VcamLogEntry::data));
}

// Returns the entry's number counted from the last reset, which stays valid
// while older entries are let go.
uint64_t AppendLog(UINT message, WPARAM wParam, LPARAM lParam) {
    LogRecord record;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    KeepSentData(record);
    DriverLock lock;
    Driver &d = TheDriver();
    record.framesProduced = d.framesCaptured;
    if (d.log.size() == kLogLimit) {
        d.log.pop_front();
        ++d.logDropped;
    }
    d.log.push_back(std::move(record));
    return d.logDropped + d.log.size() - 1;
}

void LogResult(uint64_t entry, LRESULT result) {
    DriverLock lock;
    Driver &d = TheDriver();
    // An entry let go meanwhile is not there to fill in.
    if (entry >= d.logDropped && entry - d.logDropped < d.log.size()) d.log[size_t(entry - d.logDropped)].result = result;
}

}  // namespace

bool IsCaptureMessage(UINT message) { return message >= WM_CAP_START && message <= WM_CAP_END; }

LRESULT ServeCaptureMessage(CaptureWindow &window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged on arrival so that messages served while this one waits come after it.
    const uint64_t entry = AppendLog(message, wParam, lParam);
    LRESULT result = 0;
    for (const Handler &h : kHandlers) {
        if (h.message != message) continue;
        if (!h.needsDriver || window.connected) result = h.serve(window, wParam, lParam);
        break;
    }
    LogResult(entry, result);
    return result;
}

// What a window that is going lets go of; under the driver lock.
static void LetGoOfDriver(CaptureWindow &window) {
    VcamStats &stats = TheDriver().stats;
    Track(stats.connected, window.connected, false);
    Track(stats.streamCallbackSet, window.callbacks.stream != nullptr, false);
    Track(stats.yieldCallbackSet, window.callbacks.yield != nullptr, false);
    Track(stats.statusCallbackSet, window.callbacks.status != nullptr, false);
    Track(stats.errorCallbackSet, window.callbacks.error != nullptr, false);
    window.connected = false;
    window.callbacks = Callbacks{};
}

void EndCaptureWindow(CaptureWindow &window) {
    CloseCapture(window.capture);
    DriverLock lock;
    LetGoOfDriver(window);
}

// The system destroys a thread's windows when the thread ends: the
// resources a thread owns, windows among them, are freed with it. With its
// window the service's capture ends and the driver is let go of, as at
// WM_DESTROY. Wine frees a dead thread's windows without calling their
// procedure: no WM_DESTROY or WM_NCDESTROY reaches this one, which is why
// the capture thread watches the window's thread itself, and why the
// window's state is left behind there.
void EndWithWindowThread(Capture &capture) {
    auto &window = *reinterpret_cast<CaptureWindow *>(reinterpret_cast<char *>(&capture) -
                                                      offsetof(CaptureWindow, capture));
    DriverLock lock;
    LetGoOfDriver(window);
    if (!window.ended) --TheDriver().stats.windowsAlive;
    window.ended = true;
}

}  // namespace vcam
