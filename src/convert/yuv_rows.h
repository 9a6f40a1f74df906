// Row-pair routines of the planar YUV 4:2:0 converters. Each converts
// `pairs` 2 x 2 blocks: luma columns 0 to 2 x pairs - 1 of the rows at
// `lumaTop` and `lumaBottom`, chroma samples 0 to pairs - 1 at `cb` and `cr`.
// The rows come out mirrored: source column x lands on output pixel
// 2 x pairs - 1 - x of the rows at `outTop` and `outBottom`. The routines in
// namespace qnvfw are the scalar reference, with the term tables; those of
// the SIMD tiers (yuv_rows_kernel.inc) compute the terms in fixed point
// (yuv_fixed_point.h) and write the same bytes.
#pragma once

#include <cstdint>

namespace qnvfw {

void YuvToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
void YuvToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
void YuvToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                             const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);

namespace sse2 {
void YuvToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
void YuvToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
void YuvToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                             const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
}  // namespace sse2

namespace ssse3 {
void YuvToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
void YuvToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
void YuvToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                             const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
}  // namespace ssse3

namespace avx2 {
void YuvToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
void YuvToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
void YuvToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                             const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
}  // namespace avx2

namespace avx512 {
void YuvToRgb555MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
void YuvToRgb565MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
void YuvToRgb24MirrorRowPair(const uint8_t *lumaTop, const uint8_t *lumaBottom, const uint8_t *cb,
                             const uint8_t *cr, uint8_t *outTop, uint8_t *outBottom, uint32_t pairs);
}  // namespace avx512

}  // namespace qnvfw
