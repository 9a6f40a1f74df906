// The names a person types for pixel formats.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "qnvfw.h"

namespace qncap {

struct FormatName {
    const char *name;
    int32_t format;
};

// Every format qncap has a name for, in the order --list-modes shows them.
extern const std::span<const FormatName> kFormatNames;

std::optional<int32_t> ParsePixelFormat(const std::string &name);
const char *PixelFormatName(int32_t format);

}  // namespace qncap
