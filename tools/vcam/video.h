// YUV4MPEG2 files (what `ffmpeg -f yuv4mpegpipe` writes) as footage for the
// virtual camera: 4:2:0, 8 bits a sample, any frame size. Portable: no
// Windows headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

namespace vcam {

// Where a checked file's frames are; their number is frames.size().
struct Video {
    int width = 0;
    int height = 0;
    std::vector<uint64_t> frames;  // file offset of each frame's planes
};

// Reads the header and walks every frame. Empty on success; otherwise what
// is wrong, for a person: "not found", the header, the chroma format, a
// truncated frame.
std::string OpenVideo(const std::string &path, Video &video);

// Frame `index` of a checked file in BT.601 video-range RGB, resized to the
// given size; an empty picture when it can no longer be read.
Picture ReadVideoFrame(const std::string &path, const Video &video, size_t index, int width, int height);

}  // namespace vcam
