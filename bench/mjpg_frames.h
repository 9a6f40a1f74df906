// The MJPG benchmark cases' frames, shared by the session's cases and the
// peers' decoding the same bytes: the webcam's frames (4:2:2, quality 80,
// no DHT) at three webcam sizes, of the test pattern and of a textured
// picture with a photograph's detail. Every MJPG case writes into a buffer
// of its own allocated as the session allocates its slots, so that where
// the output lies does not decide a ratio.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cases.h"

namespace qnvfw::bench {

struct MjpgSize {
    int32_t w, h;
};
inline constexpr MjpgSize kMjpgSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};

// The pictures: the test pattern, and libjpeg-turbo's nightshot_iso_100.bmp
// tiled from the top-left at its own resolution and cropped.
inline constexpr bool kMjpgTextured[] = {false, true};

// "/1280x720" or "/1280x720-textured": the end of the cases' rows.
std::string MjpgAt(MjpgSize size, bool textured);

// The webcam's frame of that picture at that size.
std::vector<uint8_t> WebcamJpeg(MjpgSize size, bool textured);

// `bytes` bytes from malloc, as a session's slot.
std::shared_ptr<uint8_t> SlotLikeBuffer(size_t bytes);

void AddMjpgCases(std::vector<BenchCase> &cases);

}  // namespace qnvfw::bench
