// Streaming capture of one capture window, on a thread of the service's own:
// the thread calls the window's stream callback once per frame and its yield
// callback before each frame and while it waits for the next one. Its first
// status callback is IDS_CAP_BEGIN and its last IDS_CAP_END, as documented
// for every capture. It ends by itself once it has counted its frame limit,
// as the system's service ends a capture whose index is full, and when its
// driver is unplugged, after an error callback.
#pragma once

#include <windows.h>
#include <vfw.h>

#include <cstdint>

namespace vcam {

// The callbacks a capture window has set; a capture takes them as it starts.
struct Callbacks {
    CAPVIDEOCALLBACK stream = nullptr;
    CAPYIELDCALLBACK yield = nullptr;
    CAPSTATUSCALLBACKA status = nullptr;
    CAPERRORCALLBACKA error = nullptr;
};

struct Capture {
    // Fixed while the thread runs; the host's thread owns the handles.
    HANDLE thread = nullptr;
    HANDLE stopEvent = nullptr;
    HWND window = nullptr;
    HANDLE windowThread = nullptr;  // the window's own thread, closed by the capture thread
    unsigned driver = 0;  // whose format the frames are in
    Callbacks callbacks;
    int64_t periodMicros = 0;
    uint32_t frameLimit = 0;  // frames counted, dropped ones included
    DWORD startTick = 0;
    // Under the driver lock; kept after the thread ends, until the next start.
    bool stopRequested = false;
    // From the start until IDS_CAP_END has been sent: what fCapturingNow
    // reports. The thread then only lets go of what it holds.
    bool capturingNow = false;
    bool driverLost = false;  // ended because its driver was unplugged
    bool windowThreadEnded = false;  // capture ended because the window's thread did
    uint32_t frames = 0;   // delivered
    uint32_t dropped = 0;  // fell due while the stream callback was still busy
    int64_t nextDue = 0;   // free-running: when the next frame is due
    // While the stream callback runs: when the window first answered the
    // callback's WM_CAP_GET_USER_DATA (performance-counter ticks), 0 before.
    int64_t userDataAnswered = 0;
};

// Called on the capture thread as it ends because the window's thread has
// ended, and with it the window (messages.cpp).
void EndWithWindowThread(Capture &capture);

// Starts the thread; false when a capture is still in progress or the
// thread cannot start. The thread of a capture that has ended is waited for
// first.
bool StartCapture(Capture &capture, HWND window, unsigned driver, const Callbacks &callbacks,
                  DWORD microSecPerFrame, uint32_t frameLimit);
// True until the thread has ended.
bool CaptureRunning(const Capture &capture);
// True from the start until IDS_CAP_END has been sent: fCapturingNow.
bool CaptureInProgress(const Capture &capture);
// Called on the window's thread as it answers WM_CAP_GET_USER_DATA sent from
// the capture thread: the end of the callback's wait for the host.
void NoteUserDataAnswer(Capture &capture);
// Asks the thread to stop and returns at once.
void RequestStop(Capture &capture);
// Asks the thread to stop and waits until it has ended, serving the messages
// it sends to the calling thread's windows meanwhile.
void StopCapture(Capture &capture);
// StopCapture, then releases the handles.
void CloseCapture(Capture &capture);

}  // namespace vcam
