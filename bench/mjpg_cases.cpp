// The session's MJPG frame routine as benchmark cases: the webcam's frames
// (4:2:2, quality 80, no DHT) of the test pattern decoded into the
// decoder's picture and converted into the output, at two webcam sizes.
// The compressed frame is the case's own and stays in cache; the
// decoder's picture and the output follow the case's cache state only in
// the output.
#include <memory>

#include "cases.h"
#include "convert/converter_table.h"
#include "decode/mjpg_decoder.h"
#include "jpeg_frames.h"
#include "mjpg_frames.h"

namespace qnvfw::bench {

std::vector<uint8_t> WebcamJpeg(int32_t w, int32_t h) { return vcam::EncodeJpeg(vcam::MakeTestPattern(w, h, 12)); }

void AddMjpgCases(std::vector<BenchCase> &cases) {
    for (const auto &size : kMjpgSizes) {
        for (int32_t output : {int32_t(PixelFormatRgb565), int32_t(PixelFormatRgb24)}) {
            const std::string sizeName = std::to_string(size.w) + "x" + std::to_string(size.h);
            const std::string at = std::string(1, '/') + sizeName;
            const std::string row = std::string("decode/MJPG-") + FormatName(output) + at;
            const uint32_t pixels = uint32_t(size.w * size.h);
            const auto jpeg = std::make_shared<const std::vector<uint8_t>>(WebcamJpeg(size.w, size.h));
            const std::shared_ptr<MjpgDecoder> decoder(OpenMjpgDecoder(size.w, size.h, pixels * 2), CloseMjpgDecoder);
            const FrameConverter convert = FindFrameConverter(*FormatOfFourcc(FourccMjpg), output);
            const bool rgb565 = output == PixelFormatRgb565;
            cases.push_back({row + "/session", row, "session",
                             {"peer/libjpeg decode-BGR" + at,
                              std::string("peer/libyuv MJPGToARGB+ARGBTo") + (rgb565 ? "RGB565" : "RGB24") + at,
                              std::string("peer/FFmpeg mjpeg+swscale-") + (rgb565 ? "RGB565LE" : "BGR24") + at},
                             0, pixels * (rgb565 ? 2u : 3u), pixels,
                             [jpeg, decoder, convert, size](uint8_t *, uint8_t *out) {
                                 const uint8_t *picture =
                                     DecodeMjpgFrame(decoder.get(), jpeg->data(), uint32_t(jpeg->size()));
                                 CaptureBuffer slot{};
                                 slot.pixels = out;
                                 if (picture) convert(&slot, picture, nullptr, size.w, size.h);
                             },
                             true});
        }
    }
}

}  // namespace qnvfw::bench
