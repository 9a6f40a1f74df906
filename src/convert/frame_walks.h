// How each family of converters walks a frame, given the run or row-pair
// routine that does the pixel work. Every tier, the scalar reference
// included, builds its converters from these walks (converters.h), so the
// tiers differ in the routines only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qnvfw.h"
#include "records/pixel_bytes.h"
#include "records/records.h"

namespace qnvfw {

using ReverseRun = void (*)(const uint8_t *source, uint8_t *destination, uint32_t count);
using PaletteReverseRun = void (*)(const uint8_t *source, uint8_t *destination, uint32_t count,
                                   const uint32_t *palette);
using Grey4Run = void (*)(const uint8_t *source, uint8_t *destination, uint32_t bytes);
using YuvMirrorRowPair = void (*)(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                                  const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
using Packed422MirrorRow = void (*)(const uint8_t *source, uint8_t *out, uint32_t pairs);
using Nv12MirrorRowPair = void (*)(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *uv,
                                   uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);

// Packed RGB and palettised input: a bottom-up bitmap of h rows of `stride`
// bytes, each row's padding never read. Output row r is source row
// h - 1 - r reversed, rows back to back: the whole picture reversed.
template <size_t P, typename RowRun>
void WalkReversedRows(const uint8_t *source, size_t stride, uint8_t *out, uint32_t w, uint32_t h, RowRun run) {
    for (uint32_t r = 0; r < h; ++r) run(source + size_t(h - 1 - r) * stride, out + size_t(r) * w * P, w);
}

template <ReverseRun Run, size_t S, size_t P>
void ConvertReversedFrame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    WalkReversedRows<P>(source, DibRowBytes(uint32_t(w), 8 * S), slot->pixels, uint32_t(w), uint32_t(h),
                        [](const uint8_t *row, uint8_t *out, uint32_t count) { Run(row, out, count); });
}

// Top-down frames of S-byte pixels with rows back to back, such as a grey
// camera's: output row r is source row r reversed, so only the columns are
// mirrored.
template <ReverseRun Run, size_t S, size_t P>
void ConvertTopDownFrame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    const size_t width = uint32_t(w);
    for (size_t r = 0; r < uint32_t(h); ++r) Run(source + r * width * S, slot->pixels + r * width * P, uint32_t(w));
}

template <PaletteReverseRun Run, size_t P>
void ConvertPaletteFrame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w,
                         int32_t h) {
    WalkReversedRows<P>(
        source, DibRowBytes(uint32_t(w), 8), slot->pixels, uint32_t(w), uint32_t(h),
        [palette](const uint8_t *row, uint8_t *out, uint32_t count) { Run(row, out, count, palette); });
}

// Four-bit grey: h rows of `stride` bytes, two pixels a byte, rows and
// columns in source order. An odd width's last pixel is the high half of the
// row's last byte; the low half is padding, like the bytes after it.
template <Grey4Run Run, size_t P, uint32_t (*LevelPixel)(uint32_t)>
void WalkGrey4Rows(const uint8_t *source, size_t stride, uint8_t *out, uint32_t w, uint32_t h) {
    const uint32_t bytes = w / 2;
    for (uint32_t r = 0; r < h; ++r, source += stride, out += size_t(w) * P) {
        Run(source, out, bytes);
        if (w % 2) StorePixel<P>(out + size_t(w - 1) * P, LevelPixel((~uint32_t(source[bytes]) >> 4) & 0x0Fu));
    }
}

template <Grey4Run Run, size_t P, uint32_t (*LevelPixel)(uint32_t)>
void ConvertGrey4Frame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    WalkGrey4Rows<Run, P, LevelPixel>(source, DibRowBytes(uint32_t(w), 4), slot->pixels, uint32_t(w), uint32_t(h));
}

// Planar 4:2:0: the chroma planes follow the W x H luma plane, the first at
// W x H, the second a quarter of that further on, whatever the width's
// parity; Cb comes first for I420 and IYUV, Cr first for YV12. Row pairs top
// first. Only whole 2 x 2 blocks are converted: with an odd width output
// column 0 and source column W - 1 are left alone, with an odd height the
// last row, and a width below 2 converts nothing.
template <YuvMirrorRowPair RowPair, size_t P, bool CbFirst>
void ConvertYuvFrame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    const uint32_t width = uint32_t(w);
    const uint32_t lumaBytes = width * uint32_t(h);
    const uint8_t *first = source + lumaBytes;
    const uint8_t *second = first + lumaBytes / 4;
    const uint8_t *cb = CbFirst ? first : second;
    const uint8_t *cr = CbFirst ? second : first;
    const uint32_t pairs = width / 2;
    const uint32_t rowPairs = uint32_t(h) / 2;
    const size_t firstColumn = width - 2 * pairs;
    for (uint32_t j = 0; j < rowPairs; ++j) {
        const uint8_t *top = source + size_t(2) * j * width;
        uint8_t *out = slot->pixels + (size_t(2) * j * width + firstColumn) * P;
        RowPair(top, top + width, cb + size_t(j) * pairs, cr + size_t(j) * pairs, out, out + size_t(width) * P,
                pairs);
    }
}

// Camera frames are top-down and tightly packed, and come out as the planar
// ones do: rows in order, columns mirrored, whole chroma pairs only (with an
// odd width output column 0 and source column W - 1 are left alone).

// Packed 4:2:2 (YUY2, UYVY): h rows of 2 x W bytes, each with its own
// chroma, so every row is converted whatever the height.
template <Packed422MirrorRow Row, size_t P>
void ConvertPacked422Frame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    const uint32_t width = uint32_t(w);
    const uint32_t pairs = width / 2;
    const size_t firstColumn = width - 2 * pairs;
    for (uint32_t r = 0; r < uint32_t(h); ++r)
        Row(source + size_t(2) * r * width, slot->pixels + (size_t(r) * width + firstColumn) * P, pairs);
}

// NV12: the W x H luma plane, then rows of U, V pairs, W rounded up to even
// bytes long, one for each row pair, as in I420 (an odd height's last row
// is left alone).
template <Nv12MirrorRowPair RowPair, size_t P>
void ConvertNv12Frame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *, int32_t w, int32_t h) {
    const uint32_t width = uint32_t(w);
    const uint8_t *uv = source + size_t(width) * uint32_t(h);
    const size_t uvStride = (size_t(width) + 1) / 2 * 2;
    const uint32_t pairs = width / 2;
    const size_t firstColumn = width - 2 * pairs;
    for (uint32_t j = 0; j < uint32_t(h) / 2; ++j) {
        const uint8_t *top = source + size_t(2) * j * width;
        uint8_t *out = slot->pixels + (size_t(2) * j * width + firstColumn) * P;
        RowPair(top, top + width, uv + j * uvStride, out, out + size_t(width) * P, pairs);
    }
}

}  // namespace qnvfw
