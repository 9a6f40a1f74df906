/*
 * Holds an independent copy of the converter table and checks both the table and its lookup
 * against it. One test compares the rows by position, one asks the lookup for each listed pair,
 * and one asks for pairs outside the list and expects null. Since all three read the same list, a
 * change to the served pairs has to be made there too, in the table's own order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "convert/converter_table.h"
#include "convert/converters.h"

namespace qnvfw {
namespace {

struct Row {
    int32_t input, output;
    // The entry, not one routine: WidestRunnable picks from it the version this processor can run,
    // so the expected value follows the machine.
    const ConverterEntry *converter;
    const char *name;
};

// Seven inputs with three outputs each, 21 rows. Rows may share an entry: I420 and IYUV do for
// every output, and Palette8 does for both 16-bit outputs.
constexpr Row kServed[] = {
    {PixelFormatRgb555, PixelFormatRgb555, &ConvertRgb555ToRgb555, "ConvertRgb555ToRgb555"},
    {PixelFormatRgb555, PixelFormatRgb565, &ConvertRgb555ToRgb565, "ConvertRgb555ToRgb565"},
    {PixelFormatRgb555, PixelFormatRgb24, &ConvertRgb555ToRgb24, "ConvertRgb555ToRgb24"},
    {PixelFormatRgb24, PixelFormatRgb555, &ConvertRgb24ToRgb555, "ConvertRgb24ToRgb555"},
    {PixelFormatRgb24, PixelFormatRgb565, &ConvertRgb24ToRgb565, "ConvertRgb24ToRgb565"},
    {PixelFormatRgb24, PixelFormatRgb24, &ConvertRgb24ToRgb24, "ConvertRgb24ToRgb24"},
    {PixelFormatYV12, PixelFormatRgb555, &ConvertYv12ToRgb555, "ConvertYv12ToRgb555"},
    {PixelFormatYV12, PixelFormatRgb565, &ConvertYv12ToRgb565, "ConvertYv12ToRgb565"},
    {PixelFormatYV12, PixelFormatRgb24, &ConvertYv12ToRgb24, "ConvertYv12ToRgb24"},
    {PixelFormatI420, PixelFormatRgb555, &ConvertYuv420ToRgb555, "ConvertYuv420ToRgb555"},
    {PixelFormatI420, PixelFormatRgb565, &ConvertYuv420ToRgb565, "ConvertYuv420ToRgb565"},
    {PixelFormatI420, PixelFormatRgb24, &ConvertYuv420ToRgb24, "ConvertYuv420ToRgb24"},
    {PixelFormatIYUV, PixelFormatRgb555, &ConvertYuv420ToRgb555, "ConvertYuv420ToRgb555"},
    {PixelFormatIYUV, PixelFormatRgb565, &ConvertYuv420ToRgb565, "ConvertYuv420ToRgb565"},
    {PixelFormatIYUV, PixelFormatRgb24, &ConvertYuv420ToRgb24, "ConvertYuv420ToRgb24"},
    {PixelFormatPalette8, PixelFormatRgb555, &ConvertPalette8ToRgb16, "ConvertPalette8ToRgb16"},
    {PixelFormatPalette8, PixelFormatRgb565, &ConvertPalette8ToRgb16, "ConvertPalette8ToRgb16"},
    {PixelFormatPalette8, PixelFormatRgb24, &ConvertPalette8ToRgb24, "ConvertPalette8ToRgb24"},
    {PixelFormatGrey4, PixelFormatRgb555, &ConvertGrey4ToRgb555, "ConvertGrey4ToRgb555"},
    {PixelFormatGrey4, PixelFormatRgb565, &ConvertGrey4ToRgb565, "ConvertGrey4ToRgb565"},
    {PixelFormatGrey4, PixelFormatRgb24, &ConvertGrey4ToRgb24, "ConvertGrey4ToRgb24"},
};

TEST(ConverterTable, HoldsTheServedPairsInOrder) {
    // Equal sizes keep the loop inside both arrays and leave no extra table row unchecked; a row
    // added on one side alone stops the build.
    static_assert(std::size(ConverterTable) == std::size(kServed));
    for (size_t i = 0; i < std::size(kServed); ++i) {
        const Row &row = kServed[i];
        EXPECT_EQ(ConverterTable[i].input, row.input) << "row " << i + 1;
        EXPECT_EQ(ConverterTable[i].output, row.output) << "row " << i + 1;
        EXPECT_EQ(ConverterTable[i].converter, row.converter) << "row " << i + 1 << " should be " << row.name;
    }
}

TEST(FindConverter, YieldsTheNamedRoutinesWidestRunnableVersionForEveryServedPair) {
    for (const Row &row : kServed)
        EXPECT_EQ(FindConverter(row.input, row.output), WidestRunnable(*row.converter))
            << "(" << row.input << ", " << row.output << ") should give " << row.name;
}

TEST(FindConverter, YieldsNoneOutsideTheTable) {
    // Codes 4 and 12 are the interface's, with a size but no name.
    const int32_t named[][2] = {{PixelFormatRgb24, PixelFormatRgb32}, {PixelFormatRgb32, PixelFormatRgb24},
                                {4, PixelFormatRgb555},                {12, PixelFormatRgb24},
                                {PixelFormatRgb555, PixelFormatPalette8}, {PixelFormatRgb565, PixelFormatRgb565},
                                {0, 0}};
    // Among these are a served pair turned round (RGB555 to Palette8) and RGB565 as an input,
    // which is served only as an output.
    for (const auto &pair : named) EXPECT_EQ(FindConverter(pair[0], pair[1]), nullptr) << pair[0] << ", " << pair[1];

    // Every other pair of codes around the served ones, the arguments'
    // order included (RGB24 to RGB555 is served, RGB555 to RGB24 too, but
    // RGB565 to RGB555 is not).
    const int32_t codes[] = {INT32_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0x102, INT32_MAX};
    // 18 codes squared give 324 pairs. The extremes and -1 catch a lookup that uses a code as an
    // index, and 0x102 one that compares only the low byte, which is 2.
    for (int32_t input : codes)
        for (int32_t output : codes) {
            bool served = false;
            // Both codes must match in the same row; a pair whose halves come from different rows,
            // or in swapped order, stays unserved.
            for (const Row &row : kServed) served = served || (row.input == input && row.output == output);
            if (!served) {
                EXPECT_EQ(FindConverter(input, output), nullptr) << input << ", " << output;
            }
        }
}

}  // namespace
}  // namespace qnvfw
