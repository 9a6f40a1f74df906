// The camera profiles: the formats each takes, the names of the drivers,
// and the picture streamed in the format taken.
#include "vcam_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One row of the table: the profile given to driver 1, the header offered to it, and whether
// WM_CAP_SET_VIDEOFORMAT must succeed.
struct OfferCase {
    int profile;
    BITMAPINFOHEADER header;
    bool taken;
};

// Each row gives driver 1 a profile, connects, checks the format the driver starts with, offers
// the row's header and then reads the driver's format. An offer that is taken must be there byte
// for byte; a refused one must leave the starting format untouched.
TEST_F(VcamTest, CamerasTakeOnlyTheFormatsTheyList) {
    const DWORD yuy2 = DWORD(vcam::kFormatYuy2), nv12 = DWORD(vcam::kFormatNv12),
                mjpg = mmioFOURCC('M', 'J', 'P', 'G'), i420 = mmioFOURCC('I', '4', '2', '0'),
                y800 = DWORD(vcam::kFormatY800), grey = mmioFOURCC('G', 'R', 'E', 'Y');
    // Only the sign of the height differs from what Yuv builds. The Y800 pair below is stricter
    // still: the same sizes with a positive height and the usual bit count are taken in the table,
    // so a refusal can only come from the changed field.
    BITMAPINFOHEADER negative = Yuv(yuy2, 320, 240);
    negative.biHeight = -240;
    // YUY2 has 16 bits a pixel, so 12 contradicts the compression, while the size fields stay as
    // Yuv filled them.
    BITMAPINFOHEADER twelveBits = Yuv(yuy2, 320, 240);
    twelveBits.biBitCount = 12;
    BITMAPINFOHEADER greyNegative = Yuv(y800, 640, 480);
    greyNegative.biHeight = -480;
    BITMAPINFOHEADER greySixteenBits = Yuv(y800, 320, 240);
    greySixteenBits.biBitCount = 16;
    const OfferCase cases[] = {
        {VcamProfileUvcWebcam, Yuv(yuy2, 160, 120), true},  {VcamProfileUvcWebcam, Yuv(yuy2, 176, 144), true},
        {VcamProfileUvcWebcam, Yuv(yuy2, 352, 288), true},  {VcamProfileUvcWebcam, Yuv(yuy2, 640, 480), true},
        {VcamProfileUvcWebcam, Yuv(yuy2, 1280, 720), false}, {VcamProfileUvcWebcam, Yuv(yuy2, 320, 200), false},
        {VcamProfileUvcWebcam, Yuv(mjpg, 1920, 1080), true}, {VcamProfileUvcWebcam, Yuv(mjpg, 320, 240), true},
        {VcamProfileUvcWebcam, Yuv(nv12, 320, 240), false}, {VcamProfileUvcWebcam, Header(320, 240, 12, i420), false},
        {VcamProfileUvcWebcam, Header(320, 240, 24, BI_RGB), false}, {VcamProfileUvcWebcam, negative, false},
        {VcamProfileUvcWebcam, twelveBits, false},
        {VcamProfileNv12Camera, Yuv(nv12, 1280, 720), true}, {VcamProfileNv12Camera, Yuv(nv12, 160, 120), true},
        {VcamProfileNv12Camera, Yuv(yuy2, 640, 480), true}, {VcamProfileNv12Camera, Yuv(yuy2, 1280, 720), false},
        {VcamProfileNv12Camera, Yuv(mjpg, 640, 480), false}, {VcamProfileNv12Camera, Header(64, 48, 24, BI_RGB), false},
        // The grey camera lists Y800 by that name alone, at two sizes.
        {VcamProfileGreyCamera, Yuv(y800, 640, 480), true}, {VcamProfileGreyCamera, Yuv(y800, 320, 240), true},
        {VcamProfileGreyCamera, Yuv(y800, 160, 120), false}, {VcamProfileGreyCamera, Yuv(y800, 1280, 720), false},
        {VcamProfileGreyCamera, Yuv(grey, 640, 480), false}, {VcamProfileGreyCamera, Yuv(yuy2, 640, 480), false},
        {VcamProfileGreyCamera, Header(320, 240, 24, BI_RGB), false}, {VcamProfileGreyCamera, greyNegative, false},
        {VcamProfileGreyCamera, greySixteenBits, false},
    };
    VcamSetDriverCount(3);
    for (const OfferCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "profile " << c.profile << " " << c.header.biWidth << "x"
                                        << c.header.biHeight << " compression " << std::hex << c.header.biCompression);
        // Setting the profile also has to put its own format back, even when the row before used
        // the same profile. The first row leaves 160x120 behind, yet the second expects 640x480 on
        // connecting.
        VcamSetDriverProfile(1, c.profile);
        // What the driver holds before an offer. It serves twice: for the report right after
        // connecting, and as the format that must survive a refusal.
        const std::vector<uint8_t> own = c.profile == VcamProfileUvcWebcam  ? WholeBlock(Yuv(yuy2, 640, 480))
                                         : c.profile == VcamProfileNv12Camera ? WholeBlock(Yuv(nv12, 1280, 720))
                                                                              : WholeBlock(Yuv(y800, 640, 480));
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 1), 0);
        BITMAPINFOHEADER reported{};
        ASSERT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof reported, &reported), 0);
        EXPECT_EQ(std::memcmp(&reported, own.data(), sizeof reported), 0);
        EXPECT_EQ(Send(WM_CAP_SET_VIDEOFORMAT, sizeof c.header, &c.header) != 0, c.taken);
        std::vector<uint8_t> current(sizeof(BITMAPINFOHEADER));
        ASSERT_EQ(VcamGetDriverFormat(1, current.data(), uint32_t(current.size())), current.size());
        const auto *sent = reinterpret_cast<const uint8_t *>(&c.header);
        EXPECT_EQ(current, c.taken ? std::vector<uint8_t>(sent, sent + sizeof c.header) : own);
        // The any-format driver's format is its own.
        EXPECT_EQ(VcamGetFormat(nullptr, 0), sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER anyFormat{};
        VcamGetFormat(&anyFormat, sizeof anyFormat);
        EXPECT_EQ(anyFormat.biBitCount, 24);
        Send(WM_CAP_DRIVER_DISCONNECT);
    }
}

