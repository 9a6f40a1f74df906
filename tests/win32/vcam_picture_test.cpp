// The picture sources, drawn per frame in the format the driver was set to,
// and the layouts EncodeFrame draws them in.
#include "vcam_fixture.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct EncodingCase {
    const char *name;
    BITMAPINFOHEADER header;
    int32_t format;  // what the frame is encoded as; 0 for zeros
    uint32_t bytes;
    bool topDown;
};

TEST_F(VcamTest, PictureIsStreamedInTheFormatsEncoding) {
    const vcam::Picture source = Gradient(40, 30);
    const std::string path = WritePicture("vcam_gradient.png", source);
    BITMAPINFOHEADER noSize = Header(20, 10, 16, BI_RGB);
    noSize.biSizeImage = 0;
    BITMAPINFOHEADER topDown = Header(20, 10, 24, BI_RGB);
    topDown.biHeight = -10;
    const EncodingCase cases[] = {
        {"pal8", Header(20, 10, 8, BI_RGB), 1, 200, false},
        {"rgb555", Header(20, 10, 16, BI_RGB), 2, 400, false},
        {"rgb24", Header(20, 10, 24, BI_RGB), 6, 600, false},
        {"grey4", Header(20, 10, 4, BI_RGB), 11, 120, false},
        {"pal8 30 wide", Header(30, 10, 8, BI_RGB), 1, 320, false},
        {"rgb555 31 wide", Header(31, 10, 16, BI_RGB), 2, 640, false},
        {"rgb24 31 wide", Header(31, 10, 24, BI_RGB), 6, 960, false},
        {"grey4 31 wide", Header(31, 10, 4, BI_RGB), 11, 160, false},
        {"yv12", Header(20, 10, 12, mmioFOURCC('Y', 'V', '1', '2')), 8, 300, false},
        {"i420", Header(20, 10, 12, mmioFOURCC('I', '4', '2', '0')), 9, 300, false},
        {"iyuv", Header(20, 10, 12, mmioFOURCC('I', 'Y', 'U', 'V')), 10, 300, false},
        // Y800 by each of its names, a byte a pixel at any width.
        {"y800", Header(20, 10, 8, DWORD(vcam::kFormatY800)), vcam::kFormatY800, 200, false},
        {"grey", Header(20, 10, 8, mmioFOURCC('G', 'R', 'E', 'Y')), vcam::kFormatY800, 200, false},
        {"y8", Header(31, 10, 8, mmioFOURCC('Y', '8', ' ', ' ')), vcam::kFormatY800, 310, false},
        {"rgb24 top-down", topDown, 6, 600, true},
        {"rgb555 without biSizeImage", noSize, 2, 400, false},
        {"rgb32", Header(20, 10, 32, BI_RGB), 0, 800, false},
    };
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    ASSERT_EQ(VcamUsePicture(path.c_str()), 1);
    for (const EncodingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> block = WholeBlock(c.header);
        ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, block.size(), block.data()), 0);
        g_seen = Seen{};
        StartStreaming();
        ASSERT_EQ(VcamDeliver(2, kTimeoutMs), 2u);
        StopStreaming();
        const int width = c.header.biWidth;
        const size_t rowRgb = size_t(width) * 3;
        vcam::Picture picture = vcam::LoadPicture(path, width, 10);
        ASSERT_EQ(picture.rgb.size(), rowRgb * 10);
        if (c.topDown) {
            // The device-independent bitmap's first row is then the top row.
            vcam::Picture flipped = picture;
            for (int y = 0; y < 10; ++y)
                std::copy_n(&picture.rgb[size_t(9 - y) * rowRgb], rowRgb, &flipped.rgb[size_t(y) * rowRgb]);
            picture = flipped;
        }
        std::vector<uint8_t> expected(c.bytes, 0);
        if (c.format) vcam::EncodeFrame(picture, c.format, c.bytes, expected);
        EXPECT_EQ(g_seen.bytes, expected);
        EXPECT_EQ(g_seen.header.dwBytesUsed, c.bytes);
        // Bitmap rows end in padding that holds the marker.
        if (c.format && c.header.biCompression == BI_RGB) {
            const size_t stride = size_t(vcam::DibRowBytes(width, c.header.biBitCount));
            const size_t used = (size_t(width) * c.header.biBitCount + 7) / 8;
            for (size_t row = 0; row < 10 && g_seen.bytes.size() == c.bytes; ++row)
                for (size_t i = used; i < stride; ++i)
                    EXPECT_EQ(g_seen.bytes[row * stride + i], vcam::kRowPadding) << "row " << row << " byte " << i;
        }
    }
}

TEST_F(VcamTest, TestPatternMovesWithTheFramesProduced) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    const BITMAPINFOHEADER rgb24 = Header(64, 48, 24, BI_RGB);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof rgb24, &rgb24), 0);
    VcamUseTestPattern();
    StartStreaming();
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t n = 0; n < 3; ++n) {
        ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
        EXPECT_EQ(VcamFramesProduced(), n + 1);
        std::vector<uint8_t> expected;
        vcam::EncodeFrame(vcam::MakeTestPattern(64, 48, n), 6, rgb24.biSizeImage, expected);
        EXPECT_EQ(g_seen.bytes, expected) << "frame " << n;
        frames.push_back(g_seen.bytes);
    }
    StopStreaming();
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
}

