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

uint32_t Load32(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }

// SSE2 has no gather: four pixels per step, their indices in one 32-bit
// load (the last index in the top byte) and the entries joined into 32-bit
// stores.
template <size_t P>
void PaletteBlocks(const uint8_t *source, uint8_t *destination, uint32_t count, const uint32_t *palette) {
    uint32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const uint32_t indices = Load32(source + (count - k - 4));
        const uint32_t a = palette[indices >> 24], b = palette[(indices >> 16) & 0xFF],
                       c = palette[(indices >> 8) & 0xFF], d = palette[indices & 0xFF];
        uint8_t *out = destination + size_t(k) * P;
        if constexpr (P == 2) {
            Store32(out, (a & 0xFFFF) | b << 16);
            Store32(out + 4, (c & 0xFFFF) | d << 16);
        } else {
            Store32(out, (a & 0xFFFFFF) | b << 24);
            Store32(out + 4, ((b >> 8) & 0xFFFF) | c << 16);
            Store32(out + 8, ((c >> 16) & 0xFF) | d << 8);
        }
    }
    if constexpr (P == 2)
        qnvfw::Palette8ToRgb16ReverseRun(source, destination + size_t(k) * P, count - k, palette);
    else
        qnvfw::Palette8ToRgb24ReverseRun(source, destination + size_t(k) * P, count - k, palette);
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

void Palette8ToRgb16ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette) {
    PaletteBlocks<2>(source, destination, count, palette);
}

void Palette8ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count,
                               const uint32_t *palette) {
    PaletteBlocks<3>(source, destination, count, palette);
}

}  // namespace qnvfw::sse2
