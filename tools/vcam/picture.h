// Pictures the virtual camera streams, and their encoding into the pixel
// formats a Video for Windows driver delivers. Portable: no Windows headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vcam {

// 8-bit RGB, red first, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Colour bars, a grey ramp along the bottom (dark on the left), a box that
// moves with the frame number and the frame number in the top-left corner:
// every mirroring or flipping shows at a glance.
Picture MakeTestPattern(int width, int height, uint32_t frame);

// A PNG or JPEG file resized to the given size; empty picture on failure.
Picture LoadPicture(const std::string &path, int width, int height);

// A PNG or JPEG file at its own size; an empty picture when it cannot be
// decoded. No size limit: for files whose size is known to be small.
Picture DecodePicture(const std::string &path);

// Files wider or taller than this are refused: a larger picture is no
// camera's, and decoding it could exhaust a 32-bit process.
constexpr int kMaxPictureSide = 8192;

// Empty when a width x height picture or video is small enough; otherwise
// "too large (...)", for a person.
std::string SizeProblem(int width, int height);

// v rounded to the nearest integer and clamped to a byte's range.
uint8_t ClampToByte(double v);

// Empty when LoadPicture can read the file; otherwise why not, for a person:
// "not found", "not a PNG or JPEG file (the decoder's reason)", "too large".
std::string PictureProblem(const std::string &path);

// Bilinear resampling with pixel centres aligned.
Picture Resample(const Picture &source, int width, int height);

// The colour table of the palettised format: RGBQUAD values (blue in bits
// 0-7, green 8-15, red 16-23), a 6 x 6 x 6 colour cube then 40 greys.
const uint32_t *CameraPalette();
constexpr int kCameraPaletteSize = 256;

// Bytes of one row of an uncompressed device-independent bitmap: width x
// bits rounded up to whole 32-bit words.
uint64_t DibRowBytes(int width, int bits);

// What a row's padding holds in the frames the camera delivers: a value
// that shows, should it ever reach a picture.
constexpr uint8_t kRowPadding = 0xA5;

// The camera's one conversion from RGB to YUV: BT.601 video range, as
// Microsoft's "Recommended 8-Bit YUV Formats for Video Rendering" gives it,
// in exact arithmetic and rounded to the nearest level:
//   Y  =  16 + 0.257 R + 0.504 G + 0.098 B
//   Cb = 128 - 0.148 R - 0.291 G + 0.439 B
//   Cr = 128 + 0.439 R - 0.368 G - 0.071 B
// A chroma sample shared by several pixels is that of their mean colour.
uint8_t Bt601Luma(const uint8_t *rgb);
struct Bt601Chroma {
    uint8_t cb, cr;
};
Bt601Chroma ChromaOf(double r, double g, double b);

// The formats a camera delivers that have no pixel format code of the
// driver's host interface, named by their FOURCC.
constexpr int32_t FourCC(char a, char b, char c, char d) {
    return int32_t(uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
                   uint32_t(uint8_t(d)) << 24);
}
constexpr int32_t kFormatYuy2 = FourCC('Y', 'U', 'Y', '2');
constexpr int32_t kFormatUyvy = FourCC('U', 'Y', 'V', 'Y');
constexpr int32_t kFormatNv12 = FourCC('N', 'V', '1', '2');
// Motion-JPEG: one JPEG picture a frame (jpeg_frames.h), not EncodeFrame's.
constexpr int32_t kFormatMjpg = FourCC('M', 'J', 'P', 'G');
// 8-bit grey, as machine-vision and infrared cameras stream it; GREY and
// "Y8  " name the same frames.
constexpr int32_t kFormatY800 = FourCC('Y', '8', '0', '0');

// The grey of a colour, full range, as a grey camera and JPEG (JFIF) take
// it, in exact arithmetic and rounded: Y = 0.299 R + 0.587 G + 0.114 B.
uint8_t FullRangeLuma(const uint8_t *rgb);

// The frame as the driver delivers it for a format code: bottom-up
// device-independent bitmaps for palettised, RGB555, RGB24 and four-bit grey
// (the first row in memory is the bottom row of the picture), each row
// padded to whole 32-bit words with kRowPadding (for four-bit grey at an odd
// width also the low half of the row's last byte); top-down BT.601
// video-range planes for YV12, I420 and IYUV, tightly packed; for the
// FOURCC codes above top-down tightly packed rows: 4:2:2 pixel pairs (Y0 Cb
// Y1 Cr for YUY2, Cb Y0 Cr Y1 for UYVY), NV12's luma plane followed by
// one plane of Cb, Cr pairs (half the width and height, rounded up) and
// Y800's byte of FullRangeLuma a pixel. `out` becomes `frameBytes` long; a
// picture that does not fit leaves it zero.
void EncodeFrame(const Picture &picture, int32_t format, uint32_t frameBytes, std::vector<uint8_t> &out);

}  // namespace vcam
