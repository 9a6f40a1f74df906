// The command line of qncap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qnvfw.h"

namespace qncap {

struct Options {
    unsigned driver = 0;
    int32_t inputFormat = PixelFormatYV12;
    int32_t outputFormat = PixelFormatRgb565;
    int32_t captureWidth = 160;
    int32_t captureHeight = 120;
    int32_t factor = 4;
    unsigned frameRate = 15;
    unsigned frames = 45;
    unsigned every = 1;        // save every Nth frame read; 0 saves none
    unsigned timeoutMs = 10000; // give up when no frame arrives for this long
    std::string outDir = "out";
    std::string picture;       // virtual camera: stream this image instead of the pattern
    std::string video;         // virtual camera: stream this YUV4MPEG2 file instead of the pattern
    bool preview = false;      // show the frames in a window as they are read
    bool upright = false;      // undo the input family's orientation in the window and the files
    bool listModes = false;
    bool listDrivers = false;
    bool probe = false;        // open each common size and report what the camera took
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty on success
};

ParseResult ParseOptions(const std::vector<std::string> &args);
const char *UsageText();

}  // namespace qncap
