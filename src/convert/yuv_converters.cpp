#include <cstddef>

#include "converters.h"
#include "yuv_rows.h"

namespace qnvfw {

namespace {

using MirrorRowPair = void (*)(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                               const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);

// The chroma planes behind a W x H luma plane: the first at W x H, the
// second a quarter of that further on, whatever the width's parity.
struct ChromaPlanes {
    const uint8_t *first;
    const uint8_t *second;
};

ChromaPlanes FindChromaPlanes(const uint8_t *source, int32_t w, int32_t h) {
    const uint32_t lumaBytes = uint32_t(w) * uint32_t(h);
    return {source + lumaBytes, source + lumaBytes + lumaBytes / 4};
}

// Row pairs top first. Only whole 2 x 2 blocks are converted: with an odd
// width output column 0 and source column W - 1 are left alone, with an odd
// height the last row, and a width below 2 converts nothing.
void ConvertYuvFrame(uint8_t *pixels, const uint8_t *luma, const uint8_t *cb, const uint8_t *cr, int32_t w,
                     int32_t h, size_t bytesPerPixel, MirrorRowPair rowPair) {
    const uint32_t width = uint32_t(w);
    const uint32_t pairs = width / 2;
    const uint32_t rowPairs = uint32_t(h) / 2;
    const size_t firstColumn = width - 2 * pairs;
    for (uint32_t j = 0; j < rowPairs; ++j) {
        const uint8_t *top = luma + size_t(2) * j * width;
        uint8_t *out = pixels + (size_t(2) * j * width + firstColumn) * bytesPerPixel;
        rowPair(top, top + width, cb + size_t(j) * pairs, cr + size_t(j) * pairs, out, out + width * bytesPerPixel,
                pairs);
    }
}

}  // namespace

void ConvertYuv420ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    const ChromaPlanes planes = FindChromaPlanes(source, w, h);
    ConvertYuvFrame(slot->pixels, source, planes.first, planes.second, w, h, 2, YuvToRgb555MirrorRowPair);
}

void ConvertYuv420ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    const ChromaPlanes planes = FindChromaPlanes(source, w, h);
    ConvertYuvFrame(slot->pixels, source, planes.first, planes.second, w, h, 2, YuvToRgb565MirrorRowPair);
}

void ConvertYuv420ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    const ChromaPlanes planes = FindChromaPlanes(source, w, h);
    ConvertYuvFrame(slot->pixels, source, planes.first, planes.second, w, h, 3, YuvToRgb24MirrorRowPair);
}

void ConvertYv12ToRgb555(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    const ChromaPlanes planes = FindChromaPlanes(source, w, h);
    ConvertYuvFrame(slot->pixels, source, planes.second, planes.first, w, h, 2, YuvToRgb555MirrorRowPair);
}

void ConvertYv12ToRgb565(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    const ChromaPlanes planes = FindChromaPlanes(source, w, h);
    ConvertYuvFrame(slot->pixels, source, planes.second, planes.first, w, h, 2, YuvToRgb565MirrorRowPair);
}

void ConvertYv12ToRgb24(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    const ChromaPlanes planes = FindChromaPlanes(source, w, h);
    ConvertYuvFrame(slot->pixels, source, planes.second, planes.first, w, h, 3, YuvToRgb24MirrorRowPair);
}

}  // namespace qnvfw
