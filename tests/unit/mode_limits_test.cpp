#include <gtest/gtest.h>

#include "records/mode_limits.h"

namespace qnvfw {
namespace {

CaptureMode Mode(int32_t in, int32_t out, int32_t cw, int32_t ch, int32_t ow, int32_t oh) {
    return CaptureMode{in, out, cw, ch, ow, oh, 30, 0};
}

TEST(ModeFits, RefusesSizesThatWrapOrAreNotPositive) {
    struct Case { CaptureMode mode; bool fits; const char *why; };
    const Case cases[] = {
        {Mode(6, 6, 320, 240, 640, 480), true, "ordinary"},
        {Mode(8, 3, 1, 1, 4, 4), true, "one pixel"},
        {Mode(6, 6, 0, 240, 0, 480), false, "zero width"},
        {Mode(6, 6, 320, -1, 320, -1), false, "negative height"},
        {Mode(6, 6, 320, 240, 320, 0), false, "zero output height"},
        // 24 x 16384 x 10923 = 4,295,098,368 wraps 32 bits.
        {Mode(2, 6, 4096, 2730, 16384, 10923), false, "slot pixel bits wrap"},
        // 24 x 16384 x 10922 = 4,294,705,152 still fits.
        {Mode(2, 6, 4096, 2730, 16384, 10922), true, "largest RGB24 slot"},
        // RGB24 input 3 bytes: 24 x 32768 x 5462 wraps, output RGB555 would fit.
        {Mode(6, 2, 32768, 5462, 32768, 5462), false, "input frame wraps"},
        // Formats without a layout count 0 bits: only the auxBuffer wraps here.
        {Mode(0, 0, 65536, 65536, 65536, 65536), false, "auxBuffer wraps"},
    };
    for (const Case &c : cases) EXPECT_EQ(ModeFits(c.mode), c.fits) << c.why;
}

// Uncompressed rows are padded to whole 32-bit words; the last row is read
// up to its last pixel only.
TEST(InputFrameBytes, CountsTheBytesEachConverterReads) {
    struct Case { int32_t format, w, h; uint32_t bytes; };
    const Case cases[] = {
        {1, 320, 240, 76800},   {2, 320, 240, 153600}, {6, 320, 240, 230400},
        {11, 320, 240, 38400},  {11, 5, 3, 4 * 2 + 3}, {11, 1, 7, 4 * 6 + 1},
        {1, 30, 2, 32 + 30},    {2, 31, 3, 64 * 2 + 62}, {6, 31, 2, 96 + 93},
        {6, 1, 1, 3},           {1, 5, 0, 0},          {6, 0, 4, 0},
        {8, 320, 240, 115200},  {9, 4, 2, 12},         {10, 5, 4, 20 + 5 + 4},
        {9, 4, 3, 12 + 3 + 2},  {8, 1, 4, 4 + 1 + 0},  {3, 320, 240, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InputFrameBytes(c.format, c.w, c.h), c.bytes) << c.format << " " << c.w << "x" << c.h;
}

// What biSizeImage says: every row padded for uncompressed input, planar
// input tightly packed.
TEST(InputImageBytes, PadsEveryUncompressedRow) {
    struct Case { int32_t format, w, h; uint32_t bytes; };
    const Case cases[] = {
        {6, 320, 240, 230400}, {6, 31, 2, 192}, {2, 31, 3, 192}, {1, 30, 2, 64},
        {11, 5, 3, 12},        {11, 1, 7, 28},  {8, 320, 240, 115200}, {9, 5, 3, 22},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InputImageBytes(c.format, c.w, c.h), c.bytes) << c.format << " " << c.w << "x" << c.h;
}

TEST(HasPaddedRows, UncompressedInputOnly) {
    for (int32_t format : {1, 2, 6, 11}) EXPECT_TRUE(HasPaddedRows(format)) << format;
    for (int32_t format : {8, 9, 10, 0}) EXPECT_FALSE(HasPaddedRows(format)) << format;
}

}  // namespace
}  // namespace qnvfw
