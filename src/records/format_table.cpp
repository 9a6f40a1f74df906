/*
 * Finds rows of kFormatTable by host code or by FOURCC and works out frame sizes from a row.
 * Lookups scan the table in order and the first match wins, so row order matters. FOURCCs are
 * folded before their search.
 */
#include "format_table.h"

#include "records.h"

namespace qnvfw {

namespace {

constexpr FormatFacts kNoFormat{};

constexpr bool Names(const FormatFacts &format, uint32_t fourcc) {
    for (uint32_t alias : format.aliases)
        if (alias == fourcc) return true;
    return false;
}

}  // namespace

const FormatFacts &FormatOfCode(int32_t code) {
    // Camera rows also carry code 0, so without this check NV12's row would be returned.
    if (code == 0) return kNoFormat;
    for (const FormatFacts &format : kFormatTable)
        if (format.code == code) return format;
    return kNoFormat;
}

uint32_t FoldFourccAlias(uint32_t fourcc) {
    if (fourcc == 0) return 0;
    // I420's row stands before IYUV's own, so its alias catches IYUV first.
    for (const FormatFacts &format : kFormatTable)
        if (Names(format, fourcc)) return format.fourcc;
    return fourcc;
}

const FormatFacts *FormatOfFourcc(uint32_t fourcc) {
    const uint32_t own = FoldFourccAlias(fourcc);
    // Uncompressed rows have fourcc 0 and would match.
    if (own == 0) return nullptr;
    for (const FormatFacts &format : kFormatTable)
        if (format.fourcc == own) return &format;
    return nullptr;
}

uint32_t FrameBytesOf(const FormatFacts &format, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return 0;
    const uint64_t width = uint64_t(w), height = uint64_t(h);
    uint64_t bytes = 0;
    switch (format.frame) {
    case FrameLayout::None:
    case FrameLayout::Decoded: return 0;
    case FrameLayout::PaddedRows:
        // At 24 bits, 5 x 2 gives one padded row of 16 bytes plus 15, so 31.
        bytes = uint64_t(DibRowBytes(uint32_t(w), format.bits)) * (height - 1) + (width * format.bits + 7) / 8;
        break;
    case FrameLayout::Planar420: bytes = width * height + width * height / 4 + (width / 2) * (height / 2); break;
    case FrameLayout::PackedRows: bytes = width * height * (format.bits / 8); break;
    case FrameLayout::Nv12: {
        const uint64_t rowPairs = height / 2, chromaStride = (width + 1) / 2 * 2;
        // For 5 x 4: 20 luma bytes, a full chroma row of 6, then 4 of the last, 30 in all.
        bytes = width * height + (rowPairs ? (rowPairs - 1) * chromaStride + width / 2 * 2 : 0);
        break;
    }
    }
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bytes);
}

uint32_t ImageBytesOf(const FormatFacts &format, int32_t w, int32_t h) {
    if (format.paddedRows) return DibRowBytes(uint32_t(w), format.bits) * uint32_t(h);
    return uint32_t(format.imageBits) * uint32_t(w) * uint32_t(h) / 8u;
}

}  // namespace qnvfw
