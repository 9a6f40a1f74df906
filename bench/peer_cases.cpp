// libyuv and libswscale doing the jobs nearest to this project's converters,
// scalers and pipelines. They write to a separate output buffer and keep their
// intermediate frames in scratch buffers of their own, which stay in cache:
// if anything, that flatters the peers.
#include <memory>
#include <string>

#include "cases.h"
#include "frame_sets.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#include <cstdio>
#include <libyuv.h>

#include "jpeglib.h"
#include "mjpg_frames.h"

namespace qnvfw::bench {
namespace {

// A frame size in pixels. Int rather than unsigned, because the libyuv and swscale calls take int
// sizes and strides, and the mirror case negates the height. Byte counts computed from it are
// mostly widened to size_t before multiplying.
struct Size {
    int w, h;
};

// Spells a size the way the row names end, so {640, 480} gives "640x480".
std::string SizeName(Size size) { return std::to_string(size.w) + "x" + std::to_string(size.h); }

// The trailing parentheses zero the buffer. The lambdas capture the returned pointer by value, so
// a scratch buffer lives until the last copy of the last case using it is gone.
std::shared_ptr<uint8_t[]> Scratch(size_t bytes) { return std::shared_ptr<uint8_t[]>(new uint8_t[bytes]()); }

// Plane pointers of a contiguous I420 frame.
struct I420Planes {
    // Borrowed pointers into the frame, which must outlive them; nothing here frees them.
    uint8_t *y, *u, *v;
};
// Assumes no row padding, even sides and chroma at half size each way. For 640 x 480 the luma is
// 307200 bytes, so U starts at 307200, V at 384000, and the frame ends at 460800, which is pixels
// * 3 / 2.
I420Planes PlanesOf(uint8_t *frame, Size size) {
    const size_t luma = size_t(size.w) * size.h;
    return {frame, frame + luma, frame + luma + luma / 4};
}

// Builds one case from its row name, which must start with "peer/" and have a space right after
// the library. The byte counts describe the buffers the run expects, and pixels counts output
// pixels, so a scaler is rated by what it produces rather than by what it reads.
BenchCase Peer(const std::string &row, size_t inputBytes, size_t outputBytes, uint32_t pixels,
               std::function<void(uint8_t *, uint8_t *)> run) {
    // Skips the five characters of "peer/" and stops at the first space. In "peer/libyuv
    // I420ToRGB565/640x480" the space is at 11, so 6 characters are taken, "libyuv". Later spaces,
    // as in "RGB565LE bilinear", do not matter.
    const std::string library = row.substr(5, row.find(' ') - 5);
    // The library serves as the tier and is also appended to the row to form the name, giving
    // "peer/libyuv I420ToRGB565/640x480/libyuv". AddLibyuvHeldToTiers relies on that tier to find
    // the cases it copies.
    return {row + "/" + library, row, library, {}, inputBytes, outputBytes, pixels, std::move(run)};
}

// Both sizes have even sides, which the half-width chroma strides below depend on.
constexpr Size ConvertSizes[] = {{640, 480}, {320, 240}};

using I420ToPacked = int (*)(const uint8_t *, int, const uint8_t *, int, const uint8_t *, int, uint8_t *, int, int,
                             int);

// Adds seven cases per size: three from I420 to a packed format, two mirrors, and two from RGB24
// to a 16-bit format. The last two need two libyuv calls with ARGB in between.
void AddLibyuvConverters(std::vector<BenchCase> &cases) {
    struct Job {
        const char *name;
        I420ToPacked routine;
        int bytesPerPixel;
    };
    constexpr Job jobs[] = {{"I420ToRGB565", libyuv::I420ToRGB565, 2},
                            {"I420ToARGB1555", libyuv::I420ToARGB1555, 2},
                            {"I420ToRGB24", libyuv::I420ToRGB24, 3}};
    for (Size size : ConvertSizes) {
        const uint32_t pixels = uint32_t(size.w * size.h);
        const std::string at = '/' + SizeName(size);
        for (const Job &job : jobs) {
            // The lambda takes job and size by value, because the table and the loop variables are
            // gone by the time the case runs.
            cases.push_back(Peer("peer/libyuv " + std::string(job.name) + at, pixels * 3 / 2,
                                 size_t(pixels) * job.bytesPerPixel, pixels,
                                 [job, size](uint8_t *input, uint8_t *output) {
                                     const I420Planes in = PlanesOf(input, size);
                                     // Strides are in bytes: the luma width, half of it for each
                                     // chroma plane, and width times bytes per pixel for the
                                     // packed output, such as 1280 for RGB565 at 640 wide.
                                     job.routine(in.y, size.w, in.u, size.w / 2, in.v, size.w / 2, output,
                                                 size.w * job.bytesPerPixel, size.w, size.h);
                                 }));
        }
        cases.push_back(Peer("peer/libyuv I420Mirror" + at, pixels * 3 / 2, pixels * 3 / 2, pixels,
                             [size](uint8_t *input, uint8_t *output) {
                                 // The output is laid out as contiguous I420 as well, so PlanesOf
                                 // splits both buffers the same way.
                                 const I420Planes in = PlanesOf(input, size), out = PlanesOf(output, size);
                                 libyuv::I420Mirror(in.y, size.w, in.u, size.w / 2, in.v, size.w / 2, out.y, size.w,
                                                    out.u, size.w / 2, out.v, size.w / 2, size.w, size.h);
                             }));
        // A negative height flips the rows too: the whole frame reversed.
        cases.push_back(Peer("peer/libyuv RGB24Mirror" + at, pixels * 3, pixels * 3, pixels,
                             [size](uint8_t *input, uint8_t *output) {
                                 libyuv::RGB24Mirror(input, size.w * 3, output, size.w * 3, size.w, -size.h);
                             }));
        // One ARGB frame, four bytes a pixel, shared by the two cases below. Each fills it
        // completely before reading it, so no result carries over from one to the other, but the
        // two must not run at the same time.
        auto argb = Scratch(size_t(pixels) * 4);
        cases.push_back(Peer("peer/libyuv RGB24ToARGB+ARGBToRGB565" + at, pixels * 3, pixels * 2, pixels,
                             [size, argb](uint8_t *input, uint8_t *output) {
                                 libyuv::RGB24ToARGB(input, size.w * 3, argb.get(), size.w * 4, size.w, size.h);
                                 libyuv::ARGBToRGB565(argb.get(), size.w * 4, output, size.w * 2, size.w, size.h);
                             }));
        cases.push_back(Peer("peer/libyuv RGB24ToARGB+ARGBToARGB1555" + at, pixels * 3, pixels * 2, pixels,
                             [size, argb](uint8_t *input, uint8_t *output) {
                                 libyuv::RGB24ToARGB(input, size.w * 3, argb.get(), size.w * 4, size.w, size.h);
                                 libyuv::ARGBToARGB1555(argb.get(), size.w * 4, output, size.w * 2, size.w, size.h);
                             }));
    }
}

// The sizes for the camera formats, used for both libyuv and swscale so that their rows can be set
// side by side.
constexpr Size CameraSizes[] = {{640, 480}, {1280, 720}};

// The camera formats: NV12 to RGB24 and RGB565 have direct routines, the
// others go through ARGB (Y800 as J400, libyuv's full-range grey).
void AddLibyuvCameraConverters(std::vector<BenchCase> &cases) {
    using PackedToArgb = int (*)(const uint8_t *, int, uint8_t *, int, int, int);
    using ArgbToPacked = int (*)(const uint8_t *, int, uint8_t *, int, int, int);
    // The second step of a two-step conversion, from ARGB to the wanted format. The name becomes
    // the part of the row after the plus sign.
    struct Output {
        const char *name;
        ArgbToPacked routine;
        int bytesPerPixel;
    };
    constexpr Output outputs[] = {{"ARGBToRGB565", libyuv::ARGBToRGB565, 2},
                                  {"ARGBToARGB1555", libyuv::ARGBToARGB1555, 2},
                                  {"ARGBToRGB24", libyuv::ARGBToRGB24, 3}};
    // The first step, from the camera's packed format to ARGB. Its bytesPerPixel sets both the
    // input stride and the input size: 2 for the 4:2:2 formats, 1 for grey.
    constexpr struct {
        const char *name;
        PackedToArgb routine;
        int bytesPerPixel;
    } inputs[] = {{"YUY2ToARGB", libyuv::YUY2ToARGB, 2},
                  {"UYVYToARGB", libyuv::UYVYToARGB, 2},
                  {"J400ToARGB", libyuv::J400ToARGB, 1}};
    for (Size size : CameraSizes) {
        const uint32_t pixels = uint32_t(size.w * size.h);
        const std::string at = '/' + SizeName(size);
        // A single ARGB frame per size, shared by every two-step case of that size, including the
        // NV12 one at the end of the loop. Each case overwrites it in its first step.
        auto argb = Scratch(size_t(pixels) * 4);
        // Every input is paired with every output, nine cases per size; the three NV12 cases below
        // make it twelve. The table entries are captured by value, since the tables are local to
        // this function.
        for (const auto &input : inputs)
            for (const Output &output : outputs)
                cases.push_back(Peer("peer/libyuv " + std::string(input.name) + "+" + output.name + at,
                                     size_t(pixels) * input.bytesPerPixel, size_t(pixels) * output.bytesPerPixel,
                                     pixels, [input, output, size, argb](uint8_t *in, uint8_t *out) {
                                         input.routine(in, size.w * input.bytesPerPixel, argb.get(), size.w * 4,
                                                       size.w, size.h);
                                         output.routine(argb.get(), size.w * 4, out, size.w * output.bytesPerPixel,
                                                        size.w, size.h);
                                     }));
        // NV12 keeps its chroma in one interleaved plane straight after the luma. A row holds
        // width / 2 pairs of two bytes, so its stride equals the luma stride, and both are passed
        // as size.w.
        const auto uv = [size](uint8_t *frame) { return frame + size_t(size.w) * size.h; };
        cases.push_back(Peer("peer/libyuv NV12ToRGB565" + at, pixels * 3 / 2, size_t(pixels) * 2, pixels,
                             [size, uv](uint8_t *in, uint8_t *out) {
                                 libyuv::NV12ToRGB565(in, size.w, uv(in), size.w, out, size.w * 2, size.w, size.h);
                             }));
        cases.push_back(Peer("peer/libyuv NV12ToRGB24" + at, pixels * 3 / 2, size_t(pixels) * 3, pixels,
                             [size, uv](uint8_t *in, uint8_t *out) {
                                 libyuv::NV12ToRGB24(in, size.w, uv(in), size.w, out, size.w * 3, size.w, size.h);
                             }));
        cases.push_back(Peer("peer/libyuv NV12ToARGB+ARGBToARGB1555" + at, pixels * 3 / 2, size_t(pixels) * 2, pixels,
                             [size, uv, argb](uint8_t *in, uint8_t *out) {
                                 libyuv::NV12ToARGB(in, size.w, uv(in), size.w, argb.get(), size.w * 4, size.w, size.h);
                                 libyuv::ARGBToARGB1555(argb.get(), size.w * 4, out, size.w * 2, size.w, size.h);
                             }));
    }
}

// The factor's capture size for a 640 x 480 output, as case names spell it.
Size CaptureFor(int factor) { return {640 / factor, 480 / factor}; }
// The capture size followed by the factor: 2 gives "320x240x2" and 4 gives "160x120x4". The
// swscale rows use the same function, so both libraries' rows end alike.
std::string ScaledName(int factor) { return SizeName(CaptureFor(factor)) + "x" + std::to_string(factor); }

// Three upscales for each factor, all to 640 x 480. The 16-bit formats are expanded to ARGB,
// scaled there and packed again, because their colour fields do not line up with bytes and cannot
// be interpolated as a plane of bytes.
void AddLibyuvScalers(std::vector<BenchCase> &cases) {
    constexpr Size out{640, 480};
    const uint32_t pixels = out.w * out.h;
    for (int factor : {2, 4}) {
        const Size in = CaptureFor(factor);
        const std::string at = '/' + ScaledName(factor);
        // RGB24 as a plane of bytes three times as wide: the same bytes,
        // interpolated byte by byte.
        cases.push_back(Peer("peer/libyuv ScalePlane bilinear" + at, size_t(in.w) * in.h * 3, size_t(pixels) * 3,
                             pixels, [in, out](uint8_t *input, uint8_t *output) {
                                 // Width and stride are both given in bytes: for factor 2 a row
                                 // goes from 960 to 1920 bytes, while the heights stay in rows.
                                 libyuv::ScalePlane(input, in.w * 3, in.w * 3, in.h, output, out.w * 3, out.w * 3,
                                                    out.h, libyuv::kFilterBilinear);
                             }));
        // The first buffer holds the capture expanded to ARGB, the second the scaled frame. Both
        // 16-bit cases of this factor use the same pair and rewrite it from the start in every
        // run.
        auto small = Scratch(size_t(in.w) * in.h * 4), large = Scratch(size_t(pixels) * 4);
        cases.push_back(Peer("peer/libyuv RGB565 via ARGBScale bilinear" + at, size_t(in.w) * in.h * 2,
                             size_t(pixels) * 2, pixels, [in, out, small, large](uint8_t *input, uint8_t *output) {
                                 libyuv::RGB565ToARGB(input, in.w * 2, small.get(), in.w * 4, in.w, in.h);
                                 libyuv::ARGBScale(small.get(), in.w * 4, in.w, in.h, large.get(), out.w * 4, out.w,
                                                   out.h, libyuv::kFilterBilinear);
                                 libyuv::ARGBToRGB565(large.get(), out.w * 4, output, out.w * 2, out.w, out.h);
                             }));
        cases.push_back(Peer("peer/libyuv RGB555 via ARGBScale bilinear" + at, size_t(in.w) * in.h * 2,
                             size_t(pixels) * 2, pixels, [in, out, small, large](uint8_t *input, uint8_t *output) {
                                 libyuv::ARGB1555ToARGB(input, in.w * 2, small.get(), in.w * 4, in.w, in.h);
                                 libyuv::ARGBScale(small.get(), in.w * 4, in.w, in.h, large.get(), out.w * 4, out.w,
                                                   out.h, libyuv::kFilterBilinear);
                                 libyuv::ARGBToARGB1555(large.get(), out.w * 4, output, out.w * 2, out.w, out.h);
                             }));
    }
}

// Scaling combined with conversion in one run, timed as a whole. The I420 cases scale first and
// convert afterwards, so the conversion works on the full 640 x 480 output. Factor 4 goes to
// RGB565; factor 2 goes to RGB24 and has the RGB24 to RGB565 case as well, matching the factors in
// the pipelines table of AddSwscale.
void AddLibyuvPipelines(std::vector<BenchCase> &cases) {
    constexpr Size out{640, 480};
    const uint32_t pixels = out.w * out.h;
    // Sized for the scaled frame, 460800 bytes, and made outside the loop, so the I420 cases of
    // both factors share it.
    auto i420 = Scratch(size_t(pixels) * 3 / 2);
    for (int factor : {4, 2}) {
        const Size in = CaptureFor(factor);
        const std::string at = '/' + ScaledName(factor);
        // Scales the three planes into the shared frame and returns pointers into it. They stay
        // valid because the closure owns a reference to the buffer, and each case keeps its own
        // copy of the closure.
        const auto scale = [in, out, i420](uint8_t *input) {
            const I420Planes from = PlanesOf(input, in), to = PlanesOf(i420.get(), out);
            libyuv::I420Scale(from.y, in.w, from.u, in.w / 2, from.v, in.w / 2, in.w, in.h, to.y, out.w, to.u,
                              out.w / 2, to.v, out.w / 2, out.w, out.h, libyuv::kFilterBilinear);
            return to;
        };
        if (factor == 4)
            cases.push_back(Peer("peer/libyuv I420Scale+I420ToRGB565" + at, size_t(in.w) * in.h * 3 / 2,
                                 size_t(pixels) * 2, pixels, [scale, out](uint8_t *input, uint8_t *output) {
                                     const I420Planes p = scale(input);
                                     libyuv::I420ToRGB565(p.y, out.w, p.u, out.w / 2, p.v, out.w / 2, output,
                                                          out.w * 2, out.w, out.h);
                                 }));
        if (factor == 2) {
            cases.push_back(Peer("peer/libyuv I420Scale+I420ToRGB24" + at, size_t(in.w) * in.h * 3 / 2,
                                 size_t(pixels) * 3, pixels, [scale, out](uint8_t *input, uint8_t *output) {
                                     const I420Planes p = scale(input);
                                     libyuv::I420ToRGB24(p.y, out.w, p.u, out.w / 2, p.v, out.w / 2, output,
                                                         out.w * 3, out.w, out.h);
                                 }));
            // These hold the ARGB frame before and after scaling. Only the RGB24 case needs them,
            // so they are made inside this branch.
            auto small = Scratch(size_t(in.w) * in.h * 4), large = Scratch(size_t(pixels) * 4);
            cases.push_back(Peer("peer/libyuv RGB24ToARGB+ARGBScale+ARGBToRGB565" + at, size_t(in.w) * in.h * 3,
                                 size_t(pixels) * 2, pixels,
                                 [in, out, small, large](uint8_t *input, uint8_t *output) {
                                     libyuv::RGB24ToARGB(input, in.w * 3, small.get(), in.w * 4, in.w, in.h);
                                     libyuv::ARGBScale(small.get(), in.w * 4, in.w, in.h, large.get(), out.w * 4,
                                                       out.w, out.h, libyuv::kFilterBilinear);
                                     libyuv::ARGBToRGB565(large.get(), out.w * 4, output, out.w * 2, out.w, out.h);
                                 }));
        }
    }
}

// One swscale context for one job; freed with the last copy of the case.
std::shared_ptr<SwsContext> Context(Size in, AVPixelFormat from, Size out, AVPixelFormat to) {
    // The deleter makes the shared pointer release the context through swscale instead of delete.
    // The bilinear flag is passed for plain conversions too, where input and output sizes are
    // equal.
    return {sws_getContext(in.w, in.h, from, out.w, out.h, to, SWS_BILINEAR, nullptr, nullptr, nullptr),
            sws_freeContext};
}

// Meaningful for packed formats only. Whatever is neither BGR24 nor GRAY8 counts as 2, which fits
// RGB565, RGB555, YUYV and UYVY; the planar and paletted inputs are handled before this is
// reached.
int BytesPerPixel(AVPixelFormat format) {
    return format == AV_PIX_FMT_BGR24 ? 3 : format == AV_PIX_FMT_GRAY8 ? 1 : 2;
}

// Input planes and strides of a contiguous frame in `format`; PAL8 carries
// its palette as the second plane.
void InputPlanes(AVPixelFormat format, uint8_t *frame, Size size, const uint8_t *planes[4], int strides[4]) {
    // 256 entries of four bytes, created on the first call and kept until the program ends, so the
    // pointer stored in planes[1] stays valid after this function returns.
    static const std::shared_ptr<uint8_t[]> palette = Scratch(256 * 4);
    // The planes a format does not use stay null with stride 0; the branches below fill in only
    // what the format has.
    planes[1] = planes[2] = planes[3] = nullptr;
    strides[1] = strides[2] = strides[3] = 0;
    planes[0] = frame;
    if (format == AV_PIX_FMT_NV12) {
        planes[1] = frame + size_t(size.w) * size.h;
        strides[0] = strides[1] = size.w;
    } else if (format == AV_PIX_FMT_YUV420P) {
        const I420Planes p = PlanesOf(frame, size);
        planes[1] = p.u;
        planes[2] = p.v;
        strides[0] = size.w;
        strides[1] = strides[2] = size.w / 2;
    } else if (format == AV_PIX_FMT_PAL8) {
        planes[1] = palette.get();
        strides[0] = size.w;
        strides[1] = 4;
    } else {
        // Packed formats and grey have one plane, so a YUYV row at 640 wide is 1280 bytes.
        strides[0] = size.w * BytesPerPixel(format);
    }
}

// The size of the contiguous frame that InputPlanes splits, so the two must agree on each format.
// At 640 x 480, YUV420P and NV12 take 460800 bytes. PAL8 takes one byte a pixel, without its
// palette, which lives outside the input buffer.
size_t InputBytes(AVPixelFormat format, Size size) {
    const size_t pixels = size_t(size.w) * size.h;
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_NV12) return pixels * 3 / 2;
    if (format == AV_PIX_FMT_PAL8) return pixels;
    return pixels * BytesPerPixel(format);
}

// Wraps one swscale job, whether conversion, scaling or both, as a case. The output format must be
// packed, because only the first output plane is set and its size comes from BytesPerPixel.
BenchCase SwscaleCase(const std::string &row, Size in, AVPixelFormat from, Size out, AVPixelFormat to) {
    // Made on first use, so that listing the cases stays cheap.
    const auto context = std::make_shared<std::shared_ptr<SwsContext>>();
    // Output pixels: a 320 x 240 capture scaled to 640 x 480 counts as 307200.
    const uint32_t pixels = uint32_t(out.w * out.h);
    return Peer(row, InputBytes(from, in), size_t(pixels) * BytesPerPixel(to), pixels,
                [context, in, from, out, to](uint8_t *input, uint8_t *output) {
                    // The outer pointer is shared by all copies of this function object, so
                    // whichever copy runs first makes the context and the others reuse it. Holding
                    // the inner pointer directly would give each copy a context of its own. The
                    // first run therefore also pays for the setup.
                    if (!*context) *context = Context(in, from, out, to);
                    const uint8_t *planes[4];
                    int strides[4];
                    InputPlanes(from, input, in, planes, strides);
                    uint8_t *outputs[4] = {output, nullptr, nullptr, nullptr};
                    int outputStrides[4] = {out.w * BytesPerPixel(to), 0, 0, 0};
                    // The slice starts at row 0 and spans in.h rows, so one call handles the whole
                    // frame.
                    sws_scale(context->get(), planes, strides, 0, in.h, outputs, outputStrides);
                });
}

// Adds the swscale counterparts of the libyuv jobs: conversions, camera formats, same-format
// upscales and pipelines. swscale's BGR24 has the byte order that libyuv calls RGB24, blue first,
// so rows with those two names cover the same layout.
void AddSwscale(std::vector<BenchCase> &cases) {
    struct Conversion {
        const char *name;
        AVPixelFormat from, to;
    };
    constexpr Conversion conversions[] = {
        {"YUV420P-RGB565LE", AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB565LE},
        {"YUV420P-RGB555LE", AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB555LE},
        {"YUV420P-BGR24", AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR24},
        {"BGR24-RGB565LE", AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB565LE},
        {"BGR24-RGB555LE", AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB555LE},
    };
    for (Size size : ConvertSizes)
        for (const Conversion &c : conversions)
            cases.push_back(SwscaleCase("peer/swscale " + std::string(c.name) + "/" + SizeName(size), size, c.from,
                                        size, c.to));
    constexpr Conversion cameraConversions[] = {
        {"YUYV422-RGB565LE", AV_PIX_FMT_YUYV422, AV_PIX_FMT_RGB565LE},
        {"YUYV422-RGB555LE", AV_PIX_FMT_YUYV422, AV_PIX_FMT_RGB555LE},
        {"YUYV422-BGR24", AV_PIX_FMT_YUYV422, AV_PIX_FMT_BGR24},
        {"UYVY422-RGB565LE", AV_PIX_FMT_UYVY422, AV_PIX_FMT_RGB565LE},
        {"UYVY422-RGB555LE", AV_PIX_FMT_UYVY422, AV_PIX_FMT_RGB555LE},
        {"UYVY422-BGR24", AV_PIX_FMT_UYVY422, AV_PIX_FMT_BGR24},
        {"NV12-RGB565LE", AV_PIX_FMT_NV12, AV_PIX_FMT_RGB565LE},
        {"NV12-RGB555LE", AV_PIX_FMT_NV12, AV_PIX_FMT_RGB555LE},
        {"NV12-BGR24", AV_PIX_FMT_NV12, AV_PIX_FMT_BGR24},
        {"GRAY8-RGB565LE", AV_PIX_FMT_GRAY8, AV_PIX_FMT_RGB565LE},
        {"GRAY8-RGB555LE", AV_PIX_FMT_GRAY8, AV_PIX_FMT_RGB555LE},
        {"GRAY8-BGR24", AV_PIX_FMT_GRAY8, AV_PIX_FMT_BGR24},
    };
    for (Size size : CameraSizes)
        for (const Conversion &c : cameraConversions)
            cases.push_back(SwscaleCase("peer/swscale " + std::string(c.name) + "/" + SizeName(size), size, c.from,
                                        size, c.to));
    constexpr Size out{640, 480};
    constexpr Conversion upscales[] = {
        {"RGB565LE bilinear", AV_PIX_FMT_RGB565LE, AV_PIX_FMT_RGB565LE},
        {"RGB555LE bilinear", AV_PIX_FMT_RGB555LE, AV_PIX_FMT_RGB555LE},
        {"BGR24 bilinear", AV_PIX_FMT_BGR24, AV_PIX_FMT_BGR24},
    };
    for (int factor : {2, 4})
        for (const Conversion &c : upscales)
            cases.push_back(SwscaleCase("peer/swscale " + std::string(c.name) + "/" + ScaledName(factor),
                                        CaptureFor(factor), c.from, out, c.to));
    // Each pipeline fixes its own factor, unlike the upscales above, which run at both. The
    // capture size follows from it: factor 4 reads 160 x 120, factor 2 reads 320 x 240.
    constexpr struct {
        const char *name;
        AVPixelFormat from, to;
        int factor;
    } pipelines[] = {
        {"YUV420P-RGB565LE bilinear", AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB565LE, 4},
        {"YUV420P-BGR24 bilinear", AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR24, 2},
        {"BGR24-RGB565LE bilinear", AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB565LE, 2},
        {"PAL8-RGB555LE bilinear", AV_PIX_FMT_PAL8, AV_PIX_FMT_RGB555LE, 2},
    };
    for (const auto &p : pipelines)
        cases.push_back(SwscaleCase("peer/swscale " + std::string(p.name) + "/" + ScaledName(p.factor),
                                    CaptureFor(p.factor), p.from, out, p.to));
}

// libyuv held to the instruction sets of our SSSE3 and AVX2 tiers, beside
// each libyuv case at its best: the same job with only its SSSE3 rows (and
// SSE2), or with its AVX2 rows and everything below them. Debian's libyuv
// has no AVX-512 rows for these jobs, so its best is what our AVX-512 tier
// meets. The flags are set around each call, a plain store each way.
void AddLibyuvHeldToTiers(std::vector<BenchCase> &cases) {
    using namespace libyuv;
    // A mask of all ones removes nothing, so this returns the full set of flags libyuv found on
    // this machine. It is the value put back after each held run.
    const int detected = MaskCpuFlags(-1);
    // The initialized bit belongs in the set: it marks the flag word as already filled in, so that
    // libyuv does not detect the CPU again and undo the limit.
    constexpr int ssse3 = kCpuInitialized | kCpuHasX86 | kCpuHasSSE2 | kCpuHasSSSE3;
    constexpr int avx2 =
        ssse3 | kCpuHasSSE41 | kCpuHasSSE42 | kCpuHasAVX | kCpuHasAVX2 | kCpuHasERMS | kCpuHasFMA3 | kCpuHasF16C;
    const struct {
        const char *name;
        int flags;
    } tiers[] = {{"ssse3", ssse3}, {"avx2", avx2}};
    // The count is taken before anything is appended, so the loop visits the original cases and
    // not the copies it adds. Going by index also matters, since push_back may move the vector's
    // elements.
    const size_t best = cases.size();
    for (size_t i = 0; i < best; ++i) {
        if (cases[i].tier != "libyuv") continue;
        for (const auto &tier : tiers) {
            // A full copy, so sizes, pixels and row stay those of the original. With the row
            // unchanged, the held versions stand beside the unrestricted one, and only tier and
            // name differ, as in "peer/libyuv I420ToRGB565/640x480/libyuv-ssse3".
            BenchCase held = cases[i];
            held.tier = std::string("libyuv-") + tier.name;
            held.name = held.row + "/" + held.tier;
            // Masking with the detected flags keeps a tier from enabling instructions the CPU
            // lacks. On a machine without AVX2, the avx2 case simply runs with what remains of its
            // set.
            held.run = [run = cases[i].run, flags = detected & tier.flags, detected](uint8_t *input, uint8_t *output) {
                SetCpuFlags(flags);
                run(input, output);
                // The flags are global to libyuv, so they are restored before returning; otherwise
                // later cases would run under this tier's limit. For the same reason, no other
                // libyuv work may run during a held call.
                SetCpuFlags(detected);
            };
            cases.push_back(std::move(held));
        }
    }
}

}  // namespace

