/*
 * Writes a run of pixels in reverse order, converting each one on the way. The routines share one
 * loop and differ in pixel sizes and in the rule or palette lookup applied between load and store.
 * Source and destination must not overlap: the first store would overwrite source pixel 0, which
 * is read last.
 */
#include "packed_runs.h"

#include <cstddef>

#include "pixel_rules.h"
#include "records/pixel_bytes.h"

namespace qnvfw::scalar {

// Each run walks its reading point back from just past the last source
// pixel while its writing point moves forward from the first output pixel.

void Rgb555ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    // Widening before the multiplication keeps a large count from wrapping in 32 bits. With three
    // pixels, reading starts from byte 6 and takes bytes 4, 2 and 0, while writing goes to 0, 2
    // and 4.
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
        StorePixel<2>(destination, Rgb555ToRgb565Pixel(LoadPixel<2>(in)));
    }
}

void Rgb555ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    const uint8_t *in = source + size_t(count) * 2;
    for (uint32_t k = 0; k < count; ++k, destination += 3) {
        in -= 2;
        StorePixel<3>(destination, Rgb555ToRgb24Pixel(LoadPixel<2>(in)));
    }
}

void Rgb24ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    const uint8_t *in = source + size_t(count) * 3;
    // The two sides step differently: four pixels are read at bytes 9, 6, 3 and 0 and written at
    // 0, 2, 4 and 6.
    for (uint32_t k = 0; k < count; ++k, destination += 2) {
        in -= 3;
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

void Rgb24ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    const uint8_t *in = source + size_t(count) * 3;
    for (uint32_t k = 0; k < count; ++k, destination += 3) {
        in -= 3;
        // Moving three bytes as a unit keeps the channel order; reversing single bytes would swap
        // red and blue.
        StorePixel<3>(destination, LoadPixel<3>(in));
    }
}

void Palette8ToRgb16ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette) {
    const uint8_t *in = source + count;
    // The decrement comes first because the pointer starts one past the last index. The palette
    // must have an entry for every index value in the source, up to 255.
    for (uint32_t k = 0; k < count; ++k, destination += 2) StorePixel<2>(destination, palette[*--in]);
}

void Palette8ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette) {
    const uint8_t *in = source + count;
    for (uint32_t k = 0; k < count; ++k, destination += 3) StorePixel<3>(destination, palette[*--in]);
}

}  // namespace qnvfw::scalar
