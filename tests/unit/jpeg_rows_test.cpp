// The MJPG band converters' rows: the green term as the tiers split it
// against jdcolor.c's for every chroma pair, and every tier's rows against
// the scalar reference, byte for byte over whole output rows, with each
// source row ending right before an inaccessible page (a read past the
// picture's last sample faults) and over every (Y, Cb, Cr) triple. The
// scalar rows are held to libjpeg-turbo's own decode by mjpg_tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/jpeg_band_converters.h"
#include "convert/jpeg_fixed_point.h"
#include "records/records.h"
#include "simd_support.h"

namespace qnvfw {
namespace {

using test::Fence;
using test::FencedBytes;

TEST(JpegTerms, TheSplitGreenTermIsLibjpegsForEveryChromaPair) {
    for (int32_t dCb = -128; dCb < 128; ++dCb)
        for (int32_t dCr = -128; dCr < 128; ++dCr)
            ASSERT_EQ(JpegGreenTermSplit(dCb, dCr), JpegGreenTerm(dCb, dCr)) << dCb << ", " << dCr;
}

constexpr int32_t kOutputs[] = {PixelFormatRgb555, PixelFormatRgb565, PixelFormatRgb24};
constexpr JpegBandLayout kLayouts[] = {JpegBandLayout::Ycc444, JpegBandLayout::Ycc422, JpegBandLayout::Ycc420,
                                       JpegBandLayout::Grey};

const char *LayoutName(JpegBandLayout layout) {
    switch (layout) {
    case JpegBandLayout::Ycc444: return "Ycc444";
    case JpegBandLayout::Ycc422: return "Ycc422";
    case JpegBandLayout::Ycc420: return "Ycc420";
    case JpegBandLayout::Grey: return "Grey";
    case JpegBandLayout::Bgr: break;
    }
    return "Bgr";
}

YccMirrorColumns RowOf(const JpegRowRoutines &r, JpegBandLayout layout) {
    switch (layout) {
    case JpegBandLayout::Ycc444: return r.ycc444;
    case JpegBandLayout::Ycc422: return r.ycc422;
    case JpegBandLayout::Ycc420: return r.ycc420;
    default: return r.grey;
    }
}

uint32_t ChromaSamples(JpegBandLayout layout, uint32_t width) {
    if (layout == JpegBandLayout::Grey) return 0;
    return layout == JpegBandLayout::Ycc444 ? width : (width + 1) / 2;
}

// One row's planes, each exactly as long as the picture's samples and
// ending at an inaccessible page.
struct FencedRow {
    FencedRow(JpegBandLayout layout, uint32_t width, uint32_t seed)
        : luma(width, Fence::After), cb(Chroma(layout, width), Fence::After), cr(Chroma(layout, width), Fence::After),
          cbFar(Chroma(layout, width), Fence::After), crFar(Chroma(layout, width), Fence::After) {
        luma.Fill(test::Noise(luma.size(), seed));
        uint32_t s = seed;
        for (FencedBytes *plane : {&cb, &cr, &cbFar, &crFar}) plane->Fill(test::Noise(plane->size(), ++s * 7919));
    }
    static size_t Chroma(JpegBandLayout layout, uint32_t width) {
        const uint32_t samples = ChromaSamples(layout, width);
        return samples ? samples : 1;
    }
    YccRowSources Sources() { return {luma.data(), cb.data(), cr.data(), cbFar.data(), crFar.data()}; }
    FencedBytes luma, cb, cr, cbFar, crFar;
};

std::vector<uint8_t> Convert(YccMirrorColumns row, const YccRowSources &sources, uint32_t width, uint32_t pixelBytes) {
    std::vector<uint8_t> out(size_t(width) * pixelBytes);
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i * 13 + 5);
    row(sources, out.data(), width, 0, width);
    return out;
}

class JpegRowTiers : public ::testing::TestWithParam<SimdTier> {
protected:
    void SetUp() override {
        if (!CanRunSimdTier(GetParam())) GTEST_SKIP() << "this processor has no " << SimdTierName(GetParam());
    }
};

// Widths around every tier's step and the camera sizes, odd ones among
// them; chroma widths of 3 and up, as narrower rows go to libjpeg.
TEST_P(JpegRowTiers, WriteTheScalarRowsBytes) {
    const uint32_t widths[] = {5,  6,  7,   15,  16,  17,  31,  33,  34,  63,  64,  65,  66,  67, 97,
                               127, 128, 129, 130, 131, 191, 193, 257, 321, 424, 640, 641, 960, 1280, 1920};
    for (int32_t output : kOutputs) {
        const JpegRowRoutines reference = JpegRowRoutinesAt(output, SimdTier::Scalar);
        const JpegRowRoutines tier = JpegRowRoutinesAt(output, GetParam());
        for (JpegBandLayout layout : kLayouts)
            for (uint32_t width : widths) {
                FencedRow row(layout, width, width * 31 + uint32_t(layout));
                const YccRowSources sources = row.Sources();
                const std::vector<uint8_t> expected =
                    Convert(RowOf(reference, layout), sources, width, reference.pixelBytes);
                const std::vector<uint8_t> actual = Convert(RowOf(tier, layout), sources, width, tier.pixelBytes);
                ASSERT_EQ(actual, expected) << LayoutName(layout) << " to " << test::FormatName(output) << ", width "
                                            << width << ": " << test::FirstDifference(expected, actual);
            }
    }
}

// Every luma and chroma triple, as 4:4:4 rows of 256 columns (Y = column,
// Cb and Cr fixed per row), through every output.
TEST_P(JpegRowTiers, WriteTheScalarRowsBytesForEveryTriple) {
    constexpr uint32_t width = 256;
    std::vector<uint8_t> luma(width), cb(width), cr(width);
    for (uint32_t x = 0; x < width; ++x) luma[x] = uint8_t(x);
    for (int32_t output : kOutputs) {
        const JpegRowRoutines reference = JpegRowRoutinesAt(output, SimdTier::Scalar);
        const JpegRowRoutines tier = JpegRowRoutinesAt(output, GetParam());
        for (uint32_t c = 0; c < 65536; ++c) {
            std::fill(cb.begin(), cb.end(), uint8_t(c));
            std::fill(cr.begin(), cr.end(), uint8_t(c >> 8));
            const YccRowSources sources{luma.data(), cb.data(), cr.data(), nullptr, nullptr};
            const std::vector<uint8_t> expected = Convert(reference.ycc444, sources, width, reference.pixelBytes);
            const std::vector<uint8_t> actual = Convert(tier.ycc444, sources, width, tier.pixelBytes);
            ASSERT_EQ(actual, expected) << test::FormatName(output) << ", Cb " << (c & 0xFF) << ", Cr " << (c >> 8)
                                        << ": " << test::FirstDifference(expected, actual);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, JpegRowTiers, ::testing::ValuesIn(test::SimdTiers),
                         [](const auto &param) { return std::string(SimdTierName(param.param)); });

TEST(JpegRowRoutines, ServeTheThreeOutputFormatsOnly) {
    for (int32_t output : kOutputs) {
        const JpegRowRoutines r = FindJpegRowRoutines(output);
        EXPECT_TRUE(r.ycc444 && r.ycc422 && r.ycc420 && r.grey && r.bgr) << output;
    }
    for (int32_t output : {0, int32_t(PixelFormatPalette8), int32_t(PixelFormatYV12)}) {
        const JpegRowRoutines r = FindJpegRowRoutines(output);
        EXPECT_FALSE(r.ycc444 || r.ycc422 || r.ycc420 || r.grey || r.bgr) << output;
    }
}

}  // namespace
}  // namespace qnvfw
