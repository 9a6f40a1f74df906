// Writes the seed corpus of fuzz_mjpg into the folder it is given: the
// virtual camera's frames at the fuzz target's capture size, and the other
// layouts a camera may send.
#include <cstdio>
#include <string>
#include <vector>

#include "jpeg_frames.h"

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    std::vector<vcam::JpegEncoding> encodings(6);
    encodings[1].sampling = vcam::JpegSampling::Yuv420;
    encodings[2].sampling = vcam::JpegSampling::Yuv444;
    encodings[3].sampling = vcam::JpegSampling::Grey;
    encodings[4].huffmanTables = true;
    encodings[4].avi1 = false;
    encodings[5].restartInterval = 2;
    for (size_t e = 0; e < encodings.size(); ++e)
        for (uint32_t frame = 0; frame < 4; ++frame) {
            const std::vector<uint8_t> bytes =
                vcam::EncodeJpeg(vcam::MakeTestPattern(64, 48, frame * 7), encodings[e]);
            const std::string path =
                std::string(argv[1]) + "/camera_" + std::to_string(e) + "_" + std::to_string(frame);
            FILE *file = std::fopen(path.c_str(), "wb");
            if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file)) return 1;
        }
    return 0;
}
