// The session's MJPG frame routine as benchmark cases, and the floor any
// exact decoder has: libjpeg-turbo's raw decode (jpeg_read_raw_data, the
// accurate integer IDCT) of the same frames into a band buffer, with no
// conversion. The compressed frame is the case's own and stays in cache.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "cases.h"
#include "decode/mjpg_decoder.h"
#include "jpeg_frames.h"
#include "jpeglib.h"
#include "mjpg_frames.h"
#include "records/records.h"

namespace qnvfw::bench {

namespace {

// An uncompressed 24-bit BMP (bottom-up or top-down) as a picture; empty
// when the file is not one.
vcam::Picture LoadBmp24(const char *path) {
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that cannot be opened gives an empty vector, which the size test below
    // turns away.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reads a little-endian value byte by byte, so alignment does not matter. It does not check
    // its range: the 54-byte test must come before the first call.
    const auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    vcam::Picture picture;
    // 54 bytes are the file header and the basic info header. Offset 28 holds the bits per pixel
    // and offset 30 the compression, where 0 means none.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || bytes[28] != 24 || u32(30) != 0) return picture;
    const int32_t width = int32_t(u32(18)), height = int32_t(u32(22));
    // BMP rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16. A negative
    // height marks a top-down file, so its sign is dropped for the row count.
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4, rows = size_t(height < 0 ? -height : height);
    // The pixel data must lie wholly within the file, since the copy below does no checks of its
    // own.
    if (width <= 0 || u32(10) + stride * rows > bytes.size()) return picture;
    picture.width = width;
    picture.height = int(rows);
    picture.rgb.resize(size_t(width) * rows * 3);
    for (size_t y = 0; y < rows; ++y) {
        // A bottom-up file stores the last row first, so of 480 rows, picture row 0 is read from
        // file row 479.
        const uint8_t *row = &bytes[u32(10) + stride * (height < 0 ? y : rows - 1 - y)];
        // The file stores blue, green, red; the index 2 - c turns them into red, green, blue.
        for (size_t x = 0; x < size_t(width); ++x)
            for (size_t c = 0; c < 3; ++c) picture.rgb[(y * width + x) * 3 + c] = row[x * 3 + 2 - c];
    }
    return picture;
}

vcam::Picture Textured(MjpgSize size) {
    // The texture is read once, on the first call, and serves every size.
    static const vcam::Picture tile = LoadBmp24(QNVFW_BENCH_TEXTURE);
    if (tile.rgb.empty()) {
        std::fprintf(stderr, "cannot read %s\n", QNVFW_BENCH_TEXTURE);
        std::exit(1);
    }
    vcam::Picture picture;
    picture.width = size.w;
    picture.height = size.h;
    picture.rgb.resize(size_t(size.w) * size.h * 3);
    // The remainders repeat the tile in both directions: with a tile 256 wide, column 300 takes
    // column 44.
    for (size_t y = 0; y < size_t(size.h); ++y)
        for (size_t x = 0; x < size_t(size.w); ++x)
            for (size_t c = 0; c < 3; ++c)
                picture.rgb[(y * size.w + x) * 3 + c] =
                    tile.rgb[((y % tile.height) * tile.width + x % tile.width) * 3 + c];
    return picture;
}

// libjpeg's decompressor on its own heap memory, as libyuv and the bare
// decodes use it.
struct RawDecoder {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    std::shared_ptr<uint8_t> band;
    RawDecoder(size_t bandBytes) : band(SlotLikeBuffer(bandBytes)) {
        // The error handler must be set before the decompressor is created, because creation
        // reports its own failures through it. The standard handler ends the process on a fatal
        // error.
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
    }
    ~RawDecoder() { jpeg_destroy_decompress(&cinfo); }
    void Decode(const std::vector<uint8_t> &jpeg) {
        // libjpeg reads straight from the vector without copying it, so the frame must stay alive
        // and unchanged until the decode ends.
        jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
        jpeg_read_header(&cinfo, TRUE);
        // Reading the header resets the decoding parameters to defaults, so these two are set
        // after it and before the start.
        cinfo.raw_data_out = TRUE;
        cinfo.dct_method = JDCT_ISLOW;
        jpeg_start_decompress(&cinfo);
        // Room for three components with a vertical sampling factor of up to 2, which is 2 x 8 =
        // 16 rows.
        JSAMPROW rows[3][16];
        JSAMPARRAY planes[3] = {rows[0], rows[1], rows[2]};
        uint8_t *at = band.get();
        // Lays the planes one after another in the band. For a 4:2:0 frame 640 wide, that is 640 x
        // 16 bytes of luma and twice 320 x 8 of chroma, 15360 in all.
        for (int c = 0; c < cinfo.num_components; ++c) {
            const size_t stride = size_t(cinfo.comp_info[c].width_in_blocks) * DCTSIZE;
            for (int r = 0; r < cinfo.comp_info[c].v_samp_factor * DCTSIZE; ++r, at += stride) rows[c][r] = at;
        }
        // jpeg_read_raw_data needs room for a full row of MCUs, 16 lines for 4:2:0. Each call
        // overwrites the same band, so a 480-line frame takes 30 calls and no picture is kept.
        const JDIMENSION lines = JDIMENSION(cinfo.max_v_samp_factor * DCTSIZE);
        while (cinfo.output_scanline < cinfo.output_height) jpeg_read_raw_data(&cinfo, planes, lines);
        // Returns the decompressor to its idle state, so the next Decode can reuse it and its
        // memory.
        jpeg_finish_decompress(&cinfo);
    }
};

}  // namespace

std::string MjpgAt(MjpgSize size, bool textured) {
    // Appended piece by piece: GCC 12 at -O3 misreads "/" + std::string as
    // an overlapping copy (-Wrestrict).
    std::string at(1, '/');
    at += std::to_string(size.w);
    at += 'x';
    at += std::to_string(size.h);
    if (textured) at += "-textured";
    return at;
}

std::vector<uint8_t> WebcamJpeg(MjpgSize size, bool textured) {
    return vcam::EncodeJpeg(textured ? Textured(size) : vcam::MakeTestPattern(size.w, size.h, 12));
}

// The contents are uninitialised, and the matching free travels with the pointer.
std::shared_ptr<uint8_t> SlotLikeBuffer(size_t bytes) {
    return std::shared_ptr<uint8_t>(static_cast<uint8_t *>(std::malloc(bytes)), std::free);
}

// The run functions ignore the frame set and use buffers the case owns, so warm and cold runs
// touch the same memory.
void AddMjpgCases(std::vector<BenchCase> &cases) {
    struct Output {
        int32_t format;
        const char *libyuv, *ffmpeg;
    };
    constexpr Output outputs[] = {{PixelFormatRgb24, "RGB24", "BGR24"},
                                  {PixelFormatRgb565, "RGB565", "RGB565LE"},
                                  {PixelFormatRgb555, "ARGB1555", "RGB555LE"}};
    for (const MjpgSize &size : kMjpgSizes)
        for (const bool textured : kMjpgTextured) {
            const std::string at = MjpgAt(size, textured);
            const uint32_t pixels = uint32_t(size.w * size.h);
            const auto jpeg = std::make_shared<const std::vector<uint8_t>>(WebcamJpeg(size, textured));
            // std::function needs a copyable callable, so copies of a case share one decoder and
            // must not run at the same time.
            const auto raw = std::make_shared<RawDecoder>(MjpgArenaBytes(size.w));
            // Nothing is written to the output buffer; outputBytes is the pixel count, which sets
            // the memcpy it is compared with: 307200 bytes at 640x480.
            BenchCase floor{"peer/libjpeg decode-raw" + at + "/libjpeg", "peer/libjpeg decode-raw" + at, "libjpeg", {},
                            0, pixels, pixels, [jpeg, raw](uint8_t *, uint8_t *) { raw->Decode(*jpeg); }};
            floor.codedBytes = jpeg->size();
            cases.push_back(std::move(floor));
            for (const Output &output : outputs) {
                const std::string row = std::string("decode/MJPG-") + FormatName(output.format) + at;
                const uint32_t bytes = SlotPixelBytes(output.format, size.w, size.h);
                const std::shared_ptr<MjpgDecoder> decoder(OpenMjpgDecoder(size.w, size.h, pixels * 2),
                                                           CloseMjpgDecoder);
                const std::shared_ptr<uint8_t> slot = SlotLikeBuffer(bytes);
                // The target holds a bare pointer into the slot, so the lambda below captures the
                // slot as well to keep it alive.
                const JpegBandTarget target{FindJpegRowRoutines(output.format), slot.get(), uint32_t(size.w)};
                BenchCase session{row + "/session",
                                  row,
                                  "session",
                                  {"peer/libjpeg decode-raw" + at, "peer/libjpeg decode-BGR" + at,
                                   std::string("peer/libyuv MJPGToARGB+ARGBTo") + output.libyuv + at,
                                   std::string("peer/FFmpeg mjpeg+swscale-") + output.ffmpeg + at},
                                  0,
                                  bytes,
                                  pixels,
                                  [jpeg, decoder, slot, target](uint8_t *, uint8_t *) {
                                      // The captured target is const inside the lambda, so the
                                      // callback gets a fresh copy, and its changes do not reach
                                      // the next frame.
                                      JpegBandTarget into = target;
                                      DecodeMjpgFrame(decoder.get(), jpeg->data(), uint32_t(jpeg->size()),
                                                      ConvertJpegBand, &into);
                                  },
                                  true};
                session.codedBytes = jpeg->size();
                cases.push_back(std::move(session));
            }
        }
}

}  // namespace qnvfw::bench
