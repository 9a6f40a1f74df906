// Frames through the session's MJPG frame routine at a fixed small capture
// size, with decoders kept over every input as a session keeps its decoder
// over a stream, so that state one frame leaves behind meets the next. The
// frame is exactly the input's bytes and the slot exactly its output size;
// the sanitizers catch any access outside them. Two decoders per output
// format see the same frames, into slots that start different in every
// byte: their answers must agree, and a decoded frame must have written
// every byte of the slot the same way in both. (One decoder twice would
// not do: libjpeg keeps tables that a frame defines for the frames after
// it.)
#include <cstdint>
#include <cstring>
#include <vector>

#include "convert/converter_table.h"
#include "decode/mjpg_decoder.h"
#include "records/records.h"

namespace {

constexpr int32_t kWidth = 64, kHeight = 48;
constexpr int32_t kOutputs[] = {PixelFormatRgb555, PixelFormatRgb565, PixelFormatRgb24};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto open = [] { return qnvfw::OpenMjpgDecoder(kWidth, kHeight, kWidth * kHeight * 2); };
    static qnvfw::MjpgDecoder *const decoders[2][3] = {{open(), open(), open()}, {open(), open(), open()}};
    const size_t which = size % 3;
    if (!decoders[0][which] || !decoders[1][which]) __builtin_trap();
    const qnvfw::FrameConverter convert = qnvfw::FindFrameConverter(*qnvfw::FormatOfFourcc(qnvfw::FourccMjpg), kOutputs[which]);
    // The frame in a buffer of its own length, as a capture driver's buffer
    // holds it.
    std::vector<uint8_t> frame(data, data + size);
    const size_t pixelBytes = size_t(kWidth) * kHeight * (qnvfw::BitsPerPixel(kOutputs[which]) / 8);
    std::vector<uint8_t> first(pixelBytes, 0x00), second(pixelBytes, 0xFF);
    CaptureBuffer slot{};
    const auto decode = [&](qnvfw::MjpgDecoder *decoder, std::vector<uint8_t> &pixels) {
        const uint8_t *picture = qnvfw::DecodeMjpgFrame(decoder, frame.data(), uint32_t(size));
        slot.pixels = pixels.data();
        if (picture) convert(&slot, picture, nullptr, kWidth, kHeight);
        return picture != nullptr;
    };
    const bool decoded = decode(decoders[0][which], first);
    if (decode(decoders[1][which], second) != decoded) __builtin_trap();
    if (decoded && first != second) __builtin_trap();
    return 0;
}
