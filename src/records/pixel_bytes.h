// Packed pixels in memory, as the converters write them and the scalers
// read and write them: a P-byte pixel (2 for RGB555 and RGB565 words, 3 for
// RGB24) as a little-endian value, RGB24 with blue in bits 0-7, green in
// 8-15 and red in 16-23. Byte by byte, so that no pixel needs any alignment
// (RGB24 pixels may start at any byte).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qnvfw {

template <size_t P>
inline uint32_t LoadPixel(const uint8_t *pixel) {
    static_assert(P == 2 || P == 3);
    uint32_t value = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8;
    if constexpr (P == 3) value |= uint32_t(pixel[2]) << 16;
    return value;
}

// The low P bytes of `value`.
template <size_t P>
inline void StorePixel(uint8_t *pixel, uint32_t value) {
    static_assert(P == 2 || P == 3);
    pixel[0] = uint8_t(value);
    pixel[1] = uint8_t(value >> 8);
    if constexpr (P == 3) pixel[2] = uint8_t(value >> 16);
}

template <size_t P>
inline void CopyPixel(uint8_t *target, const uint8_t *source) {
    StorePixel<P>(target, LoadPixel<P>(source));
}

}  // namespace qnvfw
