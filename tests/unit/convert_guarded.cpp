#include "convert_guarded.h"

#include <gtest/gtest.h>

namespace qnvfw::test {

namespace {

constexpr size_t kGuardBytes = 64;

std::vector<uint8_t> Run(FrameConverter converter, const uint8_t *source, const uint32_t *palette, int32_t w,
                         int32_t h, size_t outputBytes) {
    std::vector<uint8_t> pixels = PixelBufferAfter(converter, source, palette, w, h, outputBytes + kGuardBytes);
    for (size_t i = outputBytes; i < pixels.size(); ++i)
        if (pixels[i] != kSentinel) {
            ADD_FAILURE() << "byte " << i - outputBytes << " after the output frame was written";
            break;
        }
    pixels.resize(outputBytes);
    return pixels;
}

}  // namespace

std::vector<uint8_t> PixelBufferAfter(FrameConverter converter, const uint8_t *source, const uint32_t *palette,
                                      int32_t w, int32_t h, size_t bufferBytes) {
    std::vector<uint8_t> pixels(bufferBytes, kSentinel);
    // Slot fields that do not match the frame: a converter must take its
    // size from w and h alone.
    CaptureBuffer slot{1, 7, 1, 1, pixels.data(), nullptr, 0, 0};
    converter(&slot, source, palette, w, h);
    return pixels;
}

std::vector<uint8_t> ConvertGuarded(FrameConverter converter, const std::vector<uint8_t> &source,
                                    const uint32_t *palette, int32_t w, int32_t h, size_t outputBytes) {
    // On its own the frame ends where the heap block ends, which a
    // sanitizer build watches; with guard bytes a read past the frame shows
    // as output that follows them.
    const std::vector<uint8_t> result = Run(converter, source.data(), palette, w, h, outputBytes);
    for (uint8_t guard : {uint8_t(0x00), uint8_t(0xFF)}) {
        std::vector<uint8_t> guarded = source;
        guarded.resize(source.size() + kGuardBytes, guard);
        EXPECT_EQ(Run(converter, guarded.data(), palette, w, h, outputBytes), result)
            << "output depends on bytes after the source frame (guard 0x" << std::hex << int(guard) << ")";
    }
    return result;
}

uint32_t Word(const std::vector<uint8_t> &pixels, size_t k) {
    return uint32_t(pixels.at(2 * k)) | uint32_t(pixels.at(2 * k + 1)) << 8;
}

uint32_t Rgb24(const std::vector<uint8_t> &pixels, size_t k) {
    return uint32_t(pixels.at(3 * k)) | uint32_t(pixels.at(3 * k + 1)) << 8 | uint32_t(pixels.at(3 * k + 2)) << 16;
}

}  // namespace qnvfw::test
