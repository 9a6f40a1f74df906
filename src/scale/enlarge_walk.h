// The factor-2 enlargement in one backward pass, as the SIMD paths run it.
// It writes the same bytes as the spread, columns and rows steps: enlarged
// row 2y is source row y with the average of each pair of neighbours after
// it (the last pixel twice), row 2y + 1 is the average of rows 2y and 2y + 2
// (the last one a copy of the row above). Factor 4 is this pass twice, on
// w x h and then on 2w x 2h, which is what the step order amounts to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qnvfw {

// ExpandRow(source, target, w): target gets the 2w pixels of the enlarged
// row; it reads source pixels 0 to w - 1 only and works right to left, so
// that target == source works. AverageRows(above, below, target, bytes):
// target gets the averages of two rows of `bytes` bytes.
using ExpandRowRoutine = void (*)(const uint8_t *source, uint8_t *target, int32_t w);
using AverageRowsRoutine = void (*)(const uint8_t *above, const uint8_t *below, uint8_t *target, size_t bytes);

// Bottom row first. Enlarged rows 2y and 2y + 1 start at 4y source rows and
// so never cover a source row above y; only row 0 lands on its own source
// row, which ExpandRow allows. Row 2y + 2, which row 2y + 1 needs, was
// written by the round before.
template <size_t P, ExpandRowRoutine ExpandRow, AverageRowsRoutine AverageRows>
void EnlargeBy2(uint8_t *pixels, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    const size_t rowBytes = size_t(w) * P;
    for (int32_t y = h - 1; y >= 0; --y) {
        uint8_t *even = pixels + size_t(y) * 4 * rowBytes;
        uint8_t *odd = even + 2 * rowBytes;
        ExpandRow(pixels + size_t(y) * rowBytes, even, w);
        if (y == h - 1)
            std::memcpy(odd, even, 2 * rowBytes);
        else
            AverageRows(even, odd + 2 * rowBytes, odd, 2 * rowBytes);
    }
}

}  // namespace qnvfw
