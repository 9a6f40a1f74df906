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
