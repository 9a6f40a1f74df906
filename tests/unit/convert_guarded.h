// Runs a converter the way a session does, on buffers that show whether it
// strays: the pixel buffer has guard bytes after the output frame, and the
// source frame is given once on its own and twice followed by guard bytes of
// different values.
#pragma once

#include <cstdint>
#include <vector>

#include "records/records.h"

namespace qnvfw::test {

// Fills the pixel buffer before conversion; no converter produces it
// (it has bit 15 set and low bits that no widened level has).
constexpr uint8_t kSentinel = 0xA5;

// The first `outputBytes` of the pixel buffer after converting the w x h
// frame `source`, which holds exactly the bytes the converter may read.
// Records a failure when a guard byte after the output was written or when
// the output depends on bytes after the source frame.
std::vector<uint8_t> ConvertGuarded(FrameConverter converter, const std::vector<uint8_t> &source,
                                    const uint32_t *palette, int32_t w, int32_t h, size_t outputBytes);

// The whole pixel buffer of `bufferBytes`, filled with the sentinel before
// the converter ran on it.
std::vector<uint8_t> PixelBufferAfter(FrameConverter converter, const uint8_t *source, const uint32_t *palette,
                                      int32_t w, int32_t h, size_t bufferBytes);

// Pixel k of a converted frame: a little-endian word, or the three bytes of
// an RGB24 pixel as blue | green << 8 | red << 16.
uint32_t Word(const std::vector<uint8_t> &pixels, size_t k);
uint32_t Rgb24(const std::vector<uint8_t> &pixels, size_t k);

// A pixel still holding the sentinel.
constexpr uint32_t kSentinelWord = kSentinel * 0x0101u;
constexpr uint32_t kSentinelRgb24 = kSentinel * 0x010101u;

}  // namespace qnvfw::test
