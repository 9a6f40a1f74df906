#include "records.h"

#include "camera_formats.h"

namespace qnvfw {

uint16_t BitsPerPixel(int32_t format) {
    switch (format) {
    case 1: return 8;
    case 2: case 3: case 4: case 5: return 16;
    case 6: return 24;
    case 7: return 32;
    case 8: case 9: case 10: return 12;
    case 11: return 4;
    case 12: return 8;
    default: return 0;
    }
}

uint32_t FormatCompression(int32_t format) {
    switch (format) {
    case PixelFormatYV12: return FourccYv12;
    case PixelFormatI420: return FourccI420;
    case PixelFormatIYUV: return FourccIyuv;
    default: return 0;
    }
}

uint32_t SlotPixelBytes(int32_t format, int32_t width, int32_t height) {
    return uint32_t(BitsPerPixel(format)) * uint32_t(width) * uint32_t(height) / 8u;
}

uint32_t SlotAuxBytes(int32_t width, int32_t height) {
    return uint32_t(width) * uint32_t(height);
}

}  // namespace qnvfw