// Collects the name and version of four drivers, compares them pairwise, then tries the first
// index past the end and a buffer that is too small.
TEST_F(VcamTest, DriverDescriptionsNameEachIndexBelowTheCount) {
    VcamSetDriverCount(4);
    VcamSetDriverProfile(1, VcamProfileUvcWebcam);
    VcamSetDriverProfile(2, VcamProfileNv12Camera);
    VcamSetDriverProfile(3, VcamProfileGreyCamera);
    std::vector<std::string> names, versions;
    for (UINT index = 0; index < 4; ++index) {
        // Zeroed for each index, so a call that succeeds without writing leaves an empty string
        // and fails the checks below.
        char name[80] = {}, version[40] = {};
        ASSERT_TRUE(capGetDriverDescriptionA(index, name, sizeof name, version, sizeof version));
        names.push_back(name);
        versions.push_back(version);
        EXPECT_FALSE(names.back().empty());
        EXPECT_FALSE(versions.back().empty());
    }
    // Starting j at i + 1 compares each pair once: 6 pairs for 4 drivers.
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j) {
            EXPECT_NE(names[i], names[j]);
            EXPECT_NE(versions[i], versions[j]);
        }
    EXPECT_NE(names[3].find("grey camera"), std::string::npos) << names[3];
    // With a count of 4 the last valid index is 3. The filled buffers show that a refused call
    // writes no name.
    char name[80] = "kept", version[40] = "kept";
    EXPECT_FALSE(capGetDriverDescriptionA(4, name, sizeof name, version, sizeof version));
    EXPECT_STREQ(name, "kept");
    // A short buffer gets what fits and the zero.
    char shortName[5];
    // Five bytes hold four characters and the zero, hence substr(0, 4). The buffer starts
    // uninitialised, so the zero must come from the call.
    ASSERT_TRUE(capGetDriverDescriptionA(1, shortName, sizeof shortName, version, sizeof version));
    EXPECT_EQ(std::string(shortName), names[1].substr(0, 4));
}

