#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/converters.h"
#include "convert_guarded.h"

namespace qnvfw {
namespace {

using test::ConvertGuarded;

struct Packed {
    FrameConverter converter;
    const char *name;
    size_t sourceBytes, outputBytes;
};

constexpr Packed kRgb555ToRgb555{ConvertRgb555ToRgb555, "Rgb555ToRgb555", 2, 2};
constexpr Packed kRgb555ToRgb565{ConvertRgb555ToRgb565, "Rgb555ToRgb565", 2, 2};
constexpr Packed kRgb555ToRgb24{ConvertRgb555ToRgb24, "Rgb555ToRgb24", 2, 3};
constexpr Packed kRgb24ToRgb555{ConvertRgb24ToRgb555, "Rgb24ToRgb555", 3, 2};
constexpr Packed kRgb24ToRgb565{ConvertRgb24ToRgb565, "Rgb24ToRgb565", 3, 2};
constexpr Packed kRgb24ToRgb24{ConvertRgb24ToRgb24, "Rgb24ToRgb24", 3, 3};
constexpr Packed kPalette8ToRgb16{ConvertPalette8ToRgb16, "Palette8ToRgb16", 1, 2};
constexpr Packed kPalette8ToRgb24{ConvertPalette8ToRgb24, "Palette8ToRgb24", 1, 3};
constexpr Packed kAllPacked[] = {kRgb555ToRgb555, kRgb555ToRgb565, kRgb555ToRgb24, kRgb24ToRgb555,
                                 kRgb24ToRgb565,  kRgb24ToRgb24,   kPalette8ToRgb16, kPalette8ToRgb24};

// Distinct entries whose every byte differs, so a wrong index or byte shows.
struct Palette {
    PaletteTable table;
    Palette() {
        for (uint32_t i = 0; i < 256; ++i) table.entries[i] = i * 0x01030507u ^ 0x5A000000u;
    }
};

std::vector<uint8_t> Convert(const Packed &packed, const std::vector<uint8_t> &source, int32_t w, int32_t h) {
    static const Palette palette;
    return ConvertGuarded(packed.converter, source, palette.table.entries, w, h, size_t(w) * h * packed.outputBytes);
}

std::vector<uint8_t> WordBytes(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) {
        bytes.push_back(uint8_t(word));
        bytes.push_back(uint8_t(word >> 8));
    }
    return bytes;
}

TEST(PackedConverters, PixelRules) {
    struct Case { Packed packed; std::vector<uint8_t> source, output; };
    const Case cases[] = {
        {kRgb555ToRgb555, WordBytes({0x8000}), WordBytes({0x8000})},
        {kRgb555ToRgb555, WordBytes({0x1234}), WordBytes({0x1234})},
        {kRgb555ToRgb565, WordBytes({0x7FFF}), WordBytes({0xFFDF})},
        {kRgb555ToRgb565, WordBytes({0x7C00}), WordBytes({0xF800})},
        {kRgb555ToRgb565, WordBytes({0x03E0}), WordBytes({0x07C0})},
        {kRgb555ToRgb565, WordBytes({0x001F}), WordBytes({0x001F})},
        {kRgb555ToRgb565, WordBytes({0x0020}), WordBytes({0x0040})},
        {kRgb555ToRgb565, WordBytes({0x8000}), WordBytes({0x0000})},
        {kRgb555ToRgb565, WordBytes({0xFFFF}), WordBytes({0xFFDF})},
        {kRgb555ToRgb24, WordBytes({0x7FFF}), {0xF8, 0xF8, 0xF8}},
        {kRgb555ToRgb24, WordBytes({0x7C00}), {0x00, 0x00, 0xF8}},
        {kRgb555ToRgb24, WordBytes({0x03E0}), {0x00, 0xF8, 0x00}},
        {kRgb555ToRgb24, WordBytes({0x1234}), {0xA0, 0x88, 0x20}},
        {kRgb555ToRgb24, WordBytes({0x8000}), {0x00, 0x00, 0x00}},
        {kRgb24ToRgb555, {0xFF, 0xFF, 0xFF}, WordBytes({0x7FFF})},
        {kRgb24ToRgb555, {0x07, 0x07, 0x07}, WordBytes({0x0000})},
        {kRgb24ToRgb555, {0x08, 0x04, 0x08}, WordBytes({0x0401})},
        {kRgb24ToRgb555, {0x12, 0x34, 0x56}, WordBytes({0x28C2})},
        {kRgb24ToRgb565, {0xFF, 0xFF, 0xFF}, WordBytes({0xFFFF})},
        {kRgb24ToRgb565, {0x07, 0x03, 0x07}, WordBytes({0x0000})},
        {kRgb24ToRgb565, {0x08, 0x04, 0x08}, WordBytes({0x0821})},
        {kRgb24ToRgb565, {0x12, 0x34, 0x56}, WordBytes({0x51A2})},
        {kRgb24ToRgb24, {0x12, 0x34, 0x56}, {0x12, 0x34, 0x56}},
    };
    for (const Case &c : cases) EXPECT_EQ(Convert(c.packed, c.source, 1, 1), c.output) << c.packed.name;
}

TEST(PackedConverters, PalettisedCopyTheSelectedEntry) {
    PaletteTable palette;
    for (uint32_t &entry : palette.entries) entry = 0xFFFFFFFF;
    palette.entries[5] = 0x00345678;  // bytes 78 56 34 00
    const std::vector<uint8_t> source{5};
    EXPECT_EQ(ConvertGuarded(ConvertPalette8ToRgb16, source, palette.entries, 1, 1, 2),
              (std::vector<uint8_t>{0x78, 0x56}));
    EXPECT_EQ(ConvertGuarded(ConvertPalette8ToRgb24, source, palette.entries, 1, 1, 3),
              (std::vector<uint8_t>{0x78, 0x56, 0x34}));
}

TEST(PackedConverters, OrientationExamples) {
    EXPECT_EQ(Convert(kRgb555ToRgb555, WordBytes({0x7C00, 0x03E0, 0x001F, 0x7FFF}), 2, 2),
              WordBytes({0x7FFF, 0x001F, 0x03E0, 0x7C00}));
    std::vector<uint8_t> pixels, reversed;
    for (uint8_t p = 0; p < 6; ++p) pixels.insert(pixels.end(), {uint8_t(0x10 + p), uint8_t(0x20 + p), uint8_t(0x30 + p)});
    for (int p = 5; p >= 0; --p) reversed.insert(reversed.end(), pixels.begin() + 3 * p, pixels.begin() + 3 * p + 3);
    EXPECT_EQ(Convert(kRgb24ToRgb24, pixels, 3, 2), reversed);
}

// Output pixel k of a w x h frame is source pixel N - 1 - k converted on its
// own, for every converter and for frames of one row, one column and more.
TEST(PackedConverters, ReverseTheWholePixelOrder) {
    struct Size { int32_t w, h; };
    const Size sizes[] = {{3, 2}, {1, 5}, {7, 1}, {4, 3}, {33, 2}};
    for (const Packed &packed : kAllPacked)
        for (const Size &size : sizes) {
            const size_t n = size_t(size.w) * size.h;
            std::vector<uint8_t> source(n * packed.sourceBytes);
            for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 73 + 29);
            const std::vector<uint8_t> output = Convert(packed, source, size.w, size.h);
            for (size_t k = 0; k < n; ++k) {
                const size_t from = (n - 1 - k) * packed.sourceBytes;
                const std::vector<uint8_t> alone(source.begin() + from, source.begin() + from + packed.sourceBytes);
                const std::vector<uint8_t> expected = Convert(packed, alone, 1, 1);
                const std::vector<uint8_t> got(output.begin() + k * packed.outputBytes,
                                               output.begin() + (k + 1) * packed.outputBytes);
                ASSERT_EQ(got, expected) << packed.name << " " << size.w << "x" << size.h << " pixel " << k;
            }
        }
}

// Nothing to read either: the source and palette are null.
TEST(PackedConverters, ZeroPixelFrameWritesNothing) {
    const std::vector<uint8_t> untouched(64, test::kSentinel);
    for (const Packed &packed : kAllPacked)
        for (const auto &[w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}})
            EXPECT_EQ(test::PixelBufferAfter(packed.converter, nullptr, nullptr, w, h, untouched.size()), untouched)
                << packed.name << " " << w << "x" << h;
}

}  // namespace
}  // namespace qnvfw
