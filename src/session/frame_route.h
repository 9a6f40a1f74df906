// The route a captured frame takes to the host's pixel format at capture
// size, decided once at open from the format the driver agreed on: convert
// it, or decode it a band at a time, each band converted into the slot. The frame path calls the
// route's step and nothing else. Portable: no Windows headers.
#pragma once

#include <cstdint>

#include "convert/jpeg_band_converters.h"
#include "qnvfw.h"
#include "records/format_table.h"
#include "records/records.h"

namespace qnvfw {

struct MjpgDecoder;
struct FrameRoute;

// Writes one captured frame of `bytes` bytes (the header's dwBytesUsed) at
// capture size w x h to the start of slot->pixels; false when the frame is
// dropped and the slot holds nothing to deliver.
using FrameStep = bool (*)(const FrameRoute &route, CaptureBuffer *slot, const uint8_t *frame, uint32_t bytes,
                           const uint32_t *palette, int32_t w, int32_t h);

struct FrameRoute {
    FrameStep step;            // null when the formats are not served
    FrameConverter converter;  // of a converted route; else null
    // A frame shorter than this is dropped before the step: the bytes the
    // converter reads. 0 for decoded frames, which the decoder checks.
    uint32_t frameBytes;
    JpegRowRoutines bands;     // of a decoded route, for its bands; else null
    MjpgDecoder *decoder;      // decoded routes, from OpenFrameRoute to CloseFrameRoute; else null
};

// The route of w x h frames of `format` into `outputFormat`, with no
// decoder yet; its step is null when the pair is not served.
FrameRoute PlanFrameRoute(const FormatFacts &format, int32_t outputFormat, int32_t w, int32_t h);

// What a driver agreed to deliver, and the route its frames take.
struct AgreedFormat {
    const FormatFacts *format;  // null while nothing is agreed
    FrameRoute route;
};

// Makes what the route's step needs: for a decoded route its decoder, for
// w x h frames of at most maxFrameBytes. False when memory runs out.
bool OpenFrameRoute(FrameRoute &route, int32_t w, int32_t h, uint32_t maxFrameBytes);
// Releases what OpenFrameRoute made; the route keeps its plan.
void CloseFrameRoute(FrameRoute &route);

}  // namespace qnvfw
