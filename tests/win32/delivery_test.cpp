// Frames delivered by the virtual capture service through a session: which
// frame is kept, the slots, end-to-end pixels against the pixel core's own
// output, short frames and faults on the capture thread.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "convert/palette.h"
#include "device_harness.h"
#include "records/mode_limits.h"
#include "session/capture_device.h"

namespace qnvfw_test {
namespace {

class Delivery : public ConnectedDevice {
protected:
    void Open(const CaptureMode &m) {
        mode = m;
        ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    }

    // Sets a whole frame of the mode's input format and returns its bytes.
    std::vector<uint8_t> SetFrame(uint32_t seed) {
        std::vector<uint8_t> frame =
            Pattern(qnvfw::InputFrameBytes(mode.inputFormat, mode.captureWidth, mode.captureHeight), seed);
        VcamSetFrame(frame.data(), uint32_t(frame.size()), uint32_t(frame.size()));
        return frame;
    }

    CaptureBuffer *Read() {
        CaptureBuffer *frame = nullptr;
        EXPECT_EQ(Api().read(device, &frame), DeviceErrorNone);
        return frame;
    }

    CaptureMode mode{};
    qnvfw::PaletteTable noPalette{};
};

TEST_F(Delivery, KeepsTheFirstFrameUntilRead) {
    Open(Mode(6, 6, 32, 24));
    const std::vector<uint8_t> first = SetFrame(1);
    ASSERT_EQ(Deliver(1), 1u);
    const std::vector<uint8_t> second = SetFrame(2);
    ASSERT_EQ(Deliver(2), 2u);
    EXPECT_EQ(TestDevice(device).ready, 1);
    CaptureBuffer *frame = Read();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->inUse, 1);
    EXPECT_EQ(PixelsOf(*frame), ExpectedFrame(mode, first, noPalette.entries));

    EXPECT_EQ(TestDevice(device).ready, 0);
    ASSERT_EQ(Deliver(1), 1u);
    EXPECT_EQ(TestDevice(device).ready, 1);
    CaptureBuffer *next = Read();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, frame);
    EXPECT_EQ(PixelsOf(*next), ExpectedFrame(mode, second, noPalette.entries));
}

TEST_F(Delivery, NothingPendingLeavesTheOutValue) {
    Open(Mode(6, 6, 32, 24));
    CaptureBuffer *frame = reinterpret_cast<CaptureBuffer *>(0x5a5a);
    EXPECT_EQ(Api().read(device, &frame), DeviceErrorNoFrame);
    EXPECT_EQ(frame, reinterpret_cast<CaptureBuffer *>(0x5a5a));
    EXPECT_EQ(TestDevice(device).ready, 0);
}

TEST_F(Delivery, AHostHoldingEverySlotGetsTwentyFrames) {
    Open(Mode(2, 2, 16, 8));
    std::set<CaptureBuffer *> held;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(Deliver(1), 1u);
        CaptureBuffer *frame = Read();
        ASSERT_NE(frame, nullptr);
        held.insert(frame);
    }
    EXPECT_EQ(held.size(), 20u);
    ASSERT_EQ(Deliver(3), 3u);
    EXPECT_EQ(TestDevice(device).ready, 0);
    CaptureBuffer *none = nullptr;
    EXPECT_EQ(Api().read(device, &none), DeviceErrorNoFrame);

    // A returned slot is used again.
    CaptureBuffer *returned = *std::next(held.begin(), 7);
    returned->inUse = 0;
    ASSERT_EQ(Deliver(1), 1u);
    EXPECT_EQ(Read(), returned);
}

TEST_F(Delivery, AHostReturningSlotsNeverRunsOut) {
    Open(Mode(2, 3, 16, 8));
    for (uint32_t i = 0; i < 50; ++i) {
        const std::vector<uint8_t> source = SetFrame(i);
        ASSERT_EQ(Deliver(1), 1u);
        ASSERT_EQ(TestDevice(device).ready, 1) << "frame " << i;
        CaptureBuffer *frame = Read();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(PixelsOf(*frame), ExpectedFrame(mode, source, noPalette.entries));
        frame->inUse = 0;
    }
}

TEST_F(Delivery, DropsAFrameShorterThanTheMode) {
    Open(Mode(8, 6, 32, 24));
    std::vector<uint8_t> frame = SetFrame(3);
    VcamSetFrame(frame.data(), uint32_t(frame.size()), uint32_t(frame.size() - 1));
    ASSERT_EQ(Deliver(1), 1u);
    TestResult result = TestDevice(device);
    EXPECT_FALSE(result.raised);
    EXPECT_EQ(result.ready, 0);
    VcamSetFrame(frame.data(), uint32_t(frame.size()), uint32_t(frame.size()));
    ASSERT_EQ(Deliver(1), 1u);
    EXPECT_EQ(TestDevice(device).ready, 1);
    EXPECT_EQ(PixelsOf(*Read()), ExpectedFrame(mode, frame, noPalette.entries));
}

