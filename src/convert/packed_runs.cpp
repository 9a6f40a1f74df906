/*
 * Reverses runs of RGB555, RGB24, grey or palettised pixels while converting them to the output
 * format. Each function loads a pixel, applies one pixel rule or palette lookup, and stores the
 * result, keeping no state between calls. A count of 0 touches no memory. Source and destination
 * must not overlap, since writes at the front would destroy pixels still to be read.
 */
#include "packed_runs.h"

#include <cstddef>

#include "pixel_rules.h"
#include "records/pixel_bytes.h"

namespace qnvfw::scalar {

// Each run walks its reading point back from just past the last source
// pixel while its writing point moves forward from the first output pixel.

void Rgb555ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    // Widened before the multiplication, so the byte offset is not cut to 32 bits where size_t is
    // wider.
    const uint8_t *in = source + size_t(count) * 2;
    for (uint32_t k = 0; k < count; ++k, destination += 2) {
        in -= 2;
        StorePixel<2>(destination, LoadPixel<2>(in));
    }
}

void Rgb555ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    const uint8_t *in = source + size_t(count) * 2;
    for (uint32_t k = 0; k < count; ++k, destination += 2) {
        in -= 2;
        // The AVX2 block must agree with this rule: it moves red and green up one bit and leaves
        // green's new lowest bit 0, so 0x7FFF becomes 0xFFDF.
        StorePixel<2>(destination, Rgb555ToRgb565Pixel(LoadPixel<2>(in)));
    }
}

// The output is half as long again as the source: 3 bytes for every 2 read.
void Rgb555ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    const uint8_t *in = source + size_t(count) * 2;
    for (uint32_t k = 0; k < count; ++k, destination += 3) {
        in -= 2;
        StorePixel<3>(destination, Rgb555ToRgb24Pixel(LoadPixel<2>(in)));
    }
}

void Rgb24ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    const uint8_t *in = source + size_t(count) * 3;
    for (uint32_t k = 0; k < count; ++k, destination += 2) {
        in -= 3;
        // Channels are truncated, not rounded, as in the AVX2 block: a level of 255 becomes 31,
        // and 7 becomes 0.
        StorePixel<2>(destination, Rgb24ToRgb555Pixel(LoadPixel<3>(in)));
    }
}

void Rgb24ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    const uint8_t *in = source + size_t(count) * 3;
    for (uint32_t k = 0; k < count; ++k, destination += 2) {
        in -= 3;
        StorePixel<2>(destination, Rgb24ToRgb565Pixel(LoadPixel<3>(in)));
    }
}

// Pixels change places but the bytes inside each keep their order: B0 G0 R0 B1 G1 R1 becomes B1 G1
// R1 B0 G0 R0.
void Rgb24ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    const uint8_t *in = source + size_t(count) * 3;
    for (uint32_t k = 0; k < count; ++k, destination += 3) {
        in -= 3;
        StorePixel<3>(destination, LoadPixel<3>(in));
    }
}

namespace {

// Lets the RGB24 output use the same template as the packed formats, which need a real rule.
inline uint32_t SameRgb24Pixel(uint32_t pixel) { return pixel; }

// A grey byte is the colour (Y, Y, Y), converted by the RGB24 rules.
template <size_t P, uint32_t (*Rgb24Rule)(uint32_t)>
void Y800ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    const uint8_t *in = source + count;
    // The multiplication copies the byte into all three channels without a carry: 0x80 becomes
    // 0x808080. `in` starts one past the last byte, so it must step back before each read.
    for (uint32_t k = 0; k < count; ++k, destination += P) StorePixel<P>(destination, Rgb24Rule(*--in * 0x010101u));
}

}  // namespace

void Y800ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    Y800ReverseRun<2, Rgb24ToRgb555Pixel>(source, destination, count);
}

void Y800ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    Y800ReverseRun<2, Rgb24ToRgb565Pixel>(source, destination, count);
}

void Y800ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    Y800ReverseRun<3, SameRgb24Pixel>(source, destination, count);
}

// Serves both RGB555 and RGB565, because the palette entries are already in the output format; the
// palette must have been built for the one wanted.
void Palette8ToRgb16ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette) {
    const uint8_t *in = source + count;
    for (uint32_t k = 0; k < count; ++k, destination += 2) StorePixel<2>(destination, palette[*--in]);
}

void Palette8ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette) {
    const uint8_t *in = source + count;
    // The index is a byte, so the palette needs all 256 entries: no index is checked against a
    // shorter one.
    for (uint32_t k = 0; k < count; ++k, destination += 3) StorePixel<3>(destination, palette[*--in]);
}

}  // namespace qnvfw::scalar
