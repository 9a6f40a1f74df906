// Row routines of the camera formats' converters (YUY2, UYVY, NV12). Like
// the planar rows, they write mirrored rows: source column x of a row of
// `pairs` pairs lands on output pixel 2 x pairs - 1 - x. The routines in
// namespace qnvfw are the scalar reference, with the term tables; those of
// the SIMD tiers (camera_rows_kernel.inc) write the same bytes.
#pragma once

#include <cstdint>

namespace qnvfw {

#include "camera_row_routines.inc"

namespace sse2 {
#include "camera_row_routines.inc"
}  // namespace sse2

namespace ssse3 {
#include "camera_row_routines.inc"
}  // namespace ssse3

namespace avx2 {
#include "camera_row_routines.inc"
}  // namespace avx2

namespace avx512 {
#include "camera_row_routines.inc"
}  // namespace avx512

}  // namespace qnvfw
