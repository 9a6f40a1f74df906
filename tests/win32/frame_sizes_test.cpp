// Frames at the edges of the sizes served, through the entry points: a
// capture size of 1 at each factor, planar YUV one pixel wide, and heights
// of 131,072 and more, served when their buffers fit 32-bit arithmetic and
// refused otherwise. Frames come fenced, so a read past their end faults
// and DeviceTest raises it.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "convert/palette.h"
#include "device_harness.h"
#include "records/mode_limits.h"

namespace qnvfw_test {
namespace {

struct SizeCase {
    const char *name;
    int32_t input;
    int32_t output;
    int32_t width;
    int32_t height;
    int32_t factor;
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

class EdgeSize : public ConnectedDevice, public ::testing::WithParamInterface<SizeCase> {
protected:
    // Delivers one fenced frame and reads it; no fault may be raised.
    CaptureBuffer *DeliverAndRead(const std::vector<uint8_t> &source) {
        VcamSetFrame(source.data(), uint32_t(source.size()), uint32_t(source.size()));
        EXPECT_EQ(Deliver(1), 1u);
        const TestResult result = TestDevice(device);
        EXPECT_FALSE(result.raised) << std::hex << result.exceptionCode;
        EXPECT_EQ(result.ready, 1);
        CaptureBuffer *frame = nullptr;
        EXPECT_EQ(Api().read(device, &frame), DeviceErrorNone);
        return frame;
    }
};

// Two frames into the same slot: the second lands on what the first left,
// so the pixels a converter does not write are known too.
TEST_P(EdgeSize, IsServedWithinTheFrameAndSlot) {
    const SizeCase &c = GetParam();
    const std::vector<uint8_t> format = FormatBlock(c.width, c.height, 8, 256);
    VcamSetFormat(format.data(), uint32_t(format.size()));
    CaptureMode mode = Mode(c.input, c.output, c.width, c.height, c.factor);
    ASSERT_EQ(Api().querySupport(0, &mode), 1);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    qnvfw::PaletteTable palette{};
    DeviceErrorCode error = DeviceErrorNone;
    if (c.input == PixelFormatPalette8) {
        ASSERT_TRUE(qnvfw::TranslateColourTable(format.data(), uint32_t(format.size()), c.output, palette, error));
    }
    VcamSetFencedFrame(1);

    const uint32_t frameBytes = qnvfw::InputFrameBytes(c.input, c.width, c.height);
    CaptureBuffer *first = DeliverAndRead(Pattern(frameBytes, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, c.width * c.factor);
    EXPECT_EQ(first->height, c.height * c.factor);
    const std::vector<uint8_t> before = PixelsOf(*first);
    first->inUse = 0;

    const std::vector<uint8_t> source = Pattern(frameBytes, 2);
    CaptureBuffer *second = DeliverAndRead(source);
    ASSERT_EQ(second, first);
    EXPECT_TRUE(PixelsOf(*second) == ExpectedFrame(mode, source, palette.entries, before));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EdgeSize,
    ::testing::Values(SizeCase{"Rgb24ToRgb565OnePixelBy1", 6, 3, 1, 1, 1},
                      SizeCase{"Rgb555ToRgb24OnePixelBy2", 2, 6, 1, 1, 2},
                      SizeCase{"Palette8ToRgb555OnePixelBy4", 1, 2, 1, 1, 4},
                      SizeCase{"Rgb24ToRgb24OnePixelBy4", 6, 6, 1, 1, 4},
                      // A four-bit grey pixel of its own needs two; one pixel reads no byte.
                      SizeCase{"Grey4ToRgb24OnePixelBy2", 11, 6, 1, 1, 2},
                      // Planar 4:2:0 converts whole 2 x 2 blocks only.
                      SizeCase{"Yv12ToRgb565OnePixelBy1", 8, 3, 1, 1, 1},
                      SizeCase{"I420ToRgb555OneWideBy1", 9, 2, 1, 2, 1},
                      SizeCase{"Yv12ToRgb24OneWideBy2", 8, 6, 1, 7, 2},
                      SizeCase{"IyuvToRgb565OneWideBy4", 10, 3, 1, 64, 4},
                      SizeCase{"Rgb24ToRgb24TallBy4", 6, 6, 1, 131072, 4},
                      SizeCase{"Yv12ToRgb24TallBy2", 8, 6, 2, 131072, 2},
                      SizeCase{"I420ToRgb565TallerBy1", 9, 3, 4, 262145, 1},
                      SizeCase{"Grey4ToRgb555TallBy1", 11, 2, 2, 131073, 1}),
    ByName());

struct RefusedCase {
    const char *name;
    CaptureMode mode;
};

void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class EdgeSizeRefused : public ConnectedDevice, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(EdgeSizeRefused, BeforeAnythingIsSetUp) {
    CaptureMode mode = GetParam().mode;
    EXPECT_EQ(Api().querySupport(0, &mode), 0);
    EXPECT_EQ(Api().open(device, &mode), DeviceErrorModeNotSupported);
    EXPECT_EQ(VcamLogCount(), 0u);
    EXPECT_EQ(Stats().windowsCreated, 0u);
}

CaptureMode Negative() {
    CaptureMode mode = Mode(6, 6, 320, 240, 2);
    mode.captureWidth = -320;
    mode.outputWidth = -640;
    return mode;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EdgeSizeRefused,
    ::testing::Values(
        // 24 x 4096 x 131072 bits of slot wrap in 32 bits.
        RefusedCase{"TallAndWide", Mode(6, 6, 4096, 131072)},
        // 16 bits x 1024 x 524288 wrap.
        RefusedCase{"TallBy4", Mode(6, 3, 256, 131072, 4)},
        // The slot fits (16 bits a pixel), the 24-bit captured frame does not.
        RefusedCase{"InputFrameWraps", Mode(6, 3, 16384, 12000)},
        RefusedCase{"HighestHeight", Mode(8, 2, 2, 0x7fffffff)},
        RefusedCase{"NegativeSize", Negative()}, RefusedCase{"ZeroHeight", Mode(2, 2, 64, 0)}),
    ByName());

// The fence works: a driver whose header claims the whole frame but whose
// buffer is a byte short has the converter read into the fence, and the
// fault comes back through DeviceTest with every slot kept.
using FencedFrame = ConnectedDevice;

TEST_F(FencedFrame, AReadPastItsEndFaults) {
    CaptureMode mode = Mode(6, 6, 8, 4);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    VcamSetFencedFrame(1);
    const std::vector<uint8_t> source = Pattern(8 * 4 * 3, 3);
    VcamSetFrame(source.data(), uint32_t(source.size() - 1), uint32_t(source.size()));
    ASSERT_EQ(Deliver(1), 1u);
    const TestResult result = TestDevice(device);
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.exceptionCode, DWORD(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(result.ready, 0);

    VcamSetFrame(source.data(), uint32_t(source.size()), uint32_t(source.size()));
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(Deliver(1), 1u);
        CaptureBuffer *frame = nullptr;
        ASSERT_EQ(Api().read(device, &frame), DeviceErrorNone) << "frame " << i;
    }
}

}  // namespace
}  // namespace qnvfw_test
