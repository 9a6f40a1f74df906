#include "names.h"

namespace qncap {

namespace {

constexpr FormatName kNames[] = {
    {"pal8", PixelFormatPalette8}, {"rgb555", PixelFormatRgb555}, {"rgb565", PixelFormatRgb565},
    {"rgb24", PixelFormatRgb24},   {"yv12", PixelFormatYV12},     {"i420", PixelFormatI420},
    {"iyuv", PixelFormatIYUV},     {"grey4", PixelFormatGrey4},
};

}  // namespace

const std::span<const FormatName> kFormatNames(kNames);

std::optional<int32_t> ParsePixelFormat(const std::string &name) {
    for (const FormatName &f : kFormatNames)
        if (name == f.name) return f.format;
    return std::nullopt;
}

const char *PixelFormatName(int32_t format) {
    for (const FormatName &f : kFormatNames)
        if (f.format == format) return f.name;
    return "?";
}

}  // namespace qncap
