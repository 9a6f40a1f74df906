// Frames through the session's MJPG frame routine at a fixed small capture
// size, with decoders kept over every input as a session keeps its decoder
// over a stream, so that state one frame leaves behind meets the next. The
// frame is exactly the input's bytes and the slot exactly its output size;
// the sanitizers catch any access outside them. One decoder per tier the
// processor runs and output format sees the same frames, the band
// converters of its own tier writing into slots that start all 0 or all 1
// bits: their answers must agree, and a decoded frame must have written
// every byte of the slot the same way on every tier. (One decoder twice
// would not do: libjpeg keeps tables that a frame defines for the frames
// after it.)
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "decode/mjpg_decoder.h"
#include "records/records.h"

namespace {

constexpr int32_t kWidth = 64, kHeight = 48;
constexpr int32_t kOutputs[] = {PixelFormatRgb555, PixelFormatRgb565, PixelFormatRgb24};
constexpr size_t kTiers = std::size(qnvfw::kSimdTiers);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto open = [] { return qnvfw::OpenMjpgDecoder(kWidth, kHeight, kWidth * kHeight * 2); };
    static qnvfw::MjpgDecoder *decoders[kTiers][3];
    if (!decoders[0][0])
        for (auto &tier : decoders)
            for (auto &decoder : tier)
                if (!(decoder = open())) __builtin_trap();
    const size_t which = size % 3;
    // The frame in a buffer of its own length, as a capture driver's buffer
    // holds it.
    std::vector<uint8_t> frame(data, data + size);
    const size_t pixelBytes = size_t(kWidth) * kHeight * (qnvfw::BitsPerPixel(kOutputs[which]) / 8);
    std::vector<uint8_t> reference;
    int decodedByAll = -1;
    for (size_t t = 0; t < kTiers; ++t) {
        const qnvfw::SimdTier tier = qnvfw::kSimdTiers[t];
        if (!qnvfw::CanRunSimdTier(tier)) continue;
        std::vector<uint8_t> pixels(pixelBytes, t % 2 ? 0xFF : 0x00);
        qnvfw::JpegBandTarget target{qnvfw::JpegRowRoutinesAt(kOutputs[which], tier), pixels.data(), kWidth};
        const bool decoded =
            qnvfw::DecodeMjpgFrame(decoders[t][which], frame.data(), uint32_t(size), qnvfw::ConvertJpegBand, &target);
        if (decodedByAll >= 0 && decoded != bool(decodedByAll)) __builtin_trap();
        decodedByAll = decoded;
        if (!decoded) continue;
        if (reference.empty())
            reference = pixels;
        else if (pixels != reference)
            __builtin_trap();
    }
    return 0;
}
