// The byte permutes of the AVX-512 tier's RGB24 pixel moves
// (convert_avx512.cpp), with the 64-bit masks of their masked halves. The
// index tables are constants of that tier's source; the masks are read from
// converter_constants.h's out-of-line table. Plain scalar code, included
// before the tier's region.
#pragma once

#include <cstdint>

namespace qnvfw {

// Output byte m of the 192 is channel m % 3 of column 63 - m / 3. Blue and
// green bytes come from one two-source permute, red is merged in by a
// masked one.
struct MirrorPixelIndices {
    uint8_t blueGreen[3][64], red[3][64];
    unsigned long long redMask[3];  // __mmask64
};
constexpr MirrorPixelIndices MakeMirrorPixelIndices() {
    MirrorPixelIndices indices{};
    for (int m = 0; m < 192; ++m) {
        const int part = m / 64, t = m % 64, column = 63 - m / 3;
        switch (m % 3) {
        case 0: indices.blueGreen[part][t] = uint8_t(column); break;
        case 1: indices.blueGreen[part][t] = uint8_t(64 + column); break;
        default:
            indices.red[part][t] = uint8_t(column);
            indices.redMask[part] |= 1ull << t;
        }
    }
    return indices;
}

// Channel c of pixel j is byte 3j + c of the 192: from the first two
// vectors by one two-source permute below 128, from the third by a masked
// one above.
struct Rgb24LoadIndices {
    uint8_t low[3][64], high[3][64];
    unsigned long long highMask[3];  // __mmask64
};
constexpr Rgb24LoadIndices MakeRgb24LoadIndices() {
    Rgb24LoadIndices indices{};
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 64; ++j) {
            const int at = 3 * j + c;
            if (at < 128) {
                indices.low[c][j] = uint8_t(at);
            } else {
                indices.high[c][j] = uint8_t(at - 128);
                indices.highMask[c] |= 1ull << j;
            }
        }
    return indices;
}

}  // namespace qnvfw
