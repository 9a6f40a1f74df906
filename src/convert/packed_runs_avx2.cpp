// The AVX2 reversing runs: blocks of 16 pixels from the start of the output,
// each from the 16 source pixels that end where the previous block's begin;
// the pixels that do not fill a block (the start of the source) go to the
// scalar run. Every load and store lies within its block.
#include <immintrin.h>

#include <cstddef>

#include "frame_walks.h"
#include "packed_runs.h"
#include "records/simd_paths.h"

namespace qnvfw::avx2 {
namespace {

QNVFW_AVX2 inline __m256i Load256(const uint8_t *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
QNVFW_AVX2 inline __m256i Load2x128(const uint8_t *high, const uint8_t *low) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(high), reinterpret_cast<const __m128i *>(low));
}
QNVFW_AVX2 inline void Store256(uint8_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }
QNVFW_AVX2 inline void Store128(uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// The 16 words of a block, last first.
QNVFW_AVX2 inline __m256i ReversedWords(const uint8_t *block) {
    const __m256i reverse = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1,  //
                                             14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(Load256(block), reverse), 0x4E);
}

QNVFW_AVX2 void Rgb555ToRgb555Block(const uint8_t *block, uint8_t *out) { Store256(out, ReversedWords(block)); }

QNVFW_AVX2 void Rgb555ToRgb565Block(const uint8_t *block, uint8_t *out) {
    const __m256i v = ReversedWords(block);
    Store256(out, _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v, 1), _mm256_set1_epi16(int16_t(0xFFC0))),
                                  _mm256_and_si256(v, _mm256_set1_epi16(0x1F))));
}

// Each 5-bit level times 8: blue and green as a word, red as a byte.
QNVFW_AVX2 void Rgb555ToRgb24Block(const uint8_t *block, uint8_t *out) {
    const __m256i v = ReversedWords(block);
    const __m256i blueGreen = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v, 3), _mm256_set1_epi16(0xF8)),
                                              _mm256_and_si256(_mm256_slli_epi16(v, 6), _mm256_set1_epi16(int16_t(0xF800))));
    const __m256i red = _mm256_and_si256(_mm256_srli_epi16(v, 7), _mm256_set1_epi16(0xF8));
    // Per 128-bit lane, 8 pixels: bytes 0-15 and 16-23 of their 24.
    const __m256i firstFromBlueGreen =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10));
    const __m256i firstFromRed =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, 0, -1, -1, 2, -1, -1, 4, -1, -1, 6, -1, -1, 8, -1));
    const __m256i restFromBlueGreen =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i restFromRed =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, 10, -1, -1, 12, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i first =
        _mm256_or_si256(_mm256_shuffle_epi8(blueGreen, firstFromBlueGreen), _mm256_shuffle_epi8(red, firstFromRed));
    const __m256i rest =
        _mm256_or_si256(_mm256_shuffle_epi8(blueGreen, restFromBlueGreen), _mm256_shuffle_epi8(red, restFromRed));
    Store128(out, _mm256_castsi256_si128(first));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 16), _mm256_castsi256_si128(rest));
    Store128(out + 24, _mm256_extracti128_si256(first, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 40), _mm256_extracti128_si256(rest, 1));
}

// The block's 16 RGB24 pixels, last first, as two vectors of 16-bit lanes:
// blue and green bytes of each pixel, and red in the high byte. Output
// pixels 0-7 (source pixels 15-8) are the low 128-bit lane, 8-15 the high.
// Each lane shuffles its eight from two 16-byte loads: five pixels that end
// the load (at 32 or 8) and three that start one (at 24 or 0).
struct Reversed24 {
    __m256i blueGreen, red;
};

QNVFW_AVX2 inline Reversed24 ReversedPixels24(const uint8_t *block) {
    const __m256i ends = Load2x128(block + 8, block + 32), starts = Load2x128(block, block + 24);
    const __m256i blueGreenFromEnds =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(13, 14, 10, 11, 7, 8, 4, 5, 1, 2, -1, -1, -1, -1, -1, -1));
    const __m256i blueGreenFromStarts =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 6, 7, 3, 4, 0, 1));
    const __m256i redFromEnds =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, 15, -1, 12, -1, 9, -1, 6, -1, 3, -1, -1, -1, -1, -1, -1));
    const __m256i redFromStarts =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, -1, 5, -1, 2));
    return {_mm256_or_si256(_mm256_shuffle_epi8(ends, blueGreenFromEnds), _mm256_shuffle_epi8(starts, blueGreenFromStarts)),
            _mm256_or_si256(_mm256_shuffle_epi8(ends, redFromEnds), _mm256_shuffle_epi8(starts, redFromStarts))};
}

