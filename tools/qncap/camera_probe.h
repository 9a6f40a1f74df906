// Optional extras of the project's virtual camera, looked up at run time
// (vcam.h gives their types). A real capture service has none of these;
// qncap then reports only what the driver tells it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vcam.h"

namespace qncap {

// Mean and 99th percentile, in microseconds.
struct Duration {
    double meanMicros;
    double p99Micros;
};

// The stream callback's time per frame in two parts: waiting for the host's
// thread to answer the driver's WM_CAP_GET_USER_DATA, and the driver's own work.
struct CallbackTimes {
    Duration hostWait;
    Duration driverWork;
};

class CameraProbe {
public:
    // Looks the extras up in the capture service loaded into this process.
    static CameraProbe Find();

    bool present() const { return framesProduced_ != nullptr; }
    std::optional<uint32_t> FramesProduced() const;
    std::optional<CallbackTimes> Times() const;
    // The format the camera streams in since the session started.
    std::optional<BITMAPINFOHEADER> StreamFormat() const;
    // Empty when the camera streams the file from now on; otherwise why not.
    std::string UsePicture(const std::string &path) const;
    std::string UseVideo(const std::string &path) const;

private:
    using FramesProducedFn = decltype(&VcamFramesProduced);
    using CallbackSplitFn = decltype(&VcamCallbackSplit);
    using StreamFormatFn = decltype(&VcamStreamFormat);
    using UseFileFn = decltype(&VcamUsePicture);
    using RefusalFn = decltype(&VcamRefusal);
    std::string UseFile(UseFileFn use, const std::string &path) const;
    FramesProducedFn framesProduced_ = nullptr;
    CallbackSplitFn callbackSplit_ = nullptr;
    StreamFormatFn streamFormat_ = nullptr;
    UseFileFn usePicture_ = nullptr;
    UseFileFn useVideo_ = nullptr;
    RefusalFn refusal_ = nullptr;
};

}  // namespace qncap