// The MJPG frames of the session's cases through libjpeg-turbo alone (the
// same build, decoding to BGR with the accurate integer IDCT), through
// libyuv's MJPGToARGB and its ARGB step (libyuv decodes with the libjpeg in
// the program, this one), and through FFmpeg's MJPEG decoder and swscale.
// Each keeps its decoder from frame to frame and writes, as the session
// does, into buffers allocated as its slots are.
struct JpegDecompressor {
    // A libjpeg decompressor kept across frames. cinfo.err points at the errors member of the same
    // object, so a copied or moved object would still refer to the old one; it is created in place
    // by make_shared and never copied.
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    JpegDecompressor() {
        // The error manager must be in place before jpeg_create_decompress, which already reports
        // through it. The standard manager ends the program on a fatal decoding error.
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
    }
    ~JpegDecompressor() { jpeg_destroy_decompress(&cinfo); }
};

struct FfmpegDecoder {
    // Allocating the context with the decoder also records it as context->codec, which the
    // constructor then opens. The members are raw owning pointers, so the object is shared through
    // a shared_ptr and must not be copied, or they would be freed twice.
    AVCodecContext *context = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_MJPEG));
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    FfmpegDecoder() { avcodec_open2(context, context->codec, nullptr); }
    ~FfmpegDecoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
};

