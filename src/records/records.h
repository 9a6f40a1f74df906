// The records and routine contracts shared by the pixel core and the session.
// Portable: no Windows headers.
#pragma once

#include <cstdint>

#include "qnvfw.h"

namespace qnvfw {

// Bits per pixel of a pixel format code; 0 for codes without a layout.
uint16_t BitsPerPixel(int32_t format);

// The biCompression value sent to the capture driver: the FOURCC of the
// planar formats, else 0 (uncompressed RGB).
uint32_t FormatCompression(int32_t format);

// Bytes of one row of an uncompressed (BI_RGB) device-independent bitmap:
// width x bits rounded up to whole 32-bit words. Exact while width x bits
// fits 32 bits, which ModeFits guarantees for a session's frames.
constexpr uint32_t DibRowBytes(uint32_t width, uint32_t bits) {
    return uint32_t((uint64_t(width) * bits + 31) / 32 * 4);
}

// Bytes of a frame slot's pixel buffer and of its auxBuffer for an output
// format and size, in 32-bit unsigned arithmetic as hosts compute them.
uint32_t SlotPixelBytes(int32_t format, int32_t width, int32_t height);
uint32_t SlotAuxBytes(int32_t width, int32_t height);

// The driver's colour table translated into the session's output format:
// entry i is colour i as a finished RGB555/RGB565 word (bits 0-15) or RGB24
// pixel (bits 0-23, blue first in memory).
struct PaletteTable {
    uint32_t entries[256];
};

// Writes one captured frame, at capture size w x h, in the output format to
// the start of slot->pixels.
using FrameConverter = void (*)(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette,
                                int32_t w, int32_t h);

// Enlarges the w x h frame at the start of slot->pixels in place to the
// session's output size.
using FrameScaler = void (*)(CaptureBuffer *slot, int32_t w, int32_t h);

}  // namespace qnvfw