TEST_F(VcamTest, UnreadablePictureIsRefusedAndChangesNothing) {
    const std::string text = TempPath("vcam_not_a_picture.png");
    FILE *f = std::fopen(text.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    EXPECT_EQ(VcamUsePicture(TempPath("vcam_missing.png").c_str()), 0);
    EXPECT_EQ(VcamUsePicture(text.c_str()), 0);
    EXPECT_EQ(VcamUsePicture(nullptr), 0);
    const uint8_t frame[] = {9, 8, 7};
    VcamSetFrame(frame, sizeof frame, 3);
    EXPECT_EQ(VcamUsePicture(text.c_str()), 0);
    StartStreaming();
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    StopStreaming();
    EXPECT_EQ(g_seen.bytes, std::vector<uint8_t>(frame, frame + 3));
}

TEST_F(VcamTest, RefusedPicturesSayWhy) {
    const std::string text = TempPath("vcam_not_a_picture.png");
    FILE *f = std::fopen(text.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    const std::string wide = WritePicture("vcam_wide.png", Gradient(8193, 2));
    struct Case {
        std::string path;
        const char *says;
    };
    const Case cases[] = {
        {TempPath("vcam_missing.png"), "not found"},
        {text, "not a PNG or JPEG file ("},
        {wide, "too large (8193 x 2, at most 8192 a side)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(VcamUsePicture(c.path.c_str()), 0);
        EXPECT_EQ(Refusal().rfind(c.says, 0), 0u) << Refusal();
    }
    const std::string fine = WritePicture("vcam_fine.png", Gradient(8, 8));
    EXPECT_EQ(VcamUsePicture(fine.c_str()), 1);
    EXPECT_EQ(Refusal(), "");
    // The full length, when the text is cut to the room given.
    EXPECT_EQ(VcamUsePicture(wide.c_str()), 0);
    char cut[5];
    EXPECT_EQ(VcamRefusal(cut, sizeof cut), Refusal().size());
    EXPECT_STREQ(cut, "too ");
}

// What EncodeFrame lays out, on pictures small enough to spell out.
vcam::Picture Pixels(int width, int height, std::vector<uint8_t> rgb) { return {width, height, std::move(rgb)}; }

// Rows padded to 32-bit words with 0xA5.
TEST(PictureEncoding, PackedFormatsAreBottomUpBitmapsWithPaddedRows) {
    // Top row red, green; bottom row blue, white.
    const vcam::Picture p = Pixels(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    std::vector<uint8_t> out;
    vcam::EncodeFrame(p, 6, 16, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{255, 0, 0, 255, 255, 255, 0xA5, 0xA5, 0, 0, 255, 0, 255, 0, 0xA5, 0xA5}));
    vcam::EncodeFrame(p, 2, 8, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}));
    vcam::EncodeFrame(p, 1, 8, out);
    const uint32_t *palette = vcam::CameraPalette();
    const uint32_t expected[] = {0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(palette[out[i / 2 * 4 + i % 2]], expected[i]) << "pixel " << i;
    for (size_t i : {2, 3, 6, 7}) EXPECT_EQ(out[i], 0xA5) << "byte " << i;
    // One RGB555 pixel a row: two bytes of padding each.
    vcam::EncodeFrame(Pixels(1, 2, {255, 0, 0, 0, 0, 255}), 2, 8, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x1F, 0x00, 0xA5, 0xA5, 0x00, 0x7C, 0xA5, 0xA5}));
}

TEST(PictureEncoding, FourBitGreyCountsFromWhiteHighNibbleFirst) {
    // Top row white, black, white; bottom row mid grey, black, black. The
    // third pixel's byte has padding in its low half.
    const vcam::Picture p =
        Pixels(3, 2, {255, 255, 255, 0, 0, 0, 255, 255, 255, 128, 128, 128, 0, 0, 0, 0, 0, 0});
    std::vector<uint8_t> out;
    vcam::EncodeFrame(p, 11, 8, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x7F, 0xF5, 0xA5, 0xA5, 0x0F, 0x05, 0xA5, 0xA5}));
}

TEST(PictureEncoding, PlanarFormatsAreTopDownVideoRange) {
    // Left column black, right column white; the chroma of a grey is 128.
    const vcam::Picture grey = Pixels(2, 2, {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255});
    std::vector<uint8_t> out;
    vcam::EncodeFrame(grey, 9, 6, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{16, 235, 16, 235, 128, 128}));
    // Pure red: Cb 90, Cr 240; YV12 puts Cr first, I420 and IYUV Cb.
    const vcam::Picture red = Pixels(2, 2, std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0});
    vcam::EncodeFrame(red, 8, 6, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{82, 82, 82, 82, 240, 90}));
    vcam::EncodeFrame(red, 10, 6, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{82, 82, 82, 82, 90, 240}));
}

