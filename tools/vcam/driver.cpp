#include "driver.h"

#include "profiles.h"

#include <algorithm>

namespace vcam {

namespace {

SRWLOCK g_lock = SRWLOCK_INIT;

// Avicap's documented defaults, which every capture window starts from. The
// service models a machine with audio hardware, so audio capture is on. The
// documentation gives no default for wNumVideoRequested, wNumAudioRequested,
// fStepCaptureAt2x or AVStreamMaster: 10, 0, FALSE and AVSTREAMMASTER_AUDIO
// stand in; the driver sets wNumVideoRequested itself.
CAPTUREPARMS DefaultSequence() {
    CAPTUREPARMS p{};
    p.dwRequestMicroSecPerFrame = 66667;
    p.fMakeUserHitOKToCapture = FALSE;
    p.wPercentDropForError = 10;
    p.fYield = FALSE;
    p.dwIndexSize = 0;        // 34,952 frames
    p.wChunkGranularity = 0;  // the sector size
    p.wNumVideoRequested = 10;
    p.fCaptureAudio = TRUE;
    p.vKeyAbort = VK_ESCAPE;
    p.fAbortLeftMouse = TRUE;
    p.fAbortRightMouse = TRUE;
    p.fLimitEnabled = FALSE;
    p.fMCIControl = FALSE;
    p.fStepCaptureAt2x = FALSE;
    p.wStepCaptureAverageFrames = 5;  // the documented typical value
    p.dwAudioBufferSize = 0;  // the larger of half a second and 10 KB
    p.AVStreamMaster = AVSTREAMMASTER_AUDIO;
    return p;
}

}  // namespace

DriverLock::DriverLock() { AcquireSRWLockExclusive(&g_lock); }
DriverLock::~DriverLock() { ReleaseSRWLockExclusive(&g_lock); }

Driver &TheDriver() {
    static Driver driver = [] {
        Driver d;
        ResetDriver(d);
        // Until a test takes control, the service behaves like cameras.
        d.freeRunning = true;
        d.frame.kind = FrameKind::TestPattern;
        UseCameraProfiles(d);
        return d;
    }();
    return driver;
}

void ResetDriver(Driver &driver) {
    const VcamStats live = driver.stats;
    driver = Driver{};
    driver.windowSequence = DefaultSequence();
    driver.format = OwnFormat(VcamProfileAnyFormat);
    driver.stats.windowsAlive = live.windowsAlive;
    driver.stats.connected = live.connected;
    driver.stats.capturing = live.capturing;
    driver.stats.streamCallbackSet = live.streamCallbackSet;
    driver.stats.yieldCallbackSet = live.yieldCallbackSet;
    driver.stats.statusCallbackSet = live.statusCallbackSet;
    driver.stats.errorCallbackSet = live.errorCallbackSet;
    ResetEvent(CreditEvent());
}

bool Failing(const Driver &driver, uint32_t failure) { return (driver.failures & failure) != 0; }

bool Unplugged(const Driver &driver, unsigned index) {
    return std::find(driver.unplugged.begin(), driver.unplugged.end(), index) != driver.unplugged.end();
}

int ProfileOf(const Driver &driver, unsigned index) {
    return index < kMaxProfiles ? driver.cameras[index].profile : VcamProfileAnyFormat;
}

std::vector<uint8_t> &FormatOf(Driver &driver, unsigned index) {
    if (ProfileOf(driver, index) == VcamProfileAnyFormat) return driver.format;
    return driver.cameras[index].format;
}

void UseCameraProfiles(Driver &driver) {
    driver.count = 4;
    driver.cameras[1] = {VcamProfileUvcWebcam, OwnFormat(VcamProfileUvcWebcam)};
    driver.cameras[2] = {VcamProfileNv12Camera, OwnFormat(VcamProfileNv12Camera)};
    driver.cameras[3] = {VcamProfileGreyCamera, OwnFormat(VcamProfileGreyCamera)};
}

HANDLE ProgressEvent() {
    static const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return event;
}

HANDLE CreditEvent() {
    static const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return event;
}

}  // namespace vcam
