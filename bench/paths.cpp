#include "paths.h"

#include "convert/converter_paths.h"
#include "scale/scaler_paths.h"

namespace qnvfw::bench {
namespace {

template <typename Routine>
std::vector<NamedPath<Routine>> Runnable(const RoutinePaths<Routine> &paths) {
    // Widest first; a path that would only run a narrower one's version is left out.
    Routine narrower = nullptr;
    std::vector<NamedPath<Routine>> widening;
    for (SimdPath path : kSimdPaths) {
        const Routine routine = PathRoutine(paths, path);
        if (routine != narrower && CanRunSimdPath(path)) widening.push_back({SimdPathName(path), routine});
        narrower = routine;
    }
    return {widening.rbegin(), widening.rend()};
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
