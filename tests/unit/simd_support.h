// Support of the SIMD path tests: the paths to test, buffers fenced by an
// inaccessible page so that any read or write outside them faults, and
// reproducible noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/simd_paths.h"

namespace qnvfw::test {

struct SimdPathCase {
    const char *name;
    SimdPath path;
};

inline constexpr SimdPathCase SimdPathCases[] = {{"sse2", SimdPath::Sse2},
                                                 {"ssse3", SimdPath::Ssse3},
                                                 {"avx2", SimdPath::Avx2},
                                                 {"avx512", SimdPath::Avx512}};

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
