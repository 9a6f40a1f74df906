/*
 * Converts captured frames to RGB images in memory and encodes them as PNG bytes. A frame passes
 * through FrameToRgb, then optionally MakeUpright, and the result goes to EncodePng or, together
 * with other frames, to ContactSheet, whose sheet is encoded the same way. Images are tightly
 * packed, three bytes per pixel with no row padding, and every index here relies on that. The
 * stb_image_write implementation is compiled here, so no other source file of the program may
 * define its macro.
 */
#include "image_out.h"

#include <algorithm>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace qncap {

namespace {

// Full scale stays full scale: 31 gives 248 | 7 = 255, where a plain shift would stop at 248. A
// middle value of 16 gives 128 | 4 = 132.
uint8_t Widen5(unsigned v) { return uint8_t(v << 3 | v >> 2); }
uint8_t Widen6(unsigned v) { return uint8_t(v << 2 | v >> 4); }

}  // namespace

RgbImage FrameToRgb(int32_t format, int width, int height, const uint8_t *pixels) {
    RgbImage image{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        uint8_t *out = &image.rgb[i * 3];
        // Format 6 stores blue first, so the outer bytes trade places.
        if (format == 6) {
            out[0] = pixels[i * 3 + 2];
            out[1] = pixels[i * 3 + 1];
            out[2] = pixels[i * 3];
            continue;
        }
        // The 16-bit pixel is stored low byte first. Assembling it from bytes needs no alignment
        // of the buffer.
        const unsigned v = unsigned(pixels[i * 2]) | unsigned(pixels[i * 2 + 1]) << 8;
        // Format 3 has six green bits; any other value is read as 5-5-5 with the top bit ignored.
        if (format == 3) {
            out[0] = Widen5(v >> 11 & 31);
            out[1] = Widen6(v >> 5 & 63);
        } else {
            out[0] = Widen5(v >> 10 & 31);
            out[1] = Widen5(v >> 5 & 31);
        }
        out[2] = Widen5(v & 31);
    }
    return image;
}

void MakeUpright(RgbImage &image, int32_t inputFormat) {
    const size_t row = size_t(image.width) * 3;
    auto at = [&](size_t y, size_t x) { return image.rgb.begin() + ptrdiff_t(y * row + x * 3); };
    for (size_t y = 0; y < size_t(image.height); ++y) {
        if (inputFormat == 11) {
            const size_t mirror = size_t(image.height) - 1 - y;
            // Swapping only while y is above its mirror keeps the second half from undoing the
            // first. With 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays.
            if (y < mirror) std::swap_ranges(at(y, 0), at(y + 1, 0), at(mirror, 0));
            continue;
        }
        for (size_t left = 0, right = size_t(image.width) - 1; left < right; ++left, --right)
            std::swap_ranges(at(y, left), at(y, left + 1), at(y, right));
    }
}

std::vector<uint8_t> EncodePng(const RgbImage &image) {
    std::vector<uint8_t> bytes;
    // The lambda captures nothing so that it converts to the plain function pointer stb expects;
    // the vector travels through the context pointer.
    const auto append = [](void *context, void *data, int size) {
        auto *out = static_cast<std::vector<uint8_t> *>(context);
        const auto *first = static_cast<const uint8_t *>(data);
        out->insert(out->end(), first, first + size);
    };
    stbi_write_png_to_func(append, &bytes, image.width, image.height, 3, image.rgb.data(), image.width * 3);
    return bytes;
}

// The first frame fixes the cell size, and other frames are scaled to fit it. Twelve 640x480
// frames with 4 columns and a width of 200 give 200x150 cells in 3 rows, so the sheet is 4*200 +
// 5*4 = 820 by 3*150 + 4*4 = 466.
RgbImage ContactSheet(const std::vector<RgbImage> &frames, int columns, int thumbWidth) {
    RgbImage sheet;
    if (frames.empty()) return sheet;
    const RgbImage &first = frames.front();
    const int tw = std::min(thumbWidth, first.width);
    // The product is taken in 64 bits so it cannot overflow, and a very flat frame still gets one
    // row.
    const int th = std::max(1, int(int64_t(first.height) * tw / first.width));
    const int gap = 4;
    const int cols = std::min<int>(columns, int(frames.size()));
    const int rows = int((frames.size() + size_t(cols) - 1) / size_t(cols));
    sheet.width = cols * tw + (cols + 1) * gap;
    sheet.height = rows * th + (rows + 1) * gap;
    sheet.rgb.assign(size_t(sheet.width) * size_t(sheet.height) * 3, 32);
    for (size_t n = 0; n < frames.size(); ++n) {
        const RgbImage &f = frames[n];
        const int x0 = gap + int(n % size_t(cols)) * (tw + gap);
        const int y0 = gap + int(n / size_t(cols)) * (th + gap);
        for (int y = 0; y < th; ++y) {
            // Nearest pixel, rounded down: row 149 of 150 reads row 476 of 480, so the index stays
            // inside the frame.
            const int sy = int(int64_t(y) * f.height / th);
            for (int x = 0; x < tw; ++x) {
                const int sx = int(int64_t(x) * f.width / tw);
                const uint8_t *src = &f.rgb[(size_t(sy) * size_t(f.width) + size_t(sx)) * 3];
                uint8_t *dst = &sheet.rgb[(size_t(y0 + y) * size_t(sheet.width) + size_t(x0 + x)) * 3];
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            }
        }
    }
    return sheet;
}

}  // namespace qncap
