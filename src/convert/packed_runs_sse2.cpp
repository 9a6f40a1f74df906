// The SSE2 reversing runs: blocks from the start of the output, each from
// the source pixels that end where the previous block's begin; the pixels
// that do not fill a block (the start of the source) go to the scalar run.
// Every load and store lies within its block.
#include <emmintrin.h>

#include <cstddef>
#include <cstring>

#include "frame_walks.h"
#include "packed_runs.h"
#include "records/rgb24_lanes_sse2.h"
#include "records/simd_paths.h"

namespace qnvfw::sse2 {
namespace {

QNVFW_SSE2 inline __m128i Load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
QNVFW_SSE2 inline void Store(uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

QNVFW_SSE2 inline __m128i ReverseWords(__m128i v) {
    return _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B), 0x4E);
}

QNVFW_SSE2 void Rgb555ToRgb555Block(const uint8_t *block, uint8_t *out) { Store(out, ReverseWords(Load(block))); }

QNVFW_SSE2 void Rgb555ToRgb565Block(const uint8_t *block, uint8_t *out) {
    const __m128i v = ReverseWords(Load(block));
    Store(out, _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 1), _mm_set1_epi16(int16_t(0xFFC0))),
                            _mm_and_si128(v, _mm_set1_epi16(0x1F))));
}

// Four words of 32-bit lanes as RGB24 values, each 5-bit level times 8.
QNVFW_SSE2 inline __m128i Rgb555ToRgb24Lanes(__m128i v) {
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x001F)), 3),
                                     _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x03E0)), 6)),
                        _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x7C00)), 9));
}

// 16 pixels: the later 8 source words come first.
QNVFW_SSE2 void Rgb555ToRgb24Block(const uint8_t *block, uint8_t *out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = ReverseWords(Load(block + 16)), second = ReverseWords(Load(block));
    Store48(out, Narrow24(Rgb555ToRgb24Lanes(_mm_unpacklo_epi16(first, zero))),
            Narrow24(Rgb555ToRgb24Lanes(_mm_unpackhi_epi16(first, zero))),
            Narrow24(Rgb555ToRgb24Lanes(_mm_unpacklo_epi16(second, zero))),
            Narrow24(Rgb555ToRgb24Lanes(_mm_unpackhi_epi16(second, zero))));
}

// Source pixels 4g to 4g + 3 of a 16-pixel block as 32-bit lanes, last first.
QNVFW_SSE2 inline __m128i ReversedGroup24(const uint8_t *block, int g) {
    // The last group is bytes 4-15 of the load at 32, so that it ends with the block.
    const __m128i bytes = g == 3 ? _mm_srli_si128(Load(block + 32), 4) : Load(block + 12 * g);
    return _mm_shuffle_epi32(Widen24(bytes), 0x1B);
}

QNVFW_SSE2 inline __m128i Rgb24ToRgb555Lanes(__m128i v) {
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 9), _mm_set1_epi32(0x7C00)),
                                     _mm_and_si128(_mm_srli_epi32(v, 6), _mm_set1_epi32(0x03E0))),
                        _mm_and_si128(_mm_srli_epi32(v, 3), _mm_set1_epi32(0x001F)));
}

// RGB565 words reach 0xFFFF: sign-extended first, so that the signed pack
// keeps them.
QNVFW_SSE2 inline __m128i Rgb24ToRgb565Lanes(__m128i v) {
    const __m128i word = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0xF800)),
                                                   _mm_and_si128(_mm_srli_epi32(v, 5), _mm_set1_epi32(0x07E0))),
                                      _mm_and_si128(_mm_srli_epi32(v, 3), _mm_set1_epi32(0x001F)));
    return _mm_srai_epi32(_mm_slli_epi32(word, 16), 16);
}

template <__m128i (*Lanes)(__m128i)>
QNVFW_SSE2 void Rgb24ToRgb16Block(const uint8_t *block, uint8_t *out) {
    Store(out, _mm_packs_epi32(Lanes(ReversedGroup24(block, 3)), Lanes(ReversedGroup24(block, 2))));
    Store(out + 16, _mm_packs_epi32(Lanes(ReversedGroup24(block, 1)), Lanes(ReversedGroup24(block, 0))));
}

QNVFW_SSE2 void Rgb24ToRgb24Block(const uint8_t *block, uint8_t *out) {
    Store48(out, Narrow24(ReversedGroup24(block, 3)), Narrow24(ReversedGroup24(block, 2)),
            Narrow24(ReversedGroup24(block, 1)), Narrow24(ReversedGroup24(block, 0)));
}

