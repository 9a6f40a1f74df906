// The instruction-set paths of the pixel routines and the check of which of
// them this processor runs. A routine with SIMD versions keeps its scalar
// version as the reference; its named entry point picks the widest path the
// processor runs on its first call, so loading the library runs nothing.
#pragma once

#include <atomic>
#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace qnvfw {

enum class SimdPath : uint8_t { Scalar, Sse2, Avx2 };

// Attributes of the routines of each SIMD path. The instruction sets are
// enabled per function, not for the whole library. MinGW's i686 code only
// keeps the stack 4-byte aligned, so the entry points realign it for their
// 16- and 32-byte spills.
#define QNVFW_SSE2 __attribute__((target("sse2")))
#define QNVFW_AVX2 __attribute__((target("avx2")))
#define QNVFW_SSE2_ENTRY __attribute__((target("sse2"), force_align_arg_pointer))
#define QNVFW_AVX2_ENTRY __attribute__((target("avx2"), force_align_arg_pointer))

// True when this processor, and for AVX2 its operating system, runs the
// path's instructions.
inline bool CanRunSimdPath(SimdPath path) {
    if (path == SimdPath::Scalar) return true;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    const bool sse2 = edx & bit_SSE2;
    if (path == SimdPath::Sse2) return sse2;
    // AVX2 needs the AVX state saved by the system (OSXSAVE, then XCR0
    // holding the SSE and AVX bits) as well as the CPUID bit.
    if (!sse2 || !(ecx & bit_OSXSAVE) || !(ecx & bit_AVX)) return false;
    unsigned xcr0, xcr0High;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if ((xcr0 & 6) != 6) return false;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    return ebx & bit_AVX2;
#else
    return false;
#endif
}

// A routine's versions; a null entry is a path with no version of its own.
template <typename Routine>
struct RoutinePaths {
    Routine scalar;
    Routine sse2;
    Routine avx2;
};

template <typename Routine>
Routine WidestRunnablePath(const RoutinePaths<Routine> &paths) {
    if (paths.avx2 && CanRunSimdPath(SimdPath::Avx2)) return paths.avx2;
    if (paths.sse2 && CanRunSimdPath(SimdPath::Sse2)) return paths.sse2;
    return paths.scalar;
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
