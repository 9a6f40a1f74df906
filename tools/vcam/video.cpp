/*
 * Indexes a YUV4MPEG2 file in one pass, then reads single frames from it by saved offset.
 * OpenVideo parses the header line into the frame size, walks the frames by length without reading
 * their pixels, and stores where each one's planes begin. ReadVideoFrame opens the file again,
 * seeks to one of those offsets, converts the planes to RGB and resizes the result. The Video is
 * all that passes between the two, so it must come from an OpenVideo call on the same path that
 * returned an empty string; after a failure it may be partly filled.
 */
#include "video.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vcam {

namespace {

// The header and each frame's marker are one line each; real ones are short.
constexpr size_t kMaxLineBytes = 4096;

// The 4:2:0 8-bit chroma tags; a header without one means 420jpeg.
constexpr const char *kChroma420[] = {"420jpeg", "420paldv", "420mpeg2", "420"};

// Reads up to and without the next '\n'; false when the file ends first or
// the line is longer than any header.
bool ReadLine(std::istream &in, std::string &line) {
    // On failure the bytes read so far stay in `line`, which OpenVideo uses to tell a foreign file
    // from an unfinished header.
    line.clear();
    char c;
    while (in.get(c)) {
        if (c == '\n') return true;
        if (line.size() == kMaxLineBytes) return false;
        line.push_back(c);
    }
    return false;
}

uint64_t FrameBytes(int width, int height) {
    // Widened before multiplying so that large sides cannot overflow int. Odd sides round the
    // chroma planes up: 5 x 3 gives 15 + 2 * (3 * 2) = 27 bytes.
    const uint64_t luma = uint64_t(width) * uint64_t(height);
    const uint64_t chroma = uint64_t((width + 1) / 2) * uint64_t((height + 1) / 2);
    return luma + 2 * chroma;
}

// A positive size parameter such as "W320"; 0 when it is not one.
int ParseSide(const std::string &digits) {
    // Six digits at most keeps std::stoi within int, so it cannot throw.
    if (digits.empty() || digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return 0;
    return std::stoi(digits);
}

std::string ParseHeader(const std::string &line, Video &video) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word != "YUV4MPEG2") return "not a YUV4MPEG2 file (the header does not start with YUV4MPEG2)";
    while (words >> word) {
        const char tag = word[0];
        const std::string value = word.substr(1);
        if (tag == 'W' || tag == 'H') {
            const int side = ParseSide(value);
            if (side == 0) return "the header's frame size '" + word + "' is not a positive number";
            (tag == 'W' ? video.width : video.height) = side;
        } else if (tag == 'C') {
            // The whole value must match, so a longer tag such as 420p10 is refused although it
            // begins with 420.
            if (std::find(std::begin(kChroma420), std::end(kChroma420), value) == std::end(kChroma420))
                return "chroma format '" + value + "' is not supported (only 4:2:0 with 8 bits a sample)";
        }
        // Frame rate, interlacing, aspect and comments: the camera plays
        // every frame at the rate it is asked for.
    }
    // OpenVideo cleared both sides, so a zero here means the parameter never appeared.
    if (video.width == 0 || video.height == 0) return "the header gives no frame width (W) or height (H)";
    return SizeProblem(video.width, video.height);
}

}  // namespace

std::string OpenVideo(const std::string &path, Video &video) {
    video = Video{};
    std::ifstream in(path, std::ios::binary);
    if (!in) return errno == ENOENT ? "not found" : std::strerror(errno);
    in.seekg(0, std::ios::end);
    const uint64_t fileBytes = uint64_t(in.tellg());
    in.seekg(0);
    std::string line;
    if (!ReadLine(in, line)) {
        if (line.rfind("YUV4MPEG2", 0) != 0) return "not a YUV4MPEG2 file (the header does not start with YUV4MPEG2)";
        return "the header does not end (no line break after it)";
    }
    if (std::string problem = ParseHeader(line, video); !problem.empty()) return problem;
    const uint64_t frameBytes = FrameBytes(video.width, video.height);
    // After a line is read, the position is the first byte behind its line break; a file that ends
    // exactly after a frame's planes ends the loop.
    for (uint64_t at = uint64_t(in.tellg()); at < fileBytes; at = uint64_t(in.tellg())) {
        // Counted from 0, like the frames qncap writes.
        const std::string frame = "frame " + std::to_string(video.frames.size());
        if (!ReadLine(in, line)) return frame + " is truncated (its FRAME line does not end)";
        if (line.rfind("FRAME", 0) != 0) return frame + " does not start with FRAME";
        const uint64_t planes = uint64_t(in.tellg());
        // Checked by subtraction because seeking past the end would not report a short frame. A
        // 320 x 240 frame needs 115200 bytes.
        if (fileBytes - planes < frameBytes)
            return frame + " is truncated (" + std::to_string(fileBytes - planes) + " of " +
                   std::to_string(frameBytes) + " bytes)";
        video.frames.push_back(planes);
        in.seekg(std::streamoff(planes + frameBytes));
    }
    if (video.frames.empty()) return "the file has no frames";
    return {};
}

Picture ReadVideoFrame(const std::string &path, const Video &video, size_t index, int width, int height) {
    if (index >= video.frames.size()) return {};
    const int w = video.width, h = video.height, cw = (w + 1) / 2;
    std::vector<uint8_t> planes(FrameBytes(w, h));
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(video.frames[index]));
    // A failed open or seek also ends here, since reading from a failed stream fails.
    if (!in.read(reinterpret_cast<char *>(planes.data()), std::streamsize(planes.size()))) return {};
    const uint8_t *luma = planes.data();
    const uint8_t *cb = luma + size_t(w) * size_t(h);
    const uint8_t *cr = cb + size_t(cw) * size_t((h + 1) / 2);
    Picture frame{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 3)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each 2 x 2 block of pixels shares one chroma sample. At width 5, cw is 3, so pixel
            // (4, 3) uses sample 1 * 3 + 2 = 5.
            const size_t c = size_t(y / 2) * size_t(cw) + size_t(x / 2);
            // Luma 16 maps to 0 and 235 to about 255.
            const double l = 1.164 * (luma[size_t(y) * size_t(w) + size_t(x)] - 16);
            const double u = cb[c] - 128.0, v = cr[c] - 128.0;
            uint8_t *px = &frame.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // Clamping is needed because valid samples can leave the byte range: luma 235 with Cr
            // 240 gives about 434.
            px[0] = ClampToByte(l + 1.596 * v);
            px[1] = ClampToByte(l - 0.392 * u - 0.813 * v);
            px[2] = ClampToByte(l + 2.017 * u);
        }
    return Resample(frame, width, height);
}

}  // namespace vcam
