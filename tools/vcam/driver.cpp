#include "driver.h"

#include <cstring>

namespace vcam {

namespace {

SRWLOCK g_lock = SRWLOCK_INIT;

CAPTUREPARMS DefaultSequence() {
    CAPTUREPARMS p{};
    p.dwRequestMicroSecPerFrame = 66667;
    p.wPercentDropForError = 10;
    p.fYield = 0;
    p.wNumVideoRequested = 4;
    p.fCaptureAudio = 1;
    p.vKeyAbort = VK_ESCAPE;
    p.fAbortLeftMouse = 1;
    p.fAbortRightMouse = 1;
    p.fMakeUserHitOKToCapture = 1;
    return p;
}

std::vector<uint8_t> DefaultFormat() {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 320;
    h.biHeight = 240;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = 320 * 240 * 3;
    std::vector<uint8_t> block(sizeof h);
    std::memcpy(block.data(), &h, sizeof h);
    return block;
}

}  // namespace

DriverLock::DriverLock() { AcquireSRWLockExclusive(&g_lock); }
DriverLock::~DriverLock() { ReleaseSRWLockExclusive(&g_lock); }

Driver &TheDriver() {
    static Driver driver = [] {
        Driver d;
        ResetDriver(d);
        // Until a test takes control, the service behaves like a camera.
        d.freeRunning = true;
        d.frame.kind = FrameKind::TestPattern;
        return d;
    }();
    return driver;
}

void ResetDriver(Driver &driver) {
    const VcamStats live = driver.stats;
    driver = Driver{};
    driver.sequence = DefaultSequence();
    driver.format = DefaultFormat();
    driver.stats.windowsAlive = live.windowsAlive;
    driver.stats.connected = live.connected;
    driver.stats.capturing = live.capturing;
    driver.stats.streamCallbackSet = live.streamCallbackSet;
    driver.stats.yieldCallbackSet = live.yieldCallbackSet;
    ResetEvent(CreditEvent());
}

bool Failing(const Driver &driver, uint32_t failure) { return (driver.failures & failure) != 0; }

HANDLE ProgressEvent() {
    static const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return event;
}

HANDLE CreditEvent() {
    static const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return event;
}

}  // namespace vcam
