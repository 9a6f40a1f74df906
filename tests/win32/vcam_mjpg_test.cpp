// The webcam's MJPG frames, and the broken frames it sends when asked.
#include "vcam_fixture.h"

#include "jpeg_frames.h"
#include "video.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The offset of the first segment with marker `code` before the coded data,
// or the frame's size when there is none.
size_t Segment(const std::vector<uint8_t> &frame, uint8_t code) {
    for (size_t at = 2; at + 4 <= frame.size() && frame[at] == 0xFF;
         at += 2 + (size_t(frame[at + 2]) << 8 | frame[at + 3])) {
        if (frame[at + 1] == code) return at;
        if (frame[at + 1] == 0xDA) break;
    }
    return frame.size();
}

// Where the coded data starts: after the SOS segment.
size_t CodedData(const std::vector<uint8_t> &frame) {
    const size_t sos = Segment(frame, 0xDA);
    return sos + 2 + (size_t(frame[sos + 2]) << 8 | frame[sos + 3]);
}

// The webcam's MJPG frames are what a UVC webcam sends: the picture as
// baseline JPEG in 4:2:2 at quality 80, an AVI1 APP0 segment first and no
// DHT segment, at the start of a buffer of biSizeImage, dwBytesUsed its
// length, which changes with the picture.
TEST_F(VcamTest, TheWebcamStreamsMjpgAsUvcWebcamsSendIt) {
    ConnectWebcamAtMjpg(1280, 720);
    VcamUseTestPattern();
    StartStreaming(1);
    std::vector<uint32_t> lengths;
    for (uint32_t frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
        const std::vector<uint8_t> expected = vcam::EncodeJpeg(vcam::MakeTestPattern(1280, 720, frame));
        ASSERT_EQ(g_seen.header.dwBufferLength, Yuv(DWORD(vcam::kFormatMjpg), 1280, 720).biSizeImage);
        ASSERT_EQ(g_seen.header.dwBytesUsed, expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g_seen.bytes.begin())) << "frame " << frame;
        EXPECT_TRUE(std::all_of(g_seen.bytes.begin() + ptrdiff_t(expected.size()), g_seen.bytes.end(),
                                [](uint8_t b) { return b == 0; }));
        lengths.push_back(g_seen.header.dwBytesUsed);
    }
    StopStreaming();
    EXPECT_NE(lengths[0], lengths[2]);
    const std::vector<uint8_t> frame(g_seen.bytes.begin(), g_seen.bytes.begin() + lengths[2]);
    ASSERT_EQ(Segment(frame, 0xE0), 2u);
    EXPECT_EQ(std::string(frame.begin() + 6, frame.begin() + 10), "AVI1");
    EXPECT_EQ(Segment(frame, 0xC4), frame.size()) << "a DHT segment";
    const size_t sof = Segment(frame, 0xC0);
    ASSERT_LT(sof, frame.size());
    EXPECT_EQ(frame[sof + 9], 3) << "components";
    EXPECT_EQ(frame[sof + 11], 0x21) << "luma sampling: 2 across, 1 down";
}

// Every picture source gives MJPG frames, each encoded from the picture at
// the capture size.
TEST_F(VcamTest, EveryPictureSourceStreamsMjpg) {
    const std::string picture = WritePicture("vcam_mjpg.png", Gradient(40, 30));
    const std::string video = WriteVideo("vcam_mjpg.y4m", "YUV4MPEG2 W4 H2 F30:1 C420jpeg\n",
                                         {std::string(8, char(200)) + "\x40\x40\x90\x90", std::string(8, char(30)) + "\x60\x60\xa0\xa0"});
    ConnectWebcamAtMjpg(320, 240);
    ASSERT_EQ(VcamUsePicture(picture.c_str()), 1);
    StartStreaming(1);
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    std::vector<uint8_t> expected = vcam::EncodeJpeg(vcam::LoadPicture(picture, 320, 240));
    ASSERT_EQ(g_seen.header.dwBytesUsed, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g_seen.bytes.begin()));
    vcam::Video opened;
    ASSERT_EQ(vcam::OpenVideo(video, opened), "");
    ASSERT_EQ(VcamUseVideo(video.c_str()), 1);
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    expected = vcam::EncodeJpeg(vcam::ReadVideoFrame(video, opened, 0, 320, 240));
    ASSERT_EQ(g_seen.header.dwBytesUsed, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g_seen.bytes.begin()));
    StopStreaming();
}

// Each kind of broken frame, until the damage is taken back.
TEST_F(VcamTest, TheWebcamSendsTheBrokenMjpgFramesItIsAskedFor) {
    ConnectWebcamAtMjpg(320, 240);
    VcamUseTestPattern();
    StartStreaming(1);
    const int kinds[] = {VcamMjpgTruncated, VcamMjpgWrongSize, VcamMjpgBytesFlipped, VcamMjpgEmpty, VcamMjpgWhole};
    for (int kind : kinds) {
        SCOPED_TRACE(testing::Message() << "damage " << kind);
        VcamSetMjpgDamage(kind);
        const uint32_t number = VcamFramesProduced();
        ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
        std::vector<uint8_t> expected = vcam::EncodeJpeg(vcam::MakeTestPattern(320, 240, number));
        vcam::DamageJpeg(vcam::JpegDamage(kind), expected);
        ASSERT_EQ(g_seen.header.dwBytesUsed, expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g_seen.bytes.begin()));
    }
    StopStreaming();
}

// The damage itself, on a frame of the webcam's kind.
TEST(MjpgDamage, BreaksTheFrameAsItsNameSays) {
    const std::vector<uint8_t> whole = vcam::EncodeJpeg(vcam::MakeTestPattern(64, 48, 3));
    std::vector<uint8_t> frame = whole;
    vcam::DamageJpeg(vcam::JpegDamage::Truncated, frame);
    EXPECT_EQ(frame, std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(whole.size() / 2)));
    frame = whole;
    vcam::DamageJpeg(vcam::JpegDamage::WrongSize, frame);
    const size_t sof = Segment(whole, 0xC0);
    EXPECT_EQ(frame[sof + 7] << 8 | frame[sof + 8], 64 + 16);
    frame[sof + 7] = whole[sof + 7];
    frame[sof + 8] = whole[sof + 8];
    EXPECT_EQ(frame, whole) << "only the width changes";
    frame = whole;
    vcam::DamageJpeg(vcam::JpegDamage::BytesFlipped, frame);
    ASSERT_EQ(frame.size(), whole.size());
    const size_t data = CodedData(whole);
    const size_t middle = data + (whole.size() - 2 - data) / 2;
    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(frame[i], i >= middle && i < whole.size() - 2 ? uint8_t(~whole[i]) : whole[i]) << "byte " << i;
    frame = whole;
    vcam::DamageJpeg(vcam::JpegDamage::Empty, frame);
    EXPECT_TRUE(frame.empty());
}

}  // namespace
