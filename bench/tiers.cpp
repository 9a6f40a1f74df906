#include "tiers.h"

#include <tuple>
#include <utility>

namespace qnvfw::bench {
namespace {

// The tiers this machine runs, widest first, each with the version it runs
// of every routine; a tier that would only run a narrower tier's versions
// is left out, so the first is the one the lookups pick.
template <typename... Routine>
std::vector<std::pair<SimdTier, std::tuple<Routine...>>> Runnable(const RoutineEntry<Routine> &...entries) {
    std::vector<std::pair<SimdTier, std::tuple<Routine...>>> runnable;
    for (SimdTier tier : kSimdTiers) {
        if (!CanRunSimdTier(tier)) continue;
        const std::tuple<Routine...> routines{TierVersion(entries, tier)...};
        if (runnable.empty() || runnable.back().second != routines) runnable.push_back({tier, routines});
    }
    return {runnable.rbegin(), runnable.rend()};
}

}  // namespace

std::vector<TierRun<FrameConverter>> ConverterTiers(const RoutineEntry<FrameConverter> &entry) {
    std::vector<TierRun<FrameConverter>> tiers;
    for (const auto &[tier, routines] : Runnable(entry))
        tiers.push_back({SimdTierName(tier), std::get<0>(routines), tiers.empty()});
    return tiers;
}

std::vector<TierRun<FrameScaler>> ScalerTiers(const RoutineEntry<FrameScaler> &entry) {
    std::vector<TierRun<FrameScaler>> tiers;
    for (const auto &[tier, routines] : Runnable(entry))
        tiers.push_back({SimdTierName(tier), std::get<0>(routines), tiers.empty()});
    return tiers;
}

std::vector<PipelineTier> PipelineTiers(const RoutineEntry<FrameConverter> &converter,
                                        const RoutineEntry<FrameScaler> &scaler) {
    std::vector<PipelineTier> tiers;
    for (const auto &[tier, routines] : Runnable(converter, scaler))
        tiers.push_back({SimdTierName(tier), std::get<0>(routines), std::get<1>(routines), tiers.empty()});
    return tiers;
}

}  // namespace qnvfw::bench
