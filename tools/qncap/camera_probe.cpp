#include "camera_probe.h"

#include <windows.h>

namespace qncap {

CameraProbe CameraProbe::Find() {
    CameraProbe probe;
    HMODULE service = GetModuleHandleA("avicap32.dll");
    if (!service) service = LoadLibraryA("avicap32.dll");
    if (!service) return probe;
    probe.framesProduced_ = reinterpret_cast<FramesProducedFn>(
        reinterpret_cast<void *>(GetProcAddress(service, "VcamFramesProduced")));
    probe.callbackTimes_ = reinterpret_cast<CallbackTimesFn>(
        reinterpret_cast<void *>(GetProcAddress(service, "VcamCallbackTimes")));
    probe.usePicture_ =
        reinterpret_cast<UsePictureFn>(reinterpret_cast<void *>(GetProcAddress(service, "VcamUsePicture")));
    return probe;
}

std::optional<uint32_t> CameraProbe::FramesProduced() const {
    if (!framesProduced_) return std::nullopt;
    return framesProduced_();
}

std::optional<CallbackTimes> CameraProbe::Times() const {
    CallbackTimes t{};
    if (!callbackTimes_ || !callbackTimes_(&t.meanMicros, &t.p99Micros)) return std::nullopt;
    return t;
}

bool CameraProbe::UsePicture(const std::string &path) const {
    return usePicture_ && usePicture_(path.c_str()) != 0;
}

}  // namespace qncap
