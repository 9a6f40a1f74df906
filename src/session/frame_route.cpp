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

// A frame that is no whole picture at the capture size is dropped, and so
// is one that goes bad after some of its bands were written.
bool DecodeFrameInBands(const FrameRoute &route, CaptureBuffer *slot, const uint8_t *frame, uint32_t bytes,
                        const uint32_t *, int32_t w, int32_t) {
    JpegBandTarget target{route.bands, slot->pixels, uint32_t(w)};
    return DecodeMjpgFrame(route.decoder, frame, bytes, ConvertJpegBand, &target);
}

}  // namespace

FrameRoute PlanFrameRoute(const FormatFacts &format, int32_t outputFormat, int32_t w, int32_t h) {
    if (format.frame == FrameLayout::Decoded) {
        const JpegRowRoutines bands = FindJpegRowRoutines(outputFormat);
        if (!bands.bgr) return {};
        return {.step = DecodeFrameInBands, .converter = nullptr, .frameBytes = 0, .bands = bands, .decoder = nullptr};
    }
    const FrameConverter converter = FindFrameConverter(format, outputFormat);
    if (!converter) return {};
    return {.step = ConvertFrame,
            .converter = converter,
            .frameBytes = FrameBytesOf(format, w, h),
            .bands = {},
            .decoder = nullptr};
}

bool OpenFrameRoute(FrameRoute &route, int32_t w, int32_t h, uint32_t maxFrameBytes) {
    if (route.step != DecodeFrameInBands) return true;
    route.decoder = OpenMjpgDecoder(w, h, maxFrameBytes);
    return route.decoder != nullptr;
}

void CloseFrameRoute(FrameRoute &route) {
    CloseMjpgDecoder(route.decoder);
    route.decoder = nullptr;
}

}  // namespace qnvfw
