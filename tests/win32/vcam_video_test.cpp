// YUV4MPEG2 videos as a picture source: their frames, the files refused
// and why, and the frames streamed in turn.
#include "vcam_fixture.h"

#include "video.h"
#include "y4m_file.h"

#include <string>
#include <vector>

namespace {

// Writes small 4:2:0 videos to disk and checks them at two levels. Read directly, OpenVideo checks
// a file and fills a Video with its size and frames, which ReadVideoFrame then needs, with the
// same path, to turn one frame into RGB at a requested size. Through the capture service,
// VcamUseVideo takes the same file, and either its refusal text is compared or the delivered bytes
// are. The expected bytes come from ReadVideoFrame and EncodeFrame, so the streaming test relies
// on the decoding that the tests before it pin to known colours.
TEST(Video, FramesAreBt601VideoRangeAtAnyFrameSize) {
    // Odd sizes have chroma planes rounded up: 5 x 3 has 3 x 2 chroma samples.
    const std::string path = WriteVideo("vcam_colours.y4m", "YUV4MPEG2 W5 H3 F30:1 Ip A1:1 C420jpeg XYSCSS=420JPEG\n",
                                        {Y4mPlanes(5, 3, 235, 128, 128), Y4mPlanes(5, 3, 16, 128, 128),
                                         Y4mPlanes(5, 3, 81, 90, 240), Y4mPlanes(5, 3, 145, 54, 34)});
    vcam::Video video;
    ASSERT_EQ(vcam::OpenVideo(path, video), "");
    EXPECT_EQ(video.width, 5);
    EXPECT_EQ(video.height, 3);
    ASSERT_EQ(video.frames.size(), 4u);
    struct Colour {
        int r, g, b;
    };
    // In the order the frames were written. Integer samples only come near these values, hence the
    // tolerance of 2: for red, Y 81 and Cr 240 give 1.164 x 65 + 1.596 x 112 = 254.4.
    const Colour expected[] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}};
    for (size_t n = 0; n < 4; ++n) {
        const vcam::Picture p = vcam::ReadVideoFrame(path, video, n, 5, 3);
        ASSERT_EQ(p.rgb.size(), 45u);
        for (size_t i = 0; i < 15; ++i) {
            EXPECT_NEAR(p.rgb[i * 3], expected[n].r, 2) << "frame " << n << " pixel " << i;
            EXPECT_NEAR(p.rgb[i * 3 + 1], expected[n].g, 2) << "frame " << n << " pixel " << i;
            EXPECT_NEAR(p.rgb[i * 3 + 2], expected[n].b, 2) << "frame " << n << " pixel " << i;
        }
    }
    // Frames count from 0, so index 4 is one past the last; it yields an empty picture.
    EXPECT_TRUE(vcam::ReadVideoFrame(path, video, 4, 5, 3).rgb.empty());
}

TEST(Video, ChromaIsSampledPerTwoByTwoBlockAndTheFrameResized) {
    // 4 x 2: the left block's chroma is red's, the right block's blue's.
    std::string frame(8, char(81));
    // After 8 luma bytes, a 4 x 2 frame has 2 x 1 samples of each chroma plane, Cb first: 12 bytes
    // in all.
    frame += std::string{char(90), char(240)};  // Cb of red, of blue
    frame += std::string{char(240), char(110)};  // Cr of red, of blue
    frame[2] = frame[3] = frame[6] = frame[7] = char(41);  // luma of blue
    const std::string path = WriteVideo("vcam_blocks.y4m", "YUV4MPEG2 W4 H2\n", {frame});
    vcam::Video video;
    ASSERT_EQ(vcam::OpenVideo(path, video), "");
    const vcam::Picture same = vcam::ReadVideoFrame(path, video, 0, 4, 2);
    ASSERT_EQ(same.rgb.size(), 24u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t *px = &same.rgb[size_t(y * 4 + x) * 3];
            // Columns 1 and 2 meet at the block border. Blending chroma between the blocks would
            // shift them by far more than the tolerance of 3.
            const bool red = x < 2;
            EXPECT_NEAR(px[0], red ? 255 : 0, 3) << x << "," << y;
            EXPECT_NEAR(px[2], red ? 0 : 255, 3) << x << "," << y;
        }
    // Resized as pictures are.
    vcam::Picture source{4, 2, same.rgb};
    // Exact equality holds only if the frame is converted to RGB at its own size first and
    // resampled afterwards.
    EXPECT_EQ(vcam::ReadVideoFrame(path, video, 0, 8, 6).rgb, vcam::Resample(source, 8, 6).rgb);
}

