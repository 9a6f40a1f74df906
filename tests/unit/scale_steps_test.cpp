/*
 * Tests the building blocks of the enlargement one at a time: the masked average, the spread steps
 * that move source pixels to their places in the enlarged frame, and the fill steps that compute
 * the positions between. The average is checked against literals and against the reference model.
 * Each step runs alone on a guarded buffer and is checked at every output position, both for what
 * it must write and for what it must leave alone.
 */
#include <gtest/gtest.h>

#include "scale/pixel_average.h"
#include "scale/steps.h"
#include "scale_reference.h"

namespace qnvfw {
namespace {

using test::Format;
using test::Picture;

TEST(AveragePixels, ExamplesForEachFormat) {
    struct Case {
        const Format &format;
        uint32_t mask, a, b, average;
    };
    // For RGB555 0x7FFF and 0, each component gives 15 + 0, packed as 0x3DEF; 0x7FFF with itself
    // gives 30 in each, 0x7BDE.
    const Case cases[] = {
        {test::Rgb555, MaskRgb555, 0x7FFF, 0x0000, 0x3DEF}, {test::Rgb555, MaskRgb555, 0x7FFF, 0x7FFF, 0x7BDE},
        {test::Rgb565, MaskRgb565, 0xFFFF, 0x0000, 0x7BEF}, {test::Rgb565, MaskRgb565, 0xFFFF, 0xFFFF, 0xF7DE},
        {test::Rgb24, MaskRgb24, 0xFFFFFF, 0x000000, 0x7F7F7F},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AveragePixels(c.a, c.b, c.mask), c.average) << c.format.name << std::hex << " 0x" << c.a;
        // Holds the reference to the same literals, so a mistake shared by both averages cannot
        // pass unnoticed.
        EXPECT_EQ(test::ReferenceAverage(c.format, c.a, c.b), c.average) << "reference " << c.format.name;
    }
}

// The masks against the component-wise average, on many pixel pairs,
// including RGB555 pixels with bit 15 set.
TEST(AveragePixels, HalvesEachComponentWithoutCarry) {
    struct Case {
        const Format &format;
        uint32_t mask;
    };
    const Case cases[] = {{test::Rgb555, MaskRgb555}, {test::Rgb565, MaskRgb565}, {test::Rgb24, MaskRgb24}};
    for (const Case &c : cases) {
        // Two columns by 4096 rows, so each row is one pair of pixels.
        const Picture pairs = test::NoisePicture(c.format, 2, 4096, 7);
        for (int32_t i = 0; i < pairs.height; ++i) {
            const uint32_t a = pairs.at(0, i), b = pairs.at(1, i);
            // Ends the test at the first mismatch, as a wrong mask would otherwise report
            // thousands of pairs.
            ASSERT_EQ(AveragePixels(a, b, c.mask), test::ReferenceAverage(c.format, a, b))
                << c.format.name << std::hex << " 0x" << a << " 0x" << b;
        }
    }
}

struct Size {
    int32_t width, height;
};

constexpr Size StepSizes[] = {{1, 1}, {2, 3}, {3, 2}, {5, 1}, {1, 4}, {4, 4}};

TEST(SpreadSteps, MoveEachPixelToEveryDthRowAndColumnOnly) {
    struct Case {
        const char *name;
        FrameScaler step;
        const Format &format;
        int spacing;
    };
    const Case cases[] = {
        {"Spread16By2", Spread16By2, test::Rgb565, 2},
        {"Spread24By2", Spread24By2, test::Rgb24, 2},
        {"Spread16By4", Spread16By4, test::Rgb555, 4},
        {"Spread24By4", Spread24By4, test::Rgb24, 4},
    };
    constexpr uint8_t sentinel = 0xC3;
    uint32_t seed = 300;
    for (const Case &k : cases)
        for (const Size &size : StepSizes) {
            const int d = k.spacing;
            const int32_t width = d * size.width, height = d * size.height;
            // The source sits packed at the start of the buffer that the step spreads it over, so
            // input and output overlap.
            const size_t sourceBytes = size_t(size.width) * size.height * k.format.bytes;
            test::GuardedBuffer buffer(size_t(width) * height * k.format.bytes, sentinel);
            const Picture source = test::NoisePicture(k.format, size.width, size.height, seed++);
            buffer.Write(k.format, source);
            k.step(buffer.slot(), size.width, size.height);

            const Picture o = buffer.Read(k.format, width, height);
            for (int32_t r = 0; r < height; ++r)
                for (int32_t c = 0; c < width; ++c) {
                    const size_t offset = (size_t(r) * width + c) * k.format.bytes;
                    if (r % d == 0 && c % d == 0) {
                        // This also covers the order of the moves: a step that wrote over a source
                        // pixel before reading it would leave a wrong value here.
                        EXPECT_EQ(o.at(c, r), source.at(c / d, r / d)) << k.name << " column " << c << ", row " << r;
                    } else if (offset >= sourceBytes) {
                        EXPECT_EQ(buffer.pixels()[offset], sentinel) << k.name << " column " << c << ", row " << r;
                    }
                }
            EXPECT_TRUE(buffer.GuardsIntact()) << k.name;
        }
}

// Every fill step on a frame of noise: the positions it owns get the
// average of their two known neighbours (or the copy after the last one);
// every other byte stays as it was.
TEST(FillSteps, WriteTheirOwnPositionsOnly) {
    // Says which positions a step owns, and so which of the two rules below gives the expected
    // value.
    enum Kind { Columns, Rows };
    struct Case {
        const char *name;
        FrameScaler step;
        const Format &format;
        int spacing;
        Kind kind;
    };
    const Case cases[] = {
        {"FillColumnsRgb555By2", FillColumnsRgb555By2, test::Rgb555, 2, Columns},
        {"FillRowsRgb555By2", FillRowsRgb555By2, test::Rgb555, 2, Rows},
        {"FillColumnsRgb555By4", FillColumnsRgb555By4, test::Rgb555, 4, Columns},
        {"FillRowsRgb555By4", FillRowsRgb555By4, test::Rgb555, 4, Rows},
        {"FillColumnsRgb565By2", FillColumnsRgb565By2, test::Rgb565, 2, Columns},
        {"FillRowsRgb565By2", FillRowsRgb565By2, test::Rgb565, 2, Rows},
        {"FillColumnsRgb565By4", FillColumnsRgb565By4, test::Rgb565, 4, Columns},
        {"FillRowsRgb565By4", FillRowsRgb565By4, test::Rgb565, 4, Rows},
        {"FillColumnsRgb24By2", FillColumnsRgb24By2, test::Rgb24, 2, Columns},
        {"FillRowsRgb24By2", FillRowsRgb24By2, test::Rgb24, 2, Rows},
        {"FillColumnsRgb24By4", FillColumnsRgb24By4, test::Rgb24, 4, Columns},
        {"FillRowsRgb24By4", FillRowsRgb24By4, test::Rgb24, 4, Rows},
    };
    uint32_t seed = 400;
    for (const Case &k : cases)
        for (const Size &size : StepSizes) {
            // g is the distance from an owned position to the known pixel on either side. At
            // spacing 4 the step fills the positions halfway, 2 apart from both neighbours, and
            // leaves the odd ones.
            const int d = k.spacing, g = d / 2;
            const int32_t width = d * size.width, height = d * size.height;
            test::GuardedBuffer buffer(size_t(width) * height * k.format.bytes, 0);
            // Noise covers the whole enlarged frame, not just the spread positions, so a write to
            // a position the step does not own changes a value and is seen.
            const Picture before = test::NoisePicture(k.format, width, height, seed++);
            buffer.Write(k.format, before);
            k.step(buffer.slot(), size.width, size.height);

            const Picture after = buffer.Read(k.format, width, height);
            for (int32_t r = 0; r < height; ++r)
                for (int32_t c = 0; c < width; ++c) {
                    uint32_t expected = before.at(c, r);
                    // Neighbours lie on multiples of d, which this step never writes, so reading
                    // them from the picture before the step is enough. At width 8 and d = 4,
                    // column 2 averages columns 0 and 4, and column 6 copies column 4.
                    if (k.kind == Columns && r % d == 0 && c % d == g)
                        expected = c < width - g ? test::ReferenceAverage(k.format, before.at(c - g, r), before.at(c + g, r))
                                                 : before.at(c - g, r);
                    // A row step works on the columns known by then: every column at spacing 2,
                    // where g is 1, but only even columns at spacing 4. Odd columns must keep
                    // their noise.
                    if (k.kind == Rows && r % d == g && c % g == 0)
                        expected = r < height - g
                                       ? test::ReferenceAverage(k.format, before.at(c, r - g), before.at(c, r + g))
                                       : before.at(c, r - g);
                    EXPECT_EQ(after.at(c, r), expected) << k.name << " from " << size.width << "x" << size.height
                                                        << ", column " << c << ", row " << r;
                }
            EXPECT_TRUE(buffer.GuardsIntact()) << k.name;
        }
}

}  // namespace
}  // namespace qnvfw