// Seven cases for each size and picture: one for libjpeg, and for each of three output formats one
// for libyuv and one for FFmpeg. The runs ignore both of their arguments and give an input size of
// 0, because they read the shared JPEG and write into buffers of their own.
void AddMjpgPeers(std::vector<BenchCase> &cases) {
    using ArgbToPacked = int (*)(const uint8_t *, int, uint8_t *, int, int, int);
    struct Output {
        const char *libyuv;
        ArgbToPacked argbTo;
        const char *ffmpeg;
        AVPixelFormat to;
        int bytesPerPixel;
    };
    // Each line pairs the two libraries' names for one memory layout: libyuv's RGB24 is stored
    // blue first, which FFmpeg calls BGR24.
    const Output outputs[] = {{"RGB24", libyuv::ARGBToRGB24, "BGR24", AV_PIX_FMT_BGR24, 3},
                              {"RGB565", libyuv::ARGBToRGB565, "RGB565LE", AV_PIX_FMT_RGB565LE, 2},
                              {"ARGB1555", libyuv::ARGBToARGB1555, "RGB555LE", AV_PIX_FMT_RGB555LE, 2}};
    for (const MjpgSize &size : kMjpgSizes)
        for (const bool textured : kMjpgTextured) {
            const Size in{size.w, size.h};
            const std::string at = MjpgAt(size, textured);
            const uint32_t pixels = uint32_t(size.w * size.h);
            // Encoded once, while the cases are being listed, and shared read-only by all seven
            // cases, so each library decodes the same bytes.
            const auto jpeg = std::make_shared<const std::vector<uint8_t>>(WebcamJpeg(size, textured));
            const auto libjpeg = std::make_shared<JpegDecompressor>();
            const std::shared_ptr<uint8_t> bgr = SlotLikeBuffer(size_t(pixels) * 3);
            cases.push_back(Peer("peer/libjpeg decode-BGR" + at, 0, size_t(pixels) * 3, pixels,
                                 [jpeg, libjpeg, bgr](uint8_t *, uint8_t *) {
                                     jpeg_decompress_struct &cinfo = libjpeg->cinfo;
                                     // The source has to be set again for each frame, since the
                                     // previous run consumed it.
                                     jpeg_mem_src(&cinfo, jpeg->data(), jpeg->size());
                                     jpeg_read_header(&cinfo, TRUE);
                                     // Reading the header resets the decoding parameters to their
                                     // defaults, so colour space and DCT method must be set after
                                     // it and before jpeg_start_decompress.
                                     cinfo.out_color_space = JCS_EXT_BGR;
                                     cinfo.dct_method = JDCT_ISLOW;
                                     jpeg_start_decompress(&cinfo);
                                     while (cinfo.output_scanline < cinfo.output_height) {
                                         // libjpeg advances output_scanline as it delivers rows,
                                         // so the row pointer is worked out anew each time; at 640
                                         // wide, row 2 starts at byte 3840.
                                         JSAMPROW row = bgr.get() + size_t(cinfo.output_scanline) * cinfo.output_width * 3;
                                         jpeg_read_scanlines(&cinfo, &row, 1);
                                     }
                                     // Finishing returns the decompressor to its idle state
                                     // without destroying it, which allows the next run to start
                                     // over with the same object. It requires that all rows have
                                     // been read.
                                     jpeg_finish_decompress(&cinfo);
                                 }));
            const std::shared_ptr<uint8_t> argb = SlotLikeBuffer(size_t(pixels) * 4);
            for (const Output &output : outputs) {
                // Shared by the libyuv and the FFmpeg case of this output format, so both write to
                // the same memory.
                const std::shared_ptr<uint8_t> out = SlotLikeBuffer(size_t(pixels) * output.bytesPerPixel);
                cases.push_back(Peer(std::string("peer/libyuv MJPGToARGB+ARGBTo") + output.libyuv + at, 0,
                                     size_t(pixels) * output.bytesPerPixel, pixels,
                                     [jpeg, argb, out, in, output](uint8_t *, uint8_t *) {
                                         // Source and destination sizes are the same, so the frame
                                         // is decoded without cropping.
                                         libyuv::MJPGToARGB(jpeg->data(), jpeg->size(), argb.get(), in.w * 4, in.w,
                                                            in.h, in.w, in.h);
                                         output.argbTo(argb.get(), in.w * 4, out.get(), in.w * output.bytesPerPixel,
                                                       in.w, in.h);
                                     }));
                const auto ffmpeg = std::make_shared<FfmpegDecoder>();
                // The webcam's frames decode to full-range 4:2:2.
                const auto context = Context(in, AV_PIX_FMT_YUVJ422P, in, output.to);
                cases.push_back(Peer(std::string("peer/FFmpeg mjpeg+swscale-") + output.ffmpeg + at, 0,
                                     size_t(pixels) * output.bytesPerPixel, pixels,
                                     [jpeg, ffmpeg, context, out, in, output](uint8_t *, uint8_t *) {
                                         // The packet only borrows the JPEG's bytes; the cast is
                                         // needed because the field is not const. As no buffer
                                         // reference is attached, freeing the packet leaves the
                                         // vector alone, and FFmpeg makes its own copy when the
                                         // packet is sent.
                                         ffmpeg->packet->data = const_cast<uint8_t *>(jpeg->data());
                                         ffmpeg->packet->size = int(jpeg->size());
                                         avcodec_send_packet(ffmpeg->context, ffmpeg->packet);
                                         // MJPEG frames stand alone, so one packet gives one
                                         // frame. If none comes back, the run ends without
                                         // touching the output.
                                         if (avcodec_receive_frame(ffmpeg->context, ffmpeg->frame) != 0) return;
                                         uint8_t *planes[4] = {out.get(), nullptr, nullptr, nullptr};
                                         int strides[4] = {in.w * output.bytesPerPixel, 0, 0, 0};
                                         // The strides come from the decoded frame and not from
                                         // the width, because FFmpeg may pad its rows.
                                         sws_scale(context.get(), ffmpeg->frame->data, ffmpeg->frame->linesize, 0,
                                                   in.h, planes, strides);
                                     }));
            }
        }
}

// Builds the whole list of peer cases; the order of the calls matters for the held tiers.
std::vector<BenchCase> PeerCases() {
    // swscale notes on stderr that it has no full chroma interpolation for
    // 16-bit outputs; that is its normal path, not a fault.
    av_log_set_level(AV_LOG_ERROR);
    std::vector<BenchCase> cases;
    AddLibyuvConverters(cases);
    AddLibyuvCameraConverters(cases);
    AddLibyuvScalers(cases);
    AddLibyuvPipelines(cases);
    // Must follow the four libyuv groups, since it copies what is already in the list: their 47
    // cases gain 94 held ones. The MJPG cases are added later and so have no held versions,
    // although some of them carry the libyuv tier too.
    AddLibyuvHeldToTiers(cases);
    AddSwscale(cases);
    AddMjpgPeers(cases);
    return cases;
}

}  // namespace qnvfw::bench
