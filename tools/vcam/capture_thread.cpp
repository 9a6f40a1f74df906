#include "capture_thread.h"

#include "driver.h"

#include <algorithm>
#include <vector>

namespace vcam {

namespace {

// How long the thread waits at most between two yield callbacks.
constexpr DWORD kYieldIntervalMs = 10;

int64_t TicksPerSecond() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    return frequency;
}

int64_t NowTicks() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

double TicksToMicros(int64_t ticks) { return double(ticks) * 1e6 / double(TicksPerSecond()); }

int64_t NowMicros() {
    const int64_t f = TicksPerSecond(), t = NowTicks();
    return t / f * 1000000 + t % f * 1000000 / f;
}

// The thread's own frame buffers.
struct Stream {
    std::vector<uint8_t> bytes;
    PictureCache pictures;
    void *page = nullptr;  // inaccessible stand-in for the frame
    size_t pageBytes = 0;
    uint8_t *fence = nullptr;  // readable pages, then an inaccessible one
    size_t fenceBytes = 0;     // of the readable pages
    uint8_t *guarded = nullptr;  // guard pages holding a copy of the frame
    size_t guardedBytes = 0;
};

// An inaccessible range at least `size` bytes long (one page for none).
void *FaultingPage(Stream &s, size_t size) {
    if (s.page && s.pageBytes >= size) return s.page;
    if (s.page) VirtualFree(s.page, 0, MEM_RELEASE);
    s.pageBytes = std::max<size_t>(size, 1);
    s.page = VirtualAlloc(nullptr, s.pageBytes, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    return s.page;
}

constexpr size_t kPageBytes = 4096;

// A copy of `bytes` that ends where an inaccessible page begins.
uint8_t *FencedCopy(Stream &s, const std::vector<uint8_t> &bytes) {
    const size_t readable = (bytes.size() + kPageBytes - 1) / kPageBytes * kPageBytes;
    if (!s.fence || s.fenceBytes != readable) {
        if (s.fence) VirtualFree(s.fence, 0, MEM_RELEASE);
        s.fenceBytes = readable;
        s.fence = static_cast<uint8_t *>(
            VirtualAlloc(nullptr, readable + kPageBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(s.fence + readable, kPageBytes, PAGE_NOACCESS, &old);
    }
    uint8_t *copy = s.fence + readable - bytes.size();
    std::copy(bytes.begin(), bytes.end(), copy);
    return copy;
}

// A copy of `bytes` on guard pages, armed for this frame.
uint8_t *GuardedCopy(Stream &s, const std::vector<uint8_t> &bytes) {
    const size_t size = std::max<size_t>(bytes.size(), 1);
    if (!s.guarded || s.guardedBytes < size) {
        if (s.guarded) VirtualFree(s.guarded, 0, MEM_RELEASE);
        s.guardedBytes = size;
        s.guarded = static_cast<uint8_t *>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    }
    DWORD old;
    VirtualProtect(s.guarded, s.guardedBytes, PAGE_READWRITE, &old);
    std::copy(bytes.begin(), bytes.end(), s.guarded);
    VirtualProtect(s.guarded, s.guardedBytes, PAGE_READWRITE | PAGE_GUARD, &old);
    return s.guarded;
}

// Every 3-byte group of the frame holds the low 24 bits of its number.
void StampNumber(std::vector<uint8_t> &bytes, uint32_t number) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(number >> (8 * (i % 3)));
}

// Calls the yield callback; false when it asks capture to stop.
bool CallYield(const Capture &c) {
    if (!c.callbacks.yield) return true;
    const LRESULT goOn = c.callbacks.yield(c.window);
    DriverLock lock;
    ++TheDriver().stats.yieldCalls;
    return goOn != 0;
}

// Free-running, a frame is due now: the frames that fell due while the
// stream callback was still busy with an earlier one are dropped, as the
// system's service drops frames it has no buffer for, and the next frame is
// one period from now, not a burst. False when the drops reach the limit.
bool TakeDueFrame(Capture &c, int64_t now) {
    const int64_t late = now - c.nextDue;
    const uint64_t missed = c.periodMicros > 0 ? uint64_t(late / c.periodMicros) : 0;
    c.nextDue = missed ? now + c.periodMicros : c.nextDue + c.periodMicros;
    c.dropped += uint32_t(std::min<uint64_t>(missed, c.frameLimit - (c.frames + c.dropped)));
    return c.frames + c.dropped < c.frameLimit;
}

// Waits until the next frame is due, yielding now and then; false when
// capture is to stop or has counted its frame limit.
bool WaitForFrame(Capture &c) {
    for (;;) {
        if (!CallYield(c)) return false;
        DWORD waitMs = kYieldIntervalMs;
        bool freeRunning;
        {
            DriverLock lock;
            Driver &d = TheDriver();
            if (c.stopRequested || c.frames + c.dropped >= c.frameLimit) return false;
            if (Unplugged(d, c.driver)) {
                c.driverLost = true;
                return false;
            }
            freeRunning = d.freeRunning;
            if (freeRunning) {
                const int64_t now = NowMicros();
                if (now >= c.nextDue) return TakeDueFrame(c, now);
                waitMs = DWORD(std::min<int64_t>(kYieldIntervalMs, (c.nextDue - now + 999) / 1000));
            } else if (d.credit > 0) {
                if (--d.credit == 0) ResetEvent(CreditEvent());
                return true;
            }
        }
        const HANDLE events[] = {c.stopEvent, c.windowThread, CreditEvent()};
        if (WaitForMultipleObjects(freeRunning ? 2 : 3, events, FALSE, waitMs) == WAIT_OBJECT_0 + 1) {
            DriverLock lock;
            c.windowThreadEnded = true;
            return false;
        }
    }
}

void DeliverFrame(Capture &c, Stream &s) {
    FrameSource source;
    std::vector<uint8_t> format;
    uint32_t number;
    bool faulting, fenced, guarded, numbered;
    {
        DriverLock lock;
        Driver &d = TheDriver();
        source = d.frame;
        format = FormatOf(d, c.driver);
        number = d.framesCaptured;
        faulting = d.faultingFrame;
        fenced = d.fencedFrame;
        guarded = d.guardedFrame;
        numbered = d.numberedFrames;
    }
    // Drawn outside the lock, so that the host's controls never wait for it.
    VIDEOHDR header{};
    header.dwBytesUsed = ProduceFrame(source, format, number, s.pictures, s.bytes);
    if (numbered) StampNumber(s.bytes, number);
    header.dwBufferLength = DWORD(s.bytes.size());
    header.lpData = static_cast<LPBYTE>(faulting ? FaultingPage(s, s.bytes.size())
                                        : guarded  ? GuardedCopy(s, s.bytes)
                                        : fenced   ? FencedCopy(s, s.bytes)
                                                   : s.bytes.data());
    header.dwTimeCaptured = GetTickCount() - c.startTick;
    header.dwFlags = VHDR_DONE | VHDR_KEYFRAME;
    {
        DriverLock lock;
        c.userDataAnswered = 0;
    }
    const int64_t start = NowTicks();
    if (c.callbacks.stream) c.callbacks.stream(c.window, &header);
    const int64_t end = NowTicks();
    {
        DriverLock lock;
        Driver &d = TheDriver();
        ++c.frames;
        ++d.framesCaptured;
        if (c.callbacks.stream) {
            ++d.stats.framesDelivered;
            // A callback that never asked the window waited for nobody.
            const int64_t answered = c.userDataAnswered ? std::clamp(c.userDataAnswered, start, end) : start;
            AddCallbackTime(d.callbackTimes, TicksToMicros(end - start));
            AddCallbackTime(d.hostWaitTimes, TicksToMicros(answered - start));
            AddCallbackTime(d.driverWorkTimes, TicksToMicros(end - answered));
        }
    }
    SetEvent(ProgressEvent());
}

// The texts are the service's own; callers go by the identifier.
void CallStatus(const Capture &c, int id, const char *text) {
    if (c.callbacks.status) c.callbacks.status(c.window, id, text);
}

DWORD WINAPI CaptureMain(void *arg) {
    Capture &c = *static_cast<Capture *>(arg);
    Stream s;
    s.bytes.reserve(1);  // an empty frame still has an address
    CallStatus(c, IDS_CAP_BEGIN, "Capture start");
    while (WaitForFrame(c)) DeliverFrame(c, s);
    DWORD stopDelayMs;
    bool driverLost;
    {
        DriverLock lock;
        stopDelayMs = TheDriver().stopDelayMs;
        driverLost = c.driverLost;
    }
    if (stopDelayMs) Sleep(stopDelayMs);
    if (driverLost && c.callbacks.error)
        c.callbacks.error(c.window, IDS_CAP_DRIVER_ERROR, "The video capture driver reported an error");
    CallStatus(c, IDS_CAP_END, "Capture end");
    {
        // The capture is over; what follows is the thread letting go.
        DriverLock lock;
        c.capturingNow = false;
        --TheDriver().stats.capturing;
    }
    CloseHandle(c.windowThread);
    if (c.windowThreadEnded) EndWithWindowThread(c);
    if (s.page) VirtualFree(s.page, 0, MEM_RELEASE);
    if (s.fence) VirtualFree(s.fence, 0, MEM_RELEASE);
    if (s.guarded) VirtualFree(s.guarded, 0, MEM_RELEASE);
    SetEvent(ProgressEvent());
    return 0;
}

// Waits for `handle`, serving messages sent to the calling thread (the
// capture thread may be inside a SendMessage to one of its windows) and
// leaving posted ones queued.
void WaitServingSentMessages(HANDLE handle) {
    for (;;) {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_SENDMESSAGE, 0) != WAIT_OBJECT_0 + 1) return;
    }
}

}  // namespace

