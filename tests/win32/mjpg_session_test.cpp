// Sessions with the webcam at index 1 in MJPG, through the entry points:
// its frames reach the host as the camera's picture, broken ones are
// dropped with the stream going on and nothing raised, a header that claims
// more bytes than its buffer holds has the decoder read no further, and a
// long capture at 1920 x 1080 leaves the heap and the handles as it found
// them.
#include <windows.h>
#include <vfw.h>

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "decode/mjpg_decoder.h"
#include "device_harness.h"
#include "jpeg_frames.h"
#include "records/format_table.h"
#include "records/mode_limits.h"
#include "scale/scaler_table.h"

namespace qnvfw_test {
namespace {

constexpr unsigned kWebcam = 1;

// What the pixel core makes of one of the webcam's frames for the mode:
// the session's decoder, its band converters and the scaler.
std::vector<uint8_t> ExpectedFromJpeg(const CaptureMode &m, const std::vector<uint8_t> &jpeg) {
    const int32_t w = m.captureWidth, h = m.captureHeight;
    std::vector<uint8_t> pixels(qnvfw::SlotPixelBytes(m.outputFormat, m.outputWidth, m.outputHeight));
    CaptureBuffer slot{};
    slot.pixels = pixels.data();
    qnvfw::MjpgDecoder *decoder = qnvfw::OpenMjpgDecoder(w, h, uint32_t(w * h * 2));
    qnvfw::JpegBandTarget target{qnvfw::FindJpegRowRoutines(m.outputFormat), pixels.data(), uint32_t(w)};
    const bool decoded =
        qnvfw::DecodeMjpgFrame(decoder, jpeg.data(), uint32_t(jpeg.size()), qnvfw::ConvertJpegBand, &target);
    EXPECT_TRUE(decoded);
    if (decoded) qnvfw::FindScaler(m.outputFormat, w, h, m.outputWidth, m.outputHeight)(&slot, w, h);
    qnvfw::CloseMjpgDecoder(decoder);
    return pixels;
}

class Mjpg : public CameraHost {
protected:
    void SetUp() override { ResetCamera(); }
    void ResetCamera() {
        VcamReset();
        VcamSetDriverCount(2);
        VcamSetDriverProfile(kWebcam, VcamProfileUvcWebcam);
        VcamUseTestPattern();
    }
    // Below 1280 x 720 the webcam takes its own YUY2 first; one that says
    // yes to YUY2 but keeps its own size makes the session go on to MJPG,
    // where smaller frames keep the tests short.
    void MjpgAtSmallSizes() { VcamKeepSizeFor(qnvfw::FourccYuy2); }
    void ExpectStreamingMjpg() {
        BITMAPINFOHEADER streamed{};
        ASSERT_EQ(VcamStreamFormat(&streamed, sizeof streamed), sizeof streamed);
        EXPECT_EQ(streamed.biCompression, qnvfw::FourccMjpg);
    }
    DeviceErrorCode Open(const CaptureMode &m) { return CameraHost::Open(kWebcam, m); }
    // Delivers one frame; the host's copy of it when it was delivered.
    std::vector<uint8_t> NextFrame() {
        EXPECT_EQ(Deliver(1), 1u);
        const TestResult test = TestDevice(device);
        EXPECT_FALSE(test.raised);
        if (!test.ready) return {};
        CaptureBuffer *frame = nullptr;
        EXPECT_EQ(Api().read(device, &frame), DeviceErrorNone);
        std::vector<uint8_t> pixels = PixelsOf(*frame);
        frame->inUse = 0;
        return pixels;
    }
};

// The block sent for MJPG is the webcam's own with 24 bits, MJPG and the
// largest frame the session takes.
TEST_F(Mjpg, AtHdTheWebcamsFramesAreTheCamerasPicture) {
    for (int32_t output : {PixelFormatRgb555, PixelFormatRgb565, PixelFormatRgb24}) {
        SCOPED_TRACE(testing::Message() << "output " << output);
        ASSERT_EQ(Open(Mode(PixelFormatI420, output, 1280, 720, output == PixelFormatRgb565 ? 2 : 1)),
                  DeviceErrorNone);
        BITMAPINFOHEADER streamed{};
        ASSERT_EQ(VcamStreamFormat(&streamed, sizeof streamed), sizeof streamed);
        EXPECT_EQ(streamed.biCompression, qnvfw::FourccMjpg);
        EXPECT_EQ(streamed.biBitCount, 24);
        EXPECT_EQ(streamed.biSizeImage, 1280u * 720u * 2u);
        for (int frame = 0; frame < 2; ++frame) {
            const uint32_t number = VcamFramesProduced();
            const std::vector<uint8_t> pixels = NextFrame();
            const std::vector<uint8_t> jpeg = vcam::EncodeJpeg(vcam::MakeTestPattern(1280, 720, number));
            EXPECT_EQ(pixels, ExpectedFromJpeg(mode, jpeg)) << "frame " << number;
            if (output != PixelFormatRgb24) continue;
            // The picture itself, top row first and columns mirrored, within
            // what quality 80 loses.
            const vcam::Picture picture = vcam::MakeTestPattern(1280, 720, number);
            uint64_t error = 0;
            for (size_t y = 0; y < 720; ++y)
                for (size_t x = 0; x < 1280; ++x)
                    for (size_t k = 0; k < 3; ++k)
                        error += uint64_t(std::abs(int(picture.rgb[(y * 1280 + (1279 - x)) * 3 + 2 - k]) -
                                                   int(pixels[(y * 1280 + x) * 3 + k])));
            EXPECT_LT(double(error) / (1280.0 * 720.0 * 3.0), 3.0);
        }
        Close();
    }
}

// Each kind of broken frame is dropped: no frame, nothing raised, and the
// next whole frame comes through.
TEST_F(Mjpg, BrokenFramesAreDroppedAndTheStreamGoesOn) {
    MjpgAtSmallSizes();
    ASSERT_EQ(Open(Mode(PixelFormatRgb24, PixelFormatRgb565, 320, 240, 2)), DeviceErrorNone);
    ExpectStreamingMjpg();
    for (int damage : {VcamMjpgTruncated, VcamMjpgWrongSize, VcamMjpgBytesFlipped, VcamMjpgEmpty}) {
        SCOPED_TRACE(testing::Message() << "damage " << damage);
        VcamSetMjpgDamage(damage);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(NextFrame().empty());
        VcamSetMjpgDamage(VcamMjpgWhole);
        const uint32_t number = VcamFramesProduced();
        EXPECT_EQ(NextFrame(), ExpectedFromJpeg(mode, vcam::EncodeJpeg(vcam::MakeTestPattern(320, 240, number))));
    }
    const TestResult test = TestDevice(device);
    EXPECT_FALSE(test.raised);
}

// Half a frame that ends where an inaccessible page begins, with a header
// that claims 4096 bytes more than its buffer: the decoder reads the buffer
// and no further, so the frame is dropped as a cut one, nothing is raised,
// and the next frame comes through.
TEST_F(Mjpg, AHeaderClaimingMoreThanItsBufferHasTheDecoderReadNoFurther) {
    MjpgAtSmallSizes();
    ASSERT_EQ(Open(Mode(PixelFormatI420, PixelFormatRgb24, 320, 240)), DeviceErrorNone);
    ExpectStreamingMjpg();
    VcamSetFencedFrame(1);
    std::vector<uint8_t> frame = vcam::EncodeJpeg(vcam::MakeTestPattern(320, 240, 0));
    frame.resize(frame.size() / 2);
    VcamSetFrame(frame.data(), uint32_t(frame.size()), uint32_t(frame.size() + 4096));
    EXPECT_TRUE(NextFrame().empty());
    EXPECT_FALSE(TestDevice(device).raised);
    VcamSetFencedFrame(0);
    VcamUseTestPattern();
    const uint32_t number = VcamFramesProduced();
    EXPECT_EQ(NextFrame(), ExpectedFromJpeg(mode, vcam::EncodeJpeg(vcam::MakeTestPattern(320, 240, number))));
}

// A frame whose buffer cannot be read faults inside the decoder: the fault
// is raised on the host's thread as for every format, and the next frame,
// decoded from a clean start, comes through whole.
TEST_F(Mjpg, AFaultMidDecodeIsRaisedAndTheNextFrameComesThrough) {
    MjpgAtSmallSizes();
    ASSERT_EQ(Open(Mode(PixelFormatI420, PixelFormatRgb24, 320, 240)), DeviceErrorNone);
    ExpectStreamingMjpg();
    VcamSetFaultingFrame(1);
    ASSERT_EQ(Deliver(1), 1u);
    const TestResult faulted = TestDevice(device);
    EXPECT_TRUE(faulted.raised);
    EXPECT_EQ(faulted.exceptionCode, DWORD(EXCEPTION_ACCESS_VIOLATION));
    VcamSetFaultingFrame(0);
    const uint32_t number = VcamFramesProduced();
    EXPECT_EQ(NextFrame(), ExpectedFromJpeg(mode, vcam::EncodeJpeg(vcam::MakeTestPattern(320, 240, number))));
}

// A long capture, broken frames among the whole ones, allocates nothing
// that stays and leaves no handle open.
TEST_F(Mjpg, TenThousandFramesLeaveHeapAndHandlesWhereTheyStarted) {
    const CaptureMode m = Mode(PixelFormatYV12, PixelFormatRgb24, 160, 120);
    MjpgAtSmallSizes();
    // A first session makes what is made once per process.
    ASSERT_EQ(Open(m), DeviceErrorNone);
    ExpectStreamingMjpg();
    NextFrame();
    Close();
    // The camera's log of messages, one a frame, is counted out.
    ResetCamera();
    MjpgAtSmallSizes();
    const DWORD handlesBefore = HandleCount();
    const size_t heapBefore = HeapBytesInUse();
    ASSERT_EQ(Open(m), DeviceErrorNone);
    unsigned delivered = 0;
    for (unsigned round = 0; round < 100; ++round) {
        VcamSetMjpgDamage(round % 10 == 9 ? VcamMjpgTruncated : VcamMjpgWhole);
        ASSERT_EQ(Deliver(99), 99u);
        delivered += TestDevice(device).ready;
        NextFrame();
    }
    EXPECT_GT(delivered, 80u);
    Close();
    ResetCamera();
    EXPECT_EQ(HandleCount(), handlesBefore);
    EXPECT_EQ(HeapBytesInUse(), heapBefore);
}

// At 1920 x 1080, frames with Huffman tables of their own, frames coded
// with the standard ones and frames without quantisation tables (dropped,
// as each frame decodes from its own tables only) in turn: 10,000 frames
// allocate nothing that stays and leave no handle open.
TEST_F(Mjpg, TenThousandHdFramesWithAndWithoutTablesOfTheirOwnLeaveHeapAndHandlesWhereTheyStarted) {
    const CaptureMode m = Mode(PixelFormatI420, PixelFormatRgb565, 1920, 1080);
    vcam::JpegEncoding ownTables;
    ownTables.huffmanTables = true;
    const std::vector<uint8_t> standard = vcam::EncodeJpeg(vcam::MakeTestPattern(1920, 1080, 1));
    const std::vector<std::vector<uint8_t>> frames = {
        standard, vcam::EncodeJpeg(vcam::MakeTestPattern(1920, 1080, 2), ownTables),
        vcam::WithoutSegments(standard, 0xDB)};
    ASSERT_EQ(Open(m), DeviceErrorNone);
    ExpectStreamingMjpg();
    NextFrame();
    Close();
    ResetCamera();
    const DWORD handlesBefore = HandleCount();
    const size_t heapBefore = HeapBytesInUse();
    ASSERT_EQ(Open(m), DeviceErrorNone);
    for (unsigned round = 0; round < 100; ++round) {
        const std::vector<uint8_t> &frame = frames[round % 3];
        VcamSetFrame(frame.data(), uint32_t(frame.size()), uint32_t(frame.size()));
        ASSERT_EQ(Deliver(99), 99u);
        EXPECT_EQ(TestDevice(device).ready, round % 3 != 2) << "round " << round;
        NextFrame();
    }
    Close();
    ResetCamera();
    EXPECT_EQ(HandleCount(), handlesBefore);
    EXPECT_EQ(HeapBytesInUse(), heapBefore);
}

}  // namespace
}  // namespace qnvfw_test
