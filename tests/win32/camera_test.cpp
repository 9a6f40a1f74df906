// Sessions with cameras that offer only formats of their own, as webcams
// behind the system's bridge driver do: the formats the session tries and
// in which order, the frames it delivers from the one agreed, and the
// driver's own format given back.
#include <windows.h>
#include <vfw.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "convert/camera_converters.h"
#include "convert/converter_table.h"
#include "device_harness.h"
#include "picture.h"
#include "records/format_table.h"
#include "scale/scaler_table.h"

namespace qnvfw_test {
namespace {

using qnvfw::FourccI420;
using qnvfw::FourccIyuv;
using qnvfw::FourccMjpg;
using qnvfw::FourccNv12;
using qnvfw::FourccUyvy;
using qnvfw::FourccYuy2;
using qnvfw::FourccY800;
using qnvfw::FourccYv12;

constexpr unsigned kWebcam = 1, kNv12Camera = 2, kGreyCamera = 3;

BITMAPINFOHEADER HeaderOf(const std::vector<uint8_t> &block) {
    BITMAPINFOHEADER header{};
    std::memcpy(&header, block.data(), std::min(block.size(), sizeof header));
    return header;
}

std::vector<uint8_t> DriverFormatOf(unsigned index) {
    std::vector<uint8_t> block(VcamGetDriverFormat(index, nullptr, 0));
    VcamGetDriverFormat(index, block.data(), uint32_t(block.size()));
    return block;
}

// The video formats sent, in order.
std::vector<std::vector<uint8_t>> FormatsSent() {
    std::vector<std::vector<uint8_t>> blocks;
    for (const VcamLogEntry &e : Sent(CaptureLog(), WM_CAP_SET_VIDEOFORMAT))
        blocks.emplace_back(e.data, e.data + std::min<size_t>(e.dataSize, sizeof e.data));
    return blocks;
}

// The index 0 driver of every format, the webcam at 1, the NV12 camera at
// 2, the grey camera at 3.
class Camera : public CameraHost {
protected:
    void SetUp() override {
        VcamReset();
        VcamSetDriverCount(4);
        VcamSetDriverProfile(kWebcam, VcamProfileUvcWebcam);
        VcamSetDriverProfile(kNv12Camera, VcamProfileNv12Camera);
        VcamSetDriverProfile(kGreyCamera, VcamProfileGreyCamera);
    }
    CaptureBuffer *ReadFrame() {
        CaptureBuffer *frame = nullptr;
        EXPECT_EQ(Api().read(device, &frame), DeviceErrorNone);
        return frame;
    }
};

uint16_t BitsOf(DWORD compression) {
    if (compression == BI_RGB || compression == FourccMjpg) return 24;
    if (compression == FourccYuy2 || compression == FourccUyvy || compression == qnvfw::FourccYuyv) return 16;
    if (qnvfw::FoldFourccAlias(compression) == FourccY800) return 8;
    return 12;
}

// MJPG's is its largest frame, as the bridge advertises it.
uint32_t ImageBytesOf(DWORD compression, uint32_t w, uint32_t h) {
    return compression == FourccMjpg ? 2 * w * h : BitsOf(compression) * w * h / 8;
}

struct TryCase {
    const char *name;
    unsigned index;
    int32_t input;
    int32_t width;
    int32_t height;
    DeviceErrorCode code;
    // The compressions sent after the host's format, in order; on failure
    // the last is the driver's own, given back.
    std::vector<DWORD> tries;
    DWORD keepSizeFor = 0;  // a driver that says yes to this and keeps its size
    // For index 0: a driver that refuses every format, its own this one at 640 x 480.
    bool refusing = false;
    DWORD ownCompression = 0;
};

void PrintTo(const TryCase &c, std::ostream *os) { *os << c.name; }

class TryOrder : public Camera, public ::testing::WithParamInterface<TryCase> {};

// Each try is the driver's own block with only the size, bit count,
// compression and image size changed, at the capture size.
TEST_P(TryOrder, TriesEachFormatOnceInTurn) {
    const TryCase &c = GetParam();
    VcamKeepSizeFor(c.keepSizeFor);
    if (c.refusing) {
        std::vector<uint8_t> own = FormatBlock(640, 480, BitsOf(c.ownCompression), 0);
        BITMAPINFOHEADER h = HeaderOf(own);
        h.biCompression = c.ownCompression;
        h.biClrImportant = 7;
        std::memcpy(own.data(), &h, sizeof h);
        VcamSetFormat(own.data(), uint32_t(own.size()));
        VcamSetFailures(VcamFailSetFormat);
    }
    const std::vector<uint8_t> own = DriverFormatOf(c.index);
    EXPECT_EQ(Open(c.index, Mode(c.input, PixelFormatRgb565, c.width, c.height)), c.code);
    const std::vector<std::vector<uint8_t>> sent = FormatsSent();
    ASSERT_EQ(sent.size(), c.tries.size() + 1);
    EXPECT_EQ(HeaderOf(sent[0]).biCompression, qnvfw::FormatCompression(c.input));
    const size_t restored = c.code == DeviceErrorNone ? sent.size() : sent.size() - 1;
    for (size_t i = 1; i < restored; ++i) {
        SCOPED_TRACE(testing::Message() << "try " << i);
        std::vector<uint8_t> expected = own;
        BITMAPINFOHEADER h = HeaderOf(own);
        h.biWidth = c.width;
        h.biHeight = c.height;
        h.biCompression = c.tries[i - 1];
        h.biBitCount = BitsOf(h.biCompression);
        h.biSizeImage = ImageBytesOf(h.biCompression, uint32_t(c.width), uint32_t(c.height));
        std::memcpy(expected.data(), &h, sizeof h);
        EXPECT_EQ(sent[i], expected);
    }
    if (c.code == DeviceErrorNone) return;
    EXPECT_EQ(sent.back(), own);
    ExpectNoSession();
    EXPECT_EQ(DriverFormatOf(c.index), own);
}

const DWORD kRgb = BI_RGB;

INSTANTIATE_TEST_SUITE_P(
    Requests, TryOrder,
    ::testing::Values(
        // The webcam's own YUY2 comes first and is taken.
        TryCase{"WebcamI420", kWebcam, PixelFormatI420, 320, 240, DeviceErrorNone, {FourccYuy2}},
        TryCase{"WebcamRgb24", kWebcam, PixelFormatRgb24, 160, 120, DeviceErrorNone, {FourccYuy2}},
        TryCase{"WebcamRgb555", kWebcam, PixelFormatRgb555, 640, 480, DeviceErrorNone, {FourccYuy2}},
        TryCase{"WebcamYv12", kWebcam, PixelFormatYV12, 352, 288, DeviceErrorNone, {FourccYuy2}},
        // A size the webcam does not offer: every other format once, I420
        // counting as tried for IYUV, MJPG then Y800 last, then the
        // driver's own back.
        TryCase{"WebcamUnofferedSize", kWebcam, PixelFormatIYUV, 300, 200, DeviceErrorSetFormat,
                {FourccYuy2, FourccYv12, FourccNv12, FourccUyvy, FourccMjpg, FourccY800, FourccYuy2}},
        // 4:2:2 only at even widths, NV12 only at even widths and heights;
        // Y800 at any size.
        TryCase{"WebcamOddWidth", kWebcam, PixelFormatI420, 321, 240, DeviceErrorSetFormat,
                {FourccYv12, FourccMjpg, FourccY800, FourccYuy2}},
        TryCase{"WebcamOddHeight", kWebcam, PixelFormatI420, 320, 239, DeviceErrorSetFormat,
                {FourccYuy2, FourccYv12, FourccUyvy, FourccMjpg, FourccY800, FourccYuy2}},
        // At 1280 x 720 and 1920 x 1080 the webcam offers MJPG alone.
        TryCase{"WebcamHdNegotiatesMjpg", kWebcam, PixelFormatI420, 1280, 720, DeviceErrorNone,
                {FourccYuy2, FourccYv12, FourccNv12, FourccUyvy, FourccMjpg}},
        TryCase{"WebcamFullHdNegotiatesMjpg", kWebcam, PixelFormatRgb24, 1920, 1080, DeviceErrorNone,
                {FourccYuy2, FourccI420, FourccYv12, FourccNv12, FourccUyvy, FourccMjpg}},
        // Palettised and four-bit requests keep to the host's format.
        TryCase{"WebcamPalette8", kWebcam, PixelFormatPalette8, 320, 240, DeviceErrorSetFormat, {FourccYuy2}},
        TryCase{"WebcamGrey4", kWebcam, PixelFormatGrey4, 320, 240, DeviceErrorSetFormat, {FourccYuy2}},
        // The NV12 camera: its own NV12 right after the refused one.
        TryCase{"Nv12CameraI420", kNv12Camera, PixelFormatI420, 320, 240, DeviceErrorNone, {FourccNv12}},
        TryCase{"Nv12CameraYv12", kNv12Camera, PixelFormatYV12, 1280, 720, DeviceErrorNone, {FourccNv12}},
        TryCase{"Nv12CameraRgb24", kNv12Camera, PixelFormatRgb24, 176, 144, DeviceErrorNone, {FourccNv12}},
        // A driver that says yes to NV12 and reads back its own size: the
        // session goes on to the next format.
        TryCase{"ReadBackAnotherSize", kNv12Camera, PixelFormatRgb24, 640, 480, DeviceErrorNone,
                {FourccNv12, FourccI420, FourccYv12, FourccYuy2}, FourccNv12},
        // The grey camera: its own Y800 right after the refused one, at
        // either size it offers; at another, every format once and its own
        // back.
        TryCase{"GreyCameraI420", kGreyCamera, PixelFormatI420, 320, 240, DeviceErrorNone, {FourccY800}},
        TryCase{"GreyCameraRgb24", kGreyCamera, PixelFormatRgb24, 640, 480, DeviceErrorNone, {FourccY800}},
        TryCase{"GreyCameraUnofferedSize", kGreyCamera, PixelFormatI420, 160, 120, DeviceErrorSetFormat,
                {FourccY800, FourccYv12, FourccNv12, FourccYuy2, FourccUyvy, FourccMjpg, FourccY800}},
        // Any driver whose own format is a FOURCC, and one whose own is RGB:
        // that one gets its own back at once, as before.
        TryCase{"RefusingYuy2Driver", 0, PixelFormatYV12, 320, 240, DeviceErrorSetFormat,
                {FourccYuy2, FourccI420, FourccNv12, FourccUyvy, FourccMjpg, FourccY800, FourccYuy2}, 0, true,
                FourccYuy2},
        // MJPG first when it is the driver's own.
        TryCase{"RefusingMjpgDriver", 0, PixelFormatYV12, 320, 240, DeviceErrorSetFormat,
                {FourccMjpg, FourccI420, FourccNv12, FourccYuy2, FourccUyvy, FourccY800, FourccMjpg}, 0, true,
                FourccMjpg},
        // Y800 first when the driver names it GREY, and then not again.
        TryCase{"RefusingGreyDriver", 0, PixelFormatYV12, 320, 240, DeviceErrorSetFormat,
                {qnvfw::FourccGrey, FourccI420, FourccNv12, FourccYuy2, FourccUyvy, FourccMjpg, qnvfw::FourccGrey}, 0,
                true, qnvfw::FourccGrey},
        TryCase{"RefusingRgbDriver", 0, PixelFormatI420, 320, 240, DeviceErrorSetFormat, {kRgb}, 0, true, kRgb}),
    ByName());

// What the pixel core makes of a camera frame in `fourcc` for the mode.
std::vector<uint8_t> ExpectedFrom(DWORD fourcc, const CaptureMode &m, const std::vector<uint8_t> &source) {
    std::vector<uint8_t> pixels(qnvfw::SlotPixelBytes(m.outputFormat, m.outputWidth, m.outputHeight));
    CaptureBuffer slot{};
    slot.pixels = pixels.data();
    const qnvfw::FrameConverter converter = qnvfw::FindFrameConverter(*qnvfw::FormatOfFourcc(fourcc), m.outputFormat);
    converter(&slot, source.data(), nullptr, m.captureWidth, m.captureHeight);
    qnvfw::FindScaler(m.outputFormat, m.captureWidth, m.captureHeight, m.outputWidth,
                      m.outputHeight)(&slot, m.captureWidth, m.captureHeight);
    return pixels;
}

// A smooth picture: red across, green down, blue constant.
vcam::Picture Smooth(int w, int h) {
    vcam::Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 3)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *px = &p.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            px[0] = uint8_t(40 + x * 170 / w);
            px[1] = uint8_t(30 + y * 190 / h);
            px[2] = 120;
        }
    return p;
}

