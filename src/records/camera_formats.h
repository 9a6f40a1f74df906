// The FOURCC formats a session may negotiate with a camera on its own when
// the driver refuses the host's format, and the bytes of a frame of each.
// Portable: no Windows headers.
#pragma once

#include <cstdint>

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
// Motion JPEG: decoded by the session, no frame converter.
inline constexpr uint32_t FourccMjpg = FourCC('M', 'J', 'P', 'G');
// The planar 4:2:0 formats, which have PixelFormat codes; IYUV is I420.
inline constexpr uint32_t FourccI420 = FourCC('I', '4', '2', '0');
inline constexpr uint32_t FourccIyuv = FourCC('I', 'Y', 'U', 'V');
inline constexpr uint32_t FourccYv12 = FourCC('Y', 'V', '1', '2');

// The format's own name for an alias (YUYV is YUY2, IYUV is I420); any
// other code as it is.
constexpr uint32_t FoldFourccAlias(uint32_t fourcc) {
    if (fourcc == FourccYuyv) return FourccYuy2;
    if (fourcc == FourccIyuv) return FourccI420;
    return fourcc;
}

// Bytes of a top-down, tightly packed w x h frame that the camera format's
// converter reads, up to the last byte it reads: 2 x w x h for YUY2 and
// UYVY, for NV12 the luma plane and the chroma rows of the whole row pairs
// (chroma rows are w rounded up to even bytes long). Aliases fold. 0 for
// formats without a camera converter; 0xFFFFFFFF where the size does not
// fit 32 bits, which no frame reaches.
uint32_t CameraFrameBytes(uint32_t fourcc, int32_t w, int32_t h);

}  // namespace qnvfw
