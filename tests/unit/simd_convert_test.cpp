// The SIMD versions of the converters against the scalar ones, byte for
// byte over the whole output buffer (the bytes a converter leaves alone
// included), with the source and the output each ending at, or starting
// after, an inaccessible page; and over the whole domain of each pixel rule.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "convert/camera_converters.h"
#include "convert/converter_table.h"
#include "records/format_table.h"
#include "records/mode_limits.h"
#include "row_padding.h"
#include "simd_support.h"

namespace qnvfw {
namespace {

using test::Fence;
using test::FencedBytes;

struct ConverterCase {
    std::string name;
    int32_t input, output;
    const RoutineEntry<FrameConverter> *entry;
    uint32_t fourcc = 0;  // the camera format, for the camera converters (input 0)
};

// The bytes of the source frame the converter may read.
uint32_t SourceBytes(const ConverterCase &c, int32_t w, int32_t h) {
    return c.fourcc ? FrameBytesOf(*FormatOfFourcc(c.fourcc), w, h) : InputFrameBytes(c.input, w, h);
}

bool IsPlanar(int32_t input) {
    return input == PixelFormatYV12 || input == PixelFormatI420 || input == PixelFormatIYUV;
}

// One case per converter of the table, named by the formats of the first
// row that names it (I420 and IYUV share theirs); only those with packed
// input when `packedOnly`.
std::vector<ConverterCase> ConverterCases(bool packedOnly) {
    std::vector<ConverterCase> cases;
    for (const ConverterRow &row : ConverterTable) {
        bool named = false;
        for (const ConverterCase &c : cases) named = named || c.entry == row.converter;
        if (!named && (!packedOnly || !IsPlanar(row.input)))
            cases.push_back({test::FormatPairName(row.input, row.output), row.input, row.output, row.converter});
    }
    return cases;
}

// "Yuy2": a camera format in a test name.
std::string FourccName(uint32_t fourcc) {
    std::string name;
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = char(fourcc >> shift);
        name += shift ? char(std::tolower(c)) : c;
    }
    return name;
}

// One case per row of the camera table; only Y800's, the packed camera
// format with a pixel a byte, when `greyOnly`.
std::vector<ConverterCase> CameraCases(bool greyOnly) {
    std::vector<ConverterCase> cases;
    for (const CameraConverterRow &row : CameraConverterTable)
        if (!greyOnly || row.fourcc == FourccY800)
            cases.push_back({FourccName(row.fourcc) + "To" + test::FormatName(row.output), 0, row.output,
                             row.converter, row.fourcc});
    return cases;
}

using Param = std::tuple<ConverterCase, SimdTier>;

class SimdConverter : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (!CanRunSimdTier(tier())) GTEST_SKIP() << "this processor has no " << SimdTierName(tier());
    }
    const ConverterCase &converter() const { return std::get<0>(GetParam()); }
    SimdTier tier() const { return std::get<1>(GetParam()); }
    FrameConverter Simd() const { return TierVersion(*converter().entry, tier()); }
    size_t OutputBytes(int32_t w, int32_t h) const { return size_t(w) * h * (BitsPerPixel(converter().output) / 8); }

    // The output buffer after `routine` converted `source`, both in fenced
    // buffers of exactly their size; the output starts as `start`.
    static std::vector<uint8_t> Run(FrameConverter routine, const std::vector<uint8_t> &source,
                                    const std::vector<uint8_t> &start, const uint32_t *palette, int32_t w, int32_t h,
                                    Fence fence) {
        FencedBytes in(source.size(), fence), out(start.size(), fence);
        in.Fill(source);
        out.Fill(start);
        CaptureBuffer slot{};
        slot.pixels = out.data();
        routine(&slot, in.data(), palette, w, h);
        return out.Bytes();
    }

    // The rows' padding holds one marker for the scalar run and another for
    // the SIMD ones, so a tier that passes padding on differs.
    void ExpectSameAsScalar(std::vector<uint8_t> source, const uint32_t *palette, int32_t w, int32_t h,
                            uint32_t seed, std::initializer_list<Fence> fences = {Fence::After, Fence::Before}) {
        const std::vector<uint8_t> start = test::Noise(OutputBytes(w, h), seed);
        test::MarkRowPadding(source, converter().input, w, h, 0x00);
        const std::vector<uint8_t> expected =
            Run(converter().entry->scalar, source, start, palette, w, h, Fence::After);
        test::MarkRowPadding(source, converter().input, w, h, 0xFF);
        for (Fence fence : fences)
            EXPECT_EQ(test::FirstDifference(expected, Run(Simd(), source, start, palette, w, h, fence)), "")
                << w << " x " << h << (fence == Fence::After ? ", fenced after" : ", fenced before");
    }
};

