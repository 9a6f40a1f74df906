// Turns delivered frames into 8-bit RGB pictures and encodes them as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qncap {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // red, green, blue per pixel, rows top to bottom in memory order
};

// A frame as delivered in an RGB555, RGB565 or RGB24 slot, widened to 8 bits
// per channel by replicating the high bits into the low ones.
RgbImage FrameToRgb(int32_t format, int width, int height, const uint8_t *pixels);

// Undoes the orientation of the input format's family (see README): rows
// reversed for four-bit grey, every row mirrored back for the others.
void MakeUpright(RgbImage &image, int32_t inputFormat);

// The image as a PNG file's bytes.
std::vector<uint8_t> EncodePng(const RgbImage &image);

// Up to `columns` thumbnails per row, each at most `thumbWidth` wide.
RgbImage ContactSheet(const std::vector<RgbImage> &frames, int columns, int thumbWidth);

}  // namespace qncap
