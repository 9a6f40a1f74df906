// The average of two packed pixels without unpacking their components, for
// the enlargement steps; their loads and stores are in records/pixel_bytes.h.
#pragma once

#include <cstdint>

#include "records/pixel_bytes.h"

namespace qnvfw {

// Averaging masks: the bits left after a one-bit shift that still belong to
// the same component, and never the colourless bit 15 of RGB555.
inline constexpr uint32_t MaskRgb555 = 0x3DEF;
inline constexpr uint32_t MaskRgb565 = 0x7BEF;
inline constexpr uint32_t MaskRgb24 = 0x7F7F7F;

// Per component floor(a/2) + floor(b/2): each halved term keeps its
// components apart, so the add never carries into the next one.
constexpr uint32_t AveragePixels(uint32_t a, uint32_t b, uint32_t mask) {
    return ((a >> 1) & mask) + ((b >> 1) & mask);
}

}  // namespace qnvfw
