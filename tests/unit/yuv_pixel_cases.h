// Pixel values of the BT.601 video-range converters: one pixel of a block
// whose luma samples are equal, in each output. RGB24 as blue | green << 8
// | red << 16, the 16-bit formats as words.
#pragma once

#include <cstdint>

namespace qnvfw::test {

struct YuvPixel {
    uint8_t y, cb, cr;
    uint32_t rgb24, rgb555, rgb565;
};

inline constexpr YuvPixel kYuvPixels[] = {
    {16, 128, 128, 0x000000, 0x0000, 0x0000},   {0, 128, 128, 0x000000, 0x0000, 0x0000},
    {15, 128, 128, 0x000000, 0x0000, 0x0000},   {235, 128, 128, 0xF8F8F8, 0x7FFF, 0xFFDF},
    {255, 128, 128, 0xF8F8F8, 0x7FFF, 0xFFDF},  {128, 128, 128, 0x808080, 0x4210, 0x8410},
    {126, 128, 128, 0x808080, 0x4210, 0x8410},  {127, 128, 128, 0x808080, 0x4210, 0x8410},
    {16, 0, 0, 0x009800, 0x0260, 0x04C0},       {16, 128, 255, 0xC80000, 0x6400, 0xC800},
    {255, 255, 255, 0xF880F8, 0x7E1F, 0xFC1F},  {82, 90, 240, 0xF80000, 0x7C00, 0xF800},
};

}  // namespace qnvfw::test
