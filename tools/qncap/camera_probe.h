// Optional extras of the project's virtual camera. A real capture service
// has none of these; qncap then reports only what the driver tells it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qncap {

struct CallbackTimes {
    double meanMicros;
    double p99Micros;
};

class CameraProbe {
public:
    // Looks the extras up in the capture service loaded into this process.
    static CameraProbe Find();

    bool present() const { return framesProduced_ != nullptr; }
    std::optional<uint32_t> FramesProduced() const;
    std::optional<CallbackTimes> Times() const;
    // False when the camera cannot stream the picture (or is no virtual one).
    bool UsePicture(const std::string &path) const;

private:
    using FramesProducedFn = uint32_t(__cdecl *)(void);
    using CallbackTimesFn = int(__cdecl *)(double *, double *);
    using UsePictureFn = int(__cdecl *)(const char *);
    FramesProducedFn framesProduced_ = nullptr;
    CallbackTimesFn callbackTimes_ = nullptr;
    UsePictureFn usePicture_ = nullptr;
};

}  // namespace qncap
