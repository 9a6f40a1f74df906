// This project's routines as benchmark cases: the 21 converter table rows at
// two capture sizes, the camera formats' converters at two webcam sizes, the
// composite scalers up to 640 x 480, and the per-frame pipelines, each on
// every tier; the MJPG frame routine (mjpg_cases.cpp); plus memcpy of each
// output size.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cases.h"
#include "convert/camera_converters.h"
#include "convert/converter_table.h"
#include "frame_sets.h"
#include "mjpg_frames.h"
#include "records/format_table.h"
#include "records/mode_limits.h"
#include "scale/scaler_table.h"
#include "tiers.h"

namespace qnvfw::bench {

// The returned label goes into case and row names, so changing one renames every case built on it.
// A format without a label here comes out as "?", and two such formats would give clashing names.
const char *FormatName(int32_t format) {
    switch (format) {
    case PixelFormatPalette8: return "PAL8";
    case PixelFormatRgb555: return "RGB555";
    case PixelFormatRgb565: return "RGB565";
    case PixelFormatRgb24: return "RGB24";
    case PixelFormatYV12: return "YV12";
    case PixelFormatI420: return "I420";
    case PixelFormatIYUV: return "IYUV";
    case PixelFormatGrey4: return "GREY4";
    default: return "?";
    }
}

namespace {

struct Size {
    int32_t w, h;
};
constexpr Size CaptureSizes[] = {{640, 480}, {320, 240}};

// Width first, joined by an x: {640, 480} gives "640x480". Case names and peer row names both use
// it, so the two sides match as text.
std::string SizeName(Size size) { return std::to_string(size.w) + "x" + std::to_string(size.h); }

// The division drops any part byte: 24 bits give 3, while 12 bits would give 1. The callers
// therefore pass a converter's output format or a scaler's format, never an input format.
uint32_t BytesPerPixel(int32_t format) { return BitsPerPixel(format) / 8; }

// The peer rows that do the nearest job to a conversion, by formats and size.
std::vector<std::string> ConverterPeers(int32_t input, int32_t output, Size size) {
    // Each peer row ends with the size of the case, so a 320x240 conversion is held against
    // "peer/libyuv I420ToRGB565/320x240" and not against another size.
    const std::string at = '/' + SizeName(size);
    // YV12 differs from I420 and IYUV only in the order of its two chroma planes, which does not
    // change the amount of work, so all three share the I420 peers.
    const bool planar = input == PixelFormatYV12 || input == PixelFormatI420 || input == PixelFormatIYUV;
    if (planar && output == PixelFormatRgb565)
        return {"peer/libyuv I420ToRGB565" + at, "peer/swscale YUV420P-RGB565LE" + at};
    if (planar && output == PixelFormatRgb555)
        return {"peer/libyuv I420ToARGB1555" + at, "peer/swscale YUV420P-RGB555LE" + at};
    if (planar && output == PixelFormatRgb24)
        return {"peer/libyuv I420ToRGB24" + at, "peer/swscale YUV420P-BGR24" + at};
    // What libyuv calls RGB24 and swscale calls BGR24 is the same byte order in memory, blue
    // first, so the two names in the rows below mean one format.
    if (input == PixelFormatRgb24 && output == PixelFormatRgb24) return {"peer/libyuv RGB24Mirror" + at};
    if (input == PixelFormatRgb24 && output == PixelFormatRgb565)
        return {"peer/libyuv RGB24ToARGB+ARGBToRGB565" + at, "peer/swscale BGR24-RGB565LE" + at};
    if (input == PixelFormatRgb24 && output == PixelFormatRgb555)
        return {"peer/libyuv RGB24ToARGB+ARGBToARGB1555" + at, "peer/swscale BGR24-RGB555LE" + at};
    // Other pairs, such as those from PAL8 or GREY4, have no peer row; the case is still made,
    // with an empty list.
    return {};
}

// The row suffix is built from the factor alone, assuming a 640 x 480 result: factor 2 gives
// "/320x240x2" and factor 4 gives "/160x120x4". A format other than RGB24 and RGB565 falls through
// to the RGB555 rows.
std::vector<std::string> ScalerPeers(int32_t format, int factor) {
    const std::string at = '/' + std::to_string(640 / factor) + "x" + std::to_string(480 / factor) + "x" +
                           std::to_string(factor);
    if (format == PixelFormatRgb24)
        return {"peer/libyuv ScalePlane bilinear" + at, "peer/swscale BGR24 bilinear" + at};
    if (format == PixelFormatRgb565)
        return {"peer/libyuv RGB565 via ARGBScale bilinear" + at, "peer/swscale RGB565LE bilinear" + at};
    return {"peer/libyuv RGB555 via ARGBScale bilinear" + at, "peer/swscale RGB555LE bilinear" + at};
}

// A palette of finished output pixels, the same for every case.
const uint32_t *BenchPalette() {
    // Filled on the first call and kept until the process ends, so callers may hold the pointer
    // but must not free it. The fixed seed gives the same 256 entries in every run.
    static const std::unique_ptr<uint32_t[]> palette = [] {
        auto entries = std::make_unique<uint32_t[]>(256);
        FillPseudoRandom(reinterpret_cast<uint8_t *>(entries.get()), 256 * sizeof(uint32_t), 7);
        return entries;
    }();
    return palette.get();
}

void AddConverterCases(std::vector<BenchCase> &cases) {
    for (const ConverterRow &row : ConverterTable) {
        for (Size size : CaptureSizes) {
            // The row name leaves out the tier, so all tiers of one conversion share a row; adding
            // "/" and the tier name below makes the case name unique.
            const std::string name = std::string("convert/") + FormatName(row.input) + "-" + FormatName(row.output) +
                                     "/" + SizeName(size);
            const uint32_t pixels = uint32_t(size.w * size.h);
            for (const auto &tier : ConverterTiers(*row.converter)) {
                // The braces fill BenchCase by position, so a change to its field order must be
                // repeated here. For RGB565 at 640x480, pixels is 307200 and outputBytes 614400.
                // The routine and size are captured by value because the case outlives this loop.
                cases.push_back({name + "/" + tier.name, name, tier.name,
                                 ConverterPeers(row.input, row.output, size),
                                 InputFrameBytes(row.input, size.w, size.h),
                                 pixels * BytesPerPixel(row.output), pixels,
                                 [converter = tier.routine, size](uint8_t *input, uint8_t *output) {
                                     // The slot is zeroed and built anew in each run, with only
                                     // its pixel pointer set; this small cost is part of the
                                     // measured time. The palette is passed whatever the input
                                     // format.
                                     CaptureBuffer slot{};
                                     slot.pixels = output;
                                     converter(&slot, input, BenchPalette(), size.w, size.h);
                                 },
                                 tier.picked});
            }
        }
    }
}

constexpr Size CameraSizes[] = {{640, 480}, {1280, 720}};

// These labels serve the case names and, for YUY2, UYVY and NV12, also the start of the libyuv
// routine names in CameraPeers, so they must keep libyuv's spelling.
const char *FourccName(uint32_t fourcc) {
    switch (fourcc) {
    case FourccYuy2: return "YUY2";
    case FourccUyvy: return "UYVY";
    case FourccNv12: return "NV12";
    case FourccY800: return "Y800";
    default: return "?";
    }
}

// libyuv has direct rows for NV12 to RGB24 and RGB565; the others go
// through ARGB, Y800 as J400.
std::vector<std::string> CameraPeers(uint32_t fourcc, int32_t output, Size size) {
    const std::string at = '/' + SizeName(size);
    // The second half of a two-step libyuv job. RGB24 is the fallback, so a further output format
    // would need its own branch.
    const std::string argbTo = output == PixelFormatRgb565 ? "ARGBToRGB565"
                               : output == PixelFormatRgb555 ? "ARGBToARGB1555"
                                                             : "ARGBToRGB24";
    // NV12 to RGB565 gives "NV12ToRGB565", but NV12 to RGB555 takes the two-step form
    // "NV12ToARGB+ARGBToARGB1555". Y800 to RGB24 gives "J400ToARGB+ARGBToRGB24".
    const std::string libyuv = fourcc == FourccNv12 && output != PixelFormatRgb555
                                   ? std::string("NV12To") + (output == PixelFormatRgb565 ? "RGB565" : "RGB24")
                                   : std::string(fourcc == FourccY800 ? "J400" : FourccName(fourcc)) + "ToARGB+" + argbTo;
    // The same camera formats under swscale's names. NV12 is the fallback here, so a fourcc added
    // to the table needs a branch of its own or it is compared with the wrong row.
    const char *from = fourcc == FourccYuy2   ? "YUYV422"
                       : fourcc == FourccUyvy ? "UYVY422"
                       : fourcc == FourccY800 ? "GRAY8"
                                              : "NV12";
    const char *to = output == PixelFormatRgb565 ? "RGB565LE" : output == PixelFormatRgb555 ? "RGB555LE" : "BGR24";
    return {"peer/libyuv " + libyuv + at, "peer/swscale " + std::string(from) + "-" + to + at};
}

void AddCameraConverterCases(std::vector<BenchCase> &cases) {
    // The result of FormatOfFourcc is dereferenced here and below, so each fourcc in this table
    // must also have a format record.
    for (const CameraConverterRow &row : CameraConverterTable) {
        // MJPG's rows are its decoded picture's: the decode cases time them.
        if (FormatOfFourcc(row.fourcc)->frame == FrameLayout::Decoded) continue;
        for (Size size : CameraSizes) {
            const std::string name = std::string("convert/") + FourccName(row.fourcc) + "-" +
                                     FormatName(row.output) + "/" + SizeName(size);
            const uint32_t pixels = uint32_t(size.w * size.h);
            for (const auto &tier : ConverterTiers(*row.converter)) {
                cases.push_back({name + "/" + tier.name, name, tier.name, CameraPeers(row.fourcc, row.output, size),
                                 FrameBytesOf(*FormatOfFourcc(row.fourcc), size.w, size.h), pixels * BytesPerPixel(row.output),
                                 pixels,
                                 [converter = tier.routine, size](uint8_t *input, uint8_t *output) {
                                     CaptureBuffer slot{};
                                     slot.pixels = output;
                                     // Camera frames carry no palette indices, so null stands in
                                     // for the palette; a routine in this table must not read it.
                                     converter(&slot, input, nullptr, size.w, size.h);
                                 },
                                 tier.picked});
            }
        }
    }
}

void AddScalerCases(std::vector<BenchCase> &cases) {
    for (const ScalerRow &row : ScalerTable) {
        // At factor 1 the capture is already 640 x 480 and there is nothing to enlarge.
        if (row.factor == 1) continue;
        // Both divisions must come out even for the scaled frame to fill 640 x 480, as 640 / 4 =
        // 160 and 480 / 4 = 120 do.
        const Size capture{640 / row.factor, 480 / row.factor};
        const std::string name = std::string("scale/") + FormatName(row.format) + "/" + SizeName(capture) + "x" +
                                 std::to_string(row.factor);
        for (const auto &tier : ScalerTiers(*row.scaler)) {
            // In place: the buffer's first bytes are taken as the capture
            // frame, whatever an earlier iteration left there.
            cases.push_back({name + "/" + tier.name, name, tier.name, ScalerPeers(row.format, row.factor), 0,
                             size_t(640 * 480) * BytesPerPixel(row.format), 640 * 480,
                             [scaler = tier.routine, capture](uint8_t *, uint8_t *output) {
                                 // With inputBytes at 0, NextPair returns the same address for
                                 // input and output, which is why the input parameter can be left
                                 // unnamed.
                                 CaptureBuffer slot{};
                                 slot.pixels = output;
                                 scaler(&slot, capture.w, capture.h);
                             },
                             tier.picked});
        }
    }
}

// One whole per-frame job: convert at capture size, then enlarge by the factor. The peer strings
// hold just the middle of a row name; AddPipelineCases adds the library prefix and the size
// suffix.
struct Pipeline {
    int32_t input, output;
    Size capture;
    int factor;
    const char *libyuvPeer;   // nullptr when libyuv has no near equivalent
    const char *swscalePeer;
};

// In each row capture times factor must be 640 x 480, since AddPipelineCases sizes the output
// buffer for that: 160 x 4 = 640 and 120 x 4 = 480.
constexpr Pipeline Pipelines[] = {
    {PixelFormatYV12, PixelFormatRgb565, {160, 120}, 4, "I420Scale+I420ToRGB565", "YUV420P-RGB565LE bilinear"},
    {PixelFormatI420, PixelFormatRgb24, {320, 240}, 2, "I420Scale+I420ToRGB24", "YUV420P-BGR24 bilinear"},
    {PixelFormatRgb24, PixelFormatRgb565, {320, 240}, 2, "RGB24ToARGB+ARGBScale+ARGBToRGB565",
     "BGR24-RGB565LE bilinear"},
    {PixelFormatPalette8, PixelFormatRgb555, {320, 240}, 2, nullptr, "PAL8-RGB555LE bilinear"},
};

// The table rows a pipeline runs: the converter row of its formats and the
// scaler row of its output format and factor.
const ConverterRow &ConverterRowOf(int32_t input, int32_t output) {
    for (const ConverterRow &row : ConverterTable)
        if (row.input == input && row.output == output) return row;
    // A pipeline without a matching table row is a mistake in Pipelines, so the program stops
    // while the cases are being built instead of leaving one out.
    std::abort();
}

const ScalerRow &ScalerRowOf(int32_t format, int factor) {
    for (const ScalerRow &row : ScalerTable)
        if (row.format == format && row.factor == factor) return row;
    std::abort();
}

void AddPipelineCases(std::vector<BenchCase> &cases) {
    for (const Pipeline &pipeline : Pipelines) {
        const Size capture = pipeline.capture;
        const std::string name = std::string("pipeline/") + FormatName(pipeline.input) + "-" +
                                 FormatName(pipeline.output) + "/" + SizeName(capture) + "x" +
                                 std::to_string(pipeline.factor);
        const std::string at = '/' + SizeName(capture) + "x" + std::to_string(pipeline.factor);
        std::vector<std::string> peers;
        // The null test has to come first, because appending a null char pointer to a std::string
        // is undefined.
        if (pipeline.libyuvPeer) peers.push_back(std::string("peer/libyuv ") + pipeline.libyuvPeer + at);
        peers.push_back(std::string("peer/swscale ") + pipeline.swscalePeer + at);
        const ConverterRow &converter = ConverterRowOf(pipeline.input, pipeline.output);
        const ScalerRow &scaler = ScalerRowOf(pipeline.output, pipeline.factor);
        // A tier here pairs one converter routine with one scaler routine, and both are timed
        // together as a single case.
        for (const PipelineTier &tier : PipelineTiers(*converter.converter, *scaler.scaler)) {
            cases.push_back({name + "/" + tier.name, name, tier.name, peers,
                             InputFrameBytes(pipeline.input, capture.w, capture.h),
                             size_t(640 * 480) * BytesPerPixel(pipeline.output), 640 * 480,
                             [convert = tier.converter, scale = tier.scaler, capture](uint8_t *input, uint8_t *output) {
                                 // Both steps share one slot and their order is fixed. The
                                 // converter writes the small frame, 160 x 120 x 2 = 38400 bytes
                                 // for the first pipeline, and the scaler then spreads it in place
                                 // over the full 614400.
                                 CaptureBuffer slot{};
                                 slot.pixels = output;
                                 convert(&slot, input, BenchPalette(), capture.w, capture.h);
                                 scale(&slot, capture.w, capture.h);
                             },
                             tier.picked});
        }
    }
}

}  // namespace

// Callers may keep pointers to the elements, as the 32-bit program does, so the returned vector
// must not grow or move its elements after that.
std::vector<BenchCase> CoreCases() {
    std::vector<BenchCase> cases;
    AddConverterCases(cases);
    AddCameraConverterCases(cases);
    AddScalerCases(cases);
    AddPipelineCases(cases);
    AddMjpgCases(cases);
    return cases;
}

// Sizes come from the list passed in, so peer cases must be added to it before the call if their
// output sizes are to have a memcpy too.
std::vector<BenchCase> MemcpyCases(const std::vector<BenchCase> &cases) {
    std::vector<size_t> sizes;
    for (const BenchCase &c : cases) sizes.push_back(c.outputBytes);
    // std::unique drops only neighbouring duplicates, so the sort must come first: 614400, 921600,
    // 614400 becomes 614400, 921600 and yields two cases. One case per size also leaves a single
    // match for a lookup by outputBytes.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    std::vector<BenchCase> copies;
    for (size_t bytes : sizes) {
        const std::string name = "memcpy/" + std::to_string(bytes);
        // Input and output are the same length, and outputPixels is 0 because a plain copy has no
        // pixel format.
        copies.push_back({name + "/memcpy", name, "memcpy", {}, bytes, bytes, 0,
                          [bytes](uint8_t *input, uint8_t *output) { std::memcpy(output, input, bytes); }});
    }
    return copies;
}

}  // namespace qnvfw::bench
