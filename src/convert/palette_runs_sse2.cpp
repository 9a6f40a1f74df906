// The SSE2 palettised runs: blocks of 16 pixels from the start of the
// output, each from the 16 source indices that end where the previous
// block's begin; the pixels that do not fill a block (the start of the
// source) go to the scalar run.
#include <emmintrin.h>

#include <cstddef>

#include "frame_walks.h"
#include "packed_runs.h"
#include "simd/rgb24_lanes_sse2.h"
#include "simd/tiers.h"

namespace qnvfw::sse2 {
namespace {

QNVFW_SSE2 inline void Store(uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// SSE2 has no gather: each entry is loaded into a vector of its own, by an
// index read as a byte, and the vectors are interleaved in a tree, so that
// no long chain of inserts forms and the i686 build has registers enough to
// keep the loop's pointers out of memory.
QNVFW_SSE2 inline __m128i Entry(const uint32_t *palette, uint8_t index) {
    return _mm_cvtsi32_si128(int(palette[index]));
}

// Words 0-3 of the result: bits 0-15 of the entries of a, b, c, d; words
// 4-7 carry nothing.
QNVFW_SSE2 inline __m128i Entries16(const uint32_t *palette, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return _mm_unpacklo_epi32(_mm_unpacklo_epi16(Entry(palette, a), Entry(palette, b)),
                              _mm_unpacklo_epi16(Entry(palette, c), Entry(palette, d)));
}

// Index i of the block is output pixel 15 - i.
QNVFW_SSE2 void Palette8ToRgb16Block(const uint8_t *block, uint8_t *out, const uint32_t *palette) {
    const uint8_t *i = block;
    Store(out, _mm_unpacklo_epi64(Entries16(palette, i[15], i[14], i[13], i[12]),
                                  Entries16(palette, i[11], i[10], i[9], i[8])));
    Store(out + 16, _mm_unpacklo_epi64(Entries16(palette, i[7], i[6], i[5], i[4]),
                                       Entries16(palette, i[3], i[2], i[1], i[0])));
}

// Four entries, the first at the lowest lane, their top bytes cleared.
QNVFW_SSE2 inline __m128i Entries24(const uint32_t *palette, int a, int b, int c, int d) {
    const __m128i ab = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(palette[a])), _mm_cvtsi32_si128(int(palette[b])));
    const __m128i cd = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(palette[c])), _mm_cvtsi32_si128(int(palette[d])));
    return _mm_and_si128(_mm_unpacklo_epi64(ab, cd), _mm_set1_epi32(0xFFFFFF));
}

QNVFW_SSE2 void Palette8ToRgb24Block(const uint8_t *block, uint8_t *out, const uint32_t *palette) {
    const uint8_t *i = block;
    Store48(out, Narrow24(Entries24(palette, i[15], i[14], i[13], i[12])),
            Narrow24(Entries24(palette, i[11], i[10], i[9], i[8])),
            Narrow24(Entries24(palette, i[7], i[6], i[5], i[4])), Narrow24(Entries24(palette, i[3], i[2], i[1], i[0])));
}

// The loop walks the two pointers to an end pointer: with a counter as
// well, the i686 build keeps it on the stack, storing and reloading it every
// block, and the loop's speed then swings by 2.5 x with where the linker
// places the code.
template <size_t P, void (*Block)(const uint8_t *, uint8_t *, const uint32_t *), PaletteReverseRun Scalar>
QNVFW_SSE2 void ReversePaletteBlocks(const uint8_t *source, uint8_t *destination, uint32_t count,
                                     const uint32_t *palette) {
    const uint8_t *in = source + count;
    uint8_t *const end = destination + size_t(count / 16) * 16 * P;
    for (; destination != end; destination += 16 * P) {
        in -= 16;
        Block(in, destination, palette);
    }
    Scalar(source, destination, count % 16, palette);
}

}  // namespace

QNVFW_SSE2_ENTRY void Palette8ToRgb16ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                                                const uint32_t *palette) {
    ReversePaletteBlocks<2, Palette8ToRgb16Block, scalar::Palette8ToRgb16ReverseRun>(source, destination, count,
                                                                                     palette);
}

QNVFW_SSE2_ENTRY void Palette8ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                                                const uint32_t *palette) {
    ReversePaletteBlocks<3, Palette8ToRgb24Block, scalar::Palette8ToRgb24ReverseRun>(source, destination, count,
                                                                                     palette);
}

}  // namespace qnvfw::sse2
