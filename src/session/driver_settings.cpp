#include "session/driver_settings.h"

#include <algorithm>
#include <cstdlib>

#include "records/format_table.h"
#include "records/mode_limits.h"
#include "session/camera_negotiation.h"
#include "session/capture_window.h"

namespace qnvfw {

namespace {

void SetSessionSequenceFields(CAPTUREPARMS &parms, uint16_t frameRate) {
    // A rate of 0 has no period; the driver keeps its own.
    if (frameRate != 0) parms.dwRequestMicroSecPerFrame = 1000000u / frameRate;
    parms.fMakeUserHitOKToCapture = FALSE;
    parms.wPercentDropForError = 99;
    parms.fYield = TRUE;  // capture on the service's own thread
    // The capture service ends a capture after this many frames (0 means
    // 34,952: 19 minutes at 30 frames per second); this is the largest.
    parms.dwIndexSize = 324000;
    parms.wNumVideoRequested = 2;
    parms.fCaptureAudio = FALSE;
    parms.vKeyAbort = 0;
    parms.fAbortLeftMouse = FALSE;
    parms.fAbortRightMouse = FALSE;
    parms.fLimitEnabled = FALSE;
    parms.fMCIControl = FALSE;
    parms.fStepCaptureAt2x = FALSE;
}

void SetSessionFormatFields(BITMAPINFOHEADER &header, const CaptureMode &mode) {
    const uint16_t bits = BitsPerPixel(mode.inputFormat);
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = mode.captureWidth;
    header.biHeight = mode.captureHeight;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = FormatCompression(mode.inputFormat);
    header.biSizeImage = InputImageBytes(mode.inputFormat, mode.captureWidth, mode.captureHeight);
    header.biClrUsed = 0;
}

// biClrUsed 0 promises a whole table for input of 8 bits or fewer, so the
// block sent holds 2^bits entries at least; a longer driver block keeps its
// length.
uint32_t SentFormatSize(uint32_t driverSize, int32_t inputFormat) {
    const uint16_t bits = BitsPerPixel(inputFormat);
    if (bits > 8) return driverSize;
    return std::max<uint32_t>(driverSize, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * (1u << bits));
}

// Zeroed, so that table entries the driver's block lacks are black.
BITMAPINFOHEADER *AllocateFormatBlock(uint32_t size) {
    return static_cast<BITMAPINFOHEADER *>(std::calloc(size, 1));
}

}  // namespace

bool SaveSequenceSettings(CaptureDevice &device) {
    return GetSequenceSetup(device.captureWindow, device.savedSequenceSettings);
}

bool ApplySequenceSettings(CaptureDevice &device) {
    if (!GetSequenceSetup(device.captureWindow, device.sequenceSettings)) return false;
    SetSessionSequenceFields(device.sequenceSettings, device.mode.frameRate);
    return SetSequenceSetup(device.captureWindow, device.sequenceSettings);
}

void RestoreSequenceSettings(const CaptureDevice &device) {
    SetSequenceSetup(device.captureWindow, device.savedSequenceSettings);
}

bool ApplyVideoFormat(CaptureDevice &device, AgreedFormat &agreed, DeviceErrorCode &error) {
    device.formatSize = GetVideoFormatSize(device.captureWindow);
    if (device.formatSize < sizeof(BITMAPINFOHEADER)) {
        error = DeviceErrorGetFormat;
        return false;
    }
    ReleaseFormatBlocks(device);
    const uint32_t sentSize = SentFormatSize(device.formatSize, device.mode.inputFormat);
    device.savedFormat = AllocateFormatBlock(device.formatSize);
    if (device.savedFormat) device.format = AllocateFormatBlock(sentSize);
    if (!device.format) {
        error = DeviceErrorNoMemory;
        return false;
    }
    device.savedFormat->biSize = sizeof(BITMAPINFOHEADER);
    device.format->biSize = sizeof(BITMAPINFOHEADER);
    device.formatSaved = GetVideoFormat(device.captureWindow, device.savedFormat, device.formatSize);
    if (!device.formatSaved || !GetVideoFormat(device.captureWindow, device.format, device.formatSize)) {
        error = DeviceErrorGetFormat;
        return false;
    }
    SetSessionFormatFields(*device.format, device.mode);
    const CaptureMode &m = device.mode;
    if (SetVideoFormat(device.captureWindow, device.format, sentSize)) {
        const FormatFacts &host = FormatOfCode(m.inputFormat);
        agreed = {&host, PlanFrameRoute(host, m.outputFormat, m.captureWidth, m.captureHeight)};
        return true;
    }
    // A camera that refuses the host's format may deliver one of its own.
    agreed = NegotiateCameraFormat(device);
    if (!agreed.format) {
        error = DeviceErrorSetFormat;
        return false;
    }
    return true;
}

void RestoreVideoFormat(const CaptureDevice &device) {
    if (device.formatSaved) SetVideoFormat(device.captureWindow, device.savedFormat, device.formatSize);
}

}  // namespace qnvfw
