// The SIMD versions of the composite scalers against the scalar ones (the
// steps in their listed order), byte for byte over the whole enlarged frame,
// in buffers that fault on any access outside the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scale/scaler_table.h"
#include "simd_support.h"

namespace qnvfw {
namespace {

using test::Fence;
using test::FencedBytes;

struct ScalerCase {
    std::string name;
    int bytesPerPixel;
    int factor;
    const RoutineEntry<FrameScaler> *entry;
};

// The composite scalers of the table, named by format and factor
// (Rgb565By4); factor 1 does nothing to compare.
std::vector<ScalerCase> ScalerCases() {
    std::vector<ScalerCase> cases;
    for (const ScalerRow &row : ScalerTable)
        if (row.factor != 1)
            cases.push_back({std::string(test::FormatName(row.format)) + "By" + std::to_string(row.factor),
                             BitsPerPixel(row.format) / 8, row.factor, row.scaler});
    return cases;
}

using Param = std::tuple<ScalerCase, SimdTier>;

class SimdScaler : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (!CanRunSimdTier(tier())) GTEST_SKIP() << "this processor has no " << SimdTierName(tier());
    }
    const ScalerCase &scaler() const { return std::get<0>(GetParam()); }
    SimdTier tier() const { return std::get<1>(GetParam()); }

    size_t FrameBytes(int32_t w, int32_t h) const {
        return size_t(scaler().factor) * scaler().factor * w * h * scaler().bytesPerPixel;
    }

    // The enlarged frame that `routine` leaves when the buffer holds `start`.
    static std::vector<uint8_t> Run(FrameScaler routine, const std::vector<uint8_t> &start, int32_t w, int32_t h,
                                    Fence fence) {
        FencedBytes buffer(start.size(), fence);
        buffer.Fill(start);
        CaptureBuffer slot{};
        slot.pixels = buffer.data();
        routine(&slot, w, h);
        return buffer.Bytes();
    }

    // Scalar and SIMD on the same buffer contents, fenced after and before.
    void ExpectSameAsScalar(const std::vector<uint8_t> &start, int32_t w, int32_t h) {
        const std::vector<uint8_t> expected = Run(scaler().entry->scalar, start, w, h, Fence::After);
        const FrameScaler routine = TierVersion(*scaler().entry, tier());
        for (Fence fence : {Fence::After, Fence::Before})
            EXPECT_EQ(test::FirstDifference(expected, Run(routine, start, w, h, fence)), "")
                << w << " x " << h << (fence == Fence::After ? ", fenced after" : ", fenced before");
    }
};

// Widths around every vector size and the usual frame widths; heights of
// one, two and odd row counts. The buffer's bytes beyond the capture frame
// are noise too: a step must not depend on them.
TEST_P(SimdScaler, RandomFramesMatchScalar) {
    constexpr int32_t widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 31, 32, 33, 34, 63, 64, 65,
                                  100, 159, 160, 161, 319, 320, 321, 639, 640, 641};
    constexpr int32_t heights[] = {1, 2, 3, 4, 7};
    uint32_t seed = 1;
    for (int32_t w : widths)
        for (int32_t h : heights) ExpectSameAsScalar(test::Noise(FrameBytes(w, h), seed++), w, h);
}

// A de Bruijn sequence of order 2 over `symbols` values: every ordered pair
// of values occurs once among its neighbours.
std::vector<uint32_t> DeBruijnPairs(uint32_t symbols) {
    std::vector<uint32_t> sequence;
    // Each value v is followed by every value from v to the top, then by
    // every value below it in turn: the Lyndon words of length 1 and 2.
    for (uint32_t a = 0; a < symbols; ++a) {
        sequence.push_back(a);
        for (uint32_t b = a + 1; b < symbols; ++b) {
            sequence.push_back(a);
            sequence.push_back(b);
        }
    }
    sequence.push_back(0);  // closes the cycle, so the pairs ending in 0 appear
    return sequence;
}

// Every pair of values of each colour component meets in an average, across
// (neighbours in a row) and down (row 0 over row 1), with bit 15 of RGB555 in
// all four combinations. Components never mix in an average, so this covers
// each format's whole domain of averages.
TEST_P(SimdScaler, EveryComponentPairAveragesAsScalar) {
    const int p = scaler().bytesPerPixel;
    const std::vector<uint32_t> values = DeBruijnPairs(p == 3 ? 256 : 64);
    const int32_t w = int32_t(values.size()) - 1, h = 2;
    std::vector<uint8_t> start = test::Noise(FrameBytes(w, h), 7);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t x = 0; x < w; ++x) {
            // Row 1 runs one step ahead, so each column pairs neighbours too.
            const uint32_t v = values[x + row];
            uint8_t *pixel = start.data() + (size_t(row) * w + x) * p;
            if (p == 3) {
                pixel[0] = uint8_t(v);
                pixel[1] = uint8_t(v + 85);
                pixel[2] = uint8_t(v + 170);
            } else {
                // Six bits of green, five of red and blue (bit 15 of RGB565
                // is red's top bit, of RGB555 the colourless one).
                const uint32_t word = (v & 31) | (v & 63) << 5 | (v & 31) << 11 |
                                      ((x >> row) & 1) << 15;
                pixel[0] = uint8_t(word);
                pixel[1] = uint8_t(word >> 8);
            }
        }
    ExpectSameAsScalar(start, w, h);
}

INSTANTIATE_TEST_SUITE_P(Tiers, SimdScaler,
                         ::testing::Combine(::testing::ValuesIn(ScalerCases()), ::testing::ValuesIn(test::SimdTiers)),
                         [](const ::testing::TestParamInfo<Param> &param) {
                             return std::get<0>(param.param).name + "_" + SimdTierName(std::get<1>(param.param));
                         });

}  // namespace
}  // namespace qnvfw
