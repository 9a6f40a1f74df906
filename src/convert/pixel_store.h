// Little-endian loads and stores of packed pixels, byte by byte so that
// neither the source nor the pixel buffer needs any alignment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qnvfw {

inline uint32_t LoadRgb16Pixel(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// The RGB24 pixel as blue in bits 0-7, green in 8-15, red in 16-23.
inline uint32_t LoadRgb24Pixel(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Bits 0-15 of `pixel`.
inline void StoreRgb16Pixel(uint8_t *p, uint32_t pixel) {
    p[0] = uint8_t(pixel);
    p[1] = uint8_t(pixel >> 8);
}

// Bits 0-23 of `pixel`: blue, green, red.
inline void StoreRgb24Pixel(uint8_t *p, uint32_t pixel) {
    p[0] = uint8_t(pixel);
    p[1] = uint8_t(pixel >> 8);
    p[2] = uint8_t(pixel >> 16);
}

// An output pixel of P bytes: an RGB555 or RGB565 word (2) or RGB24 (3).
template <size_t P>
inline void StorePixel(uint8_t *p, uint32_t pixel) {
    if constexpr (P == 3)
        StoreRgb24Pixel(p, pixel);
    else
        StoreRgb16Pixel(p, pixel);
}

}  // namespace qnvfw
