// The YuvTermTables of the BT.601 video-range YCbCr to RGB transform and the
// per-pixel packers of the planar converters. A term is on a 6-bit scale (an
// 8-bit intensity divided by 4, 63 standing for full intensity); every table
// is computed by the compiler from the decimal coefficients below.
#pragma once

#include <array>
#include <cstdint>

namespace qnvfw {

namespace yuv_terms {

// Rounds toward zero, as a conversion to integer does.
constexpr int32_t Trunc(double x) { return int32_t(x); }

constexpr std::array<uint8_t, 256> LumaTerms(double coefficient) {
    std::array<uint8_t, 256> table{};
    for (int32_t y = 0; y < 256; ++y) table[y] = y <= 16 ? 0 : uint8_t(Trunc(coefficient * (y - 16) / 4));
    return table;
}

constexpr std::array<int8_t, 256> ChromaTerms(double coefficient) {
    std::array<int8_t, 256> table{};
    for (int32_t c = 0; c < 256; ++c) table[c] = int8_t(Trunc(coefficient * (c - 128) / 4));
    return table;
}

}  // namespace yuv_terms

inline constexpr std::array<uint8_t, 256> LumaTermTable = yuv_terms::LumaTerms(1.164);
inline constexpr std::array<int8_t, 256> RedFromCrTable = yuv_terms::ChromaTerms(1.596);
inline constexpr std::array<int8_t, 256> GreenFromCbTable = yuv_terms::ChromaTerms(-0.391);
inline constexpr std::array<int8_t, 256> GreenFromCrTable = yuv_terms::ChromaTerms(-0.813);
inline constexpr std::array<int8_t, 256> BlueFromCbTable = yuv_terms::ChromaTerms(2.018);

// A 2 x 2 block's red, green and blue terms: the chroma lookups and the
// green sum done once for the pixels that share the chroma pair.
struct YuvBlockTerms {
    int32_t red, green, blue;
};

inline YuvBlockTerms YuvBlockTermsOf(uint8_t cb, uint8_t cr) {
    return {RedFromCrTable[cr], GreenFromCbTable[cb] + GreenFromCrTable[cr], BlueFromCbTable[cb]};
}

// The 5-bit level of a channel whose luma and chroma terms sum to `sum`:
// the sum saturated to 0-63, its lowest bit dropped.
inline uint32_t YuvLevel5(int32_t sum) {
    const int32_t level6 = sum < 0 ? 0 : sum > 63 ? 63 : sum;
    return uint32_t(level6) >> 1;
}

// One output pixel from a luma term and a block's red, green and blue terms.
inline uint32_t PackYuvPixelRgb555(int32_t luma, int32_t red, int32_t green, int32_t blue) {
    return YuvLevel5(luma + red) << 10 | YuvLevel5(luma + green) << 5 | YuvLevel5(luma + blue);
}

// The 6-bit green field holds twice the 5-bit level; bit 5 stays 0.
inline uint32_t PackYuvPixelRgb565(int32_t luma, int32_t red, int32_t green, int32_t blue) {
    return YuvLevel5(luma + red) << 11 | YuvLevel5(luma + green) << 6 | YuvLevel5(luma + blue);
}

// Blue in bits 0-7, green 8-15, red 16-23, each byte its 5-bit level times 8.
inline uint32_t PackYuvPixelRgb24(int32_t luma, int32_t red, int32_t green, int32_t blue) {
    return YuvLevel5(luma + red) << 19 | YuvLevel5(luma + green) << 11 | YuvLevel5(luma + blue) << 3;
}

}  // namespace qnvfw
