#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/converters.h"
#include "convert/yuv_tables.h"
#include "convert_guarded.h"
#include "yuv_pixel_cases.h"

namespace qnvfw {
namespace {

using test::ConvertGuarded;

// The tables are built by the compiler, not at load time.
static_assert(LumaTermTable[236] == 64 && BlueFromCbTable[1] == -64);

int32_t Luma(uint8_t i) { return LumaTermTable[i]; }
int32_t RedFromCr(uint8_t i) { return RedFromCrTable[i]; }
int32_t GreenFromCb(uint8_t i) { return GreenFromCbTable[i]; }
int32_t GreenFromCr(uint8_t i) { return GreenFromCrTable[i]; }
int32_t BlueFromCb(uint8_t i) { return BlueFromCbTable[i]; }

// Entries that rounding instead of truncation, a wrong range end or a near
// coefficient (255/219 for 1.164, 0.392, 2.017) would get wrong.
TEST(YuvTermTables, TellingEntries) {
    struct Case { const char *table; int32_t (*entry)(uint8_t); uint8_t index; int32_t value; };
    const Case cases[] = {
        {"Luma", Luma, 0, 0},           {"Luma", Luma, 16, 0},          {"Luma", Luma, 19, 0},
        {"Luma", Luma, 20, 1},          {"Luma", Luma, 128, 32},        {"Luma", Luma, 235, 63},
        {"Luma", Luma, 236, 64},        {"Luma", Luma, 255, 69},        {"RedFromCr", RedFromCr, 0, -51},
        {"RedFromCr", RedFromCr, 130, 0}, {"RedFromCr", RedFromCr, 131, 1}, {"RedFromCr", RedFromCr, 255, 50},
        {"GreenFromCb", GreenFromCb, 0, 12}, {"GreenFromCb", GreenFromCb, 138, 0},
        {"GreenFromCb", GreenFromCb, 139, -1}, {"GreenFromCb", GreenFromCb, 255, -12},
        {"GreenFromCr", GreenFromCr, 0, 26}, {"GreenFromCr", GreenFromCr, 132, 0},
        {"GreenFromCr", GreenFromCr, 133, -1}, {"GreenFromCr", GreenFromCr, 255, -25},
        {"BlueFromCb", BlueFromCb, 0, -64}, {"BlueFromCb", BlueFromCb, 1, -64}, {"BlueFromCb", BlueFromCb, 129, 0},
        {"BlueFromCb", BlueFromCb, 130, 1}, {"BlueFromCb", BlueFromCb, 255, 64},
        // Where 255/219, 0.392 and 2.017 would differ.
        {"Luma", Luma, 150, 38},        {"Luma", Luma, 205, 54},        {"Luma", Luma, 229, 61},
        {"GreenFromCb", GreenFromCb, 36, 8}, {"GreenFromCb", GreenFromCb, 220, -8},
        {"BlueFromCb", BlueFromCb, 11, -59}, {"BlueFromCb", BlueFromCb, 241, 57},
    };
    for (const Case &c : cases) EXPECT_EQ(c.entry(c.index), c.value) << c.table << "[" << int(c.index) << "]";
}

using test::YuvPixel;
constexpr auto &kPixels = test::kYuvPixels;

struct Yuv {
    const ConverterEntry *converter;
    const char *name;
    bool crFirst;
    size_t outputBytes;
    uint32_t YuvPixel::*pixel;
};

constexpr Yuv kYuv420ToRgb24{&ConvertYuv420ToRgb24, "Yuv420ToRgb24", false, 3, &YuvPixel::rgb24};
constexpr Yuv kYv12ToRgb24{&ConvertYv12ToRgb24, "Yv12ToRgb24", true, 3, &YuvPixel::rgb24};
constexpr Yuv kAllYuv[] = {
    {&ConvertYuv420ToRgb555, "Yuv420ToRgb555", false, 2, &YuvPixel::rgb555},
    {&ConvertYuv420ToRgb565, "Yuv420ToRgb565", false, 2, &YuvPixel::rgb565},
    kYuv420ToRgb24,
    {&ConvertYv12ToRgb555, "Yv12ToRgb555", true, 2, &YuvPixel::rgb555},
    {&ConvertYv12ToRgb565, "Yv12ToRgb565", true, 2, &YuvPixel::rgb565},
    kYv12ToRgb24,
};

uint32_t Pixel(const Yuv &yuv, const std::vector<uint8_t> &pixels, size_t k) {
    return yuv.outputBytes == 3 ? test::Rgb24(pixels, k) : test::Word(pixels, k);
}

uint32_t Sentinel(const Yuv &yuv) { return yuv.outputBytes == 3 ? test::kSentinelRgb24 : test::kSentinelWord; }

// Bytes the converter must not read: a luma sample near white, and the gap
// left between the chroma planes by an odd size.
constexpr uint8_t kUnread = 0xEE;

// A w x h frame in the converter's plane order: luma at 0, the first chroma
// plane at w x h, the second at w x h + w x h / 4, chroma rows w / 2 apart,
// ending at the last chroma byte read. Block (j, i) holds the samples of
// blocks[j x (w / 2) + i].
std::vector<uint8_t> BlockFrame(const Yuv &yuv, uint32_t w, uint32_t h, const std::vector<YuvPixel> &blocks) {
    const uint32_t pairs = w / 2, rowPairs = h / 2;
    const uint32_t first = w * h, second = first + w * h / 4;
    std::vector<uint8_t> frame(second + pairs * rowPairs, kUnread);
    for (uint32_t j = 0; j < rowPairs; ++j)
        for (uint32_t i = 0; i < pairs; ++i) {
            const YuvPixel &block = blocks.at(j * pairs + i);
            for (uint32_t r : {2 * j, 2 * j + 1})
                for (uint32_t c : {2 * i, 2 * i + 1}) frame[r * w + c] = block.y;
            frame[(yuv.crFirst ? first : second) + j * pairs + i] = block.cr;
            frame[(yuv.crFirst ? second : first) + j * pairs + i] = block.cb;
        }
    return frame;
}

std::vector<uint8_t> Convert(const Yuv &yuv, const std::vector<uint8_t> &source, int32_t w, int32_t h) {
    // The palette is never read: null.
    return ConvertGuarded(WidestRunnable(*yuv.converter), source, nullptr, w, h, size_t(w) * h * yuv.outputBytes);
}

TEST(YuvConverters, PixelValues) {
    for (const Yuv &yuv : kAllYuv)
        for (const YuvPixel &p : kPixels) {
            const std::vector<uint8_t> output = Convert(yuv, BlockFrame(yuv, 2, 2, {p}), 2, 2);
            for (size_t k = 0; k < 4; ++k)
                EXPECT_EQ(Pixel(yuv, output, k), p.*yuv.pixel)
                    << yuv.name << " Y " << int(p.y) << " Cb " << int(p.cb) << " Cr " << int(p.cr) << " pixel " << k;
        }
}

TEST(YuvConverters, OrientationMirrorsColumnsOnly) {
    const std::vector<uint8_t> source{16, 82, 128, 235, 235, 128, 82, 16, 128, 128, 128, 128};
    const std::vector<uint8_t> expected{
        0xF8, 0xF8, 0xF8, 0x80, 0x80, 0x80, 0x48, 0x48, 0x48, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x48, 0x48, 0x48, 0x80, 0x80, 0x80, 0xF8, 0xF8, 0xF8,
    };
    for (const Yuv &yuv : {kYuv420ToRgb24, kYv12ToRgb24}) EXPECT_EQ(Convert(yuv, source, 4, 2), expected) << yuv.name;
}

// Output pixel (r, c) shows source pixel (r, W - 1 - c) for every whole
// 2 x 2 block; an odd width leaves output column 0 alone, an odd height the
// last row. Distinct chroma per block shows where each plane and chroma row
// is read from (for 5 x 4: planes at 20 and 25, rows 2 bytes apart).
TEST(YuvConverters, BlocksLandMirroredAndOddEdgesKeepTheirContents) {
    struct Size { uint32_t w, h; };
    const Size sizes[] = {{2, 2}, {4, 2}, {5, 4}, {4, 3}, {5, 5}, {6, 4}, {7, 3}, {3, 6}};
    for (const Yuv &yuv : kAllYuv)
        for (const Size &size : sizes) {
            const uint32_t pairs = size.w / 2, rowPairs = size.h / 2;
            std::vector<YuvPixel> blocks;
            for (uint32_t b = 0; b < pairs * rowPairs; ++b) blocks.push_back(kPixels[(b * 5 + 3) % std::size(kPixels)]);
            const std::vector<uint8_t> output =
                Convert(yuv, BlockFrame(yuv, size.w, size.h, blocks), int32_t(size.w), int32_t(size.h));
            for (uint32_t r = 0; r < size.h; ++r)
                for (uint32_t c = 0; c < size.w; ++c) {
                    const uint32_t x = size.w - 1 - c;
                    const bool converted = r < 2 * rowPairs && x < 2 * pairs;
                    const uint32_t expected =
                        converted ? blocks[(r / 2) * pairs + x / 2].*yuv.pixel : Sentinel(yuv);
                    ASSERT_EQ(Pixel(yuv, output, r * size.w + c), expected)
                        << yuv.name << " " << size.w << "x" << size.h << " row " << r << " column " << c;
                }
        }
}

// Heights below 2 and widths below 2 have no whole block: nothing is
// written, and the source holds only the bytes up to the second plane.
TEST(YuvConverters, FramesWithoutWholeBlocksWriteNothing) {
    struct Size { uint32_t w, h; };
    const Size sizes[] = {{4, 1}, {7, 1}, {4, 0}, {0, 0}, {1, 1}, {1, 2}, {1, 5}, {0, 4}};
    for (const Yuv &yuv : kAllYuv)
        for (const Size &size : sizes) {
            const std::vector<uint8_t> source = BlockFrame(yuv, size.w, size.h, {});
            const size_t bytes = size_t(size.w) * size.h * yuv.outputBytes + 64;
            EXPECT_EQ(test::PixelBufferAfter(WidestRunnable(*yuv.converter), source.data(), nullptr, int32_t(size.w),
                                             int32_t(size.h), bytes),
                      std::vector<uint8_t>(bytes, test::kSentinel))
                << yuv.name << " " << size.w << "x" << size.h;
        }
}

// More row pairs than a 16-bit counter holds.
TEST(YuvConverters, TallFrameIsConvertedToTheLastRow) {
    constexpr uint32_t w = 2, h = 2 * 65537;
    const YuvPixel white = kPixels[3];
    for (const Yuv &yuv : {kAllYuv[0], kYv12ToRgb24}) {
        const std::vector<uint8_t> output =
            Convert(yuv, BlockFrame(yuv, w, h, std::vector<YuvPixel>(h / 2, white)), w, h);
        for (size_t k = 0; k < size_t(w) * h; ++k) ASSERT_EQ(Pixel(yuv, output, k), white.*yuv.pixel) << yuv.name << " " << k;
    }
}

}  // namespace
}  // namespace qnvfw