std::string WritePicture(const vcam::Picture &p) { return WriteTempPng("camera", p.width, p.height, p.rgb); }

struct FrameCase {
    int32_t input;
    int32_t output;
    int32_t factor;
};

std::string FrameCaseName(const ::testing::TestParamInfo<FrameCase> &info) {
    const char *names[] = {"", "Palette8", "Rgb555", "Rgb565", "", "", "Rgb24", "", "Yv12", "I420", "Iyuv"};
    return std::string(names[info.param.input]) + "To" + names[info.param.output] + "By" +
           std::to_string(info.param.factor);
}

class WebcamFrames : public Camera, public ::testing::WithParamInterface<FrameCase> {};

// Every planar and packed request at every output format and factor gets
// the camera's picture from its YUY2 frames: the pixel core's own output for
// them, and at factor 1 in RGB24 the picture itself, top row first with
// columns mirrored, within the converters' truncation and the 4:2:2 chroma.
TEST_P(WebcamFrames, AreTheCamerasPicture) {
    const FrameCase &c = GetParam();
    const int32_t w = 160, h = 120;
    const std::string path = WritePicture(Smooth(w, h));
    ASSERT_EQ(VcamUsePicture(path.c_str()), 1);
    ASSERT_EQ(Open(kWebcam, Mode(c.input, c.output, w, h, c.factor)), DeviceErrorNone);
    ASSERT_EQ(Deliver(1), 1u);
    CaptureBuffer *frame = ReadFrame();
    ASSERT_NE(frame, nullptr);
    const vcam::Picture picture = vcam::LoadPicture(path, w, h);
    DeleteFileA(path.c_str());
    std::vector<uint8_t> yuy2;
    vcam::EncodeFrame(picture, vcam::kFormatYuy2, uint32_t(w * h * 2), yuy2);
    EXPECT_EQ(PixelsOf(*frame), ExpectedFrom(FourccYuy2, mode, yuy2));
    if (c.output != PixelFormatRgb24 || c.factor != 1) return;
    int worst = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t *want = &picture.rgb[(size_t(y) * w + size_t(w - 1 - x)) * 3];
            const uint8_t *got = &frame->pixels[(size_t(y) * w + size_t(x)) * 3];
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(want[2 - k]) - int(got[k])));
        }
    EXPECT_LE(worst, 16);
}

