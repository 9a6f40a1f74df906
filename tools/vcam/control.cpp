// The control interface of vcam.h.
#include "driver.h"
#include "profiles.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using vcam::Driver;
using vcam::DriverLock;
using vcam::TheDriver;

// Empties the calling thread's queue without blocking. PeekMessageA also delivers messages sent
// from other threads, so a SendMessage from the capture thread can return.
void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// `size` bytes copied from `data`, or zeros when there is no data.
std::vector<uint8_t> CopyOrZeros(const void *data, uint32_t size) {
    std::vector<uint8_t> bytes(size, 0);
    if (data && size) std::memcpy(bytes.data(), data, size);
    return bytes;
}

// Copies up to `capacity` bytes of a format block; returns its whole size.
uint32_t CopyOut(const std::vector<uint8_t> &format, void *block, uint32_t capacity) {
    // A null block only asks for the size. A result above `capacity` tells the caller that the
    // copy was cut short.
    if (block) std::memcpy(block, format.data(), std::min<size_t>(capacity, format.size()));
    return uint32_t(format.size());
}

}  // namespace

extern "C" {

void VcamReset(void) {
    DriverLock lock;
    vcam::ResetDriver(TheDriver());
}

void VcamSetDriverCount(unsigned count) {
    DriverLock lock;
    TheDriver().count = count;
}

void VcamSetDriverProfile(unsigned index, int profile) {
    if (index >= vcam::kMaxProfiles) return;
    DriverLock lock;
    vcam::CameraDriver &camera = TheDriver().cameras[index];
    camera.profile = profile;
    // The any-format profile starts with an empty block, the others with the format that belongs
    // to them.
    camera.format = profile == VcamProfileAnyFormat ? std::vector<uint8_t>() : vcam::OwnFormat(profile);
}

uint32_t VcamGetDriverFormat(unsigned index, void *block, uint32_t capacity) {
    DriverLock lock;
    return CopyOut(vcam::FormatOf(TheDriver(), index), block, capacity);
}

void VcamKeepSizeFor(uint32_t compression) {
    DriverLock lock;
    TheDriver().keepSizeFor = compression;
}

uint32_t VcamStreamFormat(void *block, uint32_t capacity) {
    DriverLock lock;
    return CopyOut(TheDriver().streamFormat, block, capacity);
}

void VcamUnplug(unsigned index) {
    DriverLock lock;
    Driver &d = TheDriver();
    // Each index is listed once, so unplugging again changes nothing. A running capture on this
    // driver notices in WaitForFrame and ends after its error callback.
    if (!vcam::Unplugged(d, index)) d.unplugged.push_back(index);
}

void VcamSetFailures(uint32_t mask) {
    DriverLock lock;
    Driver &d = TheDriver();
    d.failures = mask;
    d.formatReads = 0;
}

void VcamSetSequence(const CAPTUREPARMS *parms) {
    if (!parms) return;
    DriverLock lock;
    // A capture window copies these settings when it is created, so windows that already exist
    // keep their own.
    TheDriver().windowSequence = *parms;
}

void VcamGetSequence(CAPTUREPARMS *parms) {
    if (!parms) return;
    DriverLock lock;
    *parms = TheDriver().windowSequence;
}

void VcamScaleIndexLimit(unsigned divisor) {
    DriverLock lock;
    // Zero is stored as 1, which keeps the divisor usable.
    TheDriver().indexDivisor = divisor ? divisor : 1;
}

void VcamSetFormat(const void *block, uint32_t size) {
    DriverLock lock;
    TheDriver().format = CopyOrZeros(block, size);
}

uint32_t VcamGetFormat(void *block, uint32_t capacity) {
    DriverLock lock;
    return CopyOut(TheDriver().format, block, capacity);
}

void VcamSetFrame(const void *data, uint32_t size, uint32_t bytesUsed) {
    DriverLock lock;
    vcam::FrameSource &frame = TheDriver().frame;
    frame.kind = vcam::FrameKind::Bytes;
    frame.bytes = CopyOrZeros(data, size);
    // Kept apart from `size`: the frame may claim more or fewer bytes used than its buffer holds.
    frame.bytesUsed = bytesUsed;
}

void VcamUseTestPattern(void) {
    DriverLock lock;
    TheDriver().frame.kind = vcam::FrameKind::TestPattern;
}

int VcamUsePicture(const char *path) {
    // Checked here to tell the caller; the capture thread decodes it at the
    // size of the format it streams.
    const std::string problem = path ? vcam::PictureProblem(path) : "no file named";
    // Taken only after the file has been checked, so that the capture thread does not wait for the
    // disk.
    DriverLock lock;
    Driver &d = TheDriver();
    // Success stores an empty text, which clears the refusal of an earlier call.
    d.refusal = problem;
    if (!problem.empty()) return 0;
    d.frame.kind = vcam::FrameKind::PictureFile;
    d.frame.picturePath = path;
    // Goes up on every accepted call, even when the path is the same as before.
    ++d.frame.pictureGeneration;
    return 1;
}

int VcamUseVideo(const char *path) {
    vcam::Video video;
    const std::string problem = path ? vcam::OpenVideo(path, video) : "no file named";
    DriverLock lock;
    Driver &d = TheDriver();
    d.refusal = problem;
    if (!problem.empty()) return 0;
    d.frame.kind = vcam::FrameKind::VideoFile;
    d.frame.picturePath = path;
    // The capture thread copies the frame source for each frame and draws outside the lock. Shared
    // ownership makes that copy cheap and keeps the old video alive until a frame being drawn from
    // it is done.
    d.frame.video = std::make_shared<const vcam::Video>(std::move(video));
    d.frame.videoStart = d.framesCaptured;
    return 1;
}

unsigned VcamRefusal(char *text, unsigned capacity) {
    DriverLock lock;
    const std::string &refusal = TheDriver().refusal;
    if (text && capacity) {
        // One byte is kept for the ending zero. With "no file named" (13 characters) and a
        // capacity of 8, 7 characters are copied, "no file", and 13 is returned.
        const size_t n = std::min<size_t>(refusal.size(), capacity - 1);
        std::memcpy(text, refusal.data(), n);
        text[n] = '\0';
    }
    return unsigned(refusal.size());
}

void VcamSetMjpgDamage(int damage) {
    DriverLock lock;
    // Stored with the frame source, but the calls that choose a source leave it alone, so it
    // outlasts a change of source.
    TheDriver().frame.mjpgDamage = vcam::JpegDamage(damage);
}

// When several of these three switches are on, DeliverFrame lets the faulting frame win over the
// guarded one, and that over the fenced one.
void VcamSetFaultingFrame(int on) {
    DriverLock lock;
    TheDriver().faultingFrame = on != 0;
}

void VcamSetFencedFrame(int on) {
    DriverLock lock;
    TheDriver().fencedFrame = on != 0;
}

void VcamSetGuardedFrame(int on) {
    DriverLock lock;
    TheDriver().guardedFrame = on != 0;
}

// Waits on the calling thread until `n` more frames are delivered, capture ends or no frame
// arrives for `timeoutMs`. Returns the count delivered, at most `n`, and 0 at once when nothing is
// capturing.
unsigned VcamDeliver(unsigned n, unsigned timeoutMs) {
    uint32_t first;
    {
        DriverLock lock;
        Driver &d = TheDriver();
        if (n == 0 || d.stats.capturing == 0) return 0;
        first = d.framesCaptured;
        // WaitForFrame takes one credit per frame and sleeps on the event when there is none. A
        // free-running capture ignores credit, so its frames are only counted.
        if (!d.freeRunning) {
            d.credit += n;
            SetEvent(vcam::CreditEvent());
        }
    }
    const HANDLE progress = vcam::ProgressEvent();
    uint32_t done = 0;
    DWORD lastProgress = GetTickCount();
    for (;;) {
        // The stream callback's messages to the capture window are served here.
        PumpMessages();
        {
            DriverLock lock;
            const Driver &d = TheDriver();
            // Unsigned subtraction stays right when the counter wraps: from 4294967295 to 1 is 2
            // frames.
            const uint32_t now = d.framesCaptured - first;
            // Every new frame restarts the timeout. With 1000 ms, three frames 600 ms apart all
            // arrive, though together they take 1800 ms.
            if (now != done) lastProgress = GetTickCount();
            done = now;
            if (done >= n || d.stats.capturing == 0) break;
        }
        const DWORD idle = GetTickCount() - lastProgress;
        if (idle >= timeoutMs) break;
        // Wakes for a delivered frame, the end of a capture or a message. MWMO_INPUTAVAILABLE also
        // counts input that is already queued, so a message arriving since the pump does not wait
        // out the timeout.
        MsgWaitForMultipleObjectsEx(1, &progress, timeoutMs - idle, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    // Frames asked for and not delivered are not delivered later.
    DriverLock lock;
    TheDriver().credit = 0;
    ResetEvent(vcam::CreditEvent());
    // A free-running capture may pass `n` before this loop looks again.
    return std::min(done, n);
}

void VcamSetFreeRunning(int on) {
    DriverLock lock;
    // WaitForFrame reads this on each pass, so a capture already running follows the change too.
    TheDriver().freeRunning = on != 0;
}

void VcamSetNumberedFrames(int on) {
    DriverLock lock;
    // StampNumber then overwrites the whole frame: number 258 becomes the bytes 2, 1, 0, repeated
    // to the end.
    TheDriver().numberedFrames = on != 0;
}

void VcamSetStopDelay(unsigned ms) {
    // The capture thread sleeps this long after its last frame and before its closing callbacks,
    // so the capture still counts as in progress meanwhile.
    DriverLock lock;
    TheDriver().stopDelayMs = ms;
}

uint32_t VcamFramesProduced(void) {
    DriverLock lock;
    return TheDriver().framesCaptured;
}

int VcamCallbackTimes(double *meanMicros, double *p99Micros) {
    // Summarised into locals, so the caller's variables stay untouched when no callback has been
    // timed. Either pointer may be null.
    double mean = 0, p99 = 0;
    {
        DriverLock lock;
        if (!vcam::SummariseCallbackTimes(TheDriver().callbackTimes, mean, p99)) return 0;
    }
    if (meanMicros) *meanMicros = mean;
    if (p99Micros) *p99Micros = p99;
    return 1;
}

int VcamCallbackSplit(VcamCallbackParts *parts) {
    VcamCallbackParts p{};
    {
        DriverLock lock;
        const Driver &d = TheDriver();
        // Both summaries must succeed before anything reaches the caller, so `parts` is never half
        // filled.
        if (!vcam::SummariseCallbackTimes(d.hostWaitTimes, p.hostWaitMeanMicros, p.hostWaitP99Micros) ||
            !vcam::SummariseCallbackTimes(d.driverWorkTimes, p.workMeanMicros, p.workP99Micros))
            return 0;
    }
    if (parts) *parts = p;
    return 1;
}

void VcamGetStats(VcamStats *stats) {
    if (!stats) return;
    DriverLock lock;
    *stats = TheDriver().stats;
}

unsigned VcamLogCount(void) {
    DriverLock lock;
    return unsigned(TheDriver().log.size());
}

int VcamLogAt(unsigned index, VcamLogEntry *entry) {
    DriverLock lock;
    const auto &log = TheDriver().log;
    if (!entry || index >= log.size()) return 0;
    // The reference points into the log, so the copying below has to finish under the lock.
    const vcam::LogRecord &r = log[index];
    *entry = VcamLogEntry{};
    entry->message = r.message;
    entry->wParam = r.wParam;
    entry->lParam = r.lParam;
    entry->result = r.result;
    entry->dataSize = r.dataSize;
    entry->framesProduced = r.framesProduced;
    // A record shorter than the entry's array leaves the remaining bytes zero, from the reset
    // above.
    std::memcpy(entry->data, r.data.data(), r.data.size());
    return 1;
}

}  // extern "C"
