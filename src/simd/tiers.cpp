#include "simd/tiers.h"

#include <atomic>
#include <iterator>

namespace qnvfw {

namespace {

// No tier found yet. A plain atomic, not a function's static: MinGW's
// guarded statics would bring the threading runtime into the DLL. Two
// threads making the first lookup at once store the same tier.
constexpr uint8_t kNotFound = 0xFF;
constinit std::atomic<uint8_t> foundTier{kNotFound};

SimdTier WidestTier() {
    for (size_t t = std::size(kSimdTiers) - 1; t > 0; --t)
        if (CanRunSimdTier(kSimdTiers[t])) return kSimdTiers[t];
    return SimdTier::Scalar;
}

}  // namespace

SimdTier RunnableSimdTier() {
    uint8_t tier = foundTier.load(std::memory_order_relaxed);
    if (tier == kNotFound) {
        tier = uint8_t(WidestTier());
        foundTier.store(tier, std::memory_order_relaxed);
    }
    return SimdTier(tier);
}

}  // namespace qnvfw
