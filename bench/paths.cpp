#include "paths.h"

#include "convert/converter_paths.h"
#include "scale/scaler_paths.h"

namespace qnvfw::bench {
namespace {

template <typename Routine>
std::vector<NamedPath<Routine>> Runnable(const RoutinePaths<Routine> &paths) {
    std::vector<NamedPath<Routine>> runnable;
    if (paths.avx2 && CanRunSimdPath(SimdPath::Avx2)) runnable.push_back({"avx2", paths.avx2});
    if (paths.sse2 && CanRunSimdPath(SimdPath::Sse2)) runnable.push_back({"sse2", paths.sse2});
    runnable.push_back({"scalar", paths.scalar});
    return runnable;
}

}  // namespace

std::vector<NamedPath<FrameConverter>> ConverterPaths(FrameConverter dispatched) {
    for (const ConverterPathsRow &row : ConverterPathTable)
        if (row.converter == dispatched) return Runnable(row.paths);
    return {{"scalar", dispatched}};
}

std::vector<NamedPath<FrameScaler>> ScalerPaths(FrameScaler dispatched) {
    for (const ScalerPathsRow &row : ScalerPathTable)
        if (row.scaler == dispatched) return Runnable(row.paths);
    return {{"scalar", dispatched}};
}

}  // namespace qnvfw::bench
