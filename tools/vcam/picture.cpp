/*
 * Draws a numbered test picture, loads and resizes PNG or JPEG files, and turns a picture into the
 * raw bytes of one frame in a given pixel format. The parts meet in Picture, tightly packed RGB:
 * MakeTestPattern, Resample and DecodePicture fill one and EncodeFrame reads one. EncodeFrame
 * sizes and zeroes the output and tests that the format's bytes fit before it calls a plane or row
 * encoder, because those write without bounds checks. Loading runs from header check to decoding
 * to resampling, so an oversized file is turned away before its pixels are decoded.
 */
#include "picture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace vcam {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Drops pixels outside the picture, so the drawing code above it may pass rectangles that hang
// over an edge or start at negative coordinates.
void Put(Picture &p, int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    uint8_t *px = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
    px[0] = c.r;
    px[1] = c.g;
    px[2] = c.b;
}

void FillRect(Picture &p, int x0, int y0, int w, int h, Rgb c) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) Put(p, x, y, c);
}

// 3 x 5 digits, one row per 3-bit group, top row first.
constexpr std::array<uint16_t, 10> kDigits = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'010'010'010,
    0b111'101'111'101'111, 0b111'101'111'001'111,
};

// Draws the digits in white on a black box that leaves a margin of one scale unit around them. The
// box keeps the number readable over any bar colour.
void DrawNumber(Picture &p, uint32_t value, int x0, int y0, int scale) {
    char text[12];
    int n = 0;
    // Digits come out lowest first, so 305 is stored as 5, 0, 3 and read back from the end below.
    // Testing after the first pass lets 0 still draw one digit.
    do {
        text[n++] = char('0' + value % 10);
        value /= 10;
    } while (value && n < 11);
    // Three columns of glyph and one of gap.
    const int cell = 4 * scale;
    FillRect(p, x0 - scale, y0 - scale, n * cell + scale, 7 * scale, {0, 0, 0});
    for (int i = 0; i < n; ++i) {
        const uint16_t glyph = kDigits[size_t(text[n - 1 - i] - '0')];
        // Bit 14 is the glyph's top left cell and bit 0 its bottom right; row 1, column 2 is bit
        // 14 - 3 - 2 = 9.
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (glyph >> (14 - row * 3 - col) & 1)
                    FillRect(p, x0 + i * cell + col * scale, y0 + row * scale, scale, scale, {255, 255, 255});
    }
}

