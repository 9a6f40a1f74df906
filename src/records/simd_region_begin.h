// Opens a tier's region: every function defined from here to
// simd_region_end.h is compiled for that tier's instruction set, as if it
// carried the tier's target attribute. Set QNVFW_SIMD_REGION to the tier's
// SimdPath number (1 SSE2, 2 SSSE3, 3 AVX2, 4 AVX-512) and include every
// other header before this one: an inline function of a shared header (the
// standard library's or the project's) compiled inside the region would be
// a second copy of it for the linker to keep, and a scalar caller could then
// run the tier's instructions on a processor without them. No #pragma once:
// each tier's source includes it.
#if !defined(QNVFW_SIMD_REGION)
#error "QNVFW_SIMD_REGION names the tier"
#endif

#if defined(__clang__)
#if QNVFW_SIMD_REGION == 1
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#elif QNVFW_SIMD_REGION == 2
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#elif QNVFW_SIMD_REGION == 3
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#elif QNVFW_SIMD_REGION == 4
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))), apply_to = function)
#endif
#else
#pragma GCC push_options
#if QNVFW_SIMD_REGION == 1
#pragma GCC target("sse2")
#elif QNVFW_SIMD_REGION == 2
#pragma GCC target("ssse3")
#elif QNVFW_SIMD_REGION == 3
#pragma GCC target("avx2")
#elif QNVFW_SIMD_REGION == 4
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512vbmi")
#endif
#endif

// The region's entry points, called from code that keeps only the 4-byte
// stack alignment of i686 Windows, realign the stack for their spills.
#define QNVFW_REGION_ENTRY __attribute__((force_align_arg_pointer))
