// The instruction-set paths of the pixel routines and the check of which of
// them this processor runs. A routine with SIMD versions keeps its scalar
// version as the reference; its named entry point picks the widest path the
// processor runs on its first call, so loading the library runs nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace qnvfw {

// Narrowest first. The AVX-512 path asks for F, BW, VL and VBMI together:
// processors with AVX-512 but no VBMI (Skylake-SP, Cascade Lake) run the
// AVX2 path instead.
enum class SimdPath : uint8_t { Scalar, Sse2, Ssse3, Avx2, Avx512 };

inline constexpr SimdPath kSimdPaths[] = {SimdPath::Scalar, SimdPath::Sse2, SimdPath::Ssse3, SimdPath::Avx2,
                                          SimdPath::Avx512};

inline const char *SimdPathName(SimdPath path) {
    switch (path) {
    case SimdPath::Scalar: return "scalar";
    case SimdPath::Sse2: return "sse2";
    case SimdPath::Ssse3: return "ssse3";
    case SimdPath::Avx2: return "avx2";
    case SimdPath::Avx512: return "avx512";
    }
    return "?";
}

// Attributes of the SSE2 routines written outside a tier's target region
// (simd_region_begin.h serves the others). MinGW's i686 code only keeps the
// stack 4-byte aligned, so the entry points realign it for their spills.
#define QNVFW_SSE2 __attribute__((target("sse2")))
#define QNVFW_SSE2_ENTRY __attribute__((target("sse2"), force_align_arg_pointer))

// True when this processor, and for AVX2 and AVX-512 its operating system,
// runs the path's instructions.
inline bool CanRunSimdPath(SimdPath path) {
    if (path == SimdPath::Scalar) return true;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    if (!(edx & bit_SSE2)) return false;
    if (path == SimdPath::Sse2) return true;
    if (!(ecx & bit_SSSE3)) return false;
    if (path == SimdPath::Ssse3) return true;
    // The wider registers need their state saved by the system: OSXSAVE,
    // then XCR0 with the SSE and AVX bits, and for AVX-512 the opmask and
    // both ZMM bits as well.
    if (!(ecx & bit_OSXSAVE) || !(ecx & bit_AVX)) return false;
    unsigned xcr0, xcr0High;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if ((xcr0 & 0x06) != 0x06) return false;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    if (!(ebx & bit_AVX2)) return false;
    if (path == SimdPath::Avx2) return true;
    if ((xcr0 & 0xE0) != 0xE0) return false;
    return (ebx & bit_AVX512F) && (ebx & bit_AVX512BW) && (ebx & bit_AVX512VL) && (ecx & bit_AVX512VBMI);
#else
    return false;
#endif
}

// A routine's versions; a null entry is a path with no version of its own,
// which runs the next narrower one that has a version.
template <typename Routine>
struct RoutinePaths {
    Routine scalar = nullptr;
    Routine sse2 = nullptr;
    Routine ssse3 = nullptr;
    Routine avx2 = nullptr;
    Routine avx512 = nullptr;
};

// The version `path` runs: its own, or the next narrower one's.
template <typename Routine>
Routine PathRoutine(const RoutinePaths<Routine> &paths, SimdPath path) {
    switch (path) {
    case SimdPath::Avx512: if (paths.avx512) return paths.avx512; [[fallthrough]];
    case SimdPath::Avx2: if (paths.avx2) return paths.avx2; [[fallthrough]];
    case SimdPath::Ssse3: if (paths.ssse3) return paths.ssse3; [[fallthrough]];
    case SimdPath::Sse2: if (paths.sse2) return paths.sse2; [[fallthrough]];
    case SimdPath::Scalar: break;
    }
    return paths.scalar;
}

inline SimdPath WidestRunnableSimdPath() {
    for (int i = int(std::size(kSimdPaths)) - 1; i > 0; --i)
        if (CanRunSimdPath(kSimdPaths[i])) return kSimdPaths[i];
    return SimdPath::Scalar;
}

template <typename Routine>
Routine WidestRunnablePath(const RoutinePaths<Routine> &paths) {
    return PathRoutine(paths, WidestRunnableSimdPath());
}

// The entry point of a routine with paths. `chosen` starts at Resolve, a
// constant, so there is nothing to initialise at load; the first call picks
// the path and stores it, and every later call goes straight to it. Two
// threads resolving at once store the same routine.
template <typename Routine>
struct DispatchedRoutine;

template <typename Result, typename... Args>
struct DispatchedRoutine<Result (*)(Args...)> {
    using Routine = Result (*)(Args...);

    template <const RoutinePaths<Routine> &Paths>
    struct Entry {
        static Result Resolve(Args... args) {
            const Routine routine = WidestRunnablePath(Paths);
            chosen.store(routine, std::memory_order_relaxed);
            return routine(args...);
        }
        static constinit inline std::atomic<Routine> chosen{Resolve};
        static Result Call(Args... args) { return chosen.load(std::memory_order_relaxed)(args...); }
    };
};

}  // namespace qnvfw