TEST(PictureEncoding, FrameTooSmallOrUnknownFormatStaysZero) {
    const vcam::Picture p = Pixels(2, 2, std::vector<uint8_t>(12, 200));
    std::vector<uint8_t> out;
    for (int32_t format : {1, 2, 6, 11, 8, 7, vcam::kFormatY800}) {
        const uint32_t bytes = format == 11 ? 1 : format == 1 || format == vcam::kFormatY800 ? 3 : 5;
        vcam::EncodeFrame(p, format, bytes, out);
        EXPECT_EQ(out, std::vector<uint8_t>(bytes, 0)) << "format " << format;
    }
}

TEST(PictureEncoding, LoadPictureReadsAndResizes) {
    const vcam::Picture source = Gradient(8, 6);
    const std::string path = WritePicture("vcam_small.png", source);
    EXPECT_EQ(vcam::LoadPicture(path, 8, 6).rgb, source.rgb);
    // Halving averages each 2 x 2 block.
    const vcam::Picture half = vcam::LoadPicture(path, 4, 3);
    ASSERT_EQ(half.rgb.size(), 36u);
    for (int c = 0; c < 3; ++c) {
        const int sum = source.rgb[size_t(c)] + source.rgb[size_t(3 + c)] + source.rgb[size_t(24 + c)] +
                        source.rgb[size_t(27 + c)];
        EXPECT_NEAR(half.rgb[size_t(c)], sum / 4.0, 0.5 + 1e-9) << "channel " << c;
    }
    EXPECT_TRUE(vcam::LoadPicture(TempPath("vcam_missing.png"), 4, 3).rgb.empty());
}

TEST(PictureEncoding, PackedYuvFormatsAreTopDownPixelPairs) {
    // Top row red, white, then a lone black; bottom row three greys of 128.
    const vcam::Picture p = Pixels(3, 2, {255, 0, 0, 255, 255, 255, 0, 0, 0, 128, 128, 128, 128, 128, 128, 128,
                                          128, 128});
    // The pair's mean colour (255, 127.5, 127.5) gives Cb 109, Cr 184; grey 128 gives Y 126.
    std::vector<uint8_t> out;
    vcam::EncodeFrame(p, vcam::kFormatYuy2, 12, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{82, 109, 235, 184, 16, 128, 126, 128, 126, 128, 126, 128}));
    vcam::EncodeFrame(p, vcam::kFormatUyvy, 12, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{109, 82, 184, 235, 128, 16, 128, 126, 128, 126, 128, 126}));
    vcam::EncodeFrame(p, vcam::kFormatYuy2, 11, out);
    EXPECT_EQ(out, std::vector<uint8_t>(11, 0));
}

// Y800: rows top to bottom, a byte a pixel, the full range from black to
// white; the luma of JPEG, not the video range of the YUV formats.
TEST(PictureEncoding, GreyIsTopDownFullRangeLuma) {
    // Top row white, black, red; bottom row (10, 200, 30), blue, a grey of 128.
    const vcam::Picture p =
        Pixels(3, 2, {255, 255, 255, 0, 0, 0, 255, 0, 0, 10, 200, 30, 0, 0, 255, 128, 128, 128});
    std::vector<uint8_t> out;
    vcam::EncodeFrame(p, vcam::kFormatY800, 6, out);
    // 0.299 x 255 = 76.2; 2.99 + 117.4 + 3.42 = 123.8; 0.114 x 255 = 29.1.
    EXPECT_EQ(out, (std::vector<uint8_t>{255, 0, 76, 124, 29, 128}));
}

// NV12 holds the samples of I420 with its chroma planes interleaved, so
// both give the same picture.
TEST(PictureEncoding, Nv12InterleavesThePlanarChroma) {
    const vcam::Picture p = vcam::MakeTestPattern(36, 20, 7);
    const size_t luma = 36 * 20, chroma = 18 * 10;
    std::vector<uint8_t> i420, nv12;
    vcam::EncodeFrame(p, 9, uint32_t(luma + 2 * chroma), i420);
    vcam::EncodeFrame(p, vcam::kFormatNv12, uint32_t(luma + 2 * chroma), nv12);
    EXPECT_TRUE(std::equal(i420.begin(), i420.begin() + ptrdiff_t(luma), nv12.begin()));
    for (size_t i = 0; i < chroma; ++i) {
        ASSERT_EQ(nv12[luma + 2 * i], i420[luma + i]) << "Cb " << i;
        ASSERT_EQ(nv12[luma + 2 * i + 1], i420[luma + chroma + i]) << "Cr " << i;
    }
    // An odd size has a pair for its last column and row, from the pixels there.
    const vcam::Picture odd = Pixels(3, 1, {0, 0, 0, 0, 0, 0, 255, 0, 0});
    vcam::EncodeFrame(odd, vcam::kFormatNv12, 7, nv12);
    EXPECT_EQ(nv12, (std::vector<uint8_t>{16, 16, 82, 128, 128, 90, 240}));
}

}  // namespace
