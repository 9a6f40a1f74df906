// YUV4MPEG2 files written by the tests that stream them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The header line as given (its '\n' included), then each frame after a
// FRAME line of its own. False when the file cannot be written.
inline bool WriteY4m(const std::string &path, const std::string &header, const std::vector<std::string> &frames) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(header.data(), 1, header.size(), f);
    for (const std::string &frame : frames) {
        std::fputs("FRAME\n", f);
        std::fwrite(frame.data(), 1, frame.size(), f);
    }
    return std::fclose(f) == 0;
}

// One 4:2:0 frame of one colour: the luma plane, then Cb and Cr, whose
// planes round odd sizes up.
inline std::string Y4mPlanes(int width, int height, uint8_t y, uint8_t cb, uint8_t cr) {
    const size_t chroma = size_t((width + 1) / 2) * size_t((height + 1) / 2);
    return std::string(size_t(width) * size_t(height), char(y)) + std::string(chroma, char(cb)) +
           std::string(chroma, char(cr));
}
