// What the session knows about each format a driver may deliver, one row
// each: the host's PixelFormat codes and the camera formats the session
// negotiates on its own (FOURCC codes the host has no code for). Adding a
// format is a row here and its converters' rows. Portable: no Windows
// headers.
#pragma once

#include <cstdint>

#include "qnvfw.h"

namespace qnvfw {

// A biCompression code: the four characters in memory order.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// Packed 4:2:2, bytes Y0 U Y1 V; YUYV names the same layout.
inline constexpr uint32_t FourccYuy2 = FourCC('Y', 'U', 'Y', '2');
inline constexpr uint32_t FourccYuyv = FourCC('Y', 'U', 'Y', 'V');
// Packed 4:2:2, bytes U Y0 V Y1.
inline constexpr uint32_t FourccUyvy = FourCC('U', 'Y', 'V', 'Y');
// 4:2:0, a luma plane then one plane of interleaved U, V at half height.
inline constexpr uint32_t FourccNv12 = FourCC('N', 'V', '1', '2');
// Motion JPEG: decoded by the session a band at a time, each band converted
// into the slot.
inline constexpr uint32_t FourccMjpg = FourCC('M', 'J', 'P', 'G');
// 8-bit grey: a byte of luma a pixel, 0 to 255; GREY and "Y8  " (two
// spaces) name the same layout.
inline constexpr uint32_t FourccY800 = FourCC('Y', '8', '0', '0');
inline constexpr uint32_t FourccGrey = FourCC('G', 'R', 'E', 'Y');
inline constexpr uint32_t FourccY8 = FourCC('Y', '8', ' ', ' ');
// The planar 4:2:0 formats, which have PixelFormat codes; IYUV is I420.
inline constexpr uint32_t FourccI420 = FourCC('I', '4', '2', '0');
inline constexpr uint32_t FourccIyuv = FourCC('I', 'Y', 'U', 'V');
inline constexpr uint32_t FourccYv12 = FourCC('Y', 'V', '1', '2');

// Which bytes of a w x h frame a converter reads.
enum class FrameLayout : uint8_t {
    None,        // no converter reads the format
    PaddedRows,  // an uncompressed bitmap: h - 1 rows padded to 32-bit words, the last up to its last pixel
    Planar420,   // a w x h luma plane, then two planes of (w / 2) x (h / 2) chroma samples
    PackedRows,  // top-down rows of w pixels of bits / 8 bytes, back to back
    Nv12,        // a w x h luma plane, then a row of U, V pairs (w rounded up to even) a row pair,
                 // the last up to its last whole pair
    Decoded,     // compressed frames of their own length, which the decoder checks as it reads
};

struct FormatFacts {
    int32_t code = 0;               // the host's PixelFormat code; 0 for a camera format
    uint32_t fourcc = 0;            // biCompression: the FOURCC, or 0 for an uncompressed bitmap
    uint32_t aliases[2] = {};       // other FOURCCs a driver may name the format by
    uint16_t bits = 0;              // biBitCount; 0 for codes without a layout
    uint16_t imageBits = 0;         // biSizeImage is imageBits x w x h / 8 ...
    bool paddedRows = false;        // ... or, for an uncompressed bitmap, h rows padded to 32-bit words
    FrameLayout frame = FrameLayout::None;
    bool evenWidth = false;         // chroma shared by pixel pairs
    bool evenHeight = false;        // chroma shared by row pairs
    // A host that asks for it (colour, not a palette or grey) may be given
    // a camera's format instead when the driver refuses it.
    bool cameraMayStandIn = false;
    // Its place in the order of formats a camera is asked for after its
    // own, from 1; 0 for formats never asked for.
    uint8_t negotiationPlace = 0;
};

// Codes 4 and 5 (16 bits) and 12 (8 bits) are codes of the interface with a
// size but no name: nothing converts them, in or out. The camera formats
// are tried in place order: the 4:2:0 formats first, at 12 bits a pixel the
// least a camera has to send; then MJPG, as its frames cost a decode and
// the camera loses detail to compression; Y800 last, as it loses the
// colour. MJPG's biSizeImage, 2 x w x h, is the largest frame the session
// takes, and what the bridge advertises.
inline constexpr FormatFacts kFormatTable[] = {
    {.code = PixelFormatPalette8, .bits = 8, .paddedRows = true, .frame = FrameLayout::PaddedRows},
    {.code = PixelFormatRgb555, .bits = 16, .paddedRows = true, .frame = FrameLayout::PaddedRows,
     .cameraMayStandIn = true},
    {.code = PixelFormatRgb565, .bits = 16, .imageBits = 16},
    {.code = 4, .bits = 16, .imageBits = 16},
    {.code = 5, .bits = 16, .imageBits = 16},
    {.code = PixelFormatRgb24, .bits = 24, .paddedRows = true, .frame = FrameLayout::PaddedRows,
     .cameraMayStandIn = true},
    {.code = PixelFormatRgb32, .bits = 32, .imageBits = 32},
    {.code = PixelFormatYV12, .fourcc = FourccYv12, .bits = 12, .imageBits = 12, .frame = FrameLayout::Planar420,
     .cameraMayStandIn = true, .negotiationPlace = 2},
    {.code = PixelFormatI420, .fourcc = FourccI420, .aliases = {FourccIyuv}, .bits = 12, .imageBits = 12,
     .frame = FrameLayout::Planar420, .cameraMayStandIn = true, .negotiationPlace = 1},
    {.code = PixelFormatIYUV, .fourcc = FourccIyuv, .bits = 12, .imageBits = 12, .frame = FrameLayout::Planar420,
     .cameraMayStandIn = true},
    {.code = PixelFormatGrey4, .bits = 4, .paddedRows = true, .frame = FrameLayout::PaddedRows},
    {.code = 12, .bits = 8, .imageBits = 8},
    {.fourcc = FourccNv12, .bits = 12, .imageBits = 12, .frame = FrameLayout::Nv12, .evenWidth = true,
     .evenHeight = true, .negotiationPlace = 3},
    {.fourcc = FourccYuy2, .aliases = {FourccYuyv}, .bits = 16, .imageBits = 16, .frame = FrameLayout::PackedRows,
     .evenWidth = true, .negotiationPlace = 4},
    {.fourcc = FourccUyvy, .bits = 16, .imageBits = 16, .frame = FrameLayout::PackedRows, .evenWidth = true,
     .negotiationPlace = 5},
    {.fourcc = FourccMjpg, .bits = 24, .imageBits = 16, .frame = FrameLayout::Decoded, .negotiationPlace = 6},
    {.fourcc = FourccY800, .aliases = {FourccGrey, FourccY8}, .bits = 8, .imageBits = 8,
     .frame = FrameLayout::PackedRows, .negotiationPlace = 7},
};

// The row of a PixelFormat code; for a code without one, a row of no
// layout and 0 bits.
const FormatFacts &FormatOfCode(int32_t code);

// The format's own name for an alias (YUYV is YUY2, IYUV is I420); any
// other code as it is.
uint32_t FoldFourccAlias(uint32_t fourcc);

// The first row of a FOURCC, aliases folded (IYUV gives I420's); null for
// codes without one.
const FormatFacts *FormatOfFourcc(uint32_t fourcc);

// Bytes of a w x h frame of the format that its converter reads, up to the
// last byte it reads (FrameLayout). 0 for decoded formats, for formats
// without a converter and for sizes that are not positive; 0xFFFFFFFF
// where the size does not fit 32 bits, which no frame reaches.
uint32_t FrameBytesOf(const FormatFacts &format, int32_t w, int32_t h);

// The biSizeImage sent to the driver, in 32-bit arithmetic: h padded rows
// for an uncompressed bitmap, else imageBits x w x h / 8.
uint32_t ImageBytesOf(const FormatFacts &format, int32_t w, int32_t h);

}  // namespace qnvfw