std::vector<FrameCase> AllFrameCases() {
    std::vector<FrameCase> cases;
    for (int32_t input : {PixelFormatYV12, PixelFormatI420, PixelFormatIYUV, PixelFormatRgb555, PixelFormatRgb24})
        for (int32_t output : {PixelFormatRgb555, PixelFormatRgb565, PixelFormatRgb24})
            for (int32_t factor : {1, 2, 4}) cases.push_back({input, output, factor});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Requests, WebcamFrames, ::testing::ValuesIn(AllFrameCases()), FrameCaseName);

// The scalar reference of the pixel core for a camera frame in `fourcc`:
// the scalar versions of the mode's converter and scaler.
std::vector<uint8_t> ScalarReferenceFrom(DWORD fourcc, const CaptureMode &m, const std::vector<uint8_t> &source) {
    std::vector<uint8_t> pixels(qnvfw::SlotPixelBytes(m.outputFormat, m.outputWidth, m.outputHeight));
    CaptureBuffer slot{};
    slot.pixels = pixels.data();
    const auto converter = std::find_if(qnvfw::CameraConverterTable.begin(), qnvfw::CameraConverterTable.end(),
                                        [&](const qnvfw::CameraConverterRow &row) {
                                            return row.fourcc == fourcc && row.output == m.outputFormat;
                                        });
    const auto scaler = std::find_if(std::begin(qnvfw::ScalerTable), std::end(qnvfw::ScalerTable),
                                     [&](const qnvfw::ScalerRow &row) {
                                         return row.format == m.outputFormat &&
                                                row.factor * m.captureWidth == m.outputWidth;
                                     });
    EXPECT_NE(converter, qnvfw::CameraConverterTable.end());
    EXPECT_NE(scaler, std::end(qnvfw::ScalerTable));
    if (converter == qnvfw::CameraConverterTable.end() || scaler == std::end(qnvfw::ScalerTable)) return {};
    converter->converter->scalar(&slot, source.data(), nullptr, m.captureWidth, m.captureHeight);
    scaler->scaler->scalar(&slot, m.captureWidth, m.captureHeight);
    return pixels;
}

