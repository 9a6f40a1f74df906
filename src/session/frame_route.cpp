#include "session/frame_route.h"

#include "convert/converter_table.h"
#include "decode/mjpg_decoder.h"

namespace qnvfw {

namespace {

bool ConvertFrame(const FrameRoute &route, CaptureBuffer *slot, const uint8_t *frame, uint32_t,
                  const uint32_t *palette, int32_t w, int32_t h) {
    route.converter(slot, frame, palette, w, h);
    return true;
}

// A frame that is no whole picture at the capture size is dropped.
bool DecodeThenConvertFrame(const FrameRoute &route, CaptureBuffer *slot, const uint8_t *frame, uint32_t bytes,
                            const uint32_t *palette, int32_t w, int32_t h) {
    const uint8_t *picture = DecodeMjpgFrame(route.decoder, frame, bytes);
    if (!picture) return false;
    route.converter(slot, picture, palette, w, h);
    return true;
}

}  // namespace

FrameRoute PlanFrameRoute(const FormatFacts &format, int32_t outputFormat, int32_t w, int32_t h) {
    const FrameConverter converter = FindFrameConverter(format, outputFormat);
    if (!converter) return {};
    if (format.frame == FrameLayout::Decoded) return {DecodeThenConvertFrame, converter, 0, nullptr};
    return {ConvertFrame, converter, FrameBytesOf(format, w, h), nullptr};
}

bool OpenFrameRoute(FrameRoute &route, int32_t w, int32_t h, uint32_t maxFrameBytes) {
    if (route.step != DecodeThenConvertFrame) return true;
    route.decoder = OpenMjpgDecoder(w, h, maxFrameBytes);
    return route.decoder != nullptr;
}

void CloseFrameRoute(FrameRoute &route) {
    CloseMjpgDecoder(route.decoder);
    route.decoder = nullptr;
}

}  // namespace qnvfw
