/*
 * Works out where each row's pixels end and its stride begins, and sets the unused bits and bytes
 * between them to the marker.
 */
#include "row_padding.h"

#include "records/mode_limits.h"
#include "records/records.h"

namespace qnvfw::test {

void MarkRowPadding(std::vector<uint8_t> &frame, int32_t input, int32_t w, int32_t h, uint8_t marker) {
    if (!HasPaddedRows(input)) return;
    const uint32_t bits = BitsPerPixel(input), stride = DibRowBytes(uint32_t(w), bits);
    // Rounds up to whole bytes: three four-bit pixels take 12 bits, so two bytes.
    const uint32_t pixelBytes = (uint32_t(w) * bits + 7) / 8;
    for (uint32_t row = 0; row < uint32_t(h); ++row) {
        const size_t start = size_t(row) * stride;
        if (bits == 4 && w % 2) {
            uint8_t &last = frame.at(start + pixelBytes - 1);
            last = uint8_t((last & 0xF0) | (marker & 0x0F));
        }
        // The frame ends at the last row's last pixel, so the size check keeps that row from
        // running past the buffer.
        for (size_t i = start + pixelBytes; i < start + stride && i < frame.size(); ++i) frame[i] = marker;
    }
}

}  // namespace qnvfw::test
