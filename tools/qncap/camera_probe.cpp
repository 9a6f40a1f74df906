/*
 * Resolves functions by name from avicap32.dll once, in Find, and keeps them as pointers that the
 * other methods test for null before calling. A missing export therefore costs only the queries
 * that need it, which return nullopt or an error text.
 */
#include "camera_probe.h"

#include <windows.h>

namespace qncap {

namespace {

template <typename Fn>
Fn Export(HMODULE service, const char *name) {
    // A missing export stays null through both casts; the step through void * avoids GCC's warning
    // about casting between function types.
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(service, name)));
}

}  // namespace

CameraProbe CameraProbe::Find() {
    CameraProbe probe;
    HMODULE service = GetModuleHandleA("avicap32.dll");
    // Never freed here, so the pointers taken below stay callable after Find returns.
    if (!service) service = LoadLibraryA("avicap32.dll");
    if (!service) return probe;
    probe.framesProduced_ = Export<FramesProducedFn>(service, "VcamFramesProduced");
    probe.callbackSplit_ = Export<CallbackSplitFn>(service, "VcamCallbackSplit");
    probe.streamFormat_ = Export<StreamFormatFn>(service, "VcamStreamFormat");
    probe.usePicture_ = Export<UseFileFn>(service, "VcamUsePicture");
    probe.useVideo_ = Export<UseFileFn>(service, "VcamUseVideo");
    probe.refusal_ = Export<RefusalFn>(service, "VcamRefusal");
    return probe;
}

std::optional<uint32_t> CameraProbe::FramesProduced() const {
    if (!framesProduced_) return std::nullopt;
    return framesProduced_();
}

std::optional<CallbackTimes> CameraProbe::Times() const {
    VcamCallbackParts parts{};
    if (!callbackSplit_ || !callbackSplit_(&parts)) return std::nullopt;
    return CallbackTimes{{parts.hostWaitMeanMicros, parts.hostWaitP99Micros},
                         {parts.workMeanMicros, parts.workP99Micros}};
}

std::optional<BITMAPINFOHEADER> CameraProbe::StreamFormat() const {
    BITMAPINFOHEADER header{};
    // A count below the structure's 40 bytes, such as 0 or 16, is rejected rather than returning a
    // partly filled header.
    if (!streamFormat_ || streamFormat_(&header, sizeof header) < sizeof header) return std::nullopt;
    return header;
}

std::string CameraProbe::UseFile(UseFileFn use, const std::string &path) const {
    // Checked before the switch is tried, so a failed one can always ask for its reason.
    if (!use || !refusal_) return "the capture service is not the virtual camera";
    if (use(path.c_str())) return {};
    char reason[512];
    refusal_(reason, sizeof reason);
    return reason;
}

std::string CameraProbe::UsePicture(const std::string &path) const { return UseFile(usePicture_, path); }
std::string CameraProbe::UseVideo(const std::string &path) const { return UseFile(useVideo_, path); }

}  // namespace qncap
