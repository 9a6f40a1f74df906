#include "records.h"

#include "camera_formats.h"

namespace qnvfw {

uint16_t BitsPerPixel(int32_t format) {
    // Codes 4 and 5 (16 bits) and 12 (8 bits) are codes of the interface
    // with a size but no name: no converter serves them, in or out.
    switch (format) {
    case PixelFormatPalette8: return 8;
    case PixelFormatRgb555:
    case PixelFormatRgb565:
    case 4:
    case 5: return 16;
    case PixelFormatRgb24: return 24;
    case PixelFormatRgb32: return 32;
    case PixelFormatYV12:
    case PixelFormatI420:
    case PixelFormatIYUV: return 12;
    case PixelFormatGrey4: return 4;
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
