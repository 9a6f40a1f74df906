#include "paths.h"

namespace qnvfw::bench {

std::vector<NamedPath<FrameConverter>> ConverterPaths(FrameConverter dispatched) { return {{"scalar", dispatched}}; }

std::vector<NamedPath<FrameScaler>> ScalerPaths(FrameScaler dispatched) { return {{"scalar", dispatched}}; }

}  // namespace qnvfw::bench
