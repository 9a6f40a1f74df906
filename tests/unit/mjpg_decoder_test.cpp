// The MJPG frame routine (the band decoder and the band converters of one
// tier) against libjpeg-turbo's own decode of the same frame to BGR
// (accurate integer IDCT, default upsampling), converted by the RGB24 rules
// with the top row first and the columns mirrored, then enlarged by the
// session's scaler; on every tier. And the frames it must drop, each
// followed by a good one that must come out whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "decode/mjpg_decoder.h"
#include "jpeg_frames.h"
#include "jpeglib.h"
#include "records/records.h"
#include "scale/scaler_table.h"

namespace qnvfw {
namespace {

using vcam::JpegDamage;
using vcam::JpegEncoding;
using vcam::JpegSampling;

constexpr int32_t kOutputFormats[] = {PixelFormatRgb555, PixelFormatRgb565, PixelFormatRgb24};

std::vector<uint8_t> Frame(int w, int h, const JpegEncoding &encoding = {}, uint32_t number = 12) {
    return vcam::EncodeJpeg(vcam::MakeTestPattern(w, h, number), encoding);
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

// The expected slot at the factor: the capture-size frame at the start of
// a slot of the output size, enlarged in place by the session's scaler.
std::vector<uint8_t> ExpectedSlot(const std::vector<uint8_t> &bgr, int w, int h, int32_t format, int factor) {
    std::vector<uint8_t> pixels(SlotPixelBytes(format, w * factor, h * factor));
    const std::vector<uint8_t> frame = Expected(bgr, w, h, format);
    std::copy(frame.begin(), frame.end(), pixels.begin());
    if (factor > 1) {
        CaptureBuffer slot{};
        slot.pixels = pixels.data();
        FindScaler(format, w, h, w * factor, h * factor)(&slot, w, h);
    }
    return pixels;
}

// A session's MJPG frame routine on one tier: its decoder, with the
// biSizeImage of the capture size as the largest frame, the band converters
// into one slot of the output size and the scaler; the slot starts as
// noise so that a pixel left unwritten shows.
struct Session {
    Session(int w, int h, int32_t outputFormat, int factor = 1, SimdTier tier = RunnableSimdTier())
        : width(w), height(h), decoder(OpenMjpgDecoder(w, h, uint32_t(w) * h * 2)),
          scale(factor > 1 ? FindScaler(outputFormat, w, h, w * factor, h * factor) : nullptr),
          pixels(SlotPixelBytes(outputFormat, w * factor, h * factor)) {
        target = {JpegRowRoutinesAt(outputFormat, tier), pixels.data(), uint32_t(w)};
        slot.pixels = pixels.data();
    }
    ~Session() { CloseMjpgDecoder(decoder); }
    static void CountedBand(void *context, const JpegBand &band) {
        Session &s = *static_cast<Session *>(context);
        ++s.bands;
        ConvertJpegBand(&s.target, band);
    }
    bool Decode(const std::vector<uint8_t> &frame, uint32_t bytes) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 131 + 7);
        bands = 0;
        const bool decoded = DecodeMjpgFrame(decoder, frame.data(), bytes, CountedBand, this);
        if (decoded && scale) scale(&slot, width, height);
        return decoded;
    }
    bool Decode(const std::vector<uint8_t> &frame) { return Decode(frame, uint32_t(frame.size())); }
    int width, height;
    MjpgDecoder *decoder;
    FrameScaler scale;
    std::vector<uint8_t> pixels;
    JpegBandTarget target{};
    CaptureBuffer slot{};
    uint32_t bands = 0;
};

JpegEncoding Encoding(JpegSampling sampling, bool huffmanTables = false, unsigned restart = 0) {
    JpegEncoding e;
    e.sampling = sampling;
    e.huffmanTables = huffmanTables;
    e.avi1 = !huffmanTables;
    e.restartInterval = restart;
    return e;
}

struct FrameCase {
    std::string name;
    int w, h;
    JpegEncoding encoding;
};

const char *SamplingName(JpegSampling sampling) {
    switch (sampling) {
    case JpegSampling::Yuv420: return "Yuv420";
    case JpegSampling::Yuv422: return "Yuv422";
    case JpegSampling::Yuv444: return "Yuv444";
    case JpegSampling::Grey: return "Grey";
    case JpegSampling::Yuv411: return "Yuv411";
    case JpegSampling::Yuv440: return "Yuv440";
    case JpegSampling::Rgb: return "Rgb";
    case JpegSampling::Cmyk: break;
    }
    return "Cmyk";
}

// The band path's samplings at the webcam sizes (424 wide ends in half an
// MCU, 321 x 241 in partial MCUs both ways), with and without DHT, with
// restart markers; the tiny sizes whose chroma is two samples wide or less
// and the other samplings take libjpeg's own decode.
std::vector<FrameCase> FrameCases() {
    struct Size {
        int w, h;
    };
    constexpr Size sizes[] = {{320, 240}, {424, 240}, {640, 360}, {640, 480},
                              {960, 540}, {1280, 720}, {1920, 1080}, {321, 241}};
    constexpr JpegSampling bandSamplings[] = {JpegSampling::Yuv422, JpegSampling::Yuv420, JpegSampling::Yuv444,
                                              JpegSampling::Grey};
    std::vector<FrameCase> cases;
    for (JpegSampling sampling : bandSamplings)
        for (Size size : sizes)
            cases.push_back({std::string(SamplingName(sampling)) + "At" + std::to_string(size.w) + "x" +
                                 std::to_string(size.h),
                             size.w, size.h, Encoding(sampling)});
    for (JpegSampling sampling : bandSamplings) {
        const std::string name = SamplingName(sampling);
        cases.push_back({name + "WithHuffmanTables", 321, 241, Encoding(sampling, true)});
        cases.push_back({name + "RestartMarkers", 424, 240, Encoding(sampling, false, 3)});
        cases.push_back({name + "RestartEveryMcuWithHuffmanTables", 96, 64, Encoding(sampling, true, 1)});
        cases.push_back({name + "OddSize", 37, 23, Encoding(sampling)});
    }
    // Frames small enough to stay within the biSizeImage of their size.
    cases.push_back({"Yuv422ChromaThreeWide", 5, 80, Encoding(JpegSampling::Yuv422)});
    cases.push_back({"Yuv420ChromaThreeWide", 6, 81, Encoding(JpegSampling::Yuv420)});
    // libjpeg's own decode.
    cases.push_back({"Yuv422ChromaTwoWide", 4, 96, Encoding(JpegSampling::Yuv422)});
    cases.push_back({"Yuv420ChromaOneWide", 2, 401, Encoding(JpegSampling::Yuv420)});
    for (JpegSampling sampling : {JpegSampling::Yuv411, JpegSampling::Yuv440, JpegSampling::Rgb}) {
        const std::string name = SamplingName(sampling);
        cases.push_back({name + "At640x480", 640, 480, Encoding(sampling)});
        cases.push_back({name + "At321x241", 321, 241, Encoding(sampling, true, 2)});
    }
    return cases;
}

struct TierCase {
    FrameCase frame;
    SimdTier tier;
};

std::vector<TierCase> TierCases() {
    std::vector<TierCase> cases;
    for (const FrameCase &c : FrameCases())
        for (SimdTier tier : kSimdTiers) cases.push_back({c, tier});
    return cases;
}

class MjpgFrames : public ::testing::TestWithParam<TierCase> {};

TEST_P(MjpgFrames, GiveLibjpegsDecodeInTheFamilysView) {
    const FrameCase &c = GetParam().frame;
    const SimdTier tier = GetParam().tier;
    if (!CanRunSimdTier(tier)) GTEST_SKIP() << "this processor has no " << SimdTierName(tier);
    const std::vector<uint8_t> frame = Frame(c.w, c.h, c.encoding);
    const std::vector<uint8_t> bgr = ReferenceBgr(frame);
    for (int32_t format : kOutputFormats)
        for (int factor : {1, 2}) {
            Session session(c.w, c.h, format, factor, tier);
            ASSERT_NE(session.decoder, nullptr);
            const std::vector<uint8_t> expected = ExpectedSlot(bgr, c.w, c.h, format, factor);
            // Twice: the second frame decodes in the memory the first gave back.
            for (int pass = 0; pass < 2; ++pass) {
                ASSERT_TRUE(session.Decode(frame)) << "output format " << format << ", pass " << pass;
                ASSERT_EQ(session.pixels, expected) << "output format " << format << ", factor " << factor;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MjpgFrames, ::testing::ValuesIn(TierCases()), [](const auto &param) {
    return param.param.frame.name + "_" + SimdTierName(param.param.tier);
});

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

// The segments of a frame up to its SOS, each with its offset, its length
// with the marker and its marker code.
struct Segment {
    size_t at, bytes;
    uint8_t code;
};

std::vector<Segment> SegmentsOf(const std::vector<uint8_t> &frame) {
    std::vector<Segment> segments;
    for (size_t at = 2; at + 4 <= frame.size();) {
        const size_t bytes = 2 + (size_t(frame[at + 2]) << 8 | frame[at + 3]);
        segments.push_back({at, bytes, frame[at + 1]});
        if (frame[at + 1] == 0xDA) break;
        at += bytes;
    }
    return segments;
}

// The frame's Huffman tables moved from slots 0 and 1 to 2 and 3: each DHT
// table's class and slot byte, and the scan's selectors.
std::vector<uint8_t> WithHuffmanTablesInSlots2And3(std::vector<uint8_t> frame) {
    for (const Segment &s : SegmentsOf(frame)) {
        if (s.code == 0xC4) {
            for (size_t at = s.at + 4; at < s.at + s.bytes;) {
                frame[at] = uint8_t(frame[at] + 2);
                size_t symbols = 0;
                for (size_t l = 1; l <= 16; ++l) symbols += frame[at + l];
                at += 17 + symbols;
            }
        }
        if (s.code == 0xDA)
            for (size_t c = 0; c < frame[s.at + 4]; ++c) frame[s.at + 6 + 2 * c] = uint8_t(frame[s.at + 6 + 2 * c] + 0x22);
    }
    return frame;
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
        whole("NoQuantisationTables", vcam::WithoutSegments(good, 0xDB)),
        whole("HuffmanSlots2And3NotDefined",
              vcam::WithoutSegments(WithHuffmanTablesInSlots2And3(Frame(w, h, Encoding(JpegSampling::Yuv422, true))), 0xC4)),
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

// A frame whose coded data goes bad in its second half has given its
// first bands to the sink when it is dropped, on both paths.
TEST(MjpgDecoder, DropsAFrameThatGoesBadAfterItsFirstBands) {
    for (JpegSampling sampling : {JpegSampling::Yuv422, JpegSampling::Yuv420, JpegSampling::Yuv440}) {
        std::vector<uint8_t> frame = Frame(320, 240, Encoding(sampling));
        vcam::DamageJpeg(JpegDamage::BytesFlipped, frame);
        Session session(320, 240, PixelFormatRgb24);
        EXPECT_FALSE(session.Decode(frame)) << SamplingName(sampling);
        EXPECT_GT(session.bands, 2u) << SamplingName(sampling);
    }
}

// Tables come from the frame itself: a frame without quantisation tables,
// or one using Huffman slots 2 and 3 without defining them, is dropped by a
// fresh decoder, and still after frames that defined them, where libjpeg
// would keep the earlier frame's.
TEST(MjpgDecoder, DecodesEachFrameFromItsOwnTablesOnly) {
    const std::vector<uint8_t> good = Frame(64, 48);
    const std::vector<uint8_t> inSlots2And3 =
        WithHuffmanTablesInSlots2And3(Frame(64, 48, Encoding(JpegSampling::Yuv422, true), 3));
    const std::vector<uint8_t> withoutQuantisation = vcam::WithoutSegments(good, 0xDB);
    const std::vector<uint8_t> withoutHuffman = vcam::WithoutSegments(inSlots2And3, 0xC4);
    Session session(64, 48, PixelFormatRgb24);
    EXPECT_FALSE(session.Decode(withoutQuantisation));
    EXPECT_FALSE(session.Decode(withoutHuffman));
    ASSERT_TRUE(session.Decode(inSlots2And3));
    EXPECT_EQ(session.pixels, Expected(ReferenceBgr(inSlots2And3), 64, 48, PixelFormatRgb24));
    EXPECT_FALSE(session.Decode(withoutQuantisation));
    EXPECT_FALSE(session.Decode(withoutHuffman));
    ASSERT_TRUE(session.Decode(good));
    EXPECT_EQ(session.pixels, Expected(ReferenceBgr(good), 64, 48, PixelFormatRgb24));
}

// The arena comes back whole whatever the frames did with it: many rounds
// of the largest layout after every kind of drop, frames with tables of
// their own among them, still decode.
TEST(MjpgDecoder, KeepsItsArenaWholeOverManyFrames) {
    JpegEncoding yuv444;
    yuv444.sampling = JpegSampling::Yuv444;
    yuv444.huffmanTables = true;
    const std::vector<uint8_t> largest = Frame(64, 48, yuv444);
    const std::vector<uint8_t> fallback = Frame(64, 48, Encoding(JpegSampling::Yuv440, true));
    const std::vector<uint8_t> expected = Expected(ReferenceBgr(largest), 64, 48, PixelFormatRgb24);
    const std::vector<DropCase> drops = DropCases();
    Session session(64, 48, PixelFormatRgb24);
    for (int round = 0; round < 500; ++round) {
        const DropCase &drop = drops[size_t(round) % drops.size()];
        session.Decode(drop.frame, drop.bytes);
        ASSERT_TRUE(session.Decode(round % 2 ? fallback : largest)) << "round " << round << " after " << drop.name;
    }
    ASSERT_TRUE(session.Decode(largest));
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

}  // namespace
}  // namespace qnvfw
