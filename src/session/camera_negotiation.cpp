#include "session/camera_negotiation.h"

#include <cstring>
#include <iterator>

#include "convert/converter_table.h"
#include "records/format_table.h"
#include "session/capture_window.h"

namespace qnvfw {

namespace {

// The formats the session asks a camera for, in their place order
// (format_table.h). Cameras behind the system's bridge driver offer only
// their own formats, and for today's webcams these are YUY2 and MJPG, some
// NV12: the session converts those itself.
struct Candidates {
    const FormatFacts *rows[std::size(kFormatTable)];
    size_t count;
};

constexpr Candidates InPlaceOrder() {
    Candidates c{};
    for (uint8_t place = 1; place <= std::size(kFormatTable); ++place)
        for (const FormatFacts &format : kFormatTable)
            if (format.negotiationPlace == place) c.rows[c.count++] = &format;
    return c;
}

constexpr Candidates kCandidates = InPlaceOrder();

// The candidate's index, aliases folded; kCandidates.count for none.
size_t IndexOf(uint32_t compression) {
    const FormatFacts *format = FormatOfFourcc(compression);
    for (size_t i = 0; i < kCandidates.count; ++i)
        if (kCandidates.rows[i] == format) return i;
    return kCandidates.count;
}

bool IsFourcc(uint32_t compression) { return compression != BI_RGB && compression != BI_BITFIELDS; }

// Sends the driver's own block with the format's fields at capture size;
// the route of the format when the driver takes it and reads back what was
// sent, else a route with no step. The sizes fit 32 bits: the output, as
// large at 16 bits a pixel at least, fits them.
FrameRoute TryFormat(CaptureDevice &device, const FormatFacts &f, uint32_t compression) {
    const int32_t w = device.mode.captureWidth;
    const int32_t h = device.mode.captureHeight;
    if ((f.evenWidth && w % 2 != 0) || (f.evenHeight && h % 2 != 0)) return {};
    const FrameRoute route = PlanFrameRoute(f, device.mode.outputFormat, w, h);
    if (!route.step) return {};
    std::memcpy(device.format, device.savedFormat, device.formatSize);
    BITMAPINFOHEADER &sent = *device.format;
    sent.biWidth = w;
    sent.biHeight = h;
    sent.biBitCount = f.bits;
    sent.biCompression = compression;
    sent.biSizeImage = ImageBytesOf(f, w, h);
    if (!SetVideoFormat(device.captureWindow, device.format, device.formatSize)) return {};
    // A driver may say yes and keep a size of its own.
    BITMAPINFOHEADER back{};
    back.biSize = sizeof back;
    if (!GetVideoFormat(device.captureWindow, &back, sizeof back) || back.biWidth != w || back.biHeight != h ||
        back.biCompression != compression)
        return {};
    return route;
}

}  // namespace

AgreedFormat NegotiateCameraFormat(CaptureDevice &device) {
    const uint32_t own = device.savedFormat->biCompression;
    if (!FormatOfCode(device.mode.inputFormat).cameraMayStandIn || !IsFourcc(own)) return {};
    bool tried[std::size(kFormatTable)] = {};
    // The host's format was the first try; an alias of it is the same.
    const size_t host = IndexOf(FormatCompression(device.mode.inputFormat));
    if (host < kCandidates.count) tried[host] = true;
    // The driver's own goes as it names it.
    const size_t ownIndex = IndexOf(own);
    if (ownIndex < kCandidates.count && !tried[ownIndex]) {
        tried[ownIndex] = true;
        const FrameRoute route = TryFormat(device, *kCandidates.rows[ownIndex], own);
        if (route.step) return {kCandidates.rows[ownIndex], route};
    }
    for (size_t i = 0; i < kCandidates.count; ++i) {
        if (tried[i]) continue;
        tried[i] = true;
        const FrameRoute route = TryFormat(device, *kCandidates.rows[i], kCandidates.rows[i]->fourcc);
        if (route.step) return {kCandidates.rows[i], route};
    }
    return {};
}

}  // namespace qnvfw
