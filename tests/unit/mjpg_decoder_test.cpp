// The MJPG frame routine against libjpeg-turbo's own decode of the same
// frame to BGR (accurate integer IDCT, default upsampling), converted by the
// RGB24 rules with the top row first and the columns mirrored; and the
// frames it must drop, each followed by a good one that must come out whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "convert/converter_table.h"
#include "convert/top_down_converters.h"
#include "decode/mjpg_decoder.h"
#include "jpeg_frames.h"
#include "jpeglib.h"
#include "records/records.h"

namespace qnvfw {
namespace {

using vcam::JpegDamage;
using vcam::JpegEncoding;
using vcam::JpegSampling;

constexpr int32_t kOutputFormats[] = {PixelFormatRgb555, PixelFormatRgb565, PixelFormatRgb24};

std::vector<uint8_t> Frame(int w, int h, const JpegEncoding &encoding = {}) {
    return vcam::EncodeJpeg(vcam::MakeTestPattern(w, h, 12), encoding);
}

// libjpeg-turbo's decode with its own defaults and error handling.
std::vector<uint8_t> ReferenceBgr(const std::vector<uint8_t> &frame) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, frame.data(), frame.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    std::vector<uint8_t> bgr(size_t(cinfo.output_width) * cinfo.output_height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = bgr.data() + size_t(cinfo.output_scanline) * cinfo.output_width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return bgr;
}

// The RGB24 rules: channels truncated to 5 or 6 bits.
std::vector<uint8_t> Expected(const std::vector<uint8_t> &bgr, int w, int h, int32_t format) {
    std::vector<uint8_t> out;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const uint8_t *p = &bgr[(size_t(r) * w + (w - 1 - c)) * 3];
            const uint32_t b = p[0], g = p[1], red = p[2];
            uint32_t word = 0;
            if (format == PixelFormatRgb24) {
                out.insert(out.end(), {p[0], p[1], p[2]});
                continue;
            }
            if (format == PixelFormatRgb555) word = (red >> 3) << 10 | (g >> 3) << 5 | b >> 3;
            if (format == PixelFormatRgb565) word = (red >> 3) << 11 | (g >> 2) << 5 | b >> 3;
            out.insert(out.end(), {uint8_t(word), uint8_t(word >> 8)});
        }
    return out;
}

// A session's MJPG frame routine: its decoder, with the biSizeImage of
// the capture size as the largest frame, and the converter of the decoded
// picture into one slot; the slot starts as noise so that a pixel left
// unwritten shows.
struct Session {
    Session(int w, int h, int32_t outputFormat)
        : width(w), height(h), decoder(OpenMjpgDecoder(w, h, uint32_t(w) * h * 2)),
          convert(FindFrameConverter(*FormatOfFourcc(FourccMjpg), outputFormat)), pixels(size_t(w) * h * (BitsPerPixel(outputFormat) / 8)) {
        slot.pixels = pixels.data();
    }
    ~Session() { CloseMjpgDecoder(decoder); }
    bool Decode(const std::vector<uint8_t> &frame, uint32_t bytes) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 131 + 7);
        const uint8_t *picture = DecodeMjpgFrame(decoder, frame.data(), bytes);
        if (picture) convert(&slot, picture, nullptr, width, height);
        return picture != nullptr;
    }
    bool Decode(const std::vector<uint8_t> &frame) { return Decode(frame, uint32_t(frame.size())); }
    int width, height;
    MjpgDecoder *decoder;
    FrameConverter convert;
    std::vector<uint8_t> pixels;
    CaptureBuffer slot{};
};

struct FrameCase {
    std::string name;
    int w, h;
    JpegEncoding encoding;
};