struct ShortCase {
    const char *name;
    int32_t input;
    // What the converter reads of a 31 x 17 frame: for uncompressed input 16
    // padded rows and the last up to its last pixel.
    uint32_t frameBytes;
};

void PrintTo(const ShortCase &c, std::ostream *os) { *os << c.name; }

class ShortFrame : public Delivery, public ::testing::WithParamInterface<ShortCase> {};

// On a frame whose every byte faults, a read shows: a frame reported one
// byte short is dropped unread, with no fault and nothing pending; a whole
// one is read. A bytes-used count of 0 is no count: the buffer length
// stands in, and a header with neither count is taken as whole.
TEST_P(ShortFrame, IsDroppedUnread) {
    Open(Mode(GetParam().input, 3, 31, 17));
    const uint32_t bytes = GetParam().frameBytes;
    const std::vector<uint8_t> frame(bytes);
    struct Header { uint32_t length, used; bool read; };
    const Header headers[] = {
        {bytes, bytes / 2, false}, {bytes, bytes - 1, false}, {bytes - 1, 0, false},
        {bytes, bytes, true},      {bytes, 0, true},          {0, 0, true},
    };
    VcamSetFaultingFrame(1);
    for (const Header &h : headers) {
        VcamSetFrame(frame.data(), h.length, h.used);
        ASSERT_EQ(Deliver(1), 1u);
        const TestResult result = TestDevice(device);
        EXPECT_EQ(result.raised, h.read) << h.length << " long, " << h.used << " bytes used";
        EXPECT_EQ(result.ready, 0) << h.length << " long, " << h.used << " bytes used";
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ShortFrame,
                         ::testing::Values(ShortCase{"Palette8", 1, 32 * 16 + 31}, ShortCase{"Rgb555", 2, 64 * 16 + 62},
                                           ShortCase{"Rgb24", 6, 96 * 16 + 93}, ShortCase{"Grey4", 11, 16 * 16 + 16},
                                           // Luma, then a quarter of it, then one 15 x 8 chroma plane.
                                           ShortCase{"Yv12", 8, 527 + 131 + 120},
                                           ShortCase{"I420", 9, 527 + 131 + 120},
                                           ShortCase{"Iyuv", 10, 527 + 131 + 120}),
                         ByName());

TEST_F(Delivery, ReopenedWithAnotherModeGivesFreshSlots) {
    Open(Mode(6, 6, 64, 48));
    ASSERT_EQ(Deliver(1), 1u);
    ASSERT_NE(Read(), nullptr);  // held across the close
    Api().close(device);

    Open(Mode(8, 3, 32, 24, 2));
    for (uint32_t i = 0; i < 20; ++i) {
        const std::vector<uint8_t> source = SetFrame(i);
        ASSERT_EQ(Deliver(1), 1u);
        CaptureBuffer *frame = Read();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->format, 3);
        EXPECT_EQ(frame->width, 64);
        EXPECT_EQ(frame->height, 48);
        if (i == 0) {
            EXPECT_EQ(PixelsOf(*frame), ExpectedFrame(mode, source, noPalette.entries));
        }
    }
}

struct FrameCase {
    const char *name;
    int32_t input;
    int32_t output;
    int32_t width;
    int32_t height;
    int32_t factor;
    uint32_t colours;  // of the driver's colour table, for palettised input
};

void PrintTo(const FrameCase &c, std::ostream *os) { *os << c.name; }

class EndToEnd : public Delivery, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(EndToEnd, MatchesThePixelCore) {
    const FrameCase &c = GetParam();
    const std::vector<uint8_t> format = FormatBlock(c.width, c.height, 8, c.colours);
    VcamSetFormat(format.data(), uint32_t(format.size()));
    Open(Mode(c.input, c.output, c.width, c.height, c.factor));
    qnvfw::PaletteTable palette{};
    DeviceErrorCode error = DeviceErrorNone;
    ASSERT_TRUE(qnvfw::TranslateColourTable(format.data(), uint32_t(format.size()), c.output, palette, error));

    const std::vector<uint8_t> source = SetFrame(c.width * 31 + c.factor);
    ASSERT_EQ(Deliver(1), 1u);
    CaptureBuffer *frame = Read();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->format, c.output);
    EXPECT_EQ(frame->width, c.width * c.factor);
    EXPECT_EQ(frame->height, c.height * c.factor);
    EXPECT_NE(frame->auxBuffer, nullptr);
    EXPECT_EQ(PixelsOf(*frame), ExpectedFrame(mode, source, palette.entries));
}

