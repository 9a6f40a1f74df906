/*
 * Sizes a frame in 64 bits, where twice the product of two positive int32_t dimensions cannot
 * wrap, and clamps only the result.
 */
#include "camera_formats.h"

namespace qnvfw {

uint32_t CameraFrameBytes(uint32_t fourcc, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return 0;
    const uint64_t width = uint64_t(w), height = uint64_t(h);
    uint64_t bytes = 0;
    switch (FoldFourccAlias(fourcc)) {
    case FourccYuy2:
    case FourccUyvy: bytes = 2 * width * height; break;
    case FourccNv12: {
        // At 5 x 5, two row pairs and stride 6 give 25 + 6 + 4 = 35.
        const uint64_t rowPairs = height / 2, chromaStride = (width + 1) / 2 * 2;
        bytes = width * height + (rowPairs ? (rowPairs - 1) * chromaStride + width / 2 * 2 : 0);
        break;
    }
    default: return 0;
    }
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bytes);
}

}  // namespace qnvfw
