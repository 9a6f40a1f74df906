/*
 * Enlarges small pictures with the scalers that FindScaler returns and checks the complete result.
 * Enlarge loads a source into a guarded buffer, lets the scaler work in place and reads the
 * enlarged picture back. Tests then compare it with the reference model, with examples worked out
 * from four corner pixels, or with rules that must hold for any source, such as repeated edges and
 * cleared low bits. Noise pictures come from fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include "scale/scaler_table.h"
#include "scale_reference.h"

namespace qnvfw {
namespace {

using test::Format;
using test::Picture;

struct Size {
    int32_t width, height;
};

// Even, odd, one column, one row.
constexpr Size PropertySizes[] = {{2, 2}, {4, 2}, {3, 3}, {1, 5}, {6, 1}, {1, 1}};

// The guard result is read while the buffer still exists; only the picture and this flag outlive
// Enlarge.
struct Enlarged {
    Picture output;
    bool guardsIntact;
};

// Runs the scaler that the table picks for the format and factor on a buffer
// of exactly the enlarged frame's size, filled with the sentinel first.
Enlarged Enlarge(const Format &format, int factor, const Picture &source, uint8_t sentinel = 0xCC) {
    const int32_t width = factor * source.width, height = factor * source.height;
    test::GuardedBuffer buffer(size_t(width) * height * format.bytes, sentinel);
    // The source goes in tightly packed at the start of the enlarged frame's buffer, which is both
    // input and output of the scaler. The rest keeps the sentinel.
    buffer.Write(format, source);
    const FrameScaler scaler = FindScaler(format.code, source.width, source.height, width, height);
    EXPECT_NE(scaler, nullptr);
    // EXPECT_NE does not end the function, so a missing scaler must be skipped here to keep the
    // test from calling a null pointer.
    if (scaler != nullptr) scaler(buffer.slot(), source.width, source.height);
    return {buffer.Read(format, width, height), buffer.GuardsIntact()};
}

::testing::AssertionResult SamePicture(const Picture &expected, const Picture &actual) {
    // Stops at the first difference and walks the expected size only, so the actual picture must
    // have the same dimensions.
    for (int32_t r = 0; r < expected.height; ++r)
        for (int32_t c = 0; c < expected.width; ++c)
            if (expected.at(c, r) != actual.at(c, r))
                return ::testing::AssertionFailure() << "pixel (column " << c << ", row " << r << ") is 0x" << std::hex
                                                     << actual.at(c, r) << ", expected 0x" << expected.at(c, r);
    return ::testing::AssertionSuccess();
}

// Averaging a pixel with itself drops the lowest bit of each component, since floor(x/2) is added
// twice: RGB565 0xFFFF becomes 0xF7DE.
uint32_t Cleared(const Format &format, uint32_t x) { return test::ReferenceAverage(format, x, x); }

// The source coordinate that an output coordinate copies, directly or
// through the edge copies, or -1 for an averaged position.
int32_t CopiedFrom(int32_t coordinate, int32_t size, int factor) {
    const int32_t last = factor * size;
    // The order matters, because the last coordinate steps back to its neighbour first and may
    // then step back again. With size 2 and factor 4, 7 goes to 6, then to 4, which is source 1.
    // Coordinate 5 stays and gives -1, as it averages 4 with the copy at 6. Meant for factors 2
    // and 4 only.
    if (coordinate == last - 1) coordinate = last - 2;
    if (factor == 4 && coordinate == last - 2) coordinate = last - 4;
    return coordinate % factor == 0 ? coordinate / factor : -1;
}

TEST(ScaleFrames, MatchReferenceWithEveryPixelWrittenAndNothingPastTheFrame) {
    // Single rows and columns have no next source pixel to average with, so they go straight to
    // the edge rules. Factor 1 must hand the picture back unchanged.
    constexpr Size sizes[] = {{1, 1}, {2, 2}, {3, 3}, {1, 4}, {5, 1}, {4, 3}, {7, 2}, {2, 5}, {16, 9}};
    uint32_t seed = 1;
    for (const Format &format : test::AllFormats)
        for (int factor : {1, 2, 4})
            for (const Size &size : sizes) {
                const Picture source = test::NoisePicture(format, size.width, size.height, seed++);
                const Picture expected = test::ReferenceEnlarge(format, source, factor);
                // Two sentinels: a pixel left unwritten cannot match under both.
                for (uint8_t sentinel : {uint8_t(0x00), uint8_t(0xFF)}) {
                    const Enlarged result = Enlarge(format, factor, source, sentinel);
                    const std::string what = test::Describe(format, factor, size.width, size.height);
                    EXPECT_TRUE(SamePicture(expected, result.output)) << what << ", sentinel " << int(sentinel);
                    EXPECT_TRUE(result.guardsIntact) << what;
                }
            }
}

TEST(ScaleFrames, WorkedExampleRgb565InNumbers) {
    // White and black average to 0x7BEF, components 15, 31 and 15. The centre averages two of
    // those: 7 + 7 = 14 and 15 + 15 = 30, which packs to 0x73CE. It is darker than 0x7BEF because
    // each halving rounds down.
    const Picture source{2, 2, {0xFFFF, 0x0000, 0x0000, 0xFFFF}};
    const Picture expected{4, 4, {0xFFFF, 0x7BEF, 0x0000, 0x0000,  //
                                  0x7BEF, 0x73CE, 0x7BEF, 0x7BEF,  //
                                  0x0000, 0x7BEF, 0xFFFF, 0xFFFF,  //
                                  0x0000, 0x7BEF, 0xFFFF, 0xFFFF}};
    EXPECT_TRUE(SamePicture(expected, Enlarge(test::Rgb565, 2, source).output));
}

// Four pixels of a 2 x 2 source, a and b in the top row, c and d below. The format is held by
// reference, so it must outlive the entry; the namespace-level constants do.
struct Corners {
    const Format &format;
    uint32_t a, b, c, d;
};

// Components chosen so that every average and every cleared copy differs.
const Corners WorkedCorners[] = {
    {test::Rgb555, 0x7C1F, 0x83E5, 0x1CE7, 0x6B5B},
    {test::Rgb565, 0xF81F, 0x07E5, 0x39E7, 0xD6BB},
    {test::Rgb24, 0xFF01FF, 0x13F703, 0x7B3C95, 0x02FFFE},
};

TEST(ScaleFrames, WorkedExampleByTwo) {
    for (const Corners &k : WorkedCorners) {
        const Format &f = k.format;
        const auto avg = [&f](uint32_t x, uint32_t y) { return test::ReferenceAverage(f, x, y); };
        const uint32_t ab = avg(k.a, k.b), cd = avg(k.c, k.d), ac = avg(k.a, k.c), bd = avg(k.b, k.d);
        // The centre comes from the two horizontal averages, and the order shows in the result.
        // With components a = b = 2 and c = d = 0, ab is 2 and cd is 0, which gives 1; averaging
        // ac = 1 with bd = 1 would give 0.
        const uint32_t m = avg(ab, cd);
        const Picture expected{4, 4, {k.a, ab, k.b, k.b,  //
                                      ac, m, bd, bd,      //
                                      k.c, cd, k.d, k.d,  //
                                      k.c, cd, k.d, k.d}};
        EXPECT_TRUE(SamePicture(expected, Enlarge(f, 2, Picture{2, 2, {k.a, k.b, k.c, k.d}}).output)) << f.name;
    }
}

TEST(ScaleFrames, WorkedExampleByFour) {
    for (const Corners &k : WorkedCorners) {
        const Format &f = k.format;
        const auto avg = [&f](uint32_t x, uint32_t y) { return test::ReferenceAverage(f, x, y); };
        const uint32_t ab = avg(k.a, k.b), cd = avg(k.c, k.d), ac = avg(k.a, k.c), bd = avg(k.b, k.d);
        const uint32_t m = avg(ab, cd);
        // Builds one even output row from its left value, its middle average and its right value.
        // Column 5 lies between column 4 and the copy of it in column 6, so it averages q with
        // itself and loses the low bits, while columns 6 and 7 are plain copies.
        const auto evenRow = [&](uint32_t p, uint32_t pq, uint32_t q) {
            return std::vector<uint32_t>{p, avg(p, pq), pq, avg(pq, q), q, Cleared(f, q), q, q};
        };
        // Output rows 0, 2, 4 and 6. No source row follows row 4, so row 6 repeats it.
        const std::vector<uint32_t> even[4] = {evenRow(k.a, ab, k.b), evenRow(ac, m, bd), evenRow(k.c, cd, k.d),
                                               evenRow(k.c, cd, k.d)};
        Picture expected{8, 8, {}};
        // Odd rows average the even rows above and below. Row 5 averages two equal rows, which
        // clears the low bits, and row 7 must be a copy because there is no even[4].
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                expected.pixels.push_back(r % 2 == 0 ? even[r / 2][c]
                                          : r == 7   ? even[3][c]
                                                     : avg(even[r / 2][c], even[r / 2 + 1][c]));
        EXPECT_TRUE(SamePicture(expected, Enlarge(f, 4, Picture{2, 2, {k.a, k.b, k.c, k.d}}).output)) << f.name;
    }
}

TEST(ScaleFrames, LastColumnsAndRowsRepeatTheLastSource) {
    uint32_t seed = 100;
    for (const Format &f : test::AllFormats)
        for (const Size &size : PropertySizes) {
            const Picture source = test::NoisePicture(f, size.width, size.height, seed++);
            const int32_t w = size.width, h = size.height;
            const Picture o2 = Enlarge(f, 2, source).output;
            const std::string by2 = test::Describe(f, 2, w, h);
            for (int32_t r = 0; r < 2 * h; ++r) EXPECT_EQ(o2.at(2 * w - 1, r), o2.at(2 * w - 2, r)) << by2;
            for (int32_t c = 0; c < 2 * w; ++c) EXPECT_EQ(o2.at(c, 2 * h - 1), o2.at(c, 2 * h - 2)) << by2;

            const Picture o4 = Enlarge(f, 4, source).output;
            const std::string by4 = test::Describe(f, 4, w, h);
            for (int32_t r = 0; r < 4 * h; ++r) {
                EXPECT_EQ(o4.at(4 * w - 2, r), o4.at(4 * w - 4, r)) << by4 << " row " << r;
                EXPECT_EQ(o4.at(4 * w - 1, r), o4.at(4 * w - 4, r)) << by4 << " row " << r;
                // Holds in even rows only. Odd rows are averaged downwards from finished even
                // rows, where rounding differs: with 2 above and 0 below, column 4w - 4 gets 1,
                // whose cleared value is 0, but column 4w - 3 averages the cleared 2 and 0 to 1.
                if (r % 2 == 0) {
                    EXPECT_EQ(o4.at(4 * w - 3, r), Cleared(f, o4.at(4 * w - 4, r))) << by4 << " row " << r;
                }
            }
            for (int32_t c = 0; c < 4 * w; ++c) {
                EXPECT_EQ(o4.at(c, 4 * h - 2), o4.at(c, 4 * h - 4)) << by4 << " column " << c;
                EXPECT_EQ(o4.at(c, 4 * h - 1), o4.at(c, 4 * h - 4)) << by4 << " column " << c;
                // Needs no such condition on the column, because odd rows are filled last: this
                // row averages two finished rows that are equal in every column.
                EXPECT_EQ(o4.at(c, 4 * h - 3), Cleared(f, o4.at(c, 4 * h - 4))) << by4 << " column " << c;
            }
        }
}

TEST(ScaleFrames, SingleColourKeepsItOnlyInSourcesAndCopies) {
    struct Case {
        const Format &format;
        uint32_t colour, cleared;
    };
    // Clearing happens once, however many averages a pixel goes through, because halving an even
    // component twice over and adding gives it back. 0x010203 becomes 0x000202, while 0x2108 has
    // only even components and does not change.
    const Case cases[] = {
        {test::Rgb555, 0x7FFF, 0x7BDE}, {test::Rgb555, 0xFFFF, 0x7BDE},     {test::Rgb555, 0x2108, 0x2108},
        {test::Rgb565, 0xFFFF, 0xF7DE}, {test::Rgb565, 0x8410, 0x8410},     {test::Rgb24, 0xFFFFFF, 0xFEFEFE},
        {test::Rgb24, 0x2468AC, 0x2468AC}, {test::Rgb24, 0x010203, 0x000202},
    };
    for (const Case &k : cases)
        for (int factor : {2, 4})
            for (const Size &size : PropertySizes) {
                const Picture source{size.width, size.height,
                                     std::vector<uint32_t>(size_t(size.width) * size.height, k.colour)};
                const Picture o = Enlarge(k.format, factor, source).output;
                for (int32_t r = 0; r < o.height; ++r)
                    for (int32_t c = 0; c < o.width; ++c) {
                        // Both directions must be copies; an average in either one is enough to
                        // clear the low bits.
                        const bool copied = CopiedFrom(c, size.width, factor) >= 0 &&
                                            CopiedFrom(r, size.height, factor) >= 0;
                        EXPECT_EQ(o.at(c, r), copied ? k.colour : k.cleared)
                            << test::Describe(k.format, factor, size.width, size.height) << " colour 0x" << std::hex
                            << k.colour << " at column " << std::dec << c << ", row " << r;
                    }
            }
}

TEST(ScaleFrames, Rgb555Bit15ClearInAveragesAndKeptInCopies) {
    uint32_t seed = 200;
    for (int factor : {2, 4})
        for (const Size &size : PropertySizes) {
            const Picture source = test::NoisePicture(test::Rgb555, size.width, size.height, seed++);
            const Picture o = Enlarge(test::Rgb555, factor, source).output;
            for (int32_t r = 0; r < o.height; ++r)
                for (int32_t c = 0; c < o.width; ++c) {
                    const int32_t x = CopiedFrom(c, size.width, factor), y = CopiedFrom(r, size.height, factor);
                    // The average rebuilds a pixel from its three components, so bit 15, which
                    // belongs to none of them, survives only where row and column both lead back
                    // to a source pixel.
                    const uint32_t expected = x >= 0 && y >= 0 ? source.at(x, y) & 0x8000 : 0;
                    EXPECT_EQ(o.at(c, r) & 0x8000, expected) << test::Describe(test::Rgb555, factor, size.width,
                                                                               size.height)
                                                             << " column " << c << ", row " << r;
                }
        }
}

}  // namespace
}  // namespace qnvfw
