// The benchmark cases: what each one runs, on how many bytes, and which
// peer routines it is judged against. The same list feeds the Google
// Benchmark program, its callgrind counting mode and the 32-bit Windows
// timing program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qnvfw::bench {

struct BenchCase {
    std::string name;  // unique: "<row>/<tier>"
    std::string row;   // what the README table has one line for, e.g. "convert/YV12-RGB565/640x480"
    std::string tier;  // "avx512" to "scalar", "memcpy", or the peer library ("libyuv-ssse3": held to a tier)
    std::vector<std::string> peers;  // rows of the peer cases doing the nearest job
    size_t inputBytes;               // 0 for in-place work on the output buffer
    size_t outputBytes;
    uint32_t outputPixels;
    std::function<void(uint8_t *input, uint8_t *output)> run;
    bool picked = false;  // the tier the lookups pick on this machine
    size_t codedBytes = 0;  // MJPG: the compressed frame's bytes
};

// This project's converters, scalers and per-frame pipelines, every tier the
// machine can run; and memcpy of every output size among `cases`.
std::vector<BenchCase> CoreCases();
std::vector<BenchCase> MemcpyCases(const std::vector<BenchCase> &cases);

// libyuv and libswscale doing the nearest jobs (native build only).
std::vector<BenchCase> PeerCases();

// Short names of the pixel formats in case names.
const char *FormatName(int32_t format);

}  // namespace qnvfw::bench
