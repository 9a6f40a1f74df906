/*
 * Pins the converter table to a second, hand-written list of its rows, kServed, and then checks
 * lookup against the same list. A listed pair must give the widest runnable version of its
 * routine, and the unlisted pairs tried must give null. All three tests read kServed, so a change
 * to the table needs the same change there, in the same position.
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
    // Compared by address, so an equal copy of an entry would not match.
    const ConverterEntry *converter;
    const char *name;
};

// Addresses repeat: inputs 9 and 10 share their entries, and input 1 shares one for outputs 2 and
// 3.
constexpr Row kServed[] = {
    {2, 2, &ConvertRgb555ToRgb555, "ConvertRgb555ToRgb555"},
    {2, 3, &ConvertRgb555ToRgb565, "ConvertRgb555ToRgb565"},
    {2, 6, &ConvertRgb555ToRgb24, "ConvertRgb555ToRgb24"},
    {6, 2, &ConvertRgb24ToRgb555, "ConvertRgb24ToRgb555"},
    {6, 3, &ConvertRgb24ToRgb565, "ConvertRgb24ToRgb565"},
    {6, 6, &ConvertRgb24ToRgb24, "ConvertRgb24ToRgb24"},
    {8, 2, &ConvertYv12ToRgb555, "ConvertYv12ToRgb555"},
    {8, 3, &ConvertYv12ToRgb565, "ConvertYv12ToRgb565"},
    {8, 6, &ConvertYv12ToRgb24, "ConvertYv12ToRgb24"},
    {9, 2, &ConvertYuv420ToRgb555, "ConvertYuv420ToRgb555"},
    {9, 3, &ConvertYuv420ToRgb565, "ConvertYuv420ToRgb565"},
    {9, 6, &ConvertYuv420ToRgb24, "ConvertYuv420ToRgb24"},
    {10, 2, &ConvertYuv420ToRgb555, "ConvertYuv420ToRgb555"},
    {10, 3, &ConvertYuv420ToRgb565, "ConvertYuv420ToRgb565"},
    {10, 6, &ConvertYuv420ToRgb24, "ConvertYuv420ToRgb24"},
    {1, 2, &ConvertPalette8ToRgb16, "ConvertPalette8ToRgb16"},
    {1, 3, &ConvertPalette8ToRgb16, "ConvertPalette8ToRgb16"},
    {1, 6, &ConvertPalette8ToRgb24, "ConvertPalette8ToRgb24"},
    {11, 2, &ConvertGrey4ToRgb555, "ConvertGrey4ToRgb555"},
    {11, 3, &ConvertGrey4ToRgb565, "ConvertGrey4ToRgb565"},
    {11, 6, &ConvertGrey4ToRgb24, "ConvertGrey4ToRgb24"},
};

TEST(ConverterTable, HoldsTheServedPairsInOrder) {
    // Equal lengths keep the index below within both arrays and stop an extra table row from going
    // unchecked.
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
    // Some pairs use a served code on the wrong side: 1 is only ever an input, 3 only an output.
    const int32_t named[][2] = {{6, 7}, {7, 6}, {4, 2}, {12, 6}, {2, 1}, {3, 3}, {0, 0}};
    for (const auto &pair : named) EXPECT_EQ(FindConverter(pair[0], pair[1]), nullptr) << pair[0] << ", " << pair[1];

    // Every other pair of codes around the served ones, the arguments'
    // order included (6, 2 is served, 2, 6 too, but 3, 2 is not).
    const int32_t codes[] = {INT32_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0x102, INT32_MAX};
    // 18 x 18 gives 324 pairs, 21 of them served. 0x102 has low byte 2, so a lookup that narrowed
    // codes to a byte would wrongly find it.
    for (int32_t input : codes)
        for (int32_t output : codes) {
            bool served = false;
            for (const Row &row : kServed) served = served || (row.input == input && row.output == output);
            if (!served) {
                EXPECT_EQ(FindConverter(input, output), nullptr) << input << ", " << output;
            }
        }
}

}  // namespace
}  // namespace qnvfw
