#include "converters.h"
#include "grey4_runs.h"

namespace qnvfw {

namespace {

// Two pixels per byte; an odd width's last pixel of a row has no byte of
// its own, so the frame is (w / 2) x h bytes read as one run.
uint32_t FrameBytes(int32_t w, int32_t h) { return (uint32_t(w) / 2) * uint32_t(h); }

}  // namespace

void ConvertGrey4ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    Grey4ToRgb555Run(source, slot->pixels, FrameBytes(w, h));
}

void ConvertGrey4ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    Grey4ToRgb565Run(source, slot->pixels, FrameBytes(w, h));
}

void ConvertGrey4ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    Grey4ToRgb24Run(source, slot->pixels, FrameBytes(w, h));
}

}  // namespace qnvfw
