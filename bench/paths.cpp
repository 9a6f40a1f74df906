#include "paths.h"

#include <tuple>
#include <type_traits>
#include <utility>

#include "convert/camera_converters.h"
#include "convert/converter_paths.h"
#include "scale/scaler_paths.h"

namespace qnvfw::bench {
namespace {

// The versions of a named routine; a routine without versions is its own
// scalar one.
template <typename Routine>
RoutinePaths<Routine> PathsOf(Routine named) {
    if constexpr (std::is_same_v<Routine, FrameConverter>) {
        for (const ConverterPathsRow &row : ConverterPathTable)
            if (row.converter == named) return row.paths;
        for (const CameraConverterRow &row : CameraConverterTable)
            if (row.converter == named) return row.paths;
    } else {
        for (const ScalerPathsRow &row : ScalerPathTable)
            if (row.scaler == named) return row.paths;
    }
    return {.scalar = named};
}

// The paths this machine runs, widest first, each with the version it runs
// of every routine; a path that would only run a narrower path's versions
// is left out, so the first is the one the dispatcher picks.
template <typename... Routine>
std::vector<std::pair<SimdPath, std::tuple<Routine...>>> Runnable(const RoutinePaths<Routine> &...paths) {
    std::vector<std::pair<SimdPath, std::tuple<Routine...>>> runnable;
    for (SimdPath path : kSimdPaths) {
        if (!CanRunSimdPath(path)) continue;
        const std::tuple<Routine...> routines{PathRoutine(paths, path)...};
        if (runnable.empty() || runnable.back().second != routines) runnable.push_back({path, routines});
    }
    return {runnable.rbegin(), runnable.rend()};
}

}  // namespace

std::vector<NamedPath<FrameConverter>> ConverterPaths(FrameConverter dispatched) {
    std::vector<NamedPath<FrameConverter>> paths;
    for (const auto &[path, routines] : Runnable(PathsOf(dispatched)))
        paths.push_back({SimdPathName(path), std::get<0>(routines), paths.empty()});
    return paths;
}

std::vector<NamedPath<FrameScaler>> ScalerPaths(FrameScaler dispatched) {
    std::vector<NamedPath<FrameScaler>> paths;
    for (const auto &[path, routines] : Runnable(PathsOf(dispatched)))
        paths.push_back({SimdPathName(path), std::get<0>(routines), paths.empty()});
    return paths;
}

std::vector<PipelinePath> PipelinePaths(FrameConverter converter, FrameScaler scaler) {
    std::vector<PipelinePath> paths;
    for (const auto &[path, routines] : Runnable(PathsOf(converter), PathsOf(scaler)))
        paths.push_back({SimdPathName(path), std::get<0>(routines), std::get<1>(routines), paths.empty()});
    return paths;
}

}  // namespace qnvfw::bench