TEST(Video, MalformedFilesAreRefusedWithWhatIsWrong) {
    const std::string frame = Y4mPlanes(4, 2, 16, 128, 128);  // 12 bytes
    struct Case {
        const char *name;
        std::string header;
        std::vector<std::string> frames;
        const char *says;
    };
    const Case cases[] = {
        {"vcam_other.y4m", "YUV4MPEG3 W4 H2\n", {frame}, "not a YUV4MPEG2 file"},
        {"vcam_empty.y4m", "", {}, "not a YUV4MPEG2 file"},
        {"vcam_endless.y4m", "YUV4MPEG2 W4 H2", {}, "the header does not end"},
        {"vcam_444.y4m", "YUV4MPEG2 W4 H2 C444\n", {frame}, "chroma format '444' is not supported"},
        {"vcam_10bit.y4m", "YUV4MPEG2 W4 H2 C420p10\n", {frame}, "chroma format '420p10' is not supported"},
        {"vcam_mono.y4m", "YUV4MPEG2 W4 H2 Cmono\n", {frame}, "chroma format 'mono' is not supported"},
        {"vcam_nowidth.y4m", "YUV4MPEG2 H2\n", {frame}, "the header gives no frame width"},
        {"vcam_badwidth.y4m", "YUV4MPEG2 W-4 H2\n", {frame}, "the header's frame size 'W-4'"},
        {"vcam_huge.y4m", "YUV4MPEG2 W8200 H2\n", {frame}, "too large (8200 x 2, at most 8192 a side)"},
        {"vcam_noframes.y4m", "YUV4MPEG2 W4 H2\n", {}, "the file has no frames"},
        {"vcam_short.y4m", "YUV4MPEG2 W4 H2\n", {frame, frame.substr(0, 10)}, "frame 1 is truncated (10 of 12 bytes)"},
        {"vcam_marker.y4m", "YUV4MPEG2 W4 H2\n", {frame, frame + "FRAMX\n" + frame}, "frame 2 does not start with FRAME"},
    };
    const uint8_t bytes[] = {9, 8, 7};
    // This test has no fixture to reset the service for it.
    VcamReset();
    VcamSetFrame(bytes, sizeof bytes, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteVideo(c.name, c.header, c.frames);
        vcam::Video video;
        // With a start position of 0, rfind finds the text only as a prefix, so a message may go
        // on after the part given here. Frame numbers in the messages count from 0: the second
        // frame, cut to 10 bytes, is frame 1.
        EXPECT_EQ(vcam::OpenVideo(path, video).rfind(c.says, 0), 0u) << vcam::OpenVideo(path, video);
        EXPECT_EQ(VcamUseVideo(path.c_str()), 0);
        EXPECT_EQ(Refusal().rfind(c.says, 0), 0u) << Refusal();
    }
    EXPECT_EQ(VcamUseVideo(TempPath("vcam_missing.y4m").c_str()), 0);
    EXPECT_EQ(Refusal(), "not found");
    EXPECT_EQ(VcamUseVideo(nullptr), 0);
}

TEST_F(VcamTest, VideoFramesAreStreamedInTurnInTheFormatsEncoding) {
    // Three frames, each of its own grey, at another size than the capture's.
    const std::string path = WriteVideo("vcam_loop.y4m", "YUV4MPEG2 W6 H4 F25:1\n",
                                        {Y4mPlanes(6, 4, 40, 128, 128), Y4mPlanes(6, 4, 120, 128, 128),
                                         Y4mPlanes(6, 4, 200, 128, 128)});
    // Opened here as well, to compute the expected frames apart from the service.
    vcam::Video video;
    ASSERT_EQ(vcam::OpenVideo(path, video), "");
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    for (const BITMAPINFOHEADER &format :
         {Header(20, 10, 24, BI_RGB), Header(20, 10, 12, mmioFOURCC('I', '4', '2', '0')),
          Header(20, 10, 16, DWORD(vcam::kFormatYuy2)), Header(20, 10, 16, DWORD(vcam::kFormatUyvy)),
          Header(20, 10, 12, DWORD(vcam::kFormatNv12))}) {
        SCOPED_TRACE(format.biCompression);
        ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof format, &format), 0);
        // Frames already produced do not count: the video starts from its first.
        ASSERT_EQ(VcamUseVideo(path.c_str()), 1);
        StartStreaming();
        // Five deliveries from three frames run 0, 1, 2, 0, 1, so the wrap to the start is
        // covered. The greys differ, so a repeated or skipped frame would show.
        for (size_t n = 0; n < 5; ++n) {
            ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
            std::vector<uint8_t> expected;
            // RGB24 and I420 have small codes of their own; for the other three the FOURCC itself
            // is the code.
            const int32_t code = format.biCompression == BI_RGB                       ? 6
                                 : format.biCompression == mmioFOURCC('I', '4', '2', '0') ? 9
                                                                                         : int32_t(format.biCompression);
            vcam::EncodeFrame(vcam::ReadVideoFrame(path, video, n % 3, 20, 10), code, format.biSizeImage, expected);
            EXPECT_EQ(g_seen.bytes, expected) << "frame " << n;
        }
        StopStreaming();
    }
}

}  // namespace
