/*
 * Checks converters from RGB555, RGB24 and 8-bit palettised frames, whose output is the picture
 * after half a turn: the last source pixel comes out first. Small constant records describe the
 * converters, and the tests loop over these or pick one by hand. Pixel values are compared with
 * literals on 1 x 1 frames, where order plays no part. The padded-row test then uses 1 x 1
 * conversions as its reference, so it checks placement alone. Conversions made through Convert run
 * on guarded buffers that report stray writes and reads.
 */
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

struct Packed {
    const ConverterEntry *converter;
    const char *name;
    int32_t input;
    // Bytes per pixel. Times 8, sourceBytes is the bit depth that gives the padded row size;
    // outputBytes sizes a frame whose rows have no padding.
    size_t sourceBytes, outputBytes;
};

constexpr Packed kRgb555ToRgb555{&ConvertRgb555ToRgb555, "Rgb555ToRgb555", PixelFormatRgb555, 2, 2};
constexpr Packed kRgb555ToRgb565{&ConvertRgb555ToRgb565, "Rgb555ToRgb565", PixelFormatRgb555, 2, 2};
constexpr Packed kRgb555ToRgb24{&ConvertRgb555ToRgb24, "Rgb555ToRgb24", PixelFormatRgb555, 2, 3};
constexpr Packed kRgb24ToRgb555{&ConvertRgb24ToRgb555, "Rgb24ToRgb555", PixelFormatRgb24, 3, 2};
constexpr Packed kRgb24ToRgb565{&ConvertRgb24ToRgb565, "Rgb24ToRgb565", PixelFormatRgb24, 3, 2};
constexpr Packed kRgb24ToRgb24{&ConvertRgb24ToRgb24, "Rgb24ToRgb24", PixelFormatRgb24, 3, 3};
// One converter serves both 16-bit packings, because it copies the low two bytes of the table
// entry without looking at channels.
constexpr Packed kPalette8ToRgb16{&ConvertPalette8ToRgb16, "Palette8ToRgb16", PixelFormatPalette8, 1, 2};
constexpr Packed kPalette8ToRgb24{&ConvertPalette8ToRgb24, "Palette8ToRgb24", PixelFormatPalette8, 1, 3};
constexpr Packed kAllPacked[] = {kRgb555ToRgb555, kRgb555ToRgb565, kRgb555ToRgb24, kRgb24ToRgb555,
                                 kRgb24ToRgb565,  kRgb24ToRgb24,   kPalette8ToRgb16, kPalette8ToRgb24};

// Distinct entries whose every byte differs, so a wrong index or byte shows.
struct Palette {
    PaletteTable table;
    Palette() {
        // The product is unsigned and wraps for 254 and 255, which is well defined. The low byte
        // is i * 7 modulo 256, and as 7 is odd no two entries share it.
        for (uint32_t i = 0; i < 256; ++i) table.entries[i] = i * 0x01030507u ^ 0x5A000000u;
    }
};

// Runs one converter under guard on a w x h frame. Source rows must be padded to 32-bit words,
// except the last, which ends with its last pixel.
std::vector<uint8_t> Convert(const Packed &packed, const std::vector<uint8_t> &source, int32_t w, int32_t h) {
    static const Palette palette;
    // The cast on w makes the whole product size_t, so it is not computed in int32_t.
    return ConvertGuarded(WidestRunnable(*packed.converter), source, palette.table.entries, w, h,
                          size_t(w) * h * packed.outputBytes);
}

// Lays words out low byte first, as the frames store them: 0x1234 becomes 34 12.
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
    // RGB555 to RGB555 keeps bit 15, while the other RGB555 outputs drop it. Widening fills with
    // zeros, so full green 0x03E0 gives 0x07C0 and not 0x07E0. 0x1234 holds red 4, green 17 and
    // blue 20; times 8 they are 20, 88 and A0, stored blue first. Narrowing truncates: blue 12,
    // green 34, red 56 become 2, 6 and 10 in RGB555, which is 0x28C2, but green keeps six bits in
    // RGB565, 13, which gives 0x51A2.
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
    // With all other entries set to ones, a wrong index shows as FF bytes.
    for (uint32_t &entry : palette.entries) entry = 0xFFFFFFFF;
    palette.entries[5] = 0x00345678;  // bytes 78 56 34 00
    const std::vector<uint8_t> source{5};
    // The output is exactly one pixel long, so storing the whole four-byte entry would hit the
    // guard bytes and fail.
    EXPECT_EQ(ConvertGuarded(WidestRunnable(ConvertPalette8ToRgb16), source, palette.entries, 1, 1, 2),
              (std::vector<uint8_t>{0x78, 0x56}));
    EXPECT_EQ(ConvertGuarded(WidestRunnable(ConvertPalette8ToRgb24), source, palette.entries, 1, 1, 3),
              (std::vector<uint8_t>{0x78, 0x56, 0x34}));
}

