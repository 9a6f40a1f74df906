#include "names.h"

namespace qncap {

namespace {

struct FormatName {
    const char *name;
    int32_t format;
};

constexpr FormatName kFormatNames[] = {
    {"pal8", PixelFormatPalette8}, {"rgb555", PixelFormatRgb555}, {"rgb565", PixelFormatRgb565},
    {"rgb24", PixelFormatRgb24},   {"yv12", PixelFormatYV12},     {"i420", PixelFormatI420},
    {"iyuv", PixelFormatIYUV},     {"grey4", PixelFormatGrey4},
};

struct ErrorText {
    int32_t code;
    const char *name;
    const char *meaning;
};

constexpr ErrorText kErrors[] = {
    {0, "DeviceErrorNone", "success"},
    {1, "DeviceErrorNoMemory", "out of memory while setting up the capture session"},
    {2, "DeviceErrorGetFormat", "the capture driver reported no usable video format"},
    {3, "DeviceErrorSetFormat", "the capture driver refused the requested input format and size"},
    {4, "DeviceErrorRegisterClass", "another capture session of this program is already open"},
    {5, "DeviceErrorCreateFrameWindow", "the hidden frame window could not be created"},
    {6, "DeviceErrorCreateCaptureWindow",
     "the capture window could not be created: is a Video for Windows capture service installed?"},
    {7, "DeviceErrorConnectDriver", "no capture driver at index %u"},
    {8, "DeviceErrorStartCapture", "the capture driver failed to start streaming"},
    {10, "DeviceErrorModeNotSupported", "the driver does not serve this mode (see --list-modes)"},
    {11, "DeviceErrorSequenceSetup", "the capture driver refused the capture settings (frame rate)"},
    {13, "DeviceErrorNoFrame", "no frame was ready"},
    {14, "DeviceErrorNotSupported", "device properties are not supported"},
    {15, "DeviceErrorInvalidHandle", "the device handle is not valid"},
};

const ErrorText *FindError(int32_t code) {
    for (const ErrorText &e : kErrors)
        if (e.code == code) return &e;
    return nullptr;
}

}  // namespace

std::optional<int32_t> ParsePixelFormat(const std::string &name) {
    for (const FormatName &f : kFormatNames)
        if (name == f.name) return f.format;
    return std::nullopt;
}

const char *PixelFormatName(int32_t format) {
    for (const FormatName &f : kFormatNames)
        if (f.format == format) return f.name;
    return "?";
}

std::string ErrorCodeName(int32_t code) {
    const ErrorText *e = FindError(code);
    return e ? e->name : "DeviceError" + std::to_string(code);
}

std::string ErrorCodeMeaning(int32_t code, unsigned driverIndex) {
    const ErrorText *e = FindError(code);
    if (!e) return "unknown driver result";
    std::string text = e->meaning;
    const auto at = text.find("%u");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(driverIndex));
    return text;
}

}  // namespace qncap
