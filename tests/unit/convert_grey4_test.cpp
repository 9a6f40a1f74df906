#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/converters.h"
#include "convert_guarded.h"
#include "records/mode_limits.h"
#include "row_padding.h"

namespace qnvfw {
namespace {

using test::ConvertGuarded;

// Output pixels of the 16 stored values, in each output's own packing.
struct Level { uint32_t rgb555, rgb565, rgb24; };
constexpr Level kLevels[16] = {
    {0x7BDE, 0xF79E, 0xF0F0F0}, {0x739C, 0xE71C, 0xE0E0E0}, {0x6B5A, 0xD69A, 0xD0D0D0}, {0x6318, 0xC618, 0xC0C0C0},
    {0x5AD6, 0xB596, 0xB0B0B0}, {0x5294, 0xA514, 0xA0A0A0}, {0x4A52, 0x9492, 0x909090}, {0x4210, 0x8410, 0x808080},
    {0x39CE, 0x738E, 0x707070}, {0x318C, 0x630C, 0x606060}, {0x294A, 0x528A, 0x505050}, {0x2108, 0x4208, 0x404040},
    {0x18C6, 0x3186, 0x303030}, {0x1084, 0x2104, 0x202020}, {0x0842, 0x1082, 0x101010}, {0x0000, 0x0000, 0x000000},
};

struct Grey {
    const ConverterEntry *converter;
    const char *name;
    size_t outputBytes;
    uint32_t Level::*pixel;
};

constexpr Grey kGrey555{&ConvertGrey4ToRgb555, "Grey4ToRgb555", 2, &Level::rgb555};
constexpr Grey kGrey565{&ConvertGrey4ToRgb565, "Grey4ToRgb565", 2, &Level::rgb565};
constexpr Grey kGrey24{&ConvertGrey4ToRgb24, "Grey4ToRgb24", 3, &Level::rgb24};
constexpr Grey kAllGrey[] = {kGrey555, kGrey565, kGrey24};

uint32_t Expected(const Grey &grey, uint32_t stored) { return kLevels[stored].*grey.pixel; }

uint32_t Pixel(const Grey &grey, const std::vector<uint8_t> &pixels, size_t k) {
    return grey.outputBytes == 3 ? test::Rgb24(pixels, k) : test::Word(pixels, k);
}

std::vector<uint8_t> Convert(const Grey &grey, const std::vector<uint8_t> &source, int32_t w, int32_t h) {
    return ConvertGuarded(WidestRunnable(*grey.converter), source, nullptr, w, h, size_t(w) * h * grey.outputBytes);
}

// Byte j holds stored value j in its high half and 15 - j in its low half,
// so every value lands in both halves.
TEST(Grey4Converters, AllSixteenLevels) {
    std::vector<uint8_t> source;
    for (uint32_t n = 0; n < 16; ++n) source.push_back(uint8_t(n << 4 | (15 - n)));
    for (const Grey &grey : kAllGrey) {
        const std::vector<uint8_t> output = Convert(grey, source, 32, 1);
        for (uint32_t n = 0; n < 16; ++n) {
            EXPECT_EQ(Pixel(grey, output, 2 * n), Expected(grey, n)) << grey.name << " stored " << n << " high half";
            EXPECT_EQ(Pixel(grey, output, 2 * n + 1), Expected(grey, 15 - n)) << grey.name << " stored " << 15 - n;
        }
    }
}

TEST(Grey4Converters, ExamplesKeepThePixelOrder) {
    struct Case { Grey grey; std::vector<uint8_t> source; int32_t w; std::vector<uint32_t> pixels; };
    const Case cases[] = {
        {kGrey555, {0x0F}, 2, {0x7BDE, 0x0000}},
        {kGrey555, {0xF0}, 2, {0x0000, 0x7BDE}},
        {kGrey555, {0x00}, 2, {0x7BDE, 0x7BDE}},
        {kGrey565, {0x00}, 2, {0xF79E, 0xF79E}},
        {kGrey24, {0x00}, 2, {0xF0F0F0, 0xF0F0F0}},
        {kGrey555, {0x0F, 0x7A}, 4, {0x7BDE, 0x0000, 0x4210, 0x294A}},
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> output = Convert(c.grey, c.source, c.w, 1);
        for (size_t k = 0; k < c.pixels.size(); ++k)
            EXPECT_EQ(Pixel(c.grey, output, k), c.pixels[k]) << c.grey.name << " pixel " << k;
    }
}

// 5 x 3: rows of 4 bytes, the last read up to its third byte, 11 bytes in
// all. Each row gives 5 pixels, the fifth from the high half of the row's
// third byte; the low half and the fourth byte are padding.
TEST(Grey4Converters, OddWidthRowsGiveEveryPixel) {
    const std::vector<uint8_t> source{0x01, 0x23, 0x4F, 0xFF, 0x56, 0x78, 0x9F, 0xFF, 0xAB, 0xCD, 0xEF};
    const uint32_t stored[15] = {0x0, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB, 0xC, 0xD, 0xE};
    for (const Grey &grey : kAllGrey) {
        const std::vector<uint8_t> output = Convert(grey, source, 5, 3);
        for (uint32_t k = 0; k < 15; ++k)
            EXPECT_EQ(Pixel(grey, output, k), Expected(grey, stored[k])) << grey.name << " " << k;
    }
}

// Output pixel (r, c) is the stored value of source row r, column c: the high
// half of byte c / 2 for an even c, the low half for an odd one. The rows are
// read at their padded offsets and the padding, a marker, is never passed
// on, at widths whose rows need every amount of padding.
TEST(Grey4Converters, KeepRowsAndColumnsOfPaddedRows) {
    constexpr int32_t widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 30, 31, 33, 641};
    constexpr int32_t heights[] = {1, 2, 5};
    for (const Grey &grey : kAllGrey)
        for (int32_t w : widths)
            for (int32_t h : heights) {
                const size_t stride = DibRowBytes(uint32_t(w), 4);
                std::vector<uint8_t> source(InputFrameBytes(PixelFormatGrey4, w, h));
                for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 73 + 29);
                for (uint8_t marker : {uint8_t(0x00), uint8_t(0xFF)}) {
                    test::MarkRowPadding(source, PixelFormatGrey4, w, h, marker);
                    const std::vector<uint8_t> output = Convert(grey, source, w, h);
                    for (int32_t r = 0; r < h; ++r)
                        for (int32_t c = 0; c < w; ++c) {
                            const uint8_t byte = source[size_t(r) * stride + size_t(c) / 2];
                            const uint32_t stored = c % 2 ? byte & 0x0F : byte >> 4;
                            ASSERT_EQ(Pixel(grey, output, size_t(r) * w + c), Expected(grey, stored))
                                << grey.name << " " << w << "x" << h << " row " << r << " column " << c
                                << ", padding 0x" << std::hex << int(marker);
                        }
                }
            }
}

// Zero widths and heights have no pixel: nothing is read (the source is
// null) and nothing written.
TEST(Grey4Converters, FrameWithoutPixelsWritesNothing) {
    const std::vector<uint8_t> untouched(64, test::kSentinel);
    for (const Grey &grey : kAllGrey)
        for (const auto &[w, h] : {std::pair{0, 3}, std::pair{0, 0}, std::pair{4, 0}, std::pair{1, 0}})
            EXPECT_EQ(test::PixelBufferAfter(WidestRunnable(*grey.converter), nullptr, nullptr, w, h, untouched.size()), untouched)
                << grey.name << " " << w << "x" << h;
}

}  // namespace
}  // namespace qnvfw