// The source rows are padded to whole 32-bit words: the 3 x 2 RGB24 frame's
// first row has three bytes of padding (0xEE), never read.
TEST(PackedConverters, OrientationExamples) {
    // Two RGB555 pixels fill a 4-byte row, so without padding half a turn is simply the pixel list
    // reversed.
    EXPECT_EQ(Convert(kRgb555ToRgb555, WordBytes({0x7C00, 0x03E0, 0x001F, 0x7FFF}), 2, 2),
              WordBytes({0x7FFF, 0x001F, 0x03E0, 0x7C00}));
    std::vector<uint8_t> pixels, source, reversed;
    // Pixel p is the bytes 10 + p, 20 + p, 30 + p in hex, so a swap of pixels and a swap of
    // channels look different.
    for (uint8_t p = 0; p < 6; ++p)
        for (uint8_t channel : {0x10, 0x20, 0x30}) pixels.push_back(uint8_t(channel + p));
    source.insert(source.end(), pixels.begin(), pixels.begin() + 9);
    source.insert(source.end(), {0xEE, 0xEE, 0xEE});
    // The last row gets no padding: the frame is 12 + 9 = 21 bytes long.
    source.insert(source.end(), pixels.begin() + 9, pixels.end());
    // Pixels move as whole triples; the byte order inside each one stays.
    for (int p = 5; p >= 0; --p) reversed.insert(reversed.end(), pixels.begin() + 3 * p, pixels.begin() + 3 * p + 3);
    EXPECT_EQ(Convert(kRgb24ToRgb24, source, 3, 2), reversed);
}

// Output pixel (r, c) of a w x h frame is source pixel (h - 1 - r, w - 1 - c)
// converted on its own, for every converter, the source rows read at their
// padded offsets and the padding, a marker, never passed on: at widths whose
// rows need every amount of padding, of one row, one column and more.
TEST(PackedConverters, ReverseRowsAndColumnsOfPaddedRows) {
    // For RGB24, widths 1 to 4 need 1, 2, 3 and 0 bytes of padding.
    constexpr int32_t widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 30, 31, 33, 641};
    constexpr int32_t heights[] = {1, 2, 5};
    // Convert has its own static table, filled by the same constructor, so both sides of the
    // comparison look up equal entries.
    static const Palette palette;
    for (const Packed &packed : kAllPacked)
        for (int32_t w : widths)
            for (int32_t h : heights) {
                const size_t stride = DibRowBytes(uint32_t(w), 8 * uint32_t(packed.sourceBytes));
                std::vector<uint8_t> source(InputFrameBytes(packed.input, w, h));
                for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 73 + 29);
                // Built once, before the padding is marked, so both markers must lead to the same
                // pixels.
                std::vector<uint8_t> expected;
                for (int32_t r = 0; r < h; ++r)
                    for (int32_t c = 0; c < w; ++c) {
                        // For a 3 x 2 RGB24 frame, output pixel (0, 0) comes from byte 1 * 12 + 2
                        // * 3 = 18, the last pixel of the 21 bytes.
                        const uint8_t *pixel =
                            source.data() + size_t(h - 1 - r) * stride + size_t(w - 1 - c) * packed.sourceBytes;
                        const std::vector<uint8_t> alone = test::PixelBufferAfter(
                            WidestRunnable(*packed.converter), pixel, palette.table.entries, 1, 1, packed.outputBytes);
                        expected.insert(expected.end(), alone.begin(), alone.end());
                    }
                for (uint8_t marker : {uint8_t(0x00), uint8_t(0xFF)}) {
                    test::MarkRowPadding(source, packed.input, w, h, marker);
                    ASSERT_EQ(Convert(packed, source, w, h), expected)
                        << packed.name << " " << w << "x" << h << ", padding 0x" << std::hex << int(marker);
                }
            }
}

// Nothing to read either: the source and palette are null.
TEST(PackedConverters, ZeroPixelFrameWritesNothing) {
    // The whole buffer is compared, so a store of any other value within these 64 bytes fails the
    // test.
    const std::vector<uint8_t> untouched(64, test::kSentinel);
    for (const Packed &packed : kAllPacked)
        for (const auto &[w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}})
            EXPECT_EQ(test::PixelBufferAfter(WidestRunnable(*packed.converter), nullptr, nullptr, w, h, untouched.size()),
                      untouched)
                << packed.name << " " << w << "x" << h;
}

}  // namespace
}  // namespace qnvfw