// Blocks of N pixels from the start of the output; the pixels left at its
// end go to the scalar run, which reads them from the start of the source.
template <uint32_t N, size_t S, size_t P, void (*Block)(const uint8_t *, uint8_t *), ReverseRun Scalar>
QNVFW_SSE2 void ReverseBlocks(const uint8_t *source, uint8_t *destination, uint32_t count) {
    uint32_t k = 0;
    for (; k + N <= count; k += N) Block(source + size_t(count - k - N) * S, destination + size_t(k) * P);
    Scalar(source, destination + size_t(k) * P, count - k);
}

// SSE2 has no gather: the indices are read four at a time into a 32-bit
// register, each entry is loaded into a vector of its own and the vectors
// are interleaved in a tree, so that no long chain of inserts forms.
uint32_t Load32(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

QNVFW_SSE2 inline __m128i Entry(const uint32_t *palette, uint32_t indices, int byte) {
    return _mm_cvtsi32_si128(int(palette[(indices >> (8 * byte)) & 0xFF]));
}

// Words 0-3 of the result: bits 0-15 of the entries of indices bytes 3, 2,
// 1, 0 (the mirrored order); words 4-7 carry nothing.
QNVFW_SSE2 inline __m128i MirroredEntries16(const uint32_t *palette, uint32_t indices) {
    const __m128i high = _mm_unpacklo_epi16(Entry(palette, indices, 3), Entry(palette, indices, 2));
    const __m128i low = _mm_unpacklo_epi16(Entry(palette, indices, 1), Entry(palette, indices, 0));
    return _mm_unpacklo_epi32(high, low);
}

// Index i of the block is output pixel 15 - i.
QNVFW_SSE2 void Palette8ToRgb16Block(const uint8_t *block, uint8_t *out, const uint32_t *palette) {
    Store(out, _mm_unpacklo_epi64(MirroredEntries16(palette, Load32(block + 12)),
                                  MirroredEntries16(palette, Load32(block + 8))));
    Store(out + 16, _mm_unpacklo_epi64(MirroredEntries16(palette, Load32(block + 4)),
                                       MirroredEntries16(palette, Load32(block))));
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
            Narrow24(Entries24(palette, i[11], i[10], i[9], i[8])), Narrow24(Entries24(palette, i[7], i[6], i[5], i[4])),
            Narrow24(Entries24(palette, i[3], i[2], i[1], i[0])));
}

template <size_t P, void (*Block)(const uint8_t *, uint8_t *, const uint32_t *), PaletteReverseRun Scalar>
QNVFW_SSE2 void ReversePaletteBlocks(const uint8_t *source, uint8_t *destination, uint32_t count,
                                     const uint32_t *palette) {
    uint32_t k = 0;
    for (; k + 16 <= count; k += 16) Block(source + size_t(count - k - 16), destination + size_t(k) * P, palette);
    Scalar(source, destination + size_t(k) * P, count - k, palette);
}

}  // namespace

QNVFW_SSE2_ENTRY void Rgb555ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<8, 2, 2, Rgb555ToRgb555Block, qnvfw::Rgb555ToRgb555ReverseRun>(source, destination, count);
}

QNVFW_SSE2_ENTRY void Rgb555ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<8, 2, 2, Rgb555ToRgb565Block, qnvfw::Rgb555ToRgb565ReverseRun>(source, destination, count);
}

QNVFW_SSE2_ENTRY void Rgb555ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<16, 2, 3, Rgb555ToRgb24Block, qnvfw::Rgb555ToRgb24ReverseRun>(source, destination, count);
}

QNVFW_SSE2_ENTRY void Rgb24ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<16, 3, 2, Rgb24ToRgb16Block<Rgb24ToRgb555Lanes>, qnvfw::Rgb24ToRgb555ReverseRun>(source, destination,
                                                                                                  count);
}

QNVFW_SSE2_ENTRY void Rgb24ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<16, 3, 2, Rgb24ToRgb16Block<Rgb24ToRgb565Lanes>, qnvfw::Rgb24ToRgb565ReverseRun>(source, destination,
                                                                                                  count);
}

QNVFW_SSE2_ENTRY void Rgb24ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<16, 3, 3, Rgb24ToRgb24Block, qnvfw::Rgb24ToRgb24ReverseRun>(source, destination, count);
}

QNVFW_SSE2_ENTRY void Palette8ToRgb16ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                                                const uint32_t *palette) {
    ReversePaletteBlocks<2, Palette8ToRgb16Block, qnvfw::Palette8ToRgb16ReverseRun>(source, destination, count,
                                                                                     palette);
}

QNVFW_SSE2_ENTRY void Palette8ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                                                const uint32_t *palette) {
    ReversePaletteBlocks<3, Palette8ToRgb24Block, qnvfw::Palette8ToRgb24ReverseRun>(source, destination, count,
                                                                                     palette);
}

}  // namespace qnvfw::sse2
