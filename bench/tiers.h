// The tiers of a table row's routine that this machine runs and that have a
// version of their own, widest first, so that each case can be timed on
// each tier; and which of them the lookups pick here.
#pragma once

#include <string>
#include <vector>

#include "records/records.h"
#include "simd/tiers.h"

namespace qnvfw::bench {

template <typename Routine>
struct TierRun {
    std::string name;  // "avx512", "avx2", "ssse3", "sse2", "scalar"
    Routine routine;
    bool picked;  // the version the lookups hand out on this machine
};

std::vector<TierRun<FrameConverter>> ConverterTiers(const RoutineEntry<FrameConverter> &entry);
std::vector<TierRun<FrameScaler>> ScalerTiers(const RoutineEntry<FrameScaler> &entry);

// A converter and a scaler run one after the other, as a session does: the
// tiers at which either has a version of its own, each running its version
// for that tier.
struct PipelineTier {
    std::string name;
    FrameConverter converter;
    FrameScaler scaler;
    bool picked;
};
std::vector<PipelineTier> PipelineTiers(const RoutineEntry<FrameConverter> &converter,
                                        const RoutineEntry<FrameScaler> &scaler);

}  // namespace qnvfw::bench
