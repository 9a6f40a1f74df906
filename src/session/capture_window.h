// The capture service's operations, each one message to the capture window.
// A message goes out only while IsWindow confirms the window; for a window
// that is gone every operation reports 0 (failure, or a size of 0).
#pragma once

#include <cstdint>

#include <windows.h>
#include <vfw.h>

namespace qnvfw {

// The records exchanged with the capture service, as its 32-bit interface
// lays them out.
static_assert(sizeof(CAPTUREPARMS) == 96);
static_assert(sizeof(CAPSTATUS) == 76);
static_assert(sizeof(VIDEOHDR) == 40);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

HWND CreateCaptureWindow(HWND parent, int width, int height);

bool ConnectDriver(HWND window, uint16_t driverIndex);
void DisconnectDriver(HWND window);

void SetUserData(HWND window, LPARAM value);
LPARAM GetUserData(HWND window);

bool GetSequenceSetup(HWND window, CAPTUREPARMS &parms);
bool SetSequenceSetup(HWND window, const CAPTUREPARMS &parms);

// Size in bytes of the driver's current video format block.
uint32_t GetVideoFormatSize(HWND window);
bool GetVideoFormat(HWND window, void *block, uint32_t size);
bool SetVideoFormat(HWND window, const void *block, uint32_t size);

void SetStreamCallback(HWND window, CAPVIDEOCALLBACK callback);
void SetYieldCallback(HWND window, CAPYIELDCALLBACK callback);
void SetStatusCallback(HWND window, CAPSTATUSCALLBACKA callback);
void SetErrorCallback(HWND window, CAPERRORCALLBACKA callback);

// Streaming capture without a file; returns while capture goes on.
bool StartStreaming(HWND window);
// Asks capture to stop; does not wait for it.
void AbortCapture(HWND window);
bool GetStatus(HWND window, CAPSTATUS &status);

}  // namespace qnvfw
