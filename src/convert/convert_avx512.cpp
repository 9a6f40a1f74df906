// The AVX-512 tier of the YUV rows and packed runs: their kernels on
// 512-bit vectors. The pixel moves are written for VBMI, which permutes
// bytes across the whole vector and from two at once, where the narrower
// tiers shuffle within 128-bit lanes: vpermt2w mirrors words and undoes the
// in-lane unpack in one step, vpermt2b with a masked vpermb gathers or
// scatters the 3-byte pixels of 64 columns.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "avx512_byte_indices.h"
#include "camera_rows.h"
#include "converter_constants.h"
#include "frame_walks.h"
#include "grey4_runs.h"
#include "jpeg_row_constants.h"
#include "jpeg_rows.h"
#include "packed_runs.h"
#include "records/records.h"
#include "yuv_fixed_point.h"
#include "yuv_rows.h"

#define QNVFW_SIMD_REGION avx512
#include "simd/region_begin.h"

namespace qnvfw::avx512 {
namespace {

#include "simd/vector_ops_512.inc"
#include "simd/vector_ops_bytes.inc"

inline constexpr bool kPairSwappedWords = false;
inline constexpr bool kPrefetchesOutput = true;

// A 64-bit mask read by kmovq from its out-of-line table
// (converter_constants.h).
inline __mmask64 LoadMask64(const unsigned long long &mask) { return _load_mask64(const_cast<__mmask64 *>(&mask)); }

// Word indices into (unpacklo, unpackhi) of low and high bytes: output word
// m of the first vector is column 63 - m, of the second 31 - m. Column c sits
// in 128-bit lane c / 16 of the unpack of its half of the lane.
struct MirrorWordIndices {
    uint16_t first[32], second[32];
};
constexpr uint16_t WordOfColumn(int c) {
    const int lane = c / 16, within = c % 16;
    return uint16_t(within < 8 ? lane * 8 + within : 32 + lane * 8 + within - 8);
}
constexpr MirrorWordIndices MakeMirrorWordIndices() {
    MirrorWordIndices indices{};
    for (int m = 0; m < 32; ++m) {
        indices.first[m] = WordOfColumn(63 - m);
        indices.second[m] = WordOfColumn(31 - m);
    }
    return indices;
}
alignas(64) constexpr MirrorWordIndices kMirrorWords = MakeMirrorWordIndices();

inline void StoreWordsMirrored(uint8_t *out, V low, V high) {
    const V lo = _mm512_unpacklo_epi8(low, high), hi = _mm512_unpackhi_epi8(low, high);
    Store(out, _mm512_permutex2var_epi16(lo, _mm512_load_si512(kMirrorWords.first), hi));
    Store(out + 64, _mm512_permutex2var_epi16(lo, _mm512_load_si512(kMirrorWords.second), hi));
}

// Output byte m of the 192 is channel m % 3 of column 63 - m / 3
// (avx512_byte_indices.h).
alignas(64) constexpr MirrorPixelIndices kMirrorPixels = MakeMirrorPixelIndices();

inline void StoreRgb24Mirrored(uint8_t *out, V blue, V green, V red) {
    for (int part = 0; part < 3; ++part) {
        const V blueGreen = _mm512_permutex2var_epi8(blue, _mm512_load_si512(kMirrorPixels.blueGreen[part]), green);
        Store(out + 64 * part, _mm512_mask_permutexvar_epi8(blueGreen, LoadMask64(kAvx512ByteMasks.mirroredRed[part]),
                                                            _mm512_load_si512(kMirrorPixels.red[part]), red));
    }
}

#include "rgb24_parts_by_channel.inc"


struct ReversedWordIndices {
    uint16_t index[32];
};
constexpr ReversedWordIndices MakeReversedWordIndices() {
    ReversedWordIndices indices{};
    for (int m = 0; m < 32; ++m) indices.index[m] = uint16_t(31 - m);
    return indices;
}
alignas(64) constexpr ReversedWordIndices kReversedWords = MakeReversedWordIndices();

inline V ReverseWords(V v) { return _mm512_permutexvar_epi16(_mm512_load_si512(kReversedWords.index), v); }

inline void StoreYuvWordsMirrored(uint8_t *out, V low, V high) { StoreWordsMirrored(out, low, high); }

// Channel c of pixel j is byte 3j + c of the 192 (avx512_byte_indices.h).
alignas(64) constexpr Rgb24LoadIndices kRgb24Load = MakeRgb24LoadIndices();

inline V LoadChannel(V v0, V v1, V v2, int c) {
    const V low = _mm512_permutex2var_epi8(v0, _mm512_load_si512(kRgb24Load.low[c]), v1);
    return _mm512_mask_permutexvar_epi8(low, LoadMask64(kAvx512ByteMasks.rgb24High[c]), _mm512_load_si512(kRgb24Load.high[c]), v2);
}

inline Channels LoadRgb24(const uint8_t *p) {
    const V v0 = Load(p), v1 = Load(p + 64), v2 = Load(p + 128);
    return {LoadChannel(v0, v1, v2, 0), LoadChannel(v0, v1, v2, 1), LoadChannel(v0, v1, v2, 2)};
}

// 64 RGB24 pixels mirrored: output byte m is source byte
// 3 (63 - m / 3) + m % 3. Each 64 output bytes come from a window of 128
// source bytes by one two-source permute: bytes 64-191 for the first 64,
// 0-127 for the last, and 60-187 for the middle ones (bytes 63-128), made
// from the block's three aligned vectors by valignd (zero-masked, see the
// palette lookups) rather than loaded across cache lines.
struct Rgb24ReverseIndices {
    uint8_t index[3][64];
};
inline constexpr int kRgb24ReverseWindow[3] = {64, 60, 0};
constexpr int MirroredByteInWindow(int m) { return 3 * (63 - m / 3) + m % 3 - kRgb24ReverseWindow[m / 64]; }
constexpr bool WindowsHoldTheirBytes() {
    for (int m = 0; m < 192; ++m)
        if (MirroredByteInWindow(m) < 0 || MirroredByteInWindow(m) >= 128) return false;
    return true;
}
static_assert(WindowsHoldTheirBytes());
constexpr Rgb24ReverseIndices MakeRgb24ReverseIndices() {
    Rgb24ReverseIndices indices{};
    for (int m = 0; m < 192; ++m) indices.index[m / 64][m % 64] = uint8_t(MirroredByteInWindow(m));
    return indices;
}
alignas(64) constexpr Rgb24ReverseIndices kRgb24Reverse = MakeRgb24ReverseIndices();

inline void ReverseRgb24(const uint8_t *block, uint8_t *out) {
    const V v0 = Load(block), v1 = Load(block + 64), v2 = Load(block + 128);
    Store(out, _mm512_permutex2var_epi8(v1, _mm512_load_si512(kRgb24Reverse.index[0]), v2));
    Store(out + 64, _mm512_permutex2var_epi8(_mm512_maskz_alignr_epi32(0xFFFF, v1, v0, 15),
                                             _mm512_load_si512(kRgb24Reverse.index[1]),
                                             _mm512_maskz_alignr_epi32(0xFFFF, v2, v1, 15)));
    Store(out + 128, _mm512_permutex2var_epi8(v0, _mm512_load_si512(kRgb24Reverse.index[2]), v1));
}

// The unpacks work within 128-bit lanes; the quarters are put in order.
struct ZipIndices {
    uint64_t first[8], second[8];
};
alignas(64) constexpr ZipIndices kZip = {{0, 1, 8, 9, 2, 3, 10, 11}, {4, 5, 12, 13, 6, 7, 14, 15}};

inline void ZipBytes(V a, V b, V &first, V &second) {
    const V low = _mm512_unpacklo_epi8(a, b), high = _mm512_unpackhi_epi8(a, b);
    first = _mm512_permutex2var_epi64(low, _mm512_load_si512(kZip.first), high);
    second = _mm512_permutex2var_epi64(low, _mm512_load_si512(kZip.second), high);
}

// Output byte m of the 192 is byte m / 3, by vpermb (zero-masked, see the
// palette lookups).
struct Grey24Indices {
    uint8_t index[3][64];
};
constexpr Grey24Indices MakeGrey24Indices() {
    Grey24Indices indices{};
    for (int m = 0; m < 192; ++m) indices.index[m / 64][m % 64] = uint8_t(m / 3);
    return indices;
}
alignas(64) constexpr Grey24Indices kGrey24 = MakeGrey24Indices();

inline void StoreGrey24(uint8_t *out, V bytes) {
    for (int k = 0; k < 3; ++k)
        Store(out + 64 * k, _mm512_maskz_permutexvar_epi8(~uint64_t(0), _mm512_load_si512(kGrey24.index[k]), bytes));
}

}  // namespace

namespace narrower = avx2;

#include "yuv_rows_kernel.inc"
#include "camera_rows_kernel.inc"
#include "packed_runs_kernel.inc"
#include "grey4_runs_kernel.inc"
#include "grey4_rgb16_runs_kernel.inc"
#include "jpeg_rows_kernel.inc"

namespace {

// Palettised input by byte-table lookups: each byte of the finished output
// pixels (the low and high bytes of the RGB555 or RGB565 words, or the three
// bytes of RGB24) as its own table of 256, gathered once per frame. vpermt2b
// looks up 64 indices at once in two 128-byte halves of a table, and the
// index's top bit picks the half: no narrower tier has a byte lookup over
// 256 entries. (The zero-masked forms of the intrinsics below, as GCC takes
// the unmasked ones' undefined pass-through for an uninitialised read.)
struct PalettePlanes {
    alignas(64) uint8_t byte[3][256];
};

inline PalettePlanes PlanesOf(const uint32_t *palette, int bytes) {
    PalettePlanes planes;
    for (int i = 0; i < 256; i += 16) {
        const V entries = _mm512_loadu_si512(palette + i);
        for (int b = 0; b < bytes; ++b)
            _mm_store_si128(
                reinterpret_cast<__m128i *>(planes.byte[b] + i),
                _mm512_maskz_cvtepi32_epi8(0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, entries, unsigned(8 * b))));
    }
    return planes;
}

inline V Lookup(const uint8_t (&table)[256], V indices) {
    const V low = _mm512_permutex2var_epi8(Load(table), indices, Load(table + 64));
    const V high = _mm512_permutex2var_epi8(Load(table + 128), indices, Load(table + 192));
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(indices), low, high);
}

