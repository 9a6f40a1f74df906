// What qncap shows while it captures: the count of frames read on the
// console, and the mode, frame rate and drops in the preview's title.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "options.h"
#include "qnvfw.h"

namespace qncap {

// "frames 12/45": in place on a console, a line a second otherwise.
class Progress {
public:
    Progress();
    void Show(unsigned read, unsigned total);

private:
    bool terminal_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// The window's title: the mode, and once a second the frame rate of the
// last second and the frames dropped so far.
class PreviewStatus {
public:
    PreviewStatus(const Options &o, const CaptureMode &mode);
    std::string Title() const { return mode_; }
    // The new title once a second has passed, or nothing.
    std::optional<std::string> Update(unsigned read, std::optional<uint32_t> dropped);

private:
    std::string mode_;
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
    unsigned readBefore_ = 0;
};

}  // namespace qncap