// Each format a camera takes streams the picture, top-down and tightly
// packed, and the service tells which format the capture started with.
TEST_F(VcamTest, CamerasStreamThePictureInTheFormatTaken) {
    // At 4:3 the source has the shape of 160x120 and 320x240 but not of 176x144, so one row also
    // covers a picture that does not match its frame.
    const vcam::Picture source = Gradient(40, 30);
    const std::string path = WritePicture("vcam_camera.png", source);
    ASSERT_EQ(VcamUsePicture(path.c_str()), 1);
    VcamSetDriverCount(4);
    VcamSetDriverProfile(1, VcamProfileUvcWebcam);
    VcamSetDriverProfile(2, VcamProfileNv12Camera);
    VcamSetDriverProfile(3, VcamProfileGreyCamera);
    // No capture has started yet, so there is no format to tell.
    EXPECT_EQ(VcamStreamFormat(nullptr, 0), 0u);
    struct Case {
        WPARAM index;
        BITMAPINFOHEADER header;
        int32_t format;
    };
    const Case cases[] = {{1, Yuv(DWORD(vcam::kFormatYuy2), 160, 120), vcam::kFormatYuy2},
                          {2, Yuv(DWORD(vcam::kFormatNv12), 176, 144), vcam::kFormatNv12},
                          {2, Yuv(DWORD(vcam::kFormatYuy2), 320, 240), vcam::kFormatYuy2},
                          {3, Yuv(DWORD(vcam::kFormatY800), 320, 240), vcam::kFormatY800}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " width " << c.header.biWidth);
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, c.index), 0);
        ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof c.header, &c.header), 0);
        // The format is set on one connection and the capture runs on the next, without setting it
        // again. The driver must therefore keep a taken format across a disconnect.
        Send(WM_CAP_DRIVER_DISCONNECT);
        // Cleared between captures, so that bytes from an earlier row cannot pass for this one's.
        g_seen = Seen{};
        Send(WM_CAP_SET_USER_DATA, 0, &g_seen);
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, c.index), 0);
        // Both callbacks go in before the capture starts, because the window refuses to change
        // them while it runs.
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<const void *>(RecordingStream)), 0);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_YIELD, 0, reinterpret_cast<const void *>(DrainingYield)), 0);
        ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
        ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
        StopStreaming();
        std::vector<uint8_t> expected;
        // The expected bytes come from loading the same file at the frame's size and encoding it.
        // Tightly packed, YUY2 at 160x120 takes 160 * 120 * 2 = 38,400 bytes and NV12 at 176x144
        // takes 176 * 144 * 3 / 2 = 38,016.
        vcam::EncodeFrame(vcam::LoadPicture(path, c.header.biWidth, c.header.biHeight), c.format,
                          c.header.biSizeImage, expected);
        // Must stop the test on a difference: std::mismatch below walks the received bytes for the
        // length of the expected ones and would read past a shorter frame.
        ASSERT_EQ(g_seen.bytes.size(), expected.size());
        const auto mismatch = std::mismatch(expected.begin(), expected.end(), g_seen.bytes.begin());
        EXPECT_EQ(mismatch.first, expected.end()) << "first difference at byte " << (mismatch.first - expected.begin());
        BITMAPINFOHEADER streamed{};
        // Asked after the capture has stopped, so the answer must outlast it.
        ASSERT_EQ(VcamStreamFormat(&streamed, sizeof streamed), sizeof streamed);
        EXPECT_EQ(std::memcmp(&streamed, &c.header, sizeof streamed), 0);
        // Needs the driver still connected, since the window gives no status without one.
        const CAPSTATUS status = Status();
        EXPECT_EQ(status.uiImageWidth, UINT(c.header.biWidth));
        Send(WM_CAP_DRIVER_DISCONNECT);
    }
}

// A successful WM_CAP_SET_VIDEOFORMAT does not prove the size was taken; only reading the format
// back shows what the driver will use.
TEST_F(VcamTest, ADriverThatKeepsItsSizeSaysYesAndReadsBackItsOwn) {
    VcamSetDriverCount(3);
    VcamSetDriverProfile(2, VcamProfileNv12Camera);
    // Applies to this compression alone, which the YUY2 offer at the end checks on the same
    // connection.
    VcamKeepSizeFor(DWORD(vcam::kFormatNv12));
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 2), 0);
    const BITMAPINFOHEADER nv12 = Yuv(DWORD(vcam::kFormatNv12), 320, 240);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof nv12, &nv12), 0);
    BITMAPINFOHEADER back{};
    ASSERT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof back, &back), 0);
    // 1280x720 is the size this profile starts with, not the 320x240 just accepted.
    EXPECT_EQ(back.biWidth, 1280);
    EXPECT_EQ(back.biHeight, 720);
    EXPECT_EQ(back.biCompression, nv12.biCompression);
    // Other formats are taken at their size.
    const BITMAPINFOHEADER yuy2 = Yuv(DWORD(vcam::kFormatYuy2), 320, 240);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof yuy2, &yuy2), 0);
    ASSERT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof back, &back), 0);
    EXPECT_EQ(std::memcmp(&back, &yuy2, sizeof back), 0);
}

}  // namespace
