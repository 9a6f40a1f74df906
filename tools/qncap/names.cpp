/*
 * Translates between pixel format numbers and their names by searching one small table.
 * ParsePixelFormat and PixelFormatName are the two directions, while VideoFormatName and
 * InputFormatName put a driver's format and a requested one into the same spelling so that they
 * can be compared as strings.
 */
#include "names.h"

#include <cctype>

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
    // The match is exact, so "YV12" in capitals is not found.
    for (const FormatName &f : kFormatNames)
        if (name == f.name) return f.format;
    return std::nullopt;
}

std::string VideoFormatName(uint32_t compression, uint16_t bitCount) {
    if (compression == 0) {
        struct Uncompressed {
            uint16_t bits;
            int32_t format;
        };
        // Uncompressed 16-bit video is 5-5-5 by Windows convention, which is why rgb565 is absent.
        static constexpr Uncompressed kUncompressed[] = {
            {8, PixelFormatPalette8}, {16, PixelFormatRgb555}, {24, PixelFormatRgb24}, {4, PixelFormatGrey4}};
        for (const Uncompressed &u : kUncompressed)
            if (u.bits == bitCount) return PixelFormatName(u.format);
        return "RGB " + std::to_string(bitCount) + "-bit";
    }
    std::string text;
    // A FOURCC holds its first character in the lowest byte: 0x30323449 reads "I420". Unprintable
    // bytes become '?'.
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = char(compression >> shift);
        text += c >= 32 && c < 127 ? c : '?';
    }
    return text;
}

std::string InputFormatName(int32_t format) {
    std::string name = PixelFormatName(format);
    // The planar formats go to the driver as their FOURCC.
    if (format == PixelFormatYV12 || format == PixelFormatI420 || format == PixelFormatIYUV)
        for (char &c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

const char *PixelFormatName(int32_t format) {
    for (const FormatName &f : kFormatNames)
        if (f.format == format) return f.name;
    return "?";
}

}  // namespace qncap
