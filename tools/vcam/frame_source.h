// What the capture thread streams. The source is chosen through the control
// interface; each kind produces one frame's bytes on demand.
#pragma once

#include <cstdint>
#include <vector>

namespace vcam {

enum class FrameKind {
    FormatZeros,  // zeros, as many as the current format's biSizeImage
    Bytes,        // the bytes given to VcamSetFrame
};

struct FrameSource {
    FrameKind kind = FrameKind::FormatZeros;
    std::vector<uint8_t> bytes;
    uint32_t bytesUsed = 0;
};

// biSizeImage of a format block; 0 when the block is shorter than a header.
uint32_t FormatImageSize(const std::vector<uint8_t> &format);

// Fills `out` with the next frame (its size is dwBufferLength) and returns
// the count of bytes used.
uint32_t ProduceFrame(const FrameSource &source, const std::vector<uint8_t> &format, std::vector<uint8_t> &out);

}  // namespace vcam
