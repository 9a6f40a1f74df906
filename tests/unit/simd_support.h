// Support of the SIMD tier tests: the tiers to test, names by formats,
// buffers fenced by an inaccessible page so that any read or write outside
// them faults, and reproducible noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "simd/tiers.h"

namespace qnvfw::test {

// The SIMD tiers, narrowest first: every tier but the scalar reference.
inline constexpr std::span<const SimdTier> SimdTiers = std::span(kSimdTiers).subspan(1);

// "I420", "Rgb24": a pixel format in a test name; "I420ToRgb24" for a
// converter's pair of formats.
const char *FormatName(int32_t format);
std::string FormatPairName(int32_t input, int32_t output);

enum class Fence { Before, After };

// `size` bytes that end right before an inaccessible page (Fence::After) or
// begin right after one (Fence::Before).
class FencedBytes {
public:
    FencedBytes(size_t size, Fence fence);
    ~FencedBytes();
    FencedBytes(const FencedBytes &) = delete;
    FencedBytes &operator=(const FencedBytes &) = delete;

    uint8_t *data() { return data_; }
    size_t size() const { return size_; }
    void Fill(const std::vector<uint8_t> &bytes);  // bytes.size() == size()
    std::vector<uint8_t> Bytes() const;

private:
    uint8_t *mapping_;
    size_t mappingSize_;
    uint8_t *data_;
    size_t size_;
};

std::vector<uint8_t> Noise(size_t size, uint32_t seed);

// Where two byte strings first differ, for failure messages; empty when equal.
std::string FirstDifference(const std::vector<uint8_t> &expected, const std::vector<uint8_t> &actual);

}  // namespace qnvfw::test
