// The factor-2 enlargement in one backward pass, as the SIMD tiers run it.
// It writes the same bytes as the spread, columns and rows steps: enlarged
// row 2y is source row y with the average of each pair of neighbours after
// it (the last pixel twice), row 2y + 1 is the average of rows 2y and 2y + 2
// (the last one a copy of the row above). Factor 4 is this pass twice, on
// w x h and then on 2w x 2h, which is what the step order amounts to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qnvfw.h"
#include "scale/pixel_average.h"

namespace qnvfw {

// ExpandRows(source, even, below, odd, w): `even` gets the 2w pixels of the
// enlarged source row and `odd` their averages with the row at `below`, or
// a copy of them when `below` is null. It reads source pixels 0 to w - 1
// only and works right to left, so that even == source works.
using ExpandRowsRoutine = void (*)(const uint8_t *source, uint8_t *even, const uint8_t *below, uint8_t *odd,
                                   int32_t w);

// Bottom row first. Enlarged rows 2y and 2y + 1 start at 4y source rows and
// so never cover a source row above y; only row 0 lands on its own source
// row, which ExpandRows allows. Row 2y + 2, which row 2y + 1 needs, was
// written by the round before.
template <size_t P, ExpandRowsRoutine ExpandRows>
void EnlargeBy2(uint8_t *pixels, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    const size_t rowBytes = size_t(w) * P;
    for (int32_t y = h - 1; y >= 0; --y) {
        uint8_t *even = pixels + size_t(y) * 4 * rowBytes;
        uint8_t *odd = even + 2 * rowBytes;
        ExpandRows(pixels + size_t(y) * rowBytes, even, y == h - 1 ? nullptr : odd + 2 * rowBytes, odd, w);
    }
}

// A tier's scalers from its factor-2 pass.
template <void (*By2)(uint8_t *, int32_t, int32_t)>
void ScaleBy2(CaptureBuffer *slot, int32_t w, int32_t h) {
    By2(slot->pixels, w, h);
}

template <void (*By2)(uint8_t *, int32_t, int32_t)>
void ScaleBy4(CaptureBuffer *slot, int32_t w, int32_t h) {
    By2(slot->pixels, w, h);
    By2(slot->pixels, 2 * w, 2 * h);
}

// Pixel x of the odd row from pixel x of the even row.
template <int P, uint32_t M, bool Average>
void StoreOddPixel(uint8_t *odd, const uint8_t *below, size_t offset, uint32_t even) {
    StorePixel<P>(odd + offset, Average ? AveragePixels(even, LoadPixel<P>(below + offset), M) : even);
}

// The last source pixel has no right neighbour and fills both of its
// places. Read before anything is written, so that a row expanded onto
// itself keeps it.
template <int P, uint32_t M, bool Average>
void ExpandLastPixel(const uint8_t *source, uint8_t *even, const uint8_t *below, uint8_t *odd, int32_t w) {
    const uint32_t last = LoadPixel<P>(source + size_t(w - 1) * P);
    const size_t offset = size_t(w - 1) * 2 * P;
    StorePixel<P>(even + offset, last);
    StorePixel<P>(even + offset + P, last);
    StoreOddPixel<P, M, Average>(odd, below, offset, last);
    StoreOddPixel<P, M, Average>(odd, below, offset + P, last);
}

// Source pixels `count` - 1 down to 0, with their right neighbours: the
// pixels left of the vectors.
template <int P, uint32_t M, bool Average>
void ExpandPixels(const uint8_t *source, uint8_t *even, const uint8_t *below, uint8_t *odd, int32_t count) {
    for (int32_t x = count - 1; x >= 0; --x) {
        const uint32_t left = LoadPixel<P>(source + size_t(x) * P);
        const uint32_t average = AveragePixels(left, LoadPixel<P>(source + size_t(x + 1) * P), M);
        const size_t offset = size_t(x) * 2 * P;
        StorePixel<P>(even + offset, left);
        StorePixel<P>(even + offset + P, average);
        StoreOddPixel<P, M, Average>(odd, below, offset, left);
        StoreOddPixel<P, M, Average>(odd, below, offset + P, average);
    }
}

}  // namespace qnvfw
