// The virtual driver behind every capture window: its settings, format,
// frames, injected failures, counters and message log. One per process, like
// a real driver's state, so it outlives the windows.
#pragma once

#include "callback_times.h"
#include "frame_source.h"
#include "vcam.h"

#include <vector>

namespace vcam {

struct LogRecord {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    uint32_t dataSize = 0;
    std::vector<uint8_t> data;  // at most sizeof VcamLogEntry::data bytes
};

struct Driver {
    unsigned count = 1;
    uint32_t failures = 0;
    uint32_t formatReads = 0;  // WM_CAP_GET_VIDEOFORMAT with a block since the failures were set
    CAPTUREPARMS windowSequence{};  // what every new capture window's settings start as
    unsigned indexDivisor = 1;      // divides each capture's frame limit, for tests
    std::vector<uint8_t> format;
    FrameSource frame;
    bool faultingFrame = false;
    bool fencedFrame = false;
    bool guardedFrame = false;
    bool freeRunning = false;
    unsigned credit = 0;          // lock-step frames asked for and not yet started
    uint32_t framesCaptured = 0;  // by every capture thread: what VcamDeliver waits for
    CallbackTimes callbackTimes;
    VcamStats stats{};
    std::vector<LogRecord> log;
};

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

// Set by a capture thread after each frame and when it ends; auto-reset, for
// the one thread waiting in VcamDeliver.
HANDLE ProgressEvent();
// Set while lock-step credit is waiting to be taken.
HANDLE CreditEvent();

}  // namespace vcam
