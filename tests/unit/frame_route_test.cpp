// The route open gives a frame: which step, converter and frame bytes each
// format gets, and that a decoded route drops what its decoder cannot read.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/converter_table.h"
#include "decode/mjpg_decoder.h"
#include "jpeg_frames.h"
#include "records/format_table.h"
#include "records/mode_limits.h"
#include "session/frame_route.h"
#include "simd_support.h"

namespace qnvfw {
namespace {

constexpr int32_t kOutputs[] = {PixelFormatRgb555, PixelFormatRgb565, PixelFormatRgb24};

// What a route's step leaves in a slot of noise: the output at capture size.
struct StepRun {
    bool delivered;
    std::vector<uint8_t> pixels;
};

StepRun RunStep(const FrameRoute &route, const std::vector<uint8_t> &frame, int32_t output, int32_t w, int32_t h) {
    // The seed 7 is the one the expected buffers use, so bytes that a conversion leaves alone
    // match as well, and a stray or missing write shows as a difference. An RGB24 frame of 64 x 48
    // takes 64 * 48 * 3 = 9216 bytes.
    StepRun run{false, test::Noise(size_t(w) * h * (BitsPerPixel(output) / 8), 7)};
    // Only the pixel pointer is set; the other fields stay zero, so the size has to come from w
    // and h.
    CaptureBuffer slot{};
    slot.pixels = run.pixels.data();
    // The length passed is the vector's own, which lets a caller present a short or overlong frame
    // just by resizing it.
    run.delivered = route.step(route, &slot, frame.data(), uint32_t(frame.size()), nullptr, w, h);
    return run;
}

// The expected side: calls the converter directly, with no route between, on a buffer prepared
// just as RunStep prepares its own.
std::vector<uint8_t> Converted(FrameConverter converter, const uint8_t *source, int32_t output, int32_t w, int32_t h) {
    std::vector<uint8_t> pixels = test::Noise(size_t(w) * h * (BitsPerPixel(output) / 8), 7);
    CaptureBuffer slot{};
    slot.pixels = pixels.data();
    converter(&slot, source, nullptr, w, h);
    return pixels;
}

// The host's formats: their served row's converter, every byte it reads.
TEST(FrameRoute, HostFormatsConvertWithTheirServedRow) {
    for (const ConverterRow &row : ConverterTable) {
        // The odd width makes a difference in how the two size calculations round half a row
        // visible.
        const FrameRoute route = PlanFrameRoute(FormatOfCode(row.input), row.output, 33, 6);
        ASSERT_NE(route.step, nullptr) << row.input << " to " << row.output;
        EXPECT_EQ(route.converter, FindConverter(row.input, row.output));
        EXPECT_EQ(route.frameBytes, InputFrameBytes(row.input, 33, 6));
        EXPECT_EQ(route.decoder, nullptr);
        // Converting needs nothing opened.
        FrameRoute opened = route;
        // The limit of 0 bytes must not matter here, as no decoder is created that would need it.
        EXPECT_TRUE(OpenFrameRoute(opened, 33, 6, 0));
        EXPECT_EQ(opened.decoder, nullptr);
    }
}

TEST(FrameRoute, CameraFormatsConvertTheWholeFrame) {
    for (uint32_t fourcc :
         {FourccYuy2, FourccYuyv, FourccUyvy, FourccNv12, FourccIyuv, FourccY800, FourccGrey, FourccY8})
        for (int32_t output : kOutputs) {
            const FormatFacts &format = *FormatOfFourcc(fourcc);
            const FrameRoute route = PlanFrameRoute(format, output, 64, 48);
            ASSERT_NE(route.step, nullptr) << std::hex << fourcc << std::dec << " to " << output;
            EXPECT_EQ(route.frameBytes, FrameBytesOf(format, 64, 48));
            // Exactly the planned number of bytes, with the fourcc as seed so that formats get
            // different noise.
            const std::vector<uint8_t> frame = test::Noise(route.frameBytes, fourcc);
            const StepRun run = RunStep(route, frame, output, 64, 48);
            EXPECT_TRUE(run.delivered);
            EXPECT_EQ(run.pixels, Converted(FindFrameConverter(format, output), frame.data(), output, 64, 48));
        }
}

TEST(FrameRoute, UnservedPairsHaveNoStep) {
    struct Case { const FormatFacts &format; int32_t output; };
    const Case cases[] = {
        {FormatOfCode(PixelFormatRgb24), PixelFormatRgb32}, {FormatOfCode(PixelFormatRgb565), PixelFormatRgb24},
        {FormatOfCode(4), PixelFormatRgb555},               {FormatOfCode(0), PixelFormatRgb24},
        {*FormatOfFourcc(FourccYuy2), PixelFormatPalette8}, {*FormatOfFourcc(FourccMjpg), PixelFormatRgb32},
    };
    for (const Case &c : cases) {
        const FrameRoute route = PlanFrameRoute(c.format, c.output, 64, 48);
        // The null step is what marks a pair as refused. A null converter alone does not, since a
        // served MJPG route has none either.
        EXPECT_EQ(route.step, nullptr) << c.format.code << " " << std::hex << c.format.fourcc;
        EXPECT_EQ(route.converter, nullptr);
    }
}

// MJPG: decoded at the frame's own length, its bands converted into the
// slot by the output's band routines; a frame the decoder refuses is
// dropped.
TEST(FrameRoute, MjpgDecodesInBandsIntoTheSlot) {
    constexpr int32_t w = 64, h = 48;
    const std::vector<uint8_t> jpeg = vcam::EncodeJpeg(vcam::MakeTestPattern(w, h, 12));
    // A second decoder with the same size and limit as the route's, shared by all three outputs
    // and closed after the loop.
    MjpgDecoder *reference = OpenMjpgDecoder(w, h, w * h * 2);
    ASSERT_NE(reference, nullptr);
    const FormatFacts &mjpg = *FormatOfFourcc(FourccMjpg);
    for (int32_t output : kOutputs) {
        std::vector<uint8_t> expected = test::Noise(size_t(w) * h * (BitsPerPixel(output) / 8), 7);
        // Points into the expected buffer, which must therefore keep its storage until the decode
        // below has finished.
        JpegBandTarget target{FindJpegRowRoutines(output), expected.data(), uint32_t(w)};
        ASSERT_TRUE(DecodeMjpgFrame(reference, jpeg.data(), uint32_t(jpeg.size()), ConvertJpegBand, &target));
        FrameRoute route = PlanFrameRoute(mjpg, output, w, h);
        ASSERT_NE(route.step, nullptr) << output;
        EXPECT_EQ(route.converter, nullptr);
        // Compressed frames vary in length, so the plan names no fixed byte count.
        EXPECT_EQ(route.frameBytes, 0u);
        EXPECT_EQ(route.decoder, nullptr);
        // Planning leaves the decoder null; opening creates it, and has to come before the step is
        // run.
        ASSERT_TRUE(OpenFrameRoute(route, w, h, w * h * 2));
        ASSERT_NE(route.decoder, nullptr);
        const StepRun run = RunStep(route, jpeg, output, w, h);
        EXPECT_TRUE(run.delivered);
        EXPECT_EQ(run.pixels, expected) << output;

        const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
        // Only the refusal is checked, not the pixels: bands decoded before the cut may already be
        // in the slot.
        const StepRun dropped = RunStep(route, cut, output, w, h);
        EXPECT_FALSE(dropped.delivered);
        // More than the largest frame the open allowed.
        std::vector<uint8_t> padded = jpeg;
        // The limit is 64 * 48 * 2 = 6144 bytes, so this frame is one byte over. The picture
        // itself is still whole, followed by zeros, which leaves the length as the reason to
        // refuse it; that holds while the encoded picture is shorter than 6145 bytes, as resize
        // would otherwise cut it.
        padded.resize(w * h * 2 + 1);
        EXPECT_FALSE(RunStep(route, padded, output, w, h).delivered);
        // Each pass opened its own decoder, so each pass closes it. Closing clears the decoder but
        // keeps the step, leaving the plan in place.
        CloseFrameRoute(route);
        EXPECT_EQ(route.decoder, nullptr);
        EXPECT_NE(route.step, nullptr);
    }
    CloseMjpgDecoder(reference);
}

}  // namespace
}  // namespace qnvfw
