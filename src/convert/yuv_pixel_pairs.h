// The scalar reference's step of every YUV converter: the two pixels of one
// chroma pair's columns in one row, stored mirrored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/pixel_bytes.h"
#include "yuv_tables.h"

namespace qnvfw {

// Source columns 2i and 2i + 1 of a row of `pairs` pairs land on output
// pixels 2(pairs - i) - 1 and 2(pairs - i) - 2.
template <uint32_t (*Pack)(int32_t, int32_t, int32_t, int32_t), size_t P>
inline void StoreYuvPairMirrored(uint8_t *out, uint32_t pairs, uint32_t i, uint8_t left, uint8_t right,
                                 const YuvBlockTerms &terms) {
    uint8_t *const first = out + (size_t(pairs - i) * 2 - 1) * P;
    StorePixel<P>(first, Pack(LumaTermTable[left], terms.red, terms.green, terms.blue));
    StorePixel<P>(first - P, Pack(LumaTermTable[right], terms.red, terms.green, terms.blue));
}

}  // namespace qnvfw
