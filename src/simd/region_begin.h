// Opens a tier's region: every function defined from here to
// region_end.h is compiled for that tier's instruction set, as if it
// carried the tier's target attribute. Set QNVFW_SIMD_REGION to the tier's
// namespace (sse2, ssse3, avx2, avx512; simd/tiers.h lists them with their
// targets) and include every other header before this one: an inline
// function of a shared header (the standard library's or the project's)
// compiled inside the region would be a second copy of it for the linker to
// keep, and a scalar caller could then run the tier's instructions on a
// processor without them. No #pragma once: each tier's source includes it.
#if !defined(QNVFW_SIMD_REGION)
#error "QNVFW_SIMD_REGION names the tier"
#endif

// The kernels check their tier's part with <concepts>.
#include <concepts>

#include "simd/tiers.h"

#define QNVFW_REGION_PRAGMA_TEXT(text) _Pragma(#text)
#define QNVFW_REGION_PRAGMA(text) QNVFW_REGION_PRAGMA_TEXT(text)
#define QNVFW_REGION_TARGET_OF(ns) QNVFW_TIER_TARGET_##ns
#define QNVFW_REGION_TARGET(ns) QNVFW_REGION_TARGET_OF(ns)

#if defined(__clang__)
QNVFW_REGION_PRAGMA(clang attribute push(__attribute__((target(QNVFW_REGION_TARGET(QNVFW_SIMD_REGION)))),
                                         apply_to = function))
#else
QNVFW_REGION_PRAGMA(GCC push_options)
QNVFW_REGION_PRAGMA(GCC target(QNVFW_REGION_TARGET(QNVFW_SIMD_REGION)))
#endif

// The region's entry points, called from code that keeps only the 4-byte
// stack alignment of i686 Windows, realign the stack for their spills.
#define QNVFW_REGION_ENTRY __attribute__((force_align_arg_pointer))