// Each converter family at factors 1, 2 and 4. A 16-colour table leaves
// entries 16 to 255 black, as the device starts with them.
INSTANTIATE_TEST_SUITE_P(
    Families, EndToEnd,
    ::testing::Values(FrameCase{"Rgb24ToRgb565By1", 6, 3, 32, 24, 1, 0},
                      FrameCase{"Rgb555ToRgb24By2", 2, 6, 30, 18, 2, 0},
                      FrameCase{"Rgb24ToRgb555By4", 6, 2, 16, 12, 4, 0},
                      FrameCase{"Palette8ToRgb555By1", 1, 2, 32, 24, 1, 256},
                      FrameCase{"Palette8ToRgb24By2", 1, 6, 30, 18, 2, 256},
                      FrameCase{"Palette8ToRgb565By4", 1, 3, 16, 12, 4, 16},
                      FrameCase{"Grey4ToRgb24By1", 11, 6, 32, 24, 1, 0},
                      FrameCase{"Grey4ToRgb565By2", 11, 3, 30, 18, 2, 0},
                      FrameCase{"Grey4ToRgb555By4", 11, 2, 16, 12, 4, 0},
                      FrameCase{"Yv12ToRgb555By1", 8, 2, 32, 24, 1, 0},
                      FrameCase{"I420ToRgb24By2", 9, 6, 30, 18, 2, 0},
                      FrameCase{"IyuvToRgb565By4", 10, 3, 16, 12, 4, 0}),
    ByName());

struct PictureCase {
    const char *name;
    int32_t input;
    int32_t width;
};

void PrintTo(const PictureCase &c, std::ostream *os) { *os << c.name; }

class PictureThroughTheDriver : public Delivery, public ::testing::WithParamInterface<PictureCase> {};

// The camera streams a picture file in the input format, its rows padded as
// a driver pads them, and the host receives that picture, RGB24 at capture
// size: packed and palettised input top row first and mirrored, four-bit
// grey bottom row first. Every colour lies on the camera palette's cube, so
// palettised input keeps it exactly; RGB555 keeps the top 5 bits of each
// channel, four-bit grey the top 4 of the camera's luma.
TEST_P(PictureThroughTheDriver, ArrivesWholeAtEveryWidth) {
    const int32_t w = GetParam().width, h = 7;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t *px = &rgb[(size_t(y) * w + x) * 3];
            px[0] = uint8_t(51 * ((x + 2 * y) % 6));
            px[1] = uint8_t(51 * ((3 * x + y) % 6));
            px[2] = uint8_t(51 * ((x * y + x / 5) % 6));
        }
    const std::string path = WriteTempPng("delivery_picture", w, h, rgb);
    ASSERT_EQ(VcamUsePicture(path.c_str()), 1);
    Open(Mode(GetParam().input, PixelFormatRgb24, w, h));
    ASSERT_EQ(Deliver(1), 1u);
    CaptureBuffer *frame = Read();
    ASSERT_NE(frame, nullptr);
    const std::vector<uint8_t> pixels = PixelsOf(*frame);
    DeleteFileA(path.c_str());

    const bool grey = GetParam().input == PixelFormatGrey4;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const uint8_t *px = grey ? &rgb[(size_t(h - 1 - r) * w + c) * 3] : &rgb[(size_t(r) * w + (w - 1 - c)) * 3];
            uint8_t expected[3] = {px[2], px[1], px[0]};
            if (GetParam().input == PixelFormatRgb555)
                for (uint8_t &channel : expected) channel &= 0xF8;
            if (grey) {
                const uint8_t level = uint8_t(((px[0] * 77 + px[1] * 150 + px[2] * 29) >> 8) & 0xF0);
                expected[0] = expected[1] = expected[2] = level;
            }
            const uint8_t *got = &pixels[(size_t(r) * w + c) * 3];
            ASSERT_TRUE(std::equal(expected, expected + 3, got)) << "row " << r << " column " << c;
        }
}

INSTANTIATE_TEST_SUITE_P(Widths, PictureThroughTheDriver,
                         ::testing::Values(PictureCase{"Rgb555Width30", 2, 30}, PictureCase{"Rgb555Width31", 2, 31},
                                           PictureCase{"Rgb24Width30", 6, 30}, PictureCase{"Rgb24Width31", 6, 31},
                                           PictureCase{"Palette8Width30", 1, 30},
                                           PictureCase{"Palette8Width31", 1, 31},
                                           PictureCase{"Grey4Width30", 11, 30}, PictureCase{"Grey4Width31", 11, 31}),
                         ByName());

