// The packed RGB24 runs of every tier, one run a row, rows in source order.
#include "top_down_converters.h"

#include "converter_paths.h"
#include "frame_walks.h"
#include "packed_runs.h"
#include "records/records.h"

namespace qnvfw {

namespace {

constexpr auto TopDownRgb24ToRgb555 = QNVFW_TIER_PATHS(ConvertTopDownFrame, Rgb24ToRgb555ReverseRun, 3, 2);
constexpr auto TopDownRgb24ToRgb565 = QNVFW_TIER_PATHS(ConvertTopDownFrame, Rgb24ToRgb565ReverseRun, 3, 2);
constexpr auto TopDownRgb24ToRgb24 = QNVFW_TIER_PATHS(ConvertTopDownFrame, Rgb24ToRgb24ReverseRun, 3, 3);

template <const RoutinePaths<FrameConverter> &Paths>
using Dispatched = DispatchedRoutine<FrameConverter>::Entry<Paths>;

}  // namespace

void ConvertTopDownRgb24ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w,
                                 int32_t h) {
    Dispatched<TopDownRgb24ToRgb555>::Call(slot, source, palette, w, h);
}

void ConvertTopDownRgb24ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w,
                                 int32_t h) {
    Dispatched<TopDownRgb24ToRgb565>::Call(slot, source, palette, w, h);
}

void ConvertTopDownRgb24ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w,
                                int32_t h) {
    Dispatched<TopDownRgb24ToRgb24>::Call(slot, source, palette, w, h);
}

FrameConverter FindTopDownRgb24Converter(int32_t outputFormat) {
    switch (outputFormat) {
    case PixelFormatRgb555: return ConvertTopDownRgb24ToRgb555;
    case PixelFormatRgb565: return ConvertTopDownRgb24ToRgb565;
    case PixelFormatRgb24: return ConvertTopDownRgb24ToRgb24;
    default: return nullptr;
    }
}

}  // namespace qnvfw