class GreyCameraFrames : public Camera, public ::testing::WithParamInterface<FrameCase> {};

// Every planar and packed request at every output format and factor gets
// the grey camera's test pattern from its Y800 frames: byte for byte what
// the scalar reference makes of the grey frame the camera streams, and at
// factor 1 in RGB24 that frame's greys themselves, top row first with
// columns mirrored.
TEST_P(GreyCameraFrames, AreTheScalarReferenceOfTheGreyFrame) {
    const FrameCase &c = GetParam();
    const int32_t w = 320, h = 240;
    VcamUseTestPattern();
    ASSERT_EQ(Open(kGreyCamera, Mode(c.input, c.output, w, h, c.factor)), DeviceErrorNone);
    ASSERT_EQ(Deliver(1), 1u);
    CaptureBuffer *frame = ReadFrame();
    ASSERT_NE(frame, nullptr);
    BITMAPINFOHEADER streamed{};
    VcamStreamFormat(&streamed, sizeof streamed);
    EXPECT_EQ(streamed.biCompression, FourccY800);
    std::vector<uint8_t> grey;
    vcam::EncodeFrame(vcam::MakeTestPattern(w, h, 0), vcam::kFormatY800, uint32_t(w * h), grey);
    EXPECT_EQ(PixelsOf(*frame), ScalarReferenceFrom(FourccY800, mode, grey));
    if (c.output != PixelFormatRgb24 || c.factor != 1) return;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(frame->pixels[(size_t(y) * w + size_t(x)) * 3 + size_t(k)], grey[size_t(y) * w + size_t(w - 1 - x)])
                    << "row " << y << " column " << x;
}