// A palette whose entries' unused top bits are set too: they must not show.
std::vector<uint32_t> NoisePalette() {
    const std::vector<uint8_t> bytes = test::Noise(256 * 4, 99);
    std::vector<uint32_t> palette(256);
    for (size_t i = 0; i < 256; ++i)
        palette[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 | uint32_t(bytes[4 * i + 3]) << 24;
    return palette;
}

// Widths around every vector and block size, every amount of row padding
// and the usual frame widths, odd and even heights; zero-sized frames write
// nothing on every tier.
TEST_P(SimdConverter, RandomFramesMatchScalar) {
    constexpr int32_t widths[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   9,   15,  16,  17,  18,  30,  31,  32, 33,
                                  34, 35, 47, 48, 49, 63, 64, 65, 66, 67, 96, 159, 160, 161, 639, 640, 641};
    constexpr int32_t heights[] = {0, 1, 2, 3, 4, 5};
    const std::vector<uint32_t> palette = NoisePalette();
    uint32_t seed = 1;
    for (int32_t w : widths)
        for (int32_t h : heights) {
            const std::vector<uint8_t> source = test::Noise(SourceBytes(converter(), w, h), seed++);
            ExpectSameAsScalar(source, palette.data(), w, h, seed++);
        }
}

class SimdPackedConverter : public SimdConverter {};

// Every value of the source pixel's domain, in one frame whose rows are
// long enough for every tier's widest block: the 65,536 words of RGB555, the
// 256 palette indices, the 256 bytes of four-bit grey, the 256 levels of
// Y800, and for RGB24, whose rules take each channel on its own, every value
// of each channel with the three channels different.
TEST_P(SimdPackedConverter, EverySourcePixelValueAsScalar) {
    std::vector<uint8_t> source;
    int32_t w = 256, h = 1;
    if (converter().fourcc == FourccY800)
        for (uint32_t v = 0; v < 256; ++v) source.push_back(uint8_t(v));
    switch (converter().input) {
    case PixelFormatRgb555:
        h = 256;
        for (uint32_t v = 0; v < 65536; ++v) source.insert(source.end(), {uint8_t(v), uint8_t(v >> 8)});
        break;
    case PixelFormatRgb24:
        for (uint32_t v = 0; v < 256; ++v) source.insert(source.end(), {uint8_t(v), uint8_t(255 - v), uint8_t(v ^ 0xA5)});
        break;
    case PixelFormatPalette8:
        for (uint32_t v = 0; v < 256; ++v) source.push_back(uint8_t(v));
        break;
    case PixelFormatGrey4:
        w = 512;
        for (uint32_t v = 0; v < 256; ++v) source.push_back(uint8_t(v));
        break;
    }
    const std::vector<uint32_t> palette = NoisePalette();
    ExpectSameAsScalar(source, palette.data(), w, h, 5);
}

std::string CaseName(const ::testing::TestParamInfo<Param> &param) {
    return std::get<0>(param.param).name + "_" + SimdTierName(std::get<1>(param.param));
}

INSTANTIATE_TEST_SUITE_P(Tiers, SimdConverter,
                         ::testing::Combine(::testing::ValuesIn(ConverterCases(false)),
                                            ::testing::ValuesIn(test::SimdTiers)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(CameraTiers, SimdConverter,
                         ::testing::Combine(::testing::ValuesIn(CameraCases(false)),
                                            ::testing::ValuesIn(test::SimdTiers)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Tiers, SimdPackedConverter,
                         ::testing::Combine(::testing::ValuesIn(ConverterCases(true)),
                                            ::testing::ValuesIn(test::SimdTiers)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(CameraTiers, SimdPackedConverter,
                         ::testing::Combine(::testing::ValuesIn(CameraCases(true)),
                                            ::testing::ValuesIn(test::SimdTiers)),
                         CaseName);

// All 16,777,216 (Y, Cb, Cr) triples through each packer on each tier: one
// 512 x 128 frame per Cr, block (row pair j, column pair i) with Cb = i and
// luma 4j to 4j + 3, so that every (Y, Cb) pair meets that Cr once. The YV12
// converters run the same row pairs with the planes swapped, which the
// random frames cover.
TEST(SimdYuvPackers, EveryTripleAsScalar) {
    constexpr int32_t w = 512, h = 128;
    std::vector<uint8_t> source(InputFrameBytes(PixelFormatI420, w, h));
    for (int32_t row = 0; row < h; ++row)
        for (int32_t column = 0; column < w; ++column)
            source[size_t(row) * w + column] = uint8_t(4 * (row / 2) + 2 * (row % 2) + column % 2);
    uint8_t *const cb = source.data() + w * h, *const cr = cb + w * h / 4;
    for (int32_t i = 0; i < w * h / 4; ++i) cb[i] = uint8_t(i % (w / 2));
    for (const ConverterRow &row : ConverterTable) {
        if (row.input != PixelFormatI420) continue;
        const int32_t output = row.output;
        std::vector<uint8_t> expected(size_t(w) * h * (BitsPerPixel(output) / 8)), actual(expected.size());
        CaptureBuffer slot{};
        for (int32_t crValue = 0; crValue < 256; ++crValue) {
            std::fill(cr, cr + w * h / 4, uint8_t(crValue));
            slot.pixels = expected.data();
            row.converter->scalar(&slot, source.data(), nullptr, w, h);
            for (SimdTier tier : test::SimdTiers) {
                if (!CanRunSimdTier(tier)) continue;
                slot.pixels = actual.data();
                TierVersion(*row.converter, tier)(&slot, source.data(), nullptr, w, h);
                ASSERT_EQ(test::FirstDifference(expected, actual), "")
                    << test::FormatPairName(row.input, output) << ", " << SimdTierName(tier) << ", Cr " << crValue;
            }
        }
    }
}

// The same for the camera formats: in each frame one V, U the chroma
// pair's column and the luma the row's, so that every (Y, U) pair meets
// that V once. YUY2 and UYVY: 512 x 128, luma 2r and 2r + 1 in row r.
// NV12: as I420 above, U and V interleaved.
TEST(SimdCameraPackers, EveryTripleAsScalar) {
    constexpr uint32_t w = 512, h = 128, pairs = w / 2;
    for (const CameraConverterRow &row : CameraConverterTable) {
        const bool nv12 = row.fourcc == FourccNv12, uyvy = row.fourcc == FourccUyvy;
        if (!nv12 && !uyvy && row.fourcc != FourccYuy2) continue;
        std::vector<uint8_t> source(FrameBytesOf(*FormatOfFourcc(row.fourcc), w, h));
        std::vector<uint8_t> expected(size_t(w) * h * (BitsPerPixel(row.output) / 8)), actual(expected.size());
        CaptureBuffer slot{};
        for (uint32_t v = 0; v < 256; ++v) {
            for (uint32_t r = 0; r < h; ++r)
                for (uint32_t i = 0; i < pairs; ++i) {
                    const uint8_t luma0 = nv12 ? uint8_t(4 * (r / 2) + 2 * (r % 2)) : uint8_t(2 * r);
                    const uint8_t luma[2] = {luma0, uint8_t(luma0 + 1)};
                    if (nv12) {
                        source[r * w + 2 * i] = luma[0];
                        source[r * w + 2 * i + 1] = luma[1];
                        if (r % 2 == 0) {
                            source[w * h + (r / 2) * w + 2 * i] = uint8_t(i);
                            source[w * h + (r / 2) * w + 2 * i + 1] = uint8_t(v);
                        }
                        continue;
                    }
                    uint8_t *block = source.data() + size_t(r) * 2 * w + 4 * i;
                    const uint8_t bytes[4] = {luma[0], uint8_t(i), luma[1], uint8_t(v)};
                    for (int k = 0; k < 4; ++k) block[uyvy ? k ^ 1 : k] = bytes[k];
                }
            slot.pixels = expected.data();
            row.converter->scalar(&slot, source.data(), nullptr, int32_t(w), int32_t(h));
            for (SimdTier tier : test::SimdTiers) {
                if (!CanRunSimdTier(tier)) continue;
                slot.pixels = actual.data();
                TierVersion(*row.converter, tier)(&slot, source.data(), nullptr, int32_t(w), int32_t(h));
                ASSERT_EQ(test::FirstDifference(expected, actual), "")
                    << FourccName(row.fourcc) << "To" << test::FormatName(row.output) << ", " << SimdTierName(tier)
                    << ", V " << v;
            }
        }
    }
}

}  // namespace
}  // namespace qnvfw