bool StartCapture(Capture &capture, HWND window, unsigned driver, const Callbacks &callbacks,
                  DWORD microSecPerFrame, uint32_t frameLimit) {
    if (CaptureInProgress(capture)) return false;
    // The thread of an ended capture sends nothing more: a plain wait.
    if (capture.thread) WaitForSingleObject(capture.thread, INFINITE);
    if (capture.thread) CloseHandle(capture.thread);
    capture.thread = nullptr;
    if (!capture.stopEvent) capture.stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!capture.stopEvent) return false;
    ResetEvent(capture.stopEvent);
    capture.window = window;
    capture.driver = driver;
    capture.windowThread = OpenThread(SYNCHRONIZE, FALSE, GetWindowThreadProcessId(window, nullptr));
    if (!capture.windowThread) return false;
    capture.callbacks = callbacks;
    capture.periodMicros = microSecPerFrame;
    capture.frameLimit = frameLimit;
    capture.startTick = GetTickCount();
    {
        DriverLock lock;
        capture.stopRequested = false;
        capture.capturingNow = true;
        capture.driverLost = false;
        capture.windowThreadEnded = false;
        capture.frames = 0;
        capture.dropped = 0;
        capture.nextDue = NowMicros() + capture.periodMicros;
        ++TheDriver().stats.capturing;
    }
    capture.thread = CreateThread(nullptr, 0, CaptureMain, &capture, 0, nullptr);
    if (capture.thread) return true;
    CloseHandle(capture.windowThread);
    DriverLock lock;
    capture.capturingNow = false;
    --TheDriver().stats.capturing;
    return false;
}

bool CaptureRunning(const Capture &capture) {
    return capture.thread && WaitForSingleObject(capture.thread, 0) == WAIT_TIMEOUT;
}

bool CaptureInProgress(const Capture &capture) {
    DriverLock lock;
    return capture.capturingNow;
}

void NoteUserDataAnswer(Capture &capture) {
    const int64_t now = NowTicks();
    DriverLock lock;
    if (capture.userDataAnswered == 0) capture.userDataAnswered = now;
}

void RequestStop(Capture &capture) {
    if (!capture.stopEvent) return;
    {
        DriverLock lock;
        capture.stopRequested = true;
    }
    SetEvent(capture.stopEvent);
}

void StopCapture(Capture &capture) {
    if (!capture.thread) return;
    RequestStop(capture);
    WaitServingSentMessages(capture.thread);
    CloseHandle(capture.thread);
    capture.thread = nullptr;
}

void CloseCapture(Capture &capture) {
    StopCapture(capture);
    if (capture.stopEvent) CloseHandle(capture.stopEvent);
    capture.stopEvent = nullptr;
}

}  // namespace vcam
