// Test-side model of the enlargement: pixel formats described by their
// components, an average computed component by component, and the enlarged
// frame built straight from the factor 2 and factor 4 result rules. Kept
// apart from the production masks and steps on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qnvfw.h"

namespace qnvfw::test {

struct Channel {
    int shift;
    int bits;
};

struct Format {
    int32_t code;
    const char *name;
    int bytes;  // per pixel
    Channel channels[3];
};

inline constexpr Format Rgb555 = {PixelFormatRgb555, "RGB555", 2, {{0, 5}, {5, 5}, {10, 5}}};
inline constexpr Format Rgb565 = {PixelFormatRgb565, "RGB565", 2, {{0, 5}, {5, 6}, {11, 5}}};
inline constexpr Format Rgb24 = {PixelFormatRgb24, "RGB24", 3, {{0, 8}, {8, 8}, {16, 8}}};
inline constexpr Format AllFormats[] = {Rgb555, Rgb565, Rgb24};

// floor(a/2) + floor(b/2) per component; bits outside the components are 0.
uint32_t ReferenceAverage(const Format &format, uint32_t a, uint32_t b);

// A w x h frame of packed pixel values, row after row.
struct Picture {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t column, int32_t row) const { return pixels[size_t(row) * width + column]; }
};

// The frame that enlarging `source` by `factor` (1, 2 or 4) must give.
Picture ReferenceEnlarge(const Format &format, const Picture &source, int factor);

// Deterministic pixels of the format, from a seed; bit 15 of RGB555 too.
Picture NoisePicture(const Format &format, int32_t width, int32_t height, uint32_t seed);

// Byte buffer with guard bytes on both sides of a slot's pixel buffer.
class GuardedBuffer {
public:
    GuardedBuffer(size_t frameBytes, uint8_t sentinel);
    CaptureBuffer *slot() { return &slot_; }
    uint8_t *pixels() { return slot_.pixels; }
    bool GuardsIntact() const;

    void Write(const Format &format, const Picture &picture);
    Picture Read(const Format &format, int32_t width, int32_t height) const;

private:
    static constexpr size_t kGuard = 64;
    std::vector<uint8_t> bytes_;
    size_t frameBytes_;
    CaptureBuffer slot_{};
};

std::string Describe(const Format &format, int factor, int32_t width, int32_t height);

}  // namespace qnvfw::test
