// Names a person types for pixel formats, and what each driver result means
// for the person at the keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "qnvfw.h"

namespace qncap {

std::optional<int32_t> ParsePixelFormat(const std::string &name);
const char *PixelFormatName(int32_t format);

// "DeviceErrorConnectDriver" and the like; "DeviceError<n>" for unknown codes.
std::string ErrorCodeName(int32_t code);
// A sentence for the user; the driver index fills in where it matters.
std::string ErrorCodeMeaning(int32_t code, unsigned driverIndex);

}  // namespace qncap