INSTANTIATE_TEST_SUITE_P(Requests, GreyCameraFrames, ::testing::ValuesIn(AllFrameCases()), FrameCaseName);

// The NV12 camera's frames give the host what an I420 camera gives for the
// same picture, byte for byte.
TEST_F(Camera, Nv12FramesGiveWhatI420FramesGive) {
    const std::string path = WritePicture(Smooth(176, 144));
    ASSERT_EQ(VcamUsePicture(path.c_str()), 1);
    std::vector<uint8_t> frames[2];
    for (unsigned index : {0u, kNv12Camera}) {
        ASSERT_EQ(Open(index, Mode(PixelFormatI420, PixelFormatRgb24, 176, 144, 2)), DeviceErrorNone);
        ASSERT_EQ(Deliver(1), 1u);
        CaptureBuffer *frame = ReadFrame();
        ASSERT_NE(frame, nullptr);
        frames[index ? 1 : 0] = PixelsOf(*frame);
    }
    DeleteFileA(path.c_str());
    BITMAPINFOHEADER streamed{};
    VcamStreamFormat(&streamed, sizeof streamed);
    EXPECT_EQ(streamed.biCompression, FourccNv12);
    EXPECT_EQ(frames[1], frames[0]);
}

// The converter reads a whole frame of the format agreed: a YUY2 frame one
// byte short is dropped unread, though it is longer than an I420 one.
TEST_F(Camera, AShortFrameIsShortOfTheFormatAgreed) {
    ASSERT_EQ(Open(kWebcam, Mode(PixelFormatI420, PixelFormatRgb565, 160, 120)), DeviceErrorNone);
    const std::vector<uint8_t> frame = Pattern(160 * 120 * 2, 5);
    VcamSetFrame(frame.data(), uint32_t(frame.size()), uint32_t(frame.size() - 1));
    ASSERT_EQ(Deliver(1), 1u);
    EXPECT_EQ(TestDevice(device).ready, 0);
    VcamSetFrame(frame.data(), uint32_t(frame.size()), uint32_t(frame.size()));
    ASSERT_EQ(Deliver(1), 1u);
    ASSERT_EQ(TestDevice(device).ready, 1);
    EXPECT_EQ(PixelsOf(*ReadFrame()), ExpectedFrom(FourccYuy2, mode, frame));
}

TEST_F(Camera, CloseGivesTheWebcamItsOwnFormat) {
    const std::vector<uint8_t> own = DriverFormatOf(kWebcam);
    ASSERT_EQ(Open(kWebcam, Mode(PixelFormatRgb24, PixelFormatRgb24, 320, 240)), DeviceErrorNone);
    EXPECT_EQ(HeaderOf(DriverFormatOf(kWebcam)).biWidth, 320);
    Close();
    const std::vector<std::vector<uint8_t>> sent = FormatsSent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.back(), own);
    EXPECT_EQ(DriverFormatOf(kWebcam), own);
}

// A webcam that takes YUY2 and then cannot start streaming: code 8, and
// nothing left, its own format back.
TEST_F(Camera, StartFailureAfterTheFormatWasAgreedUndoesEverything) {
    const std::vector<uint8_t> own = DriverFormatOf(kWebcam);
    VcamSetFailures(VcamFailStartCapture);
    EXPECT_EQ(Open(kWebcam, Mode(PixelFormatYV12, PixelFormatRgb555, 320, 240, 2)), DeviceErrorStartCapture);
    ExpectNoSession();
    const std::vector<std::vector<uint8_t>> sent = FormatsSent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(HeaderOf(sent[1]).biCompression, FourccYuy2);
    EXPECT_EQ(sent.back(), own);
    EXPECT_EQ(DriverFormatOf(kWebcam), own);
    // The device opens again once the camera cooperates.
    VcamSetFailures(0);
    EXPECT_EQ(Api().open(device, &mode), DeviceErrorNone);
}

}  // namespace
}  // namespace qnvfw_test