// Blocks of 64 pixels from the start of the output, each from the 64
// indices that end where the previous block's begin; the pixels that do not
// fill a block (the start of the row) go to the SSE2 run.
template <size_t P>
inline void PaletteRow(const uint8_t *source, uint8_t *destination, uint32_t count, const PalettePlanes &planes,
                       const uint32_t *palette) {
    uint32_t k = 0;
    for (; k + 64 <= count; k += 64) {
        const V indices = Load(source + (count - k - 64));
        uint8_t *out = destination + size_t(k) * P;
        if constexpr (P == 2)
            StoreWordsMirrored(out, Lookup(planes.byte[0], indices), Lookup(planes.byte[1], indices));
        else
            StoreRgb24Mirrored(out, Lookup(planes.byte[0], indices), Lookup(planes.byte[1], indices),
                               Lookup(planes.byte[2], indices));
    }
    if constexpr (P == 2)
        sse2::Palette8ToRgb16ReverseRun(source, destination + size_t(k) * P, count - k, palette);
    else
        sse2::Palette8ToRgb24ReverseRun(source, destination + size_t(k) * P, count - k, palette);
}

template <size_t P>
inline void PaletteFrame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette, int32_t w, int32_t h) {
    // A frame without pixels reads nothing, the palette included.
    if (w == 0 || h == 0) return;
    const PalettePlanes planes = PlanesOf(palette, int(P));
    WalkReversedRows<P>(source, DibRowBytes(uint32_t(w), 8), slot->pixels, uint32_t(w), uint32_t(h),
                        [&planes, palette](const uint8_t *row, uint8_t *out, uint32_t count) {
                            PaletteRow<P>(row, out, count, planes, palette);
                        });
}

}  // namespace

QNVFW_REGION_ENTRY void Palette8ToRgb16Frame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette,
                                             int32_t w, int32_t h) {
    PaletteFrame<2>(slot, source, palette, w, h);
}

QNVFW_REGION_ENTRY void Palette8ToRgb24Frame(CaptureBuffer *slot, const uint8_t *source, const uint32_t *palette,
                                             int32_t w, int32_t h) {
    PaletteFrame<3>(slot, source, palette, w, h);
}

}  // namespace qnvfw::avx512

#include "simd/region_end.h"
