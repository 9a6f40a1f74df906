#include "frame_source.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vcam {

namespace {

struct Compression {
    DWORD fourcc;
    int32_t format;
};

constexpr Compression kFourCCs[] = {
    {MAKEFOURCC('Y', 'V', '1', '2'), 8},
    {MAKEFOURCC('I', '4', '2', '0'), 9},
    {MAKEFOURCC('I', 'Y', 'U', 'V'), 10},
    {DWORD(kFormatYuy2), kFormatYuy2},
    {DWORD(kFormatUyvy), kFormatUyvy},
    {DWORD(kFormatNv12), kFormatNv12},
    {DWORD(kFormatMjpg), kFormatMjpg},
    {DWORD(kFormatY800), kFormatY800},
    {MAKEFOURCC('G', 'R', 'E', 'Y'), kFormatY800},
    {MAKEFOURCC('Y', '8', ' ', ' '), kFormatY800},
};

struct Packed {
    WORD bits;
    int32_t format;
};

constexpr Packed kPacked[] = {{8, 1}, {16, 2}, {24, 6}, {4, 11}};

int32_t FormatOf(const BITMAPINFOHEADER &h) {
    if (h.biCompression != BI_RGB) {
        for (const Compression &c : kFourCCs)
            if (c.fourcc == h.biCompression) return c.format;
        return 0;
    }
    for (const Packed &p : kPacked)
        if (p.bits == h.biBitCount) return p.format;
    return 0;
}

// The packed YUV and grey formats' frames are theirs whatever biBitCount
// says; the planar ones take bits x width x height / 8.
uint64_t FourCCImageBytes(int32_t format, WORD bits, int width, int height) {
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    switch (format) {
    case kFormatYuy2:
    case kFormatUyvy: return 2 * pixels;
    case kFormatNv12: return pixels + 2 * (uint64_t(width + 1) / 2) * (uint64_t(height + 1) / 2);
    case kFormatMjpg: return 2 * pixels;  // the largest frame, as the bridge advertises it
    case kFormatY800: return pixels;
    default: return uint64_t(bits) * pixels / 8;
    }
}

// Turns the picture upside down.
void FlipRows(Picture &p) {
    const size_t row = size_t(p.width) * 3;
    for (int top = 0, bottom = p.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(p.rgb.begin() + ptrdiff_t(size_t(top) * row), p.rgb.begin() + ptrdiff_t(size_t(top + 1) * row),
                         p.rgb.begin() + ptrdiff_t(size_t(bottom) * row));
}

const Picture &CachedPicture(const FrameSource &source, const FrameLayout &layout, PictureCache &cache) {
    if (cache.path != source.picturePath || cache.generation != source.pictureGeneration ||
        cache.picture.width != layout.width || cache.picture.height != layout.height) {
        cache.path = source.picturePath;
        cache.generation = source.pictureGeneration;
        cache.picture = LoadPicture(source.picturePath, layout.width, layout.height);
    }
    return cache.picture;
}

// A webcam's MJPG frame: the JPEG at the start of a buffer of the format's
// biSizeImage, dwBytesUsed its length; one that does not fit is cut there.
uint32_t EncodeMjpgFrame(const Picture &picture, JpegDamage damage, uint32_t frameBytes, std::vector<uint8_t> &out) {
    std::vector<uint8_t> jpeg = EncodeJpeg(picture);
    DamageJpeg(damage, jpeg);
    const uint32_t used = uint32_t(std::min<size_t>(jpeg.size(), frameBytes));
    out.assign(frameBytes, 0);
    std::copy_n(jpeg.begin(), used, out.begin());
    return used;
}

// The picture in the layout's format; zeros when it cannot be drawn.
uint32_t EncodePicture(const FrameSource &source, const FrameLayout &layout, uint32_t frame, PictureCache &cache,
                       std::vector<uint8_t> &out) {
    // Every format takes at least four bits a pixel, so a size that does not
    // fit the frame even so is no picture to draw.
    const uint64_t pixels = uint64_t(layout.width) * uint64_t(layout.height);
    if (layout.format == 0 || layout.width <= 0 || layout.height <= 0 || pixels > 2 * uint64_t(layout.bytes)) {
        out.assign(layout.bytes, 0);
        return layout.bytes;
    }
    Picture picture = source.kind == FrameKind::TestPattern ? MakeTestPattern(layout.width, layout.height, frame)
                      : source.kind == FrameKind::VideoFile
                          ? ReadVideoFrame(source.picturePath, *source.video,
                                           (frame - source.videoStart) % source.video->frames.size(), layout.width,
                                           layout.height)
                          : CachedPicture(source, layout, cache);
    if (layout.format == kFormatMjpg) return EncodeMjpgFrame(picture, source.mjpgDamage, layout.bytes, out);
    // EncodeFrame writes bottom-up bitmaps; a top-down one starts with the top row.
    if (layout.topDown) FlipRows(picture);
    EncodeFrame(picture, layout.format, layout.bytes, out);
    return layout.bytes;
}

}  // namespace

FrameLayout DescribeFormat(const std::vector<uint8_t> &format) {
    FrameLayout layout;
    if (format.size() < sizeof(BITMAPINFOHEADER)) return layout;
    BITMAPINFOHEADER h;
    std::memcpy(&h, format.data(), sizeof h);
    layout.format = FormatOf(h);
    layout.width = h.biWidth > 0 ? h.biWidth : 0;
    layout.height = h.biHeight == INT32_MIN ? 0 : std::abs(h.biHeight);
    layout.topDown = h.biHeight < 0 && h.biCompression == BI_RGB;
    if (h.biCompression == BI_RGB)
        layout.imageBytes = DibRowBytes(layout.width, h.biBitCount) * uint64_t(layout.height);
    else if (layout.format != 0)
        layout.imageBytes = FourCCImageBytes(layout.format, h.biBitCount, layout.width, layout.height);
    layout.bytes = h.biSizeImage ? h.biSizeImage : uint32_t(layout.imageBytes);
    return layout;
}

uint32_t ProduceFrame(const FrameSource &source, const std::vector<uint8_t> &format, uint32_t frame,
                      PictureCache &cache, std::vector<uint8_t> &out) {
    switch (source.kind) {
    case FrameKind::FormatZeros: {
        BITMAPINFOHEADER h{};
        if (format.size() >= sizeof h) std::memcpy(&h, format.data(), sizeof h);
        out.assign(h.biSizeImage, 0);
        return uint32_t(out.size());
    }
    case FrameKind::Bytes:
        out = source.bytes;
        return source.bytesUsed;
    case FrameKind::TestPattern:
    case FrameKind::PictureFile:
    case FrameKind::VideoFile:
        return EncodePicture(source, DescribeFormat(format), frame, cache, out);
    }
    return 0;
}

}  // namespace vcam
