// The per-connection device object and its creation and release.
#pragma once

#include <cstdint>

#include <windows.h>
#include <vfw.h>

#include "records/records.h"

namespace qnvfw {

inline constexpr int kSlotCount = 20;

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
    uint32_t frameBytes;                  // bytes of a captured frame the converter reads
    FrameConverter converter;
    FrameScaler scaler;
    CaptureBuffer slots[kSlotCount];
    CaptureBuffer *pending;               // shared with the capture thread
    PaletteTable palette;
    int32_t faultPending;                 // shared with the capture thread
    uint32_t faultCode;
    CaptureDevice *nextLive;              // link in the set of live devices
};

// A device in its state at creation, or null when memory is short.
CaptureDevice *CreateDevice(HINSTANCE instance, uint16_t driverIndex);

// Releases the format blocks and the device. The session must be closed.
void DestroyDevice(CaptureDevice *device);

// Releases both format blocks, if present.
void ReleaseFormatBlocks(CaptureDevice &device);

}  // namespace qnvfw
