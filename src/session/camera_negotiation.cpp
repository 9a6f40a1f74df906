#include "session/camera_negotiation.h"

#include <cstring>

#include "convert/camera_converters.h"
#include "convert/converter_table.h"
#include "convert/jpeg_band_converters.h"
#include "records/camera_formats.h"
#include "records/mode_limits.h"
#include "session/capture_window.h"

namespace qnvfw {

namespace {

// A format the session can ask a camera for. Cameras behind the system's
// bridge driver offer only their own formats, and for today's webcams these
// are YUY2 and MJPG, some NV12: the session converts those itself.
struct CameraFormat {
    uint32_t fourcc;
    uint16_t bitCount;
    uint16_t imageBits;    // biSizeImage = imageBits x width x height / 8
    bool evenWidth;        // chroma shared by pixel pairs
    bool evenHeight;       // chroma shared by row pairs
    int32_t planarFormat;  // the host's code of a planar format, whose converter serves; else 0
    bool decoded;          // MJPG: decoded by the session, a band at a time
};

// In the order tried after the driver's own. The 4:2:0 formats come first,
// at 12 bits a pixel the least a camera has to send. MJPG comes last: its
// frames cost a decode, and the camera loses detail to compression. Its
// biSizeImage, 2 x width x height, is the largest frame the session takes,
// and what the bridge advertises for MJPG.
constexpr CameraFormat kCameraFormats[] = {
    {FourccI420, 12, 12, false, false, PixelFormatI420, false},
    {FourccYv12, 12, 12, false, false, PixelFormatYV12, false},
    {FourccNv12, 12, 12, true, true, 0, false},
    {FourccYuy2, 16, 16, true, false, 0, false},
    {FourccUyvy, 16, 16, true, false, 0, false},
    {FourccMjpg, 24, 16, false, false, 0, true},
};
constexpr size_t kFormatCount = sizeof kCameraFormats / sizeof kCameraFormats[0];

// Row of the format (its alias folded), or kFormatCount.
size_t RowOf(uint32_t compression) {
    const uint32_t fourcc = FoldFourccAlias(compression);
    for (size_t i = 0; i < kFormatCount; ++i)
        if (kCameraFormats[i].fourcc == fourcc) return i;
    return kFormatCount;
}

bool ServesNegotiation(int32_t inputFormat) {
    switch (inputFormat) {
    case PixelFormatYV12:
    case PixelFormatI420:
    case PixelFormatIYUV:
    case PixelFormatRgb555:
    case PixelFormatRgb24: return true;
    default: return false;
    }
}

bool IsFourcc(uint32_t compression) { return compression != BI_RGB && compression != BI_BITFIELDS; }

FrameConverter ConverterFor(const CameraFormat &f, int32_t outputFormat) {
    return f.planarFormat ? FindConverter(f.planarFormat, outputFormat) : FindCameraConverter(f.fourcc, outputFormat);
}

// 0 for MJPG, whose frames are as long as their data: the decoder checks
// each frame's dwBytesUsed against biSizeImage instead.
uint32_t FrameBytesOf(const CameraFormat &f, int32_t w, int32_t h) {
    if (f.decoded) return 0;
    return f.planarFormat ? InputFrameBytes(f.planarFormat, w, h) : CameraFrameBytes(f.fourcc, w, h);
}

// Sends the driver's own block with the format's fields at capture size;
// true when the driver takes it and reads back what was sent. The sizes fit
// 32 bits: the output, as large at 16 bits a pixel at least, fits them.
bool TryFormat(CaptureDevice &device, const CameraFormat &f, uint32_t compression) {
    const int32_t w = device.mode.captureWidth;
    const int32_t h = device.mode.captureHeight;
    if ((f.evenWidth && w % 2 != 0) || (f.evenHeight && h % 2 != 0)) return false;
    // MJPG frames go through the band converters instead of a converter.
    const FrameConverter converter = f.decoded ? nullptr : ConverterFor(f, device.mode.outputFormat);
    const JpegRowRoutines mjpgRows = f.decoded ? FindJpegRowRoutines(device.mode.outputFormat) : JpegRowRoutines{};
    if (f.decoded ? !mjpgRows.bgr : !converter) return false;
    std::memcpy(device.format, device.savedFormat, device.formatSize);
    BITMAPINFOHEADER &sent = *device.format;
    sent.biWidth = w;
    sent.biHeight = h;
    sent.biBitCount = f.bitCount;
    sent.biCompression = compression;
    sent.biSizeImage = uint32_t(f.imageBits) * uint32_t(w) * uint32_t(h) / 8u;
    if (!SetVideoFormat(device.captureWindow, device.format, device.formatSize)) return false;
    // A driver may say yes and keep a size of its own.
    BITMAPINFOHEADER back{};
    back.biSize = sizeof back;
    if (!GetVideoFormat(device.captureWindow, &back, sizeof back) || back.biWidth != w || back.biHeight != h ||
        back.biCompression != compression)
        return false;
    device.converter = converter;
    device.mjpgRows = mjpgRows;
    device.frameBytes = FrameBytesOf(f, w, h);
    return true;
}

}  // namespace

bool NegotiateCameraFormat(CaptureDevice &device) {
    const uint32_t own = device.savedFormat->biCompression;
    if (!ServesNegotiation(device.mode.inputFormat) || !IsFourcc(own)) return false;
    bool tried[kFormatCount] = {};
    // The host's format was the first try; an alias of it is the same.
    const size_t host = RowOf(FormatCompression(device.mode.inputFormat));
    if (host < kFormatCount) tried[host] = true;
    // The driver's own goes as it names it.
    const size_t ownRow = RowOf(own);
    if (ownRow < kFormatCount && !tried[ownRow]) {
        tried[ownRow] = true;
        if (TryFormat(device, kCameraFormats[ownRow], own)) return true;
    }
    for (size_t i = 0; i < kFormatCount; ++i) {
        if (tried[i]) continue;
        tried[i] = true;
        if (TryFormat(device, kCameraFormats[i], kCameraFormats[i].fourcc)) return true;
    }
    return false;
}

}  // namespace qnvfw
