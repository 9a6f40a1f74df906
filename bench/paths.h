// Every path of a dispatched routine that this machine can run and that has
// a version of its own, widest first, so that each case can be timed on
// each path; and which of them the routine's first call picks here.
#pragma once

#include <string>
#include <vector>

#include "records/records.h"

namespace qnvfw::bench {

template <typename Routine>
struct NamedPath {
    std::string name;  // "avx512", "avx2", "ssse3", "sse2", "scalar"
    Routine routine;
    bool dispatched;  // the version the named routine runs on this machine
};

std::vector<NamedPath<FrameConverter>> ConverterPaths(FrameConverter dispatched);
std::vector<NamedPath<FrameScaler>> ScalerPaths(FrameScaler dispatched);

// A converter and a scaler run one after the other, as a session does: the
// paths at which either has a version of its own, each running its version
// for that path.
struct PipelinePath {
    std::string name;
    FrameConverter converter;
    FrameScaler scaler;
    bool dispatched;
};
std::vector<PipelinePath> PipelinePaths(FrameConverter converter, FrameScaler scaler);

}  // namespace qnvfw::bench
