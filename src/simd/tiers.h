// The instruction-set tiers of the pixel routines, the check of which of
// them this processor runs, and the entry that holds a routine's versions.
// Every routine with SIMD versions keeps its scalar version as the
// reference. The lookups (FindConverter, FindScaler) hand out the version of
// the widest tier the processor runs, found on the first lookup, so loading
// the library runs nothing.
#pragma once

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

// The tiers, narrowest first, one line each: the enumerator, then the
// namespace that holds the tier's routines, which also names it. Each
// X(Tier, ns, ...) gets the list's further arguments after those two. Adding
// a tier is a line here, its target and title below, its check in
// CanRunSimdTier and its pixel moves.
#define QNVFW_SIMD_TIERS(X, ...)  \
    X(Sse2, sse2, __VA_ARGS__)     \
    X(Ssse3, ssse3, __VA_ARGS__)   \
    X(Avx2, avx2, __VA_ARGS__)     \
    X(Avx512, avx512, __VA_ARGS__)

// The scalar reference first, then the SIMD tiers.
#define QNVFW_TIERS(X, ...) X(Scalar, scalar, __VA_ARGS__) QNVFW_SIMD_TIERS(X, __VA_ARGS__)

// The instruction sets each tier's region is compiled for
// (region_begin.h). The AVX-512 tier asks for F, BW, VL and VBMI
// together: processors with AVX-512 but no VBMI (Skylake-SP, Cascade Lake)
// run the AVX2 tier instead.
#define QNVFW_TIER_TARGET_sse2 "sse2"
#define QNVFW_TIER_TARGET_ssse3 "ssse3"
#define QNVFW_TIER_TARGET_avx2 "avx2"
#define QNVFW_TIER_TARGET_avx512 "avx512f,avx512bw,avx512vl,avx512vbmi"

// Each tier's name as people write it, for the benchmark's tables.
#define QNVFW_TIER_TITLE_scalar "scalar"
#define QNVFW_TIER_TITLE_sse2 "SSE2"
#define QNVFW_TIER_TITLE_ssse3 "SSSE3"
#define QNVFW_TIER_TITLE_avx2 "AVX2"
#define QNVFW_TIER_TITLE_avx512 "AVX-512"

// Attributes of the SSE2 routines written outside a tier's region
// (region_begin.h serves the others). MinGW's i686 code only keeps the
// stack 4-byte aligned, so the entry points realign it for their spills.
#define QNVFW_SSE2 __attribute__((target(QNVFW_TIER_TARGET_sse2)))
#define QNVFW_SSE2_ENTRY __attribute__((target(QNVFW_TIER_TARGET_sse2), force_align_arg_pointer))

namespace qnvfw {

#define QNVFW_TIER_ENUMERATOR(Tier, ns, ...) Tier,
enum class SimdTier : uint8_t { QNVFW_TIERS(QNVFW_TIER_ENUMERATOR) };
#undef QNVFW_TIER_ENUMERATOR

#define QNVFW_TIER_VALUE(Tier, ns, ...) SimdTier::Tier,
inline constexpr SimdTier kSimdTiers[] = {QNVFW_TIERS(QNVFW_TIER_VALUE)};
#undef QNVFW_TIER_VALUE

// "scalar", "sse2", ... "avx512": the namespace's name.
inline const char *SimdTierName(SimdTier tier) {
#define QNVFW_TIER_NAME(Tier, ns, ...) #ns,
    constexpr const char *names[] = {QNVFW_TIERS(QNVFW_TIER_NAME)};
#undef QNVFW_TIER_NAME
    return names[int(tier)];
}

// True when this processor, and for AVX2 and AVX-512 its operating system,
// runs the tier's instructions.
inline bool CanRunSimdTier(SimdTier tier) {
    if (tier == SimdTier::Scalar) return true;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    if (!(edx & bit_SSE2)) return false;
    if (tier == SimdTier::Sse2) return true;
    if (!(ecx & bit_SSSE3)) return false;
    if (tier == SimdTier::Ssse3) return true;
    // The wider registers need their state saved by the system: OSXSAVE,
    // then XCR0 with the SSE and AVX bits, and for AVX-512 the opmask and
    // both ZMM bits as well.
    if (!(ecx & bit_OSXSAVE) || !(ecx & bit_AVX)) return false;
    unsigned xcr0, xcr0High;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if ((xcr0 & 0x06) != 0x06) return false;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    if (!(ebx & bit_AVX2)) return false;
    if (tier == SimdTier::Avx2) return true;
    if ((xcr0 & 0xE0) != 0xE0) return false;
    return (ebx & bit_AVX512F) && (ebx & bit_AVX512BW) && (ebx & bit_AVX512VL) && (ecx & bit_AVX512VBMI);
#else
    return false;
#endif
}

// The widest tier this processor runs, found on the first call
// (tiers.cpp).
SimdTier RunnableSimdTier();

// A routine's versions, one field per tier named by its namespace: the
// scalar reference, then the SIMD tiers; null where a tier has no version
// of its own and runs the next narrower one's.
template <typename Routine>
struct RoutineEntry {
    Routine scalar = nullptr;
#define QNVFW_TIER_FIELD(Tier, ns, ...) Routine ns = nullptr;
    QNVFW_SIMD_TIERS(QNVFW_TIER_FIELD)
#undef QNVFW_TIER_FIELD
};

// The tier's own version, null when it has none.
template <typename Routine>
Routine OwnVersion(const RoutineEntry<Routine> &entry, SimdTier tier) {
    switch (tier) {
#define QNVFW_TIER_CASE(Tier, ns, ...) \
    case SimdTier::Tier: return entry.ns;
        QNVFW_TIERS(QNVFW_TIER_CASE)
#undef QNVFW_TIER_CASE
    }
    return nullptr;
}

// The version `tier` runs: its own, or the next narrower tier's.
template <typename Routine>
Routine TierVersion(const RoutineEntry<Routine> &entry, SimdTier tier) {
    for (int t = int(tier); t > 0; --t)
        if (const Routine routine = OwnVersion(entry, SimdTier(t))) return routine;
    return entry.scalar;
}

// The version of the widest tier this processor runs.
template <typename Routine>
Routine WidestRunnable(const RoutineEntry<Routine> &entry) {
    return TierVersion(entry, RunnableSimdTier());
}

// An entry with a version of `Routine` in every tier's namespace.
#define QNVFW_TIER_VERSION_OF(Tier, ns, Routine) .ns = ns::Routine,
#define QNVFW_EVERY_TIER(Routine) {QNVFW_TIERS(QNVFW_TIER_VERSION_OF, Routine)}

}  // namespace qnvfw
