// Pixel rules of the packed RGB converters, one per pair of formats. RGB24
// values carry blue in bits 0-7, green in 8-15, red in 16-23; words are
// 16-bit values in the low bits. Channel reductions truncate.
#pragma once

#include <cstdint>

namespace qnvfw {

// Red and green move up one bit; the new low green bit and source bit 15 go.
inline uint32_t Rgb555ToRgb565Pixel(uint32_t word) { return ((word << 1) & 0xFFC0u) | (word & 0x1Fu); }

// Each 5-bit level times 8; bit 15 is ignored.
inline uint32_t Rgb555ToRgb24Pixel(uint32_t word) {
    return (word & 0x1Fu) << 3 | ((word >> 5) & 0x1Fu) << 11 | ((word >> 10) & 0x1Fu) << 19;
}

inline uint32_t Rgb24ToRgb555Pixel(uint32_t pixel) {
    const uint32_t blue = pixel & 0xFFu, green = (pixel >> 8) & 0xFFu, red = (pixel >> 16) & 0xFFu;
    return (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
}

inline uint32_t Rgb24ToRgb565Pixel(uint32_t pixel) {
    const uint32_t blue = pixel & 0xFFu, green = (pixel >> 8) & 0xFFu, red = (pixel >> 16) & 0xFFu;
    return (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3;
}

}  // namespace qnvfw
