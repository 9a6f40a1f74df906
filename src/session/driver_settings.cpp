#include "session/driver_settings.h"

#include <cstdlib>

#include "session/capture_window.h"

namespace qnvfw {

namespace {

void SetSessionSequenceFields(CAPTUREPARMS &parms, uint16_t frameRate) {
    // A rate of 0 has no period; the driver keeps its own.
    if (frameRate != 0) parms.dwRequestMicroSecPerFrame = 1000000u / frameRate;
    parms.fMakeUserHitOKToCapture = FALSE;
    parms.wPercentDropForError = 99;
    parms.fYield = TRUE;  // capture on the service's own thread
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
    header.biSizeImage = uint32_t(bits) * uint32_t(mode.captureHeight) * uint32_t(mode.captureWidth) / 8u;
    header.biClrUsed = 0;
}

BITMAPINFOHEADER *AllocateFormatBlock(uint32_t size) {
    return static_cast<BITMAPINFOHEADER *>(std::malloc(size));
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

bool ApplyVideoFormat(CaptureDevice &device, DeviceErrorCode &error) {
    device.formatSize = GetVideoFormatSize(device.captureWindow);
    if (device.formatSize < sizeof(BITMAPINFOHEADER)) {
        error = DeviceErrorGetFormat;
        return false;
    }
    ReleaseFormatBlocks(device);
    device.savedFormat = AllocateFormatBlock(device.formatSize);
    if (device.savedFormat) device.format = AllocateFormatBlock(device.formatSize);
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
    if (!SetVideoFormat(device.captureWindow, device.format, device.formatSize)) {
        error = DeviceErrorSetFormat;
        return false;
    }
    return true;
}

void RestoreVideoFormat(const CaptureDevice &device) {
    if (device.formatSaved) SetVideoFormat(device.captureWindow, device.savedFormat, device.formatSize);
}

}  // namespace qnvfw