// Blue's top 5 bits to 4-0, green's top 6 to 10-5, red's top 5 to 15-11.
QNVFW_AVX2 void Rgb24ToRgb565Block(const uint8_t *block, uint8_t *out) {
    const Reversed24 v = ReversedPixels24(block);
    const __m256i blue = _mm256_and_si256(_mm256_srli_epi16(v.blueGreen, 3), _mm256_set1_epi16(0x001F));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi16(v.blueGreen, 5), _mm256_set1_epi16(0x07E0));
    const __m256i red = _mm256_and_si256(v.red, _mm256_set1_epi16(int16_t(0xF800)));
    Store256(out, _mm256_or_si256(_mm256_or_si256(blue, green), red));
}

// Blue's top 5 bits to 4-0, green's to 9-5, red's to 14-10.
QNVFW_AVX2 void Rgb24ToRgb555Block(const uint8_t *block, uint8_t *out) {
    const Reversed24 v = ReversedPixels24(block);
    const __m256i blue = _mm256_and_si256(_mm256_srli_epi16(v.blueGreen, 3), _mm256_set1_epi16(0x001F));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi16(v.blueGreen, 6), _mm256_set1_epi16(0x03E0));
    const __m256i red = _mm256_and_si256(_mm256_srli_epi16(v.red, 1), _mm256_set1_epi16(0x7C00));
    Store256(out, _mm256_or_si256(_mm256_or_si256(blue, green), red));
}

// Output byte i of the block is source byte 3 (15 - i / 3) + i % 3. Each
// 16 output bytes need 18 source bytes, read as two loads 2 bytes apart.
QNVFW_AVX2 void Rgb24ToRgb24Block(const uint8_t *block, uint8_t *out) {
    // Bytes 0-15 from source bytes 30-47, bytes 16-31 from 15-32, 32-47 from 0-17.
    const __m256i near = Load2x128(block + 15, block + 30), far = Load2x128(block + 17, block + 32);
    const __m256i fromNear = _mm256_set_m128i(
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1),
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0));
    const __m256i fromFar = _mm256_set_m128i(
        _mm_setr_epi8(14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, -1, -1),
        _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, -1));
    Store256(out, _mm256_or_si256(_mm256_shuffle_epi8(near, fromNear), _mm256_shuffle_epi8(far, fromFar)));
    const __m128i start = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 2));
    Store128(out + 32, _mm_or_si128(
                           _mm_shuffle_epi8(start, _mm_setr_epi8(-1, 12, 13, 14, 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2)),
                           _mm_shuffle_epi8(next, _mm_setr_epi8(15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                               -1, -1))));
}

// Blocks from the start of the output; the pixels left at its end go to
// the scalar run, which reads them from the start of the source.
template <size_t S, size_t P, void (*Block)(const uint8_t *, uint8_t *), ReverseRun Scalar>
QNVFW_AVX2 void ReverseBlocks(const uint8_t *source, uint8_t *destination, uint32_t count) {
    uint32_t k = 0;
    for (; k + 16 <= count; k += 16) Block(source + size_t(count - k - 16) * S, destination + size_t(k) * P);
    Scalar(source, destination + size_t(k) * P, count - k);
}

}  // namespace

QNVFW_AVX2_ENTRY void Rgb555ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<2, 2, Rgb555ToRgb555Block, qnvfw::Rgb555ToRgb555ReverseRun>(source, destination, count);
}

QNVFW_AVX2_ENTRY void Rgb555ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<2, 2, Rgb555ToRgb565Block, qnvfw::Rgb555ToRgb565ReverseRun>(source, destination, count);
}

QNVFW_AVX2_ENTRY void Rgb555ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<2, 3, Rgb555ToRgb24Block, qnvfw::Rgb555ToRgb24ReverseRun>(source, destination, count);
}

QNVFW_AVX2_ENTRY void Rgb24ToRgb555ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<3, 2, Rgb24ToRgb555Block, qnvfw::Rgb24ToRgb555ReverseRun>(source, destination, count);
}

QNVFW_AVX2_ENTRY void Rgb24ToRgb565ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<3, 2, Rgb24ToRgb565Block, qnvfw::Rgb24ToRgb565ReverseRun>(source, destination, count);
}

QNVFW_AVX2_ENTRY void Rgb24ToRgb24ReverseRun(const uint8_t *source, uint8_t *destination, uint32_t count) {
    ReverseBlocks<3, 3, Rgb24ToRgb24Block, qnvfw::Rgb24ToRgb24ReverseRun>(source, destination, count);
}

}  // namespace qnvfw::avx2
