// The camera formats' converters: each runs the widest version of itself
// the processor has, chosen on its first call.
#include "camera_converters.h"

#include "camera_rows.h"
#include "converter_paths.h"
#include "frame_walks.h"
#include "records/camera_formats.h"

namespace qnvfw {

namespace {

constexpr auto Yuy2ToRgb555 = QNVFW_TIER_PATHS(ConvertPacked422Frame, Yuy2ToRgb555MirrorRow, 2);
constexpr auto Yuy2ToRgb565 = QNVFW_TIER_PATHS(ConvertPacked422Frame, Yuy2ToRgb565MirrorRow, 2);
constexpr auto Yuy2ToRgb24 = QNVFW_TIER_PATHS(ConvertPacked422Frame, Yuy2ToRgb24MirrorRow, 3);
constexpr auto UyvyToRgb555 = QNVFW_TIER_PATHS(ConvertPacked422Frame, UyvyToRgb555MirrorRow, 2);
constexpr auto UyvyToRgb565 = QNVFW_TIER_PATHS(ConvertPacked422Frame, UyvyToRgb565MirrorRow, 2);
constexpr auto UyvyToRgb24 = QNVFW_TIER_PATHS(ConvertPacked422Frame, UyvyToRgb24MirrorRow, 3);
constexpr auto Nv12ToRgb555 = QNVFW_TIER_PATHS(ConvertNv12Frame, Nv12ToRgb555MirrorRowPair, 2);
constexpr auto Nv12ToRgb565 = QNVFW_TIER_PATHS(ConvertNv12Frame, Nv12ToRgb565MirrorRowPair, 2);
constexpr auto Nv12ToRgb24 = QNVFW_TIER_PATHS(ConvertNv12Frame, Nv12ToRgb24MirrorRowPair, 3);

template <const RoutinePaths<FrameConverter> &Paths>
using Dispatched = DispatchedRoutine<FrameConverter>::Entry<Paths>;

}  // namespace

void ConvertYuy2ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Yuy2ToRgb555>::Call(slot, source, palette, w, h);
}
void ConvertYuy2ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Yuy2ToRgb565>::Call(slot, source, palette, w, h);
}
void ConvertYuy2ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Yuy2ToRgb24>::Call(slot, source, palette, w, h);
}
void ConvertUyvyToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<UyvyToRgb555>::Call(slot, source, palette, w, h);
}
void ConvertUyvyToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<UyvyToRgb565>::Call(slot, source, palette, w, h);
}
void ConvertUyvyToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<UyvyToRgb24>::Call(slot, source, palette, w, h);
}
void ConvertNv12ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Nv12ToRgb555>::Call(slot, source, palette, w, h);
}
void ConvertNv12ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Nv12ToRgb565>::Call(slot, source, palette, w, h);
}
void ConvertNv12ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    Dispatched<Nv12ToRgb24>::Call(slot, source, palette, w, h);
}

constinit const CameraConverterRow CameraConverterTable[9] = {
    {FourccYuy2, PixelFormatRgb555, ConvertYuy2ToRgb555, Yuy2ToRgb555},
    {FourccYuy2, PixelFormatRgb565, ConvertYuy2ToRgb565, Yuy2ToRgb565},
    {FourccYuy2, PixelFormatRgb24, ConvertYuy2ToRgb24, Yuy2ToRgb24},
    {FourccUyvy, PixelFormatRgb555, ConvertUyvyToRgb555, UyvyToRgb555},
    {FourccUyvy, PixelFormatRgb565, ConvertUyvyToRgb565, UyvyToRgb565},
    {FourccUyvy, PixelFormatRgb24, ConvertUyvyToRgb24, UyvyToRgb24},
    {FourccNv12, PixelFormatRgb555, ConvertNv12ToRgb555, Nv12ToRgb555},
    {FourccNv12, PixelFormatRgb565, ConvertNv12ToRgb565, Nv12ToRgb565},
    {FourccNv12, PixelFormatRgb24, ConvertNv12ToRgb24, Nv12ToRgb24},
};

FrameConverter FindCameraConverter(uint32_t fourcc, int32_t outputFormat) {
    const uint32_t format = FoldFourccAlias(fourcc);
    for (const CameraConverterRow &row : CameraConverterTable)
        if (row.fourcc == format && row.output == outputFormat) return row.converter;
    return nullptr;
}

}  // namespace qnvfw
