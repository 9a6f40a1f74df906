// Captured frames laid out as a capture driver lays out an uncompressed
// bitmap: rows padded to whole 32-bit words, the last row ending at its last
// pixel. Tests fill the padding with a marker that must never reach the
// output.
#pragma once

#include <cstdint>
#include <vector>

namespace qnvfw::test {

// Overwrites the padding of a frame of InputFrameBytes(input, w, h) bytes
// with `marker`: the bytes after each row's last pixel and, for four-bit
// grey at an odd width, the low half of each row's last byte. Planar frames
// have no padding and stay as they are.
void MarkRowPadding(std::vector<uint8_t> &frame, int32_t input, int32_t w, int32_t h, uint8_t marker);

}  // namespace qnvfw::test