// The capture service ends a capture after dwIndexSize frames. Scaled down
// 8738 times, its default of 34,952 would end this one after 4 frames; the
// driver's 324,000 ends it after 37, and the session starts it again, so
// that the host gets all 40 frames it asks for.
TEST_F(Delivery, CaptureThatEndsAtTheDriversIndexSizeStartsAgain) {
    VcamScaleIndexLimit(8738);
    Open(Mode(6, 6, 32, 24));
    unsigned delivered = 0;
    // A frame asked for while the capture ends is not delivered: asked again.
    for (unsigned tries = 0; delivered < 40 && tries < 80; ++tries) {
        ASSERT_TRUE(PumpUntil([] { return Stats().capturing == 1; })) << "after " << delivered << " frames";
        if (Deliver(1) != 1u) continue;
        ++delivered;
        CaptureBuffer *frame = Read();
        ASSERT_NE(frame, nullptr);
        frame->inUse = 0;
    }
    EXPECT_EQ(delivered, 40u);
    EXPECT_EQ(VcamFramesProduced(), 40u);
    const std::vector<VcamLogEntry> starts = Sent(CaptureLog(), WM_CAP_SEQUENCE_NOFILE);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].framesProduced, 37u);
    EXPECT_NE(starts[1].result, 0);
}

TEST_F(Delivery, FaultOnTheCaptureThreadIsRaisedByDeviceTest) {
    Open(Mode(6, 6, 32, 24));
    VcamSetFaultingFrame(1);
    ASSERT_EQ(Deliver(1), 1u);
    TestResult result = TestDevice(device);
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.exceptionCode, DWORD(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_TRUE(result.continuable);
    EXPECT_EQ(result.code, DeviceErrorNone);
    EXPECT_EQ(result.ready, 0);
    EXPECT_FALSE(TestDevice(device).raised);
    CaptureBuffer *frame = nullptr;
    EXPECT_EQ(Api().read(device, &frame), DeviceErrorNoFrame);

    // Several faults before one DeviceTest are raised once.
    ASSERT_EQ(Deliver(3), 3u);
    EXPECT_TRUE(TestDevice(device).raised);
    EXPECT_FALSE(TestDevice(device).raised);

    // No slot was lost: a host that holds every frame still gets twenty.
    VcamSetFaultingFrame(0);
    std::set<CaptureBuffer *> held;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(Deliver(1), 1u);
        ASSERT_EQ(TestDevice(device).ready, 1) << "frame " << i;
        held.insert(Read());
    }
    EXPECT_EQ(held.size(), 20u);
}

TEST_F(Delivery, FaultIsRaisedBeforeThePendingFrameIsReported) {
    Open(Mode(6, 6, 32, 24));
    const std::vector<uint8_t> good = SetFrame(5);
    ASSERT_EQ(Deliver(1), 1u);
    VcamSetFaultingFrame(1);
    ASSERT_EQ(Deliver(1), 1u);
    TestResult result = TestDevice(device);
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.ready, 1);
    EXPECT_EQ(PixelsOf(*Read()), ExpectedFrame(mode, good, noPalette.entries));
}

// Entries the driver's colour table does not reach are black from the
// device's creation, even on a heap whose freed blocks of the device's size
// hold other bytes.
TEST(Palette, EntriesBeyondTheDriversTableStartBlack) {
    VcamReset();
    std::vector<void *> blocks;
    for (int i = 0; i < 8; ++i) blocks.push_back(std::memset(std::malloc(sizeof(qnvfw::CaptureDevice)), 0xA5,
                                                             sizeof(qnvfw::CaptureDevice)));
    for (void *block : blocks) std::free(block);
    unsigned long device = 0;
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &device), DeviceErrorNone);

    const std::vector<uint8_t> format = FormatBlock(16, 16, 8, 16);
    VcamSetFormat(format.data(), uint32_t(format.size()));
    CaptureMode mode = Mode(1, 3, 16, 16);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    std::vector<uint8_t> source(16 * 16);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(16 + i % 240);
    VcamSetFrame(source.data(), uint32_t(source.size()), uint32_t(source.size()));
    ASSERT_EQ(Deliver(1), 1u);
    CaptureBuffer *frame = nullptr;
    ASSERT_EQ(Api().read(device, &frame), DeviceErrorNone);
    EXPECT_EQ(PixelsOf(*frame), std::vector<uint8_t>(16 * 16 * 2, 0));
    Api().disconnect(device);
}

}  // namespace
}  // namespace qnvfw_test
