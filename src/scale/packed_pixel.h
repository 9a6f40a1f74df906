// Whole packed pixels for the enlargement steps: byte-wise loads and stores
// (RGB24 pixels are exactly 3 bytes and may start at any byte) and the
// average of two pixels without unpacking their components.
#pragma once

#include <cstdint>

namespace qnvfw {

// Averaging masks: the bits left after a one-bit shift that still belong to
// the same component, and never the colourless bit 15 of RGB555.
inline constexpr uint32_t MaskRgb555 = 0x3DEF;
inline constexpr uint32_t MaskRgb565 = 0x7BEF;
inline constexpr uint32_t MaskRgb24 = 0x7F7F7F;

// The P bytes of a pixel as a little-endian value.
template <int P>
inline uint32_t LoadPixel(const uint8_t *pixel) {
    static_assert(P == 2 || P == 3);
    uint32_t value = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8;
    if constexpr (P == 3) value |= uint32_t(pixel[2]) << 16;
    return value;
}

template <int P>
inline void StorePixel(uint8_t *pixel, uint32_t value) {
    static_assert(P == 2 || P == 3);
    pixel[0] = uint8_t(value);
    pixel[1] = uint8_t(value >> 8);
    if constexpr (P == 3) pixel[2] = uint8_t(value >> 16);
}

template <int P>
inline void CopyPixel(uint8_t *target, const uint8_t *source) {
    StorePixel<P>(target, LoadPixel<P>(source));
}

// Per component floor(a/2) + floor(b/2): each halved term keeps its
// components apart, so the add never carries into the next one.
constexpr uint32_t AveragePixels(uint32_t a, uint32_t b, uint32_t mask) {
    return ((a >> 1) & mask) + ((b >> 1) & mask);
}

}  // namespace qnvfw
