/*
 * Checks how colours of a video format block become palette entries for the 16-bit and 24-bit
 * outputs. The single-colour functions are first compared with literals; the table tests then use
 * those functions as their reference and check which entries are read, written or left alone.
 * Tables and error codes start with known values, so a test can tell an untouched one from a
 * written one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/palette.h"

namespace qnvfw {
namespace {

// A colour-table entry from its bytes in memory, the reserved byte set so
// that a translation that kept it would show.
uint32_t Colour(uint8_t blue, uint8_t green, uint8_t red, uint8_t reserved = 0xC3) {
    return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16 | uint32_t(reserved) << 24;
}

TEST(PaletteColour, TranslationsTruncateEachChannel) {
    struct Case { uint8_t b, g, r; uint32_t rgb555, rgb565; };
    // Low bits are cut off, not rounded. Blue 79, green D3, red 0F become 15, 26 and 1 in RGB555,
    // which is 0x074F; RGB565 keeps six bits of green, 52, which gives 0x0E8F.
    const Case cases[] = {
        {0xFF, 0xFF, 0xFF, 0x7FFF, 0xFFFF}, {0x00, 0x00, 0xFF, 0x7C00, 0xF800},
        {0x00, 0xFF, 0x00, 0x03E0, 0x07E0}, {0xFF, 0x00, 0x00, 0x001F, 0x001F},
        {0x80, 0x80, 0x80, 0x4210, 0x8410}, {0x07, 0x03, 0x07, 0x0000, 0x0000},
        {0x08, 0x04, 0x08, 0x0401, 0x0821}, {0x79, 0xD3, 0x0F, 0x074F, 0x0E8F},
    };
    for (const Case &c : cases)
        for (uint8_t reserved : {uint8_t(0x00), uint8_t(0xFF)}) {
            const uint32_t colour = Colour(c.b, c.g, c.r, reserved);
            // Only the low 16 bits are compared; what the function leaves above them is not fixed
            // here.
            EXPECT_EQ(PaletteColourToRgb555(colour) & 0xFFFF, c.rgb555) << std::hex << colour;
            EXPECT_EQ(PaletteColourToRgb565(colour) & 0xFFFF, c.rgb565) << std::hex << colour;
            EXPECT_EQ(PaletteColourToRgb24(colour) & 0xFFFFFF, Colour(c.b, c.g, c.r, 0)) << std::hex << colour;
        }
}

void PutField(std::vector<uint8_t> &block, uint32_t offset, uint32_t value) {
    // Little-endian, and cut off at the end of the block, so blocks too short for a field can
    // still be built.
    for (uint32_t i = 0; i < 4 && offset + i < block.size(); ++i) block[offset + i] = uint8_t(value >> (8 * i));
}

// A video format block whose header claims a 108-byte header and two
// colours; neither is heeded. Neighbouring colours differ in the top bits of
// every channel, so an entry taken from the wrong place shows.
std::vector<uint8_t> FormatBlock(uint32_t size) {
    std::vector<uint8_t> block(size);
    // Neighbouring colours lie 4 bytes apart, so each channel steps by 4 * 37 = 148 modulo 256,
    // far more than truncation removes.
    for (uint32_t i = 0; i < size; ++i) block[i] = uint8_t(i * 37 + 11);
    // If heeded, this would move the first colour from byte 40 to byte 108.
    PutField(block, 0, 108);  // biSize
    PutField(block, 32, 2);   // biClrUsed
    return block;
}

uint32_t ColourAt(const std::vector<uint8_t> &block, uint32_t i) {
    // Colours start at byte 40 whatever biSize claims. The caller must keep i below the entry
    // count, or this reads past the block.
    const uint8_t *p = block.data() + 40 + 4 * i;
    return Colour(p[0], p[1], p[2], p[3]);
}

constexpr uint32_t kUnwritten = 0xDEADBEEF;

struct Translated {
    bool ok;
    DeviceErrorCode error;
    PaletteTable table;
};

Translated Translate(const std::vector<uint8_t> &block, int32_t output) {
    // The error starts with a code that the refusal test does not expect, so success can be seen
    // to leave it alone.
    Translated t{false, DeviceErrorNoFrame, {}};
    for (uint32_t &entry : t.table.entries) entry = kUnwritten;
    t.ok = TranslateColourTable(block.data(), uint32_t(block.size()), output, t.table, t.error);
    return t;
}

TEST(TranslateColourTable, CountsEntriesFromTheBlockSizeAlone) {
    struct Case { uint32_t size; uint32_t entries; };
    // The count is (size - 40) / 4, rounded down and capped at 256: 107 gives 16, 1068 would give
    // 257 but stops at 256. Below 40 it is 0, where an unsigned subtraction would wrap.
    const Case cases[] = {
        {1064, 256}, {1068, 256}, {2000, 256}, {104, 16}, {107, 16}, {44, 1}, {47, 1},
        {40, 0},     {43, 0},     {39, 0},     {4, 0},    {0, 0},
    };
    struct Output { int32_t code; uint32_t (*translate)(uint32_t); };
    const Output outputs[] = {{2, PaletteColourToRgb555}, {3, PaletteColourToRgb565}, {6, PaletteColourToRgb24}};
    for (const Case &c : cases)
        for (const Output &output : outputs) {
            const std::vector<uint8_t> block = FormatBlock(c.size);
            const Translated t = Translate(block, output.code);
            EXPECT_TRUE(t.ok) << c.size;
            EXPECT_EQ(t.error, DeviceErrorNoFrame) << "error touched on success, size " << c.size;
            for (uint32_t i = 0; i < 256; ++i) {
                // ColourAt is evaluated only for entries inside the block; the remaining ones must
                // keep their fill value.
                const uint32_t expected = i < c.entries ? output.translate(ColourAt(block, i)) : kUnwritten;
                ASSERT_EQ(t.table.entries[i], expected) << "size " << c.size << " output " << output.code << " entry " << i;
            }
        }
}

TEST(TranslateColourTable, RefusesOtherOutputsBeforeWritingAnyEntry) {
    // 0x106 has 6, a valid code, as its low byte, so it must be compared at full width.
    for (int32_t output : {7, 1, 0, 4, 8, -1, 0x106}) {
        const Translated t = Translate(FormatBlock(104), output);
        EXPECT_FALSE(t.ok) << output;
        EXPECT_EQ(t.error, DeviceErrorModeNotSupported) << output;
        for (uint32_t entry : t.table.entries) ASSERT_EQ(entry, kUnwritten) << output;
    }
}

TEST(TranslateColourTable, BlockWithoutColoursSucceedsForAnyOutput) {
    // Three bytes after the header make no entry, so output 7, refused above for a block with 16
    // colours, is accepted here.
    const Translated t = Translate(FormatBlock(43), 7);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.error, DeviceErrorNoFrame);
    for (uint32_t entry : t.table.entries) ASSERT_EQ(entry, kUnwritten);
}

}  // namespace
}  // namespace qnvfw
