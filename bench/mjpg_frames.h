// The MJPG benchmark cases' frames, shared by the session's cases and the
// peers' decoding the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "cases.h"

namespace qnvfw::bench {

struct MjpgSize {
    int32_t w, h;
};
inline constexpr MjpgSize kMjpgSizes[] = {{640, 480}, {1280, 720}};

// The webcam's frame of the test pattern at that size.
std::vector<uint8_t> WebcamJpeg(int32_t w, int32_t h);

void AddMjpgCases(std::vector<BenchCase> &cases);

}  // namespace qnvfw::bench
