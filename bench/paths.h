// Every path of a dispatched routine that this machine can run, widest
// first, so that each case can be timed on each path.
#pragma once

#include <string>
#include <vector>

#include "records/records.h"

namespace qnvfw::bench {

template <typename Routine>
struct NamedPath {
    std::string name;  // "avx2", "sse2", "scalar"
    Routine routine;
};

std::vector<NamedPath<FrameConverter>> ConverterPaths(FrameConverter dispatched);
std::vector<NamedPath<FrameScaler>> ScalerPaths(FrameScaler dispatched);

}  // namespace qnvfw::bench
