// The per-connection device object and its creation and release.
#pragma once

#include <cstdint>

#include <windows.h>
#include <vfw.h>

#include "records/records.h"

namespace qnvfw {

struct MjpgDecoder;

inline constexpr int kSlotCount = 20;

enum class SessionState : uint8_t { None, Opening, Open, Closing };

// What keeps a session capturing when the capture service ends its capture
// (capture_restart.h). Set up by every open.
struct CaptureRestart {
    uint32_t events;       // shared with the capture thread: what its callbacks told
    uint32_t asked;        // shared: a request to the frame window is on its way
    uint32_t lost;         // shared: the tries to start capture again failed
    DWORD nextTry;         // shared: the tick count from which the next try may go
    uint32_t failedTries;  // in a row; the session's thread only
    bool stopped;          // the session's thread only: the session stopped its own capture
    bool trying;           // the session's thread only: a try is under way
};

struct CaptureDevice {
    CaptureMode mode;                     // copy taken by the current or last open
    uint16_t driverIndex;
    HINSTANCE instance;                   // the window class is registered under it
    HWND captureWindow;                   // null while no session is open
    HWND frameWindow;
    CAPTUREPARMS sequenceSettings;        // sent to the driver
    CAPTUREPARMS savedSequenceSettings;   // the driver's own, restored at close
    uint32_t formatSize;
    BITMAPINFOHEADER *format;             // owned block sent to the driver, formatSize bytes or more
    BITMAPINFOHEADER *savedFormat;        // owned block: the driver's own format
    bool formatSaved;                     // the current session read savedFormat
    uint32_t frameBytes;                  // bytes of a captured frame the converter reads; 0 for MJPG
    // With MJPG negotiated, from open to close: each frame is decoded into
    // its picture, which the converter then reads. Null otherwise.
    MjpgDecoder *mjpg;
    FrameConverter converter;
    FrameScaler scaler;
    CaptureBuffer slots[kSlotCount];
    CaptureBuffer *pending;               // shared with the capture thread
    PaletteTable palette;
    uint32_t faultCode;                   // shared with the capture thread; 0 while none is recorded
    CaptureRestart restart;
    // Under the lock of the live devices (live_lock.h).
    CaptureDevice *nextLive;              // link in the set of live devices
    bool live;                            // in that set: DeviceDisconnect has not taken it out
    uint32_t calls;                       // entry-point calls running on it, plus one while a session is open
    SessionState sessionState;
    DWORD sessionThread;                  // the thread that opened the session and owns its windows
    // That thread, open (SYNCHRONIZE) while the session is: whether it has
    // ended, and so that its ID cannot go to a new thread meanwhile.
    HANDLE sessionThreadHandle;
};

// A device in its state at creation, or null when memory is short.
CaptureDevice *CreateDevice(HINSTANCE instance, uint16_t driverIndex);

// Releases the format blocks and the device. The session must be closed
// and no call may be running on it.
void DestroyDevice(CaptureDevice *device);

// Releases both format blocks, if present.
void ReleaseFormatBlocks(CaptureDevice &device);

}  // namespace qnvfw