std::vector<FrameCase> FrameCases() {
    const auto encoding = [](JpegSampling sampling, bool huffmanTables = false, unsigned restart = 0) {
        JpegEncoding e;
        e.sampling = sampling;
        e.huffmanTables = huffmanTables;
        e.avi1 = !huffmanTables;
        e.restartInterval = restart;
        return e;
    };
    return {
        {"Yuv420", 64, 48, encoding(JpegSampling::Yuv420)},
        {"Yuv422", 64, 48, encoding(JpegSampling::Yuv422)},
        {"Yuv444", 64, 48, encoding(JpegSampling::Yuv444)},
        {"Grey", 64, 48, encoding(JpegSampling::Grey)},
        {"Yuv420WithHuffmanTables", 64, 48, encoding(JpegSampling::Yuv420, true)},
        {"Yuv422WithHuffmanTables", 64, 48, encoding(JpegSampling::Yuv422, true)},
        {"GreyWithHuffmanTables", 64, 48, encoding(JpegSampling::Grey, true)},
        {"Yuv420RestartMarkers", 96, 64, encoding(JpegSampling::Yuv420, false, 3)},
        {"Yuv422RestartEveryMcu", 80, 32, encoding(JpegSampling::Yuv422, true, 1)},
        {"Yuv420OddSize", 33, 17, encoding(JpegSampling::Yuv420)},
        {"Yuv422OddSize", 37, 23, encoding(JpegSampling::Yuv422)},
        {"Yuv444OddSizeRestartMarkers", 41, 29, encoding(JpegSampling::Yuv444, false, 2)},
        {"GreyOddSize", 15, 9, encoding(JpegSampling::Grey)},
        {"Yuv422At1280x720", 1280, 720, encoding(JpegSampling::Yuv422)},
        {"Yuv420At1920x1080", 1920, 1080, encoding(JpegSampling::Yuv420)},
        {"Yuv444At1920x1080RestartMarkers", 1920, 1080, encoding(JpegSampling::Yuv444, true, 4)},
        {"GreyAt1920x1080", 1920, 1080, encoding(JpegSampling::Grey)},
    };
}

class MjpgFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(MjpgFrames, GiveLibjpegsDecodeInTheFamilysView) {
    const FrameCase &c = GetParam();
    const std::vector<uint8_t> frame = Frame(c.w, c.h, c.encoding);
    const std::vector<uint8_t> bgr = ReferenceBgr(frame);
    for (int32_t format : kOutputFormats) {
        Session session(c.w, c.h, format);
        ASSERT_NE(session.decoder, nullptr);
        // Twice: the second frame decodes in the memory the first gave back.
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_TRUE(session.Decode(frame)) << "output format " << format << ", pass " << pass;
            EXPECT_EQ(session.pixels, Expected(bgr, c.w, c.h, format)) << "output format " << format;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MjpgFrames, ::testing::ValuesIn(FrameCases()),
                         [](const auto &param) { return param.param.name; });

// Bytes between segments, which some cameras send on every frame, leave the
// picture whole: libjpeg warns and goes on.
TEST(MjpgFrame, WithBytesBetweenSegmentsIsDecoded) {
    const std::vector<uint8_t> whole = Frame(64, 48);
    std::vector<uint8_t> frame = whole;
    // After the AVI1 segment, which follows SOI.
    const size_t afterApp0 = 4 + (size_t(frame[4]) << 8 | frame[5]);
    frame.insert(frame.begin() + long(afterApp0), {0x00, 0x12, 0x34});
    Session session(64, 48, PixelFormatRgb24);
    ASSERT_TRUE(session.Decode(frame));
    EXPECT_EQ(session.pixels, Expected(ReferenceBgr(whole), 64, 48, PixelFormatRgb24));
}

struct DropCase {
    std::string name;
    std::vector<uint8_t> frame;
    uint32_t bytes;  // dwBytesUsed
};

std::vector<DropCase> DropCases() {
    constexpr int w = 64, h = 48;
    const std::vector<uint8_t> good = Frame(w, h);
    const auto damaged = [&](JpegDamage damage) {
        std::vector<uint8_t> frame = good;
        vcam::DamageJpeg(damage, frame);
        return frame;
    };
    // A case whose dwBytesUsed is the frame's length.
    const auto whole = [](std::string name, std::vector<uint8_t> frame) {
        const uint32_t bytes = uint32_t(frame.size());
        return DropCase{std::move(name), std::move(frame), bytes};
    };
    JpegEncoding cmyk;
    cmyk.sampling = JpegSampling::Cmyk;
    std::vector<uint8_t> tooLong = good;
    tooLong.resize(size_t(w) * h * 2 + 1);
    std::vector<uint8_t> eoiMissing = good;
    eoiMissing.resize(good.size() - 6);
    std::vector<uint8_t> markerInData = good;
    markerInData[markerInData.size() * 3 / 4] = 0xFF;
    markerInData[markerInData.size() * 3 / 4 + 1] = 0xD9;
    return {
        whole("Truncated", damaged(JpegDamage::Truncated)),
        whole("WrongSizeInHeader", damaged(JpegDamage::WrongSize)),
        whole("BytesFlipped", damaged(JpegDamage::BytesFlipped)),
        whole("Empty", damaged(JpegDamage::Empty)),
        {"NoBytesUsed", good, 0},
        whole("MoreBytesThanTheFormatHolds", tooLong),
        whole("CutInTheHeader", std::vector<uint8_t>(good.begin(), good.begin() + 30)),
        whole("EndOfDataMissing", eoiMissing),
        whole("MarkerInTheCodedData", markerInData),
        whole("OtherWidth", Frame(w + 8, h)),
        whole("OtherHeight", Frame(w, h - 8)),
        whole("FourComponents", Frame(w, h, cmyk)),
        whole("NotAJpeg", std::vector<uint8_t>(500, 0x5A)),
    };
}

class MjpgDrops : public ::testing::TestWithParam<DropCase> {};

TEST_P(MjpgDrops, AreDroppedAndTheNextFrameComesOutWhole) {
    const DropCase &c = GetParam();
    const std::vector<uint8_t> good = Frame(64, 48);
    const std::vector<uint8_t> expected = Expected(ReferenceBgr(good), 64, 48, PixelFormatRgb565);
    Session session(64, 48, PixelFormatRgb565);
    ASSERT_TRUE(session.Decode(good));
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(session.Decode(c.frame, c.bytes)) << "round " << round;
        ASSERT_TRUE(session.Decode(good)) << "round " << round;
        EXPECT_EQ(session.pixels, expected) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(BrokenFrames, MjpgDrops, ::testing::ValuesIn(DropCases()),
                         [](const auto &param) { return param.param.name; });

// The arena comes back whole whatever the frames did with it: many rounds
// of the largest layout after every kind of drop still decode.
TEST(MjpgDecoder, KeepsItsArenaWholeOverManyFrames) {
    JpegEncoding yuv444;
    yuv444.sampling = JpegSampling::Yuv444;
    yuv444.huffmanTables = true;
    const std::vector<uint8_t> largest = Frame(64, 48, yuv444);
    const std::vector<uint8_t> expected = Expected(ReferenceBgr(largest), 64, 48, PixelFormatRgb24);
    const std::vector<DropCase> drops = DropCases();
    Session session(64, 48, PixelFormatRgb24);
    for (int round = 0; round < 500; ++round) {
        const DropCase &drop = drops[size_t(round) % drops.size()];
        session.Decode(drop.frame, drop.bytes);
        ASSERT_TRUE(session.Decode(largest)) << "round " << round << " after " << drop.name;
    }
    EXPECT_EQ(session.pixels, expected);
}

// A progressive frame keeps its whole image in memory, which the arena
// does not hold at a camera's sizes; the next sequential frame decodes.
TEST(MjpgDecoder, DropsAFrameThatNeedsMoreThanItsArena) {
    JpegEncoding progressive;
    progressive.progressive = true;
    progressive.huffmanTables = true;
    const std::vector<uint8_t> good = Frame(320, 240);
    Session session(320, 240, PixelFormatRgb24);
    EXPECT_FALSE(session.Decode(Frame(320, 240, progressive)));
    ASSERT_TRUE(session.Decode(good));
    EXPECT_EQ(session.pixels, Expected(ReferenceBgr(good), 320, 240, PixelFormatRgb24));
}

// libjpeg keeps the Huffman tables of one image for the next; a frame
// without tables of its own must still get the standard ones, not those of
// the frame before.
TEST(MjpgDecoder, DecodesAFrameWithoutTablesAfterOneWithTablesOfItsOwn) {
    JpegEncoding optimised;
    optimised.progressive = true;
    optimised.huffmanTables = true;
    const std::vector<uint8_t> own = Frame(64, 48, optimised);
    const std::vector<uint8_t> standard = Frame(64, 48);
    Session session(64, 48, PixelFormatRgb24);
    ASSERT_TRUE(session.Decode(own));
    EXPECT_EQ(session.pixels, Expected(ReferenceBgr(own), 64, 48, PixelFormatRgb24));
    ASSERT_TRUE(session.Decode(standard));
    EXPECT_EQ(session.pixels, Expected(ReferenceBgr(standard), 64, 48, PixelFormatRgb24));
}

TEST(TopDownRgb24Converters, ServeMjpgsThreeOutputFormatsOnly) {
    const FormatFacts &mjpg = *FormatOfFourcc(FourccMjpg);
    const FrameConverter expected[] = {WidestRunnable(ConvertTopDownRgb24ToRgb555),
                                       WidestRunnable(ConvertTopDownRgb24ToRgb565),
                                       WidestRunnable(ConvertTopDownRgb24ToRgb24)};
    for (size_t i = 0; i < std::size(kOutputFormats); ++i)
        EXPECT_EQ(FindFrameConverter(mjpg, kOutputFormats[i]), expected[i]) << kOutputFormats[i];
    for (int32_t format : {0, int32_t(PixelFormatPalette8), int32_t(PixelFormatYV12), int32_t(PixelFormatGrey4)})
        EXPECT_EQ(FindFrameConverter(mjpg, format), nullptr) << format;
}

}  // namespace
}  // namespace qnvfw
