#include "messages.h"

#include "driver.h"
#include "picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vcam {

namespace {

constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);

// Keeps a gauge of the windows that have something (a driver, a callback).
void Track(uint32_t &gauge, bool was, bool now) {
    if (was && !now) --gauge;
    if (!was && now) ++gauge;
}

LRESULT Connect(CaptureWindow &w, WPARAM index, LPARAM) {
    DriverLock lock;
    Driver &d = TheDriver();
    if (Failing(d, VcamFailConnect) || index >= d.count) return 0;
    Track(d.stats.connected, w.connected, true);
    w.connected = true;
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
    w.userData = value;
    return 1;
}

LRESULT GetUserData(CaptureWindow &w, WPARAM, LPARAM) {
    // Sent from another thread: the stream callback, waiting for this answer.
    if (InSendMessage()) NoteUserDataAnswer(w.capture);
    return w.userData;
}

LRESULT GetSequence(CaptureWindow &, WPARAM size, LPARAM block) {
    DriverLock lock;
    const Driver &d = TheDriver();
    if (Failing(d, VcamFailGetSequence) || !block) return 0;
    std::memcpy(reinterpret_cast<void *>(block), &d.sequence, std::min<size_t>(size, sizeof d.sequence));
    return 1;
}

LRESULT SetSequence(CaptureWindow &, WPARAM size, LPARAM block) {
    DriverLock lock;
    Driver &d = TheDriver();
    if (Failing(d, VcamFailSetSequence) || !block) return 0;
    std::memcpy(&d.sequence, reinterpret_cast<const void *>(block), std::min<size_t>(size, sizeof d.sequence));
    return 1;
}

// Without a block: the size of the format. With one: fills it (up to its
// size) and returns the format's size, as the system's service does.
LRESULT GetVideoFormat(CaptureWindow &, WPARAM size, LPARAM block) {
    DriverLock lock;
    Driver &d = TheDriver();
    if (!block) return Failing(d, VcamFailFormatSize) ? 0 : LRESULT(d.format.size());
    if (Failing(d, VcamFailGetFormat)) return 0;
    const uint32_t earlierReads = d.formatReads++;
    if (earlierReads > 0 && Failing(d, VcamFailSecondGetFormat)) return 0;
    if (earlierReads > 1 && Failing(d, VcamFailThirdGetFormat)) return 0;
    std::memcpy(reinterpret_cast<void *>(block), d.format.data(), std::min<size_t>(size, d.format.size()));
    return LRESULT(d.format.size());
}

LRESULT SetVideoFormat(CaptureWindow &, WPARAM size, LPARAM block) {
    if (!block || size < kHeaderBytes) return 0;
    const auto *bytes = reinterpret_cast<const uint8_t *>(block);
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    DriverLock lock;
    Driver &d = TheDriver();
    if (Failing(d, VcamFailSetFormat) || header.biSize != kHeaderBytes) return 0;
    d.format.assign(bytes, bytes + size);
    // An 8-bit driver reports its own colour table behind a header that came
    // without one; a table that was sent is kept as it is.
    if (size == kHeaderBytes && header.biBitCount == 8) {
        const auto *palette = reinterpret_cast<const uint8_t *>(CameraPalette());
        d.format.insert(d.format.end(), palette, palette + kCameraPaletteSize * sizeof(RGBQUAD));
    }
    return 1;
}

// Callbacks cannot change while capture runs, as with the system's service.
LRESULT SetStreamCallback(CaptureWindow &w, WPARAM, LPARAM callback) {
    if (CaptureRunning(w.capture)) return 0;
    const auto stream = reinterpret_cast<CAPVIDEOCALLBACK>(callback);
    DriverLock lock;
    Track(TheDriver().stats.streamCallbackSet, w.stream != nullptr, stream != nullptr);
    w.stream = stream;
    return 1;
}

LRESULT SetYieldCallback(CaptureWindow &w, WPARAM, LPARAM callback) {
    if (CaptureRunning(w.capture)) return 0;
    const auto yield = reinterpret_cast<CAPYIELDCALLBACK>(callback);
    DriverLock lock;
    Track(TheDriver().stats.yieldCallbackSet, w.yield != nullptr, yield != nullptr);
    w.yield = yield;
    return 1;
}

// Capture always runs on the service's own thread and starts at once. With
// fYield 0 the system's service would capture on the caller's thread and
// return only at the end, and fMakeUserHitOKToCapture would ask the user
// first; the driver asks for neither.
LRESULT SequenceNoFile(CaptureWindow &w, WPARAM, LPARAM) {
    DWORD microSecPerFrame;
    {
        DriverLock lock;
        const Driver &d = TheDriver();
        if (Failing(d, VcamFailStartCapture)) return 0;
        microSecPerFrame = d.sequence.dwRequestMicroSecPerFrame;
    }
    return StartCapture(w.capture, w.hwnd, w.stream, w.yield, microSecPerFrame);
}

LRESULT Abort(CaptureWindow &w, WPARAM, LPARAM) {
    if (!CaptureRunning(w.capture)) return 0;
    RequestStop(w.capture);
    return 1;
}

LRESULT GetStatus(CaptureWindow &w, WPARAM size, LPARAM block) {
    CAPSTATUS status{};
    status.fCapturingNow = CaptureRunning(w.capture);
    {
        DriverLock lock;
        const Driver &d = TheDriver();
        if (Failing(d, VcamFailGetStatus) || !block) return 0;
        if (d.format.size() >= kHeaderBytes) {
            BITMAPINFOHEADER header;
            std::memcpy(&header, d.format.data(), sizeof header);
            status.uiImageWidth = UINT(header.biWidth);
            status.uiImageHeight = UINT(std::abs(header.biHeight));
        }
        status.dwCurrentVideoFrame = w.capture.frames;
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
    {WM_CAP_SEQUENCE_NOFILE, true, SequenceNoFile},
    {WM_CAP_ABORT, false, Abort},
    {WM_CAP_GET_STATUS, false, GetStatus},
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

void EndCaptureWindow(CaptureWindow &window) {
    CloseCapture(window.capture);
    DriverLock lock;
    VcamStats &stats = TheDriver().stats;
    Track(stats.connected, window.connected, false);
    Track(stats.streamCallbackSet, window.stream != nullptr, false);
    Track(stats.yieldCallbackSet, window.yield != nullptr, false);
    window.connected = false;
    window.stream = nullptr;
    window.yield = nullptr;
}

}  // namespace vcam
