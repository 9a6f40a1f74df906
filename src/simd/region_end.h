// Closes the region that region_begin.h opened.
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#undef QNVFW_REGION_ENTRY
#undef QNVFW_SIMD_REGION
