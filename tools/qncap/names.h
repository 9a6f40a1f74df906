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

// A driver's video format for a person: the FOURCC's four characters, or
// for an uncompressed one the name of its pixel format by bit count.
std::string VideoFormatName(uint32_t compression, uint16_t bitCount);
// How the input format of a mode names itself to a driver, in the same
// terms: "I420" for i420, "rgb24" for rgb24.
std::string InputFormatName(int32_t format);

}  // namespace qncap
