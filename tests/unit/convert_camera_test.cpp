#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/camera_converters.h"
#include "convert/converter_table.h"
#include "convert/jpeg_band_converters.h"
#include "convert_guarded.h"
#include "records/format_table.h"
#include "records/mode_limits.h"
#include "simd_support.h"
#include "yuv_pixel_cases.h"

namespace qnvfw {
namespace {

using test::ConvertGuarded;

// The converter of a camera format by its FOURCC, null for one without a row.
FrameConverter CameraConverter(uint32_t fourcc, int32_t output) {
    const FormatFacts *format = FormatOfFourcc(fourcc);
    return format ? FindFrameConverter(*format, output) : nullptr;
}

TEST(CameraFormats, AliasesFoldToTheFormatsOwnName) {
    EXPECT_EQ(FoldFourccAlias(FourccYuyv), FourccYuy2);
    EXPECT_EQ(FoldFourccAlias(FourccIyuv), FourccI420);
    EXPECT_EQ(FoldFourccAlias(FourccGrey), FourccY800);
    EXPECT_EQ(FoldFourccAlias(FourccY8), FourccY800);
    for (uint32_t fourcc : {FourccYuy2, FourccUyvy, FourccNv12, FourccMjpg, FourccI420, FourccYv12, FourccY800, 0u, 3u})
        EXPECT_EQ(FoldFourccAlias(fourcc), fourcc) << std::hex << fourcc;
    // As a bridge driver's biCompression reads.
    EXPECT_EQ(FourccYuy2, 0x32595559u);
    EXPECT_EQ(FourccY800, 0x30303859u);
    EXPECT_EQ(FourccY8, 0x20203859u);
    EXPECT_EQ(FourccGrey, 0x59455247u);
}

TEST(CameraFormats, FrameBytesEndAtTheLastByteRead) {
    const auto frameBytes = [](uint32_t fourcc, int32_t w, int32_t h) {
        const FormatFacts *format = FormatOfFourcc(fourcc);
        return format ? FrameBytesOf(*format, w, h) : 0;
    };
    struct Case { uint32_t fourcc; int32_t w, h; uint32_t bytes; };
    const Case cases[] = {
        {FourccYuy2, 640, 480, 614400}, {FourccYuyv, 640, 480, 614400}, {FourccUyvy, 176, 144, 50688},
        {FourccYuy2, 5, 3, 30},
        // NV12: luma, then a chroma row (w rounded up to even) per row pair,
        // the last up to its last whole pair.
        {FourccNv12, 640, 480, 460800}, {FourccNv12, 1280, 720, 1382400}, {FourccNv12, 4, 3, 16},
        {FourccNv12, 5, 4, 20 + 6 + 4}, {FourccNv12, 5, 5, 25 + 6 + 4}, {FourccNv12, 4, 1, 4},
        {FourccNv12, 1, 2, 2},
        // Y800: a byte a pixel at any size, by any of its names.
        {FourccY800, 640, 480, 307200}, {FourccGrey, 5, 3, 15}, {FourccY8, 1, 1, 1},
        // MJPG's frames are as long as their data, which the decoder checks;
        // the planar formats are the host's.
        {FourccMjpg, 640, 480, 0}, {FourccI420, 640, 480, 460800}, {FourccIyuv, 5, 4, 20 + 5 + 4},
        {FourccYv12, 640, 480, 460800},
        // No format, or no frame.
        {0, 640, 480, 0}, {FourCC('A', 'B', 'C', 'D'), 64, 48, 0},
        {FourccYuy2, 0, 480, 0}, {FourccNv12, 640, -2, 0},
        // Sizes past 32 bits ask for more than any frame holds.
        {FourccYuy2, 65536, 32768, 0xFFFFFFFFu}, {FourccNv12, 65536, 65536, 0xFFFFFFFFu},
    };
    for (const Case &c : cases)
        EXPECT_EQ(frameBytes(c.fourcc, c.w, c.h), c.bytes) << std::hex << c.fourcc << std::dec << " " << c.w
                                                                  << "x" << c.h;
}

// One lookup for every source: the camera rows and the host's planar
// formats by their FOURCC; MJPG has none, as its bands have converters of
// their own.
TEST(CameraConverters, FindServesEachFormatAndOutputPairOnce) {
    struct Case { uint32_t fourcc; int32_t output; const ConverterEntry *converter; };
    const Case cases[] = {
        {FourccYuy2, PixelFormatRgb555, &ConvertYuy2ToRgb555}, {FourccYuy2, PixelFormatRgb565, &ConvertYuy2ToRgb565},
        {FourccYuy2, PixelFormatRgb24, &ConvertYuy2ToRgb24},   {FourccYuyv, PixelFormatRgb24, &ConvertYuy2ToRgb24},
        {FourccUyvy, PixelFormatRgb555, &ConvertUyvyToRgb555}, {FourccUyvy, PixelFormatRgb565, &ConvertUyvyToRgb565},
        {FourccUyvy, PixelFormatRgb24, &ConvertUyvyToRgb24},   {FourccNv12, PixelFormatRgb555, &ConvertNv12ToRgb555},
        {FourccNv12, PixelFormatRgb565, &ConvertNv12ToRgb565}, {FourccNv12, PixelFormatRgb24, &ConvertNv12ToRgb24},
        {FourccMjpg, PixelFormatRgb24, nullptr},
        {FourccY800, PixelFormatRgb555, &ConvertY800ToRgb555}, {FourccY800, PixelFormatRgb565, &ConvertY800ToRgb565},
        {FourccY800, PixelFormatRgb24, &ConvertY800ToRgb24},   {FourccGrey, PixelFormatRgb565, &ConvertY800ToRgb565},
        {FourccY8, PixelFormatRgb24, &ConvertY800ToRgb24},     {FourccY800, PixelFormatPalette8, nullptr},
        {FourccI420, PixelFormatRgb565, &ConvertYuv420ToRgb565},
        {FourccIyuv, PixelFormatRgb565, &ConvertYuv420ToRgb565},
        {FourccYv12, PixelFormatRgb24, &ConvertYv12ToRgb24},
        {FourccMjpg, PixelFormatRgb32, nullptr},              {FourccYuy2, PixelFormatRgb32, nullptr},
        {FourccNv12, PixelFormatPalette8, nullptr},           {FourccUyvy, 0, nullptr},
        {0, PixelFormatRgb24, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CameraConverter(c.fourcc, c.output), c.converter ? WidestRunnable(*c.converter) : nullptr)
            << std::hex << c.fourcc << std::dec << " to " << c.output;
}

// Luma per pixel, chroma per chroma pair: row r of a 4:2:2 picture, row
// pair r / 2 of a 4:2:0 one.
struct Picture {
    uint32_t w, h;
    // y holds w * h samples, u and v hold w / 2 for each chroma row: the last column of an odd
    // width has luma but no chroma.
    std::vector<uint8_t> y, u, v;
    uint32_t ChromaRow(uint32_t r, bool subsampled) const { return subsampled ? r / 2 : r; }
    // At width 5, pixel (3, 2) has chroma index 1 * 2 + 1 = 3 when subsampled and 3 * 2 + 1 = 7
    // when not. The column must lie in a whole pair: column 4 would give the index of the next
    // chroma row's first pair.
    size_t Chroma(uint32_t r, uint32_t c, bool subsampled) const { return ChromaRow(r, subsampled) * (w / 2) + c / 2; }
};

// Bytes the converter must not read: a luma sample near white.
constexpr uint8_t kUnread = 0xEE;

// No entry of kCameras uses I420; it is laid out only as the reference for NV12.
enum class Layout { Yuy2, Uyvy, Nv12, I420 };

// True when two picture rows share one chroma row. Horizontally, all four layouts share chroma
// between two pixels.
bool Subsampled(Layout layout) { return layout == Layout::Nv12 || layout == Layout::I420; }

// The picture as a top-down, tightly packed frame, ending at the last byte
// the converter reads; bytes of odd edges hold kUnread.
std::vector<uint8_t> Frame(Layout layout, const Picture &p) {
    const uint32_t pairs = p.w / 2;
    switch (layout) {
    case Layout::Yuy2:
    case Layout::Uyvy: {
        std::vector<uint8_t> frame(size_t(2) * p.w * p.h, kUnread);
        const bool yuy2 = layout == Layout::Yuy2;
        for (uint32_t r = 0; r < p.h; ++r)
            for (uint32_t i = 0; i < pairs; ++i) {
                uint8_t *block = frame.data() + size_t(r) * 2 * p.w + 4 * i;
                const size_t chroma = p.Chroma(r, 2 * i, false);
                block[yuy2 ? 0 : 1] = p.y[r * p.w + 2 * i];
                block[yuy2 ? 2 : 3] = p.y[r * p.w + 2 * i + 1];
                block[yuy2 ? 1 : 0] = p.u[chroma];
                block[yuy2 ? 3 : 2] = p.v[chroma];
            }
        return frame;
    }
    case Layout::Nv12: {
        std::vector<uint8_t> frame(FrameBytesOf(*FormatOfFourcc(FourccNv12), int32_t(p.w), int32_t(p.h)), kUnread);
        std::copy(p.y.begin(), p.y.end(), frame.begin());
        const size_t stride = (p.w + 1) / 2 * 2;
        for (uint32_t j = 0; j < p.h / 2; ++j)
            for (uint32_t i = 0; i < pairs; ++i) {
                frame[p.w * p.h + j * stride + 2 * i] = p.u[j * pairs + i];
                frame[p.w * p.h + j * stride + 2 * i + 1] = p.v[j * pairs + i];
            }
        return frame;
    }
    case Layout::I420: {
        std::vector<uint8_t> frame(InputFrameBytes(PixelFormatI420, int32_t(p.w), int32_t(p.h)), kUnread);
        std::copy(p.y.begin(), p.y.end(), frame.begin());
        std::copy(p.u.begin(), p.u.end(), frame.begin() + p.w * p.h);
        std::copy(p.v.begin(), p.v.end(), frame.begin() + p.w * p.h + p.w * p.h / 4);
        return frame;
    }
    }
    return {};
}

using test::YuvPixel;
constexpr auto &kPixels = test::kYuvPixels;

struct Camera {
    const char *name;
    uint32_t fourcc;
    Layout layout;
    int32_t output;
    // The YuvPixel field with the expected value in this output format, which lets one test body
    // serve every row.
    uint32_t YuvPixel::*pixel;
};

// The columns of a row must agree: the source is built from the layout, the converter is looked up
// by fourcc and output, and the expected value is read through the member pointer.
constexpr Camera kCameras[] = {
    {"Yuy2ToRgb555", FourccYuy2, Layout::Yuy2, PixelFormatRgb555, &YuvPixel::rgb555},
    {"Yuy2ToRgb565", FourccYuy2, Layout::Yuy2, PixelFormatRgb565, &YuvPixel::rgb565},
    {"Yuy2ToRgb24", FourccYuy2, Layout::Yuy2, PixelFormatRgb24, &YuvPixel::rgb24},
    {"UyvyToRgb555", FourccUyvy, Layout::Uyvy, PixelFormatRgb555, &YuvPixel::rgb555},
    {"UyvyToRgb565", FourccUyvy, Layout::Uyvy, PixelFormatRgb565, &YuvPixel::rgb565},
    {"UyvyToRgb24", FourccUyvy, Layout::Uyvy, PixelFormatRgb24, &YuvPixel::rgb24},
    {"Nv12ToRgb555", FourccNv12, Layout::Nv12, PixelFormatRgb555, &YuvPixel::rgb555},
    {"Nv12ToRgb565", FourccNv12, Layout::Nv12, PixelFormatRgb565, &YuvPixel::rgb565},
    {"Nv12ToRgb24", FourccNv12, Layout::Nv12, PixelFormatRgb24, &YuvPixel::rgb24},
};

size_t PixelBytes(const Camera &camera) { return BitsPerPixel(camera.output) / 8; }

// k counts pixels in output order, not bytes.
uint32_t Pixel(const Camera &camera, const std::vector<uint8_t> &pixels, size_t k) {
    return PixelBytes(camera) == 3 ? test::Rgb24(pixels, k) : test::Word(pixels, k);
}

std::vector<uint8_t> Convert(const Camera &camera, const Picture &p) {
    // The palette is never read: null.
    return ConvertGuarded(CameraConverter(camera.fourcc, camera.output), Frame(camera.layout, p), nullptr,
                          int32_t(p.w), int32_t(p.h), size_t(p.w) * p.h * PixelBytes(camera));
}

// A picture whose chroma pair (k) and the luma of its pixels take the
// samples of blocks[k].
Picture BlockPicture(const Camera &camera, uint32_t w, uint32_t h, const std::vector<YuvPixel> &blocks) {
    const bool subsampled = Subsampled(camera.layout);
    // All luma starts as kUnread; the loop below overwrites only what belongs to a whole pair.
    Picture p{w, h, std::vector<uint8_t>(size_t(w) * h, kUnread), {}, {}};
    for (const YuvPixel &block : blocks) {
        p.u.push_back(block.cb);
        p.v.push_back(block.cr);
    }
    // At 5x5 a subsampled picture needs 4 blocks and fills rows and columns 0 to 3, while a 4:2:2
    // one needs 10 and fills all five rows. Too short a list makes at() throw instead of reading
    // past its end.
    for (uint32_t r = 0; r < (subsampled ? h / 2 * 2 : h); ++r)
        for (uint32_t c = 0; c < w / 2 * 2; ++c) p.y[r * w + c] = blocks.at(p.Chroma(r, c, subsampled)).y;
    return p;
}

TEST(CameraConverters, PixelValuesAreThePlanarOnes) {
    for (const Camera &camera : kCameras)
        for (const YuvPixel &pixel : kPixels) {
            // A 2x2 picture has one chroma pair per row in 4:2:2 but a single one in NV12, which
            // leaves the second block unused. All four pixels share the same samples, so mirroring
            // cannot affect the result.
            const Picture p = BlockPicture(camera, 2, 2, std::vector<YuvPixel>(2, pixel));
            const std::vector<uint8_t> output = Convert(camera, p);
            for (size_t k = 0; k < 4; ++k)
                EXPECT_EQ(Pixel(camera, output, k), pixel.*camera.pixel) << camera.name << " Y " << int(pixel.y)
                                                                         << " U " << int(pixel.cb) << " V "
                                                                         << int(pixel.cr) << " pixel " << k;
        }
}

// Luma row 0 = 16, 82, 128, 235 and row 1 the reverse, chroma 128: each
// row mirrored, the rows in order, each pixel of a pair its own luma.
TEST(CameraConverters, OrientationMirrorsColumnsOnly) {
    // Neutral chroma makes the three bytes of a pixel equal. Luma 16, 82, 128 and 235 become 0x00,
    // 0x48, 0x80 and 0xF8, so the first output row reads them backwards.
    const std::vector<uint8_t> expected{
        0xF8, 0xF8, 0xF8, 0x80, 0x80, 0x80, 0x48, 0x48, 0x48, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x48, 0x48, 0x48, 0x80, 0x80, 0x80, 0xF8, 0xF8, 0xF8,
    };
    for (const Camera &camera : kCameras) {
        // The expected bytes are RGB24 pixels, which fit no other output.
        if (camera.output != PixelFormatRgb24) continue;
        // Four chroma samples are two pairs for each of two 4:2:2 rows; NV12 takes only the first
        // two.
        const Picture p{4, 2, {16, 82, 128, 235, 235, 128, 82, 16}, std::vector<uint8_t>(4, 128),
                        std::vector<uint8_t>(4, 128)};
        EXPECT_EQ(Convert(camera, p), expected) << camera.name;
    }
}

// Output pixel (r, c) shows source pixel (r, W - 1 - c) for every whole
// chroma pair: an odd width leaves output column 0 alone; an odd height
// leaves NV12's last row alone, as I420's, while every 4:2:2 row has its
// own chroma and is converted. Distinct samples per pair show where each is
// read from.
TEST(CameraConverters, PairsLandMirroredAndOddEdgesKeepTheirContents) {
    struct Size { uint32_t w, h; };
    // Even sizes, an odd width, an odd height and both at once. At 6x1 NV12 has no row pair, so
    // its whole output must stay untouched, while the 4:2:2 formats convert the row.
    const Size sizes[] = {{2, 2}, {4, 2}, {5, 4}, {4, 3}, {5, 5}, {6, 4}, {7, 3}, {3, 6}, {6, 1}, {2, 7}};
    for (const Camera &camera : kCameras)
        for (const Size &size : sizes) {
            const bool subsampled = Subsampled(camera.layout);
            const uint32_t pairs = size.w / 2, rows = subsampled ? size.h / 2 * 2 : size.h;
            std::vector<YuvPixel> blocks;
            for (uint32_t b = 0; b < pairs * (subsampled ? size.h / 2 : size.h); ++b)
                blocks.push_back(kPixels[(b * 3 + 1) % std::size(kPixels)]);
            const Picture p = BlockPicture(camera, size.w, size.h, blocks);
            const std::vector<uint8_t> output = Convert(camera, p);
            const uint32_t sentinel = PixelBytes(camera) == 3 ? test::kSentinelRgb24 : test::kSentinelWord;
            for (uint32_t r = 0; r < size.h; ++r)
                for (uint32_t c = 0; c < size.w; ++c) {
                    // At width 5, column 0 mirrors to x = 4, outside the two whole pairs, and must
                    // keep the sentinel; column 1 shows x = 3.
                    const uint32_t x = size.w - 1 - c;
                    const bool converted = r < rows && x < 2 * pairs;
                    // The block is looked up only for converted pixels, since an odd edge has no
                    // chroma index of its own.
                    const uint32_t expected = converted ? blocks[p.Chroma(r, x, subsampled)].*camera.pixel : sentinel;
                    ASSERT_EQ(Pixel(camera, output, r * size.w + c), expected)
                        << camera.name << " " << size.w << "x" << size.h << " row " << r << " column " << c;
                }
        }
}

TEST(CameraConverters, FramesWithoutWholePairsWriteNothing) {
    struct Size { uint32_t w, h; bool subsampledOnly; };
    const Size sizes[] = {{4, 1, true}, {7, 1, true}, {4, 0, false}, {0, 0, false},
                          {1, 1, false}, {1, 2, false}, {1, 5, false}, {0, 4, false}};
    for (const Camera &camera : kCameras)
        for (const Size &size : sizes) {
            if (size.subsampledOnly && !Subsampled(camera.layout)) continue;
            const std::vector<uint8_t> source = Frame(camera.layout, BlockPicture(camera, size.w, size.h, {}));
            const size_t bytes = size_t(size.w) * size.h * PixelBytes(camera) + 64;
            EXPECT_EQ(test::PixelBufferAfter(CameraConverter(camera.fourcc, camera.output), source.data(),
                                             nullptr, int32_t(size.w), int32_t(size.h), bytes),
                      std::vector<uint8_t>(bytes, test::kSentinel))
                << camera.name << " " << size.w << "x" << size.h;
        }
}

// The same picture as NV12 and as I420 gives the same frame, byte for byte
// over the whole pixel buffer, at odd sizes too.
TEST(CameraConverters, Nv12FrameIsTheI420Frame) {
    struct Size { uint32_t w, h; };
    const Size sizes[] = {{640, 480}, {2, 2}, {34, 6}, {161, 7}, {65, 66}, {1, 4}, {130, 1}};
    uint32_t seed = 11;
    for (const Camera &camera : kCameras) {
        if (camera.layout != Layout::Nv12) continue;
        for (const Size &size : sizes) {
            const size_t chroma = size_t(size.w / 2) * (size.h / 2);
            const Picture p{size.w, size.h, test::Noise(size_t(size.w) * size.h, seed++), test::Noise(chroma, seed++),
                            test::Noise(chroma, seed++)};
            const size_t bytes = size_t(size.w) * size.h * PixelBytes(camera) + 64;
            const std::vector<uint8_t> nv12 = Frame(Layout::Nv12, p), i420 = Frame(Layout::I420, p);
            const std::vector<uint8_t> expected = test::PixelBufferAfter(
                FindConverter(PixelFormatI420, camera.output), i420.data(), nullptr, int32_t(size.w), int32_t(size.h), bytes);
            EXPECT_EQ(test::FirstDifference(expected, test::PixelBufferAfter(
                                                          CameraConverter(camera.fourcc, camera.output),
                                                          nv12.data(), nullptr, int32_t(size.w), int32_t(size.h), bytes)),
                      "")
                << camera.name << " " << size.w << "x" << size.h;
        }
    }
}

constexpr int32_t kOutputs[] = {PixelFormatRgb555, PixelFormatRgb565, PixelFormatRgb24};

std::vector<uint8_t> ConvertY800(int32_t output, const std::vector<uint8_t> &frame, int32_t w, int32_t h) {
    return ConvertGuarded(CameraConverter(FourccY800, output), frame, nullptr, w, h,
                          size_t(w) * h * (BitsPerPixel(output) / 8));
}

// A Y800 byte is the grey (Y, Y, Y) as the decoded picture of an MJPG frame
// of that colour gives it, at every level: one row of the 256 levels, each
// mirrored the same way. A few words spelled out show the rules.
TEST(GreyCamera, EveryLevelIsTheGreyOfADecodedPicture) {
    std::vector<uint8_t> levels;
    for (uint32_t y = 0; y < 256; ++y) levels.push_back(uint8_t(y));
    for (int32_t output : kOutputs) {
        // A grey JPEG's row of the same levels, as its band converter writes it.
        std::vector<uint8_t> decoded(size_t(256) * (BitsPerPixel(output) / 8));
        JpegRowRoutinesAt(output, SimdTier::Scalar).grey({levels.data(), nullptr, nullptr, nullptr, nullptr},
                                                         decoded.data(), 256, 0, 256);
        EXPECT_EQ(ConvertY800(output, levels, 256, 1), decoded) << output;
    }
    struct Level { uint8_t y; uint32_t rgb555, rgb565; };
    const Level spelled[] = {{0, 0x0000, 0x0000},   {7, 0x0000, 0x0020},   {100, 0x318C, 0x632C},
                             {128, 0x4210, 0x8410}, {255, 0x7FFF, 0xFFFF}};
    for (const Level &l : spelled) {
        const std::vector<uint8_t> frame{l.y};
        EXPECT_EQ(test::Word(ConvertY800(PixelFormatRgb555, frame, 1, 1), 0), l.rgb555) << int(l.y);
        EXPECT_EQ(test::Word(ConvertY800(PixelFormatRgb565, frame, 1, 1), 0), l.rgb565) << int(l.y);
        EXPECT_EQ(test::Rgb24(ConvertY800(PixelFormatRgb24, frame, 1, 1), 0), l.y * 0x010101u) << int(l.y);
    }
}

// Rows in order, each mirrored, every pixel of any size converted: Y800
// has no pairs to keep whole.
TEST(GreyCamera, ColumnsMirrorAtEverySize) {
    struct Size { int32_t w, h; };
    const Size sizes[] = {{1, 1}, {3, 2}, {5, 5}, {1, 4}, {7, 1}, {33, 3}};
    for (const Size &size : sizes) {
        std::vector<uint8_t> frame;
        for (int32_t i = 0; i < size.w * size.h; ++i) frame.push_back(uint8_t(17 + 11 * i));
        const std::vector<uint8_t> output = ConvertY800(PixelFormatRgb24, frame, size.w, size.h);
        for (int32_t r = 0; r < size.h; ++r)
            for (int32_t c = 0; c < size.w; ++c)
                ASSERT_EQ(test::Rgb24(output, size_t(r * size.w + c)),
                          frame[size_t(r * size.w + size.w - 1 - c)] * 0x010101u)
                    << size.w << "x" << size.h << " row " << r << " column " << c;
    }
}

}  // namespace
}  // namespace qnvfw
