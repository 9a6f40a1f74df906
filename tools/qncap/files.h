// The folders and files qncap writes, with the system's reason when that fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qncap {

// Creates the folder and the folders above it that are missing. Empty on
// success; otherwise the system's error.
std::string MakeDirectories(const std::string &path);

// Creates or replaces the file. Empty on success; otherwise the system's error.
std::string WriteWholeFile(const std::string &path, const std::vector<uint8_t> &bytes);

}  // namespace qncap
