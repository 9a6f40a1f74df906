// The virtual driver behind every capture window: its settings, format,
// frames, injected failures, counters and message log. One per process, like
// a real driver's state, so it outlives the windows.
#pragma once

#include "callback_times.h"
#include "frame_source.h"
#include "vcam.h"

#include <deque>
#include <string>
#include <vector>

namespace vcam {

struct LogRecord {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    uint32_t dataSize = 0;
    std::vector<uint8_t> data;  // at most sizeof VcamLogEntry::data bytes
    uint32_t framesProduced = 0;
};

// A driver index's own state, beyond the shared one of the any-format drivers.
struct CameraDriver {
    int profile = VcamProfileAnyFormat;
    std::vector<uint8_t> format;  // current format; unused for VcamProfileAnyFormat
};

constexpr unsigned kMaxProfiles = 16;

struct Driver {
    unsigned count = 1;
    std::vector<unsigned> unplugged;  // driver indexes VcamUnplug took away
    CameraDriver cameras[kMaxProfiles];  // by driver index; beyond, any-format drivers
    uint32_t keepSizeFor = 0;            // VcamKeepSizeFor's compression
    std::vector<uint8_t> streamFormat;   // the format the last capture started with
    uint32_t failures = 0;
    uint32_t formatReads = 0;  // WM_CAP_GET_VIDEOFORMAT with a block since the failures were set
    CAPTUREPARMS windowSequence{};  // what every new capture window's settings start as
    unsigned indexDivisor = 1;      // divides each capture's frame limit, for tests
    std::vector<uint8_t> format;  // of the any-format drivers
    FrameSource frame;
    std::string refusal;  // why the last VcamUsePicture or VcamUseVideo refused its file
    bool faultingFrame = false;
    bool fencedFrame = false;
    bool guardedFrame = false;
    bool freeRunning = false;
    bool numberedFrames = false;
    unsigned stopDelayMs = 0;
    unsigned credit = 0;          // lock-step frames asked for and not yet started
    uint32_t framesCaptured = 0;  // by every capture thread: what VcamDeliver waits for
    CallbackTimes callbackTimes;
    // The same callbacks in two parts: until the host's thread answered the
    // callback's WM_CAP_GET_USER_DATA, and the rest.
    CallbackTimes hostWaitTimes;
    CallbackTimes driverWorkTimes;
    VcamStats stats{};
    // The most recent kLogLimit messages, so that a long run keeps a fixed
    // amount of memory; logDropped counts the older ones let go.
    std::deque<LogRecord> log;
    uint64_t logDropped = 0;
};

constexpr size_t kLogLimit = 16384;

// The host's thread and the capture threads share the driver: touch it only
// while a DriverLock is held, and never call out (callbacks, messages) then.
class DriverLock {
public:
    DriverLock();
    ~DriverLock();
    DriverLock(const DriverLock &) = delete;
    DriverLock &operator=(const DriverLock &) = delete;
};

Driver &TheDriver();

// Restores the documented test defaults (lock-step, all-zero frame). Gauges
// of live objects (windows alive, connected, capturing, callbacks set) keep
// counting what exists.
void ResetDriver(Driver &driver);

bool Failing(const Driver &driver, uint32_t failure);
bool Unplugged(const Driver &driver, unsigned index);

int ProfileOf(const Driver &driver, unsigned index);
// The current format of the driver at `index`.
std::vector<uint8_t> &FormatOf(Driver &driver, unsigned index);

// The drivers a process starts with: index 0 any format, 1 the webcam, 2
// the NV12 camera, 3 the grey camera.
void UseCameraProfiles(Driver &driver);

// Set by a capture thread after each frame and when it ends; auto-reset, for
// the one thread waiting in VcamDeliver.
HANDLE ProgressEvent();
// Set while lock-step credit is waiting to be taken.
HANDLE CreditEvent();

}  // namespace vcam
