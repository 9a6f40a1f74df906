/*
 * Computes expected enlargements position by position into a separate picture, and supplies the
 * noise sources and guarded buffers the tests run on. ReferenceEnlarge picks the builder for the
 * factor. Each builder works in passes, and a pass reads only positions that earlier passes have
 * filled, so their order cannot be changed.
 */
#include "scale_reference.h"

namespace qnvfw::test {

uint32_t ReferenceAverage(const Format &format, uint32_t a, uint32_t b) {
    uint32_t result = 0;
    for (const Channel &channel : format.channels) {
        const uint32_t limit = (1u << channel.bits) - 1;
        const uint32_t ca = (a >> channel.shift) & limit;
        const uint32_t cb = (b >> channel.shift) & limit;
        // Halving before adding keeps the sum within the component, so nothing carries into the
        // next one: 31 and 31 give 15 + 15 = 30.
        result |= (ca / 2 + cb / 2) << channel.shift;
    }
    return result;
}

namespace {

Picture Blank(int32_t width, int32_t height) {
    return Picture{width, height, std::vector<uint32_t>(size_t(width) * height)};
}

uint32_t &At(Picture &picture, int32_t column, int32_t row) {
    return picture.pixels[size_t(row) * picture.width + column];
}

Picture EnlargeBy2(const Format &format, const Picture &s) {
    const int32_t w = s.width, h = s.height;
    Picture o = Blank(2 * w, 2 * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            At(o, 2 * x, 2 * y) = s.at(x, y);
            At(o, 2 * x + 1, 2 * y) = x <= w - 2 ? ReferenceAverage(format, s.at(x, y), s.at(x + 1, y)) : s.at(w - 1, y);
        }
    // Needs complete even rows, last column included. With h = 2, row 1 averages rows 0 and 2, and
    // row 3 copies row 2.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t c = 0; c < 2 * w; ++c)
            At(o, c, 2 * y + 1) =
                y <= h - 2 ? ReferenceAverage(format, o.at(c, 2 * y), o.at(c, 2 * y + 2)) : o.at(c, 2 * h - 2);
    return o;
}

Picture EnlargeBy4(const Format &format, const Picture &s) {
    const int32_t w = s.width, h = s.height, W = 4 * w, H = 4 * h;
    Picture o = Blank(W, H);
    // Fills columns 0 and 2 of each group of four, in every fourth row. The two passes after it
    // halve the gaps: first the rows midway between, at even columns, then the odd columns of all
    // even rows.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            At(o, 4 * x, 4 * y) = s.at(x, y);
            At(o, 4 * x + 2, 4 * y) = x <= w - 2 ? ReferenceAverage(format, s.at(x, y), s.at(x + 1, y)) : s.at(w - 1, y);
        }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t c = 0; c < W; c += 2)
            At(o, c, 4 * y + 2) =
                y <= h - 2 ? ReferenceAverage(format, o.at(c, 4 * y), o.at(c, 4 * y + 4)) : o.at(c, H - 4);
    for (int32_t r = 0; r < H; r += 2)
        for (int32_t c = 1; c < W; c += 2)
            At(o, c, r) = c <= W - 3 ? ReferenceAverage(format, o.at(c - 1, r), o.at(c + 1, r)) : o.at(W - 2, r);
    // Runs last, since it needs every column of the even rows.
    for (int32_t r = 1; r < H; r += 2)
        for (int32_t c = 0; c < W; ++c)
            At(o, c, r) = r <= H - 3 ? ReferenceAverage(format, o.at(c, r - 1), o.at(c, r + 1)) : o.at(c, H - 2);
    return o;
}

}  // namespace

Picture ReferenceEnlarge(const Format &format, const Picture &source, int factor) {
    if (factor == 2) return EnlargeBy2(format, source);
    if (factor == 4) return EnlargeBy4(format, source);
    // Any factor other than 2 or 4 returns the source as it is, which is right for 1 only.
    return source;
}

Picture NoisePicture(const Format &format, int32_t width, int32_t height, uint32_t seed) {
    Picture picture = Blank(width, height);
    const uint32_t limit = format.bytes == 3 ? 0xFFFFFFu : 0xFFFFu;
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t &pixel : picture.pixels) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are shifted out;
        // the 24 left are enough for a three-byte pixel.
        pixel = (state >> 8) & limit;
    }
    return picture;
}

// Lays out guard, frame, guard. The guard bytes vary with their position, so a run of one constant
// value written over them shows up. The slot points into bytes_, which must therefore keep its
// storage while the slot is in use.
GuardedBuffer::GuardedBuffer(size_t frameBytes, uint8_t sentinel)
    : bytes_(frameBytes + 2 * kGuard, sentinel), frameBytes_(frameBytes) {
    for (size_t i = 0; i < kGuard; ++i) {
        bytes_[i] = uint8_t(0x5A ^ i);
        bytes_[kGuard + frameBytes + i] = uint8_t(0xA5 ^ i);
    }
    slot_.pixels = bytes_.data() + kGuard;
}

bool GuardedBuffer::GuardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
        if (bytes_[i] != uint8_t(0x5A ^ i) || bytes_[kGuard + frameBytes_ + i] != uint8_t(0xA5 ^ i)) return false;
    return true;
}

// Stores pixels low byte first and without row padding, 0x123456 as 56 34 12. The picture may be
// smaller than the frame, and the remaining bytes are left alone, but it must not be larger.
void GuardedBuffer::Write(const Format &format, const Picture &picture) {
    uint8_t *out = slot_.pixels;
    for (uint32_t pixel : picture.pixels)
        for (int i = 0; i < format.bytes; ++i) *out++ = uint8_t(pixel >> (8 * i));
}

Picture GuardedBuffer::Read(const Format &format, int32_t width, int32_t height) const {
    Picture picture = Blank(width, height);
    const uint8_t *in = slot_.pixels;
    for (uint32_t &pixel : picture.pixels) {
        pixel = 0;
        for (int i = 0; i < format.bytes; ++i) pixel |= uint32_t(*in++) << (8 * i);
    }
    return picture;
}

std::string Describe(const Format &format, int factor, int32_t width, int32_t height) {
    return std::string(format.name) + " by " + std::to_string(factor) + " from " + std::to_string(width) + "x" +
           std::to_string(height);
}

}  // namespace qnvfw::test
