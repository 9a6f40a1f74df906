/*
 * Turns the raw colour bytes behind a video format header into finished output pixels. The entry
 * count comes first, then one translation function is picked by output format, and the loop
 * applies it to each colour. No state is kept between calls.
 */
#include "palette.h"

#include "pixel_rules.h"

namespace qnvfw {

uint32_t PaletteColourToRgb555(uint32_t colour) { return Rgb24ToRgb555Pixel(colour); }

// 0x00FF8040 becomes 0xFC08: red 31 << 11, green 32 << 5, blue 8.
uint32_t PaletteColourToRgb565(uint32_t colour) { return Rgb24ToRgb565Pixel(colour); }

uint32_t PaletteColourToRgb24(uint32_t colour) { return colour & 0xFFFFFFu; }

namespace {

constexpr uint32_t kColourTableOffset = 40;
constexpr uint32_t kMaxColours = 256;

struct ColourTranslationRow {
    int32_t output;
    uint32_t (*translate)(uint32_t colour);
};

// An output format without a row here makes the lookup return null.
constexpr ColourTranslationRow kColourTranslations[] = {
    {PixelFormatRgb555, PaletteColourToRgb555},
    {PixelFormatRgb565, PaletteColourToRgb565},
    {PixelFormatRgb24, PaletteColourToRgb24},
};

uint32_t (*FindColourTranslation(int32_t output))(uint32_t) {
    for (const ColourTranslationRow &row : kColourTranslations)
        if (row.output == output) return row.translate;
    return nullptr;
}

// Counted from the block size alone; a block too short for a header has no
// colour table, rather than a count that wraps.
uint32_t ColourTableEntries(uint32_t blockSize) {
    if (blockSize < kColourTableOffset) return 0;
    // Division drops a partial entry: 47 bytes give 7 / 4 = 1.
    const uint32_t entries = (blockSize - kColourTableOffset) / 4;
    return entries < kMaxColours ? entries : kMaxColours;
}

}  // namespace

bool TranslateColourTable(const uint8_t *block, uint32_t blockSize, int32_t outputFormat, PaletteTable &table,
                          DeviceErrorCode &error) {
    const uint32_t entries = ColourTableEntries(blockSize);
    // Tested before the format lookup, so an empty table succeeds whatever the output format.
    if (entries == 0) return true;
    const auto translate = FindColourTranslation(outputFormat);
    if (!translate) {
        error = DeviceErrorModeNotSupported;
        return false;
    }
    const uint8_t *colour = block + kColourTableOffset;
    // Shifts make the value independent of host byte order and block alignment.
    for (uint32_t i = 0; i < entries; ++i, colour += 4)
        table.entries[i] = translate(uint32_t(colour[0]) | uint32_t(colour[1]) << 8 | uint32_t(colour[2]) << 16 |
                                     uint32_t(colour[3]) << 24);
    return true;
}

}  // namespace qnvfw
