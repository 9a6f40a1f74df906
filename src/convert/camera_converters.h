// The converters of the formats a session negotiates with a camera on its
// own (camera_formats.h): YUY2, UYVY and NV12 to RGB555, RGB565 and RGB24.
// Each is a FrameConverter (the palette is never read) for a top-down,
// tightly packed frame of CameraFrameBytes bytes, and writes the view of the
// planar converters: top row first, columns mirrored, BT.601 video range
// with the same term tables and truncation.
#pragma once

#include <cstdint>

#include "records/records.h"
#include "records/simd_paths.h"

namespace qnvfw {

void ConvertYuy2ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertYuy2ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertYuy2ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertUyvyToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertUyvyToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertUyvyToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertNv12ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertNv12ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);
void ConvertNv12ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h);

// One row per pair of camera format and output format: the named converter
// and its versions, the scalar one the reference.
struct CameraConverterRow {
    uint32_t fourcc;
    int32_t output;
    FrameConverter converter;
    RoutinePaths<FrameConverter> paths;
};

extern const CameraConverterRow CameraConverterTable[9];

// The converter for a camera format (aliases fold) and a PixelFormat
// output; null for pairs not served, MJPG and the planar formats among them.
FrameConverter FindCameraConverter(uint32_t fourcc, int32_t outputFormat);

}  // namespace qnvfw