constexpr Rgb kBars[] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                         {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

// The cube entry for levels r, g, b lands at r * 36 + g * 6 + b and the greys start at 216.
// PaletteIndex computes these positions instead of searching the table, so the two must change
// together.
constexpr std::array<uint32_t, 256> MakePalette() {
    std::array<uint32_t, 256> table{};
    int i = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table[size_t(i++)] = uint32_t(b * 51) | uint32_t(g * 51) << 8 | uint32_t(r * 51) << 16;
    // These greys lie strictly between black and white, which the cube already has: k = 0 gives
    // 255 / 41 = 6, k = 39 gives 10200 / 41 = 248.
    for (int k = 0; k < 40; ++k) {
        const uint32_t v = uint32_t((k + 1) * 255 / 41);
        table[size_t(i++)] = v | v << 8 | v << 16;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kPalette = MakePalette();

uint8_t PaletteIndex(const uint8_t *px) {
    const int r = px[0], g = px[1], b = px[2];
    // Nearest of the six levels 0, 51 ... 255: 25 gives 0, 26 gives 1 and 255 gives 280 / 51 = 5.
    const auto level = [](int v) { return (v + 25) / 51; };
    const int cube = level(r) * 36 + level(g) * 6 + level(b);
    if (r != g || g != b) return uint8_t(cube);
    // Greys: the nearest of the cube's six greys and the 40 extra ones.
    int best = cube, bestError = std::abs(level(r) * 51 - r);
    for (int k = 0; k < 40; ++k) {
        const int error = std::abs((k + 1) * 255 / 41 - r);
        // A tie keeps the earlier candidate, the cube first. Grey 100 starts at cube level 102
        // with error 2, then k = 15 offers 99 with error 1, so the result is 231.
        if (error < bestError) best = 216 + k, bestError = error;
    }
    return uint8_t(best);
}

const uint8_t *PixelAt(const Picture &p, int x, int y) { return &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3]; }

// The luma plane, top row first, rows tightly packed.
void EncodeLuma(const Picture &p, uint8_t *y) {
    for (int row = 0; row < p.height; ++row)
        for (int col = 0; col < p.width; ++col) y[size_t(row) * size_t(p.width) + size_t(col)] = Bt601Luma(PixelAt(p, col, row));
}

// The chroma of the cols x rows block at (x, y): that of its mean colour.
Bt601Chroma ChromaOfBlock(const Picture &p, int x, int y, int cols, int rows) {
    // A double, so that the divisions below keep their fractions and the mean is not rounded
    // before the conversion.
    const double n = cols * rows;
    double r = 0, g = 0, b = 0;
    for (int dy = 0; dy < rows; ++dy)
        for (int dx = 0; dx < cols; ++dx) {
            const uint8_t *px = PixelAt(p, x + dx, y + dy);
            r += px[0] / n, g += px[1] / n, b += px[2] / n;
        }
    return ChromaOf(r, g, b);
}

// Planar 4:2:0: one chroma pair per 2 x 2 block, an odd last column and
// row without their own; the second chroma plane starts a quarter of the
// luma plane after the first (YV12 puts Cr first, I420 and IYUV Cb).
void EncodePlanar(const Picture &p, bool crFirst, std::vector<uint8_t> &out) {
    // Halves round down, so wc * hc never exceeds lumaBytes / 4. At 5 x 5 each chroma plane holds
    // 4 samples in a space of 6, and the spare bytes keep the zeros EncodeFrame put there.
    const int w = p.width, h = p.height, wc = w / 2, hc = h / 2;
    const size_t lumaBytes = size_t(w) * size_t(h);
    uint8_t *y = out.data();
    EncodeLuma(p, y);
    uint8_t *first = y + lumaBytes;
    uint8_t *second = first + lumaBytes / 4;
    uint8_t *cb = crFirst ? second : first;
    uint8_t *cr = crFirst ? first : second;
    for (int j = 0; j < hc; ++j)
        for (int i = 0; i < wc; ++i) {
            const Bt601Chroma c = ChromaOfBlock(p, 2 * i, 2 * j, 2, 2);
            cb[size_t(j) * size_t(wc) + size_t(i)] = c.cb;
            cr[size_t(j) * size_t(wc) + size_t(i)] = c.cr;
        }
}

// NV12: the luma plane, then one plane of Cb, Cr pairs, one pair per 2 x 2
// block; an odd last column or row has pairs of its own, from the pixels
// it has. At even sizes these are the planar formats' samples.
void EncodeNv12(const Picture &p, std::vector<uint8_t> &out) {
    const int w = p.width, h = p.height, wc = (w + 1) / 2, hc = (h + 1) / 2;
    EncodeLuma(p, out.data());
    uint8_t *pairs = out.data() + size_t(w) * size_t(h);
    for (int j = 0; j < hc; ++j)
        for (int i = 0; i < wc; ++i) {
            // The block shrinks at an odd edge so that no pixel outside the picture is read: at
            // width 5 the third pair averages a single column.
            const Bt601Chroma c = ChromaOfBlock(p, 2 * i, 2 * j, std::min(2, w - 2 * i), std::min(2, h - 2 * j));
            uint8_t *pair = pairs + (size_t(j) * size_t(wc) + size_t(i)) * 2;
            pair[0] = c.cb;
            pair[1] = c.cr;
        }
}

// 4:2:2: each row's pixel pairs share the chroma of their mean colour; an
// odd last pixel has its own and keeps only its Cb (Y, Cb for YUY2, Cb, Y
// for UYVY), as rows of 2 x width bytes hold.
void Encode422(const Picture &p, bool lumaFirst, std::vector<uint8_t> &out) {
    const int w = p.width;
    for (int row = 0; row < p.height; ++row) {
        uint8_t *line = out.data() + size_t(row) * size_t(w) * 2;
        for (int x = 0; x < w; x += 2) {
            const int cols = std::min(2, w - x);
            const Bt601Chroma c = ChromaOfBlock(p, x, row, cols, 1);
            uint8_t *pair = line + size_t(x) * 2;
            const uint8_t y0 = Bt601Luma(PixelAt(p, x, row));
            if (lumaFirst) {
                pair[0] = y0;
                pair[1] = c.cb;
                // The second half of the pair is written only if its pixel exists. At width 3 the
                // last pixel fills bytes 4 and 5 of a 6-byte row, and two more would run into the
                // next row or past the buffer.
                if (cols == 2) pair[2] = Bt601Luma(PixelAt(p, x + 1, row)), pair[3] = c.cr;
            } else {
                pair[0] = c.cb;
                pair[1] = y0;
                if (cols == 2) pair[2] = c.cr, pair[3] = Bt601Luma(PixelAt(p, x + 1, row));
            }
        }
    }
}

// Y800: a byte of grey a pixel, top row first, rows tightly packed.
void EncodeGrey(const Picture &p, std::vector<uint8_t> &out) {
    for (int row = 0; row < p.height; ++row)
        for (int col = 0; col < p.width; ++col)
            out[size_t(row) * size_t(p.width) + size_t(col)] = FullRangeLuma(PixelAt(p, col, row));
}

}  // namespace

// Later drawing covers earlier drawing, so the number comes last and stays visible when the box
// passes under it. The result depends on nothing but the arguments.
Picture MakeTestPattern(int width, int height, uint32_t frame) {
    Picture p{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    const int barsHeight = height * 2 / 3;
    for (int x = 0; x < width; ++x) {
        // Widening to size_t before multiplying keeps the index between 0 and 7: at width 640, x =
        // 80 starts bar 1 and x = 639 gives 5112 / 640 = 7.
        const Rgb bar = kBars[size_t(x) * 8 / size_t(width)];
        for (int y = 0; y < barsHeight; ++y) Put(p, x, y, bar);
        const uint8_t grey = uint8_t(width > 1 ? x * 255 / (width - 1) : 0);
        for (int y = barsHeight; y < height; ++y) Put(p, x, y, {grey, grey, grey});
    }
    // The box bounces along the bars at four pixels per frame.
    const int box = std::max(2, std::min(width, height) / 5);
    // At least 1, so that the remainder below never divides by zero when the box is as wide as the
    // picture.
    const int travel = std::max(1, width - box);
    // One round trip is 2 * travel pixels. At 640 x 480 the box is 96 and travel 544: frame 100
    // gives step 400, moving right, and frame 200 gives 800, which folds back to 1088 - 800 = 288.
    // The unsigned product wraps for huge frame numbers instead of overflowing.
    const int step = int((frame * 4u) % uint32_t(2 * travel));
    const int bx = step < travel ? step : 2 * travel - step;
    const int by = barsHeight / 2 - box / 2;
    FillRect(p, bx, by, box, box, {255, 128, 0});
    FillRect(p, bx + box / 4, by + box / 4, box / 2, box / 2, {40, 40, 40});
    DrawNumber(p, frame, std::max(2, width / 40), std::max(2, height / 30), std::max(1, height / 60));
    return p;
}

// Blends the four source pixels around each target position, first along x, then along y. An empty
// source yields a black picture of the requested size, not an empty one, so callers that must
// report failure test the source first.
Picture Resample(const Picture &source, int width, int height) {
    const int w = source.width, h = source.height;
    Picture p{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    if (w <= 0 || h <= 0) return p;
    for (int y = 0; y < height; ++y) {
        const double sy = std::clamp((y + 0.5) * h / height - 0.5, 0.0, double(h - 1));
        const int y0 = int(sy), y1 = std::min(y0 + 1, h - 1);
        const double fy = sy - y0;
        for (int x = 0; x < width; ++x) {
            // Clamping keeps edge positions inside the source, so indices and blend weights stay
            // in range. Going from 2 to 4 pixels wide, the positions are -0.25, 0.25, 0.75 and
            // 1.25, and the outer two become 0 and 1.
            const double sx = std::clamp((x + 0.5) * w / width - 0.5, 0.0, double(w - 1));
            const int x0 = int(sx), x1 = std::min(x0 + 1, w - 1);
            const double fx = sx - x0;
            for (int c = 0; c < 3; ++c) {
                const auto at = [&](int xx, int yy) {
                    return double(source.rgb[(size_t(yy) * size_t(w) + size_t(xx)) * 3 + size_t(c)]);
                };
                const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
                const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
                p.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                    ClampToByte(top * (1 - fy) + bottom * fy);
            }
        }
    }
    return p;
}

// Reads the header for the format and size without decoding the pixels. Damage further into the
// file can therefore go unnoticed here and still make DecodePicture fail.
std::string PictureProblem(const std::string &path) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return errno == ENOENT ? "not found" : std::strerror(errno);
    int w = 0, h = 0, channels = 0;
    const bool known = stbi_info_from_file(file, &w, &h, &channels) != 0;
    std::fclose(file);
    if (!known) return std::string("not a PNG or JPEG file (") + stbi_failure_reason() + ")";
    return SizeProblem(w, h);
}

std::string SizeProblem(int width, int height) {
    // Only the upper limit is tested, per side and inclusive: 8192 passes and 8193 does not.
    if (width <= kMaxPictureSide && height <= kMaxPictureSide) return {};
    return "too large (" + std::to_string(width) + " x " + std::to_string(height) + ", at most " +
           std::to_string(kMaxPictureSide) + " a side)";
}

Picture DecodePicture(const std::string &path) {
    Picture picture;
    int channels = 0;
    // The final 3 asks the decoder for RGB whatever the file holds, grey or with alpha, and the
    // copy below relies on three bytes a pixel. The variable channels receives the file's own
    // count.
    stbi_uc *data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    // Returns a fresh picture, so no size the decoder may have written before failing gets out.
    if (!data) return {};
    picture.rgb.assign(data, data + size_t(picture.width) * size_t(picture.height) * 3);
    stbi_image_free(data);
    return picture;
}

Picture LoadPicture(const std::string &path, int width, int height) {
    if (!PictureProblem(path).empty()) return {};
    const Picture source = DecodePicture(path);
    // Without this test Resample would turn a failed decode into a black picture that looks like
    // success.
    if (source.rgb.empty()) return {};
    return Resample(source, width, height);
}

// Rounds before clamping, halves away from zero: 254.5 gives 255, -3 gives 0 and 300 gives 255.
// The long literals match the type lround returns, as std::clamp needs one type.
uint8_t ClampToByte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

uint8_t FullRangeLuma(const uint8_t *rgb) { return ClampToByte(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]); }

// Black gives 16 and white 16 + 0.859 * 255 = 235.
uint8_t Bt601Luma(const uint8_t *rgb) { return ClampToByte(16 + 0.257 * rgb[0] + 0.504 * rgb[1] + 0.098 * rgb[2]); }

// Takes doubles because callers pass block means. Each row of weights sums to zero, so any grey
// gives 128 for both samples.
Bt601Chroma ChromaOf(double r, double g, double b) {
    return {ClampToByte(128 - 0.148 * r - 0.291 * g + 0.439 * b), ClampToByte(128 + 0.439 * r - 0.368 * g - 0.071 * b)};
}

// The table is constant and lives as long as the program; callers must not free it.
const uint32_t *CameraPalette() { return kPalette.data(); }

// Works in 64 bits so that large widths do not overflow. Five pixels of 24 bits are 120 bits, (120
// + 31) / 32 = 4 words, so 16 bytes with one of padding.
uint64_t DibRowBytes(int width, int bits) { return (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4; }

// Formats without a case here, and pictures too large for frameBytes, leave through an early
// return with the output still zero.
void EncodeFrame(const Picture &p, int32_t format, uint32_t frameBytes, std::vector<uint8_t> &out) {
    out.assign(frameBytes, 0);
    const int w = p.width, h = p.height;
    const size_t pixels = size_t(w) * size_t(h);
    const auto fits = [&](size_t bytes) { return bytes <= out.size(); };
    const auto pixel = [&](int x, int y) { return &p.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]; };
    switch (format) {
    case 8: case 9: case 10:
        // The size tested must match the layout the encoder writes, including where the second
        // chroma plane starts.
        if (fits(pixels + 2 * (pixels / 4))) EncodePlanar(p, format == 8, out);
        return;
    case kFormatNv12:
        if (fits(pixels + 2 * (size_t(w + 1) / 2) * (size_t(h + 1) / 2))) EncodeNv12(p, out);
        return;
    case kFormatYuy2: case kFormatUyvy:
        if (fits(pixels * 2)) Encode422(p, format == kFormatYuy2, out);
        return;
    case kFormatY800:
        if (fits(pixels)) EncodeGrey(p, out);
        return;
    case 1: case 2: case 6: case 11: break;
    default: return;
    }
    const int bits = format == 1 ? 8 : format == 2 ? 16 : format == 6 ? 24 : 4;
    const size_t stride = size_t(DibRowBytes(w, bits));
    if (!fits(stride * size_t(h))) return;
    // Padding goes in first and the pixels overwrite the rest, which leaves it at the row ends.
    // Bytes after the last row stay zero.
    std::fill(out.begin(), out.begin() + ptrdiff_t(stride * size_t(h)), kRowPadding);
    // Bottom-up: memory row r holds picture row h - 1 - r.
    for (int r = 0; r < h; ++r) {
        const int y = h - 1 - r;
        uint8_t *row = out.data() + size_t(r) * stride;
        for (int x = 0; x < w; ++x) {
            const uint8_t *px = pixel(x, y);
            switch (format) {
            case 1: row[x] = PaletteIndex(px); break;
            case 2: {
                // Five bits a colour with red on top, stored low byte first: pure red is 31 << 10
                // = 0x7C00, in memory 0x00, 0x7C.
                const unsigned v = unsigned(px[0] >> 3) << 10 | unsigned(px[1] >> 3) << 5 | unsigned(px[2] >> 3);
                row[2 * x] = uint8_t(v);
                row[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            case 6:
                row[3 * x] = px[2];
                row[3 * x + 1] = px[1];
                row[3 * x + 2] = px[0];
                break;
            case 11: {
                // Levels counted from white, two per byte, high nibble first.
                const unsigned grey = (unsigned(px[0]) * 77 + unsigned(px[1]) * 150 + unsigned(px[2]) * 29) >> 8;
                const unsigned stored = 15 - (grey >> 4);
                uint8_t &byte = row[x / 2];
                // An even x writes the whole byte with a padding low half, and the next odd x
                // replaces that half, so x must run upwards. Grey 200 is stored as 15 - 12 = 3,
                // giving 0x35; a black neighbour makes it 0x3F.
                byte = uint8_t(x % 2 ? (byte & 0xF0) | stored : stored << 4 | (kRowPadding & 0x0F));
                break;
            }
            }
        }
    }
}

}  // namespace vcam
