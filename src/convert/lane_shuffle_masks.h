// The pshufb masks of the 3-byte pixel moves within one 128-bit lane, for
// the SSSE3 tier and each lane of the AVX2 tier: constant data only, shared
// by both tiers' sources.
#pragma once

#include <cstdint>

namespace qnvfw {

// Mirrored RGB24 store of 16 columns: output byte 3k + c of the 48 is
// channel c of column 15 - k. Blue comes a byte per column, green and red as
// the byte pairs of columns 0-7 (`low`) and 8-15 (`high`) that one unpack
// makes: per 16-byte part, the masks of blue, the low pairs and the high
// pairs. Part 0 has no low columns and part 2 no high ones.
struct Rgb24StoreMasks {
    int8_t blue[3][16], low[3][16], high[3][16];
};
constexpr Rgb24StoreMasks MakeRgb24StoreMasks() {
    Rgb24StoreMasks masks{};
    for (int part = 0; part < 3; ++part)
        for (int i = 0; i < 16; ++i) {
            const int at = 16 * part + i, column = 15 - at / 3, channel = at % 3;
            const int pair = 2 * (column % 8) + channel - 1;
            masks.blue[part][i] = int8_t(channel == 0 ? column : -1);
            masks.low[part][i] = int8_t(channel != 0 && column < 8 ? pair : -1);
            masks.high[part][i] = int8_t(channel != 0 && column >= 8 ? pair : -1);
        }
    return masks;
}
alignas(16) constexpr Rgb24StoreMasks kRgb24Store = MakeRgb24StoreMasks();

// The YUV rows' RGB24 levels in output byte order, per 16-byte part of a
// lane's 48: the masks that put each output byte's luma term there (a byte
// per column), and its chroma term, from the red and blue terms packed into
// one vector (the lane's 8 blocks' red, then their blue) or from green (a
// 16-bit lane per block).
struct Rgb24OrderMasks {
    int8_t luma[3][16], redBlue[3][16], green[3][16];
};
constexpr Rgb24OrderMasks MakeRgb24OrderMasks() {
    Rgb24OrderMasks masks{};
    for (int part = 0; part < 3; ++part)
        for (int i = 0; i < 16; ++i) {
            const int at = 16 * part + i, column = 15 - at / 3, channel = at % 3, block = column / 2;
            masks.luma[part][i] = int8_t(column);
            masks.redBlue[part][i] = int8_t(channel == 2 ? block : channel == 0 ? 8 + block : -1);
            masks.green[part][i] = int8_t(channel == 1 ? 2 * block : -1);
        }
    return masks;
}
alignas(16) constexpr Rgb24OrderMasks kRgb24Order = MakeRgb24OrderMasks();

// Masks that gather channel c of 16 RGB24 pixels from the 16-byte chunk k
// of their 48 bytes: pixel j's byte is source byte 3j + c.
struct Rgb24LoadMasks {
    int8_t mask[3][3][16];  // channel, chunk, byte
};
constexpr Rgb24LoadMasks MakeRgb24LoadMasks() {
    Rgb24LoadMasks masks{};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 16; ++j) {
                const int at = 3 * j + c - 16 * k;
                masks.mask[c][k][j] = int8_t(at >= 0 && at < 16 ? at : -1);
            }
    return masks;
}
alignas(16) constexpr Rgb24LoadMasks kRgb24Load = MakeRgb24LoadMasks();

// 16 RGB24 pixels mirrored, five at a time: each 16-byte load holds five
// whole pixels, and one pshufb puts them last first after a byte that a
// later store overwrites (rgb24_mirror_128.inc). kRgb24MirrorLast takes the
// block's last pixel, and the two after it in the output, from the load
// that ends the block.
alignas(16) constexpr int8_t kRgb24MirrorFive[16] = {-1, 12, 13, 14, 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2};
alignas(16) constexpr int8_t kRgb24MirrorLast[16] = {13, 14, 15, 10, 11, 12, 7, 8, -1, -1, -1, -1, -1, -1, -1, -1};

// Output byte i of the 48 is byte i / 3.
alignas(16) constexpr int8_t kGrey24Masks[3][16] = {
    {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
    {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
    {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15},
};

}  // namespace qnvfw
