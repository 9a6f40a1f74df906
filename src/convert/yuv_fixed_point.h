// The term tables as the SIMD tiers compute them: a 16 x 16-bit multiply
// keeping the high half, in place of a table lookup. A chroma term's
// magnitude is (|C - 128| x multiplier) >> 16 with the sign of the
// coefficient times that of C - 128, which truncates toward zero as the
// tables do; the luma term is (max(Y - 16, 0) x multiplier) >> 16. Each
// multiplier is its coefficient / 4 x 65536, rounded; the compiler checks
// below that every entry of every table comes out the same.
#pragma once

#include <cstdint>

#include "yuv_tables.h"

namespace qnvfw {

struct FixedPointChromaTerm {
    uint16_t multiplier;
    bool negative;  // the coefficient's sign
};

inline constexpr FixedPointChromaTerm RedFromCrFixed{26149, false};    // 1.596 / 4
inline constexpr FixedPointChromaTerm GreenFromCbFixed{6406, true};    // -0.391 / 4
inline constexpr FixedPointChromaTerm GreenFromCrFixed{13320, true};   // -0.813 / 4
inline constexpr FixedPointChromaTerm BlueFromCbFixed{33063, false};   // 2.018 / 4
inline constexpr uint16_t LumaTermMultiplier = 19071;                  // 1.164 / 4

// The SIMD tiers keep a chroma term as a byte t + ChromaTermBias, so that
// the saturating byte add and subtract clamp L + t to 0-63 (L + t + 192 is
// 255 where L + t is 63). Terms above ChromaTermMax are lowered to it: with
// L >= 0 both clamp to 63.
inline constexpr int16_t ChromaTermBias = 192;
inline constexpr int16_t ChromaTermMax = 255 - ChromaTermBias;

constexpr int32_t ChromaTermFixed(FixedPointChromaTerm term, int32_t c) {
    const int32_t d = c - 128;
    const int32_t magnitude = int32_t((uint32_t(d < 0 ? -d : d) * term.multiplier) >> 16);
    return (d < 0) != term.negative ? -magnitude : magnitude;
}

// The same term from a signed 16 x 16-bit multiply of C - 128 keeping the
// high half (SSE2's pmulhw), which floors: a multiplier of 32768 or more is
// taken as multiplier - 65536, so C - 128 is added back, and where C < 128
// the floor is one below the truncation (the product is never a multiple
// of 65536 there), so 1 is added.
constexpr int32_t SignedMultiplyHigh(int32_t a, int16_t b) { return (a * b) >> 16; }

constexpr int32_t ChromaTermSignedMultiply(FixedPointChromaTerm term, int32_t c) {
    const int32_t d = c - 128;
    const int32_t floored = SignedMultiplyHigh(d, int16_t(term.multiplier)) + (term.multiplier >= 32768 ? d : 0);
    const int32_t truncated = floored + (d < 0 ? 1 : 0);
    return term.negative ? -truncated : truncated;
}

constexpr int32_t LumaTermFixed(int32_t y) {
    return int32_t((uint32_t(y > 16 ? y - 16 : 0) * LumaTermMultiplier) >> 16);
}

namespace yuv_terms {

template <typename Table>
constexpr bool SameAsTable(FixedPointChromaTerm term, const Table &table) {
    for (int32_t c = 0; c < 256; ++c)
        if (ChromaTermFixed(term, c) != table[c] || ChromaTermSignedMultiply(term, c) != table[c]) return false;
    return true;
}

constexpr bool LumaSameAsTable() {
    for (int32_t y = 0; y < 256; ++y)
        if (LumaTermFixed(y) != LumaTermTable[y]) return false;
    return true;
}

template <typename Table>
constexpr bool FitsBias(const Table &table, bool lowered) {
    for (int32_t c = 0; c < 256; ++c)
        if (table[c] + ChromaTermBias < 0 || (!lowered && table[c] > ChromaTermMax)) return false;
    return true;
}

constexpr bool GreenFitsBias() {
    for (int32_t cb = 0; cb < 256; ++cb)
        for (int32_t cr = 0; cr < 256; ++cr) {
            const int32_t green = GreenFromCbTable[cb] + GreenFromCrTable[cr];
            if (green + ChromaTermBias < 0 || green > ChromaTermMax) return false;
        }
    return true;
}

}  // namespace yuv_terms

static_assert(yuv_terms::SameAsTable(RedFromCrFixed, RedFromCrTable));
static_assert(yuv_terms::SameAsTable(GreenFromCbFixed, GreenFromCbTable));
static_assert(yuv_terms::SameAsTable(GreenFromCrFixed, GreenFromCrTable));
static_assert(yuv_terms::SameAsTable(BlueFromCbFixed, BlueFromCbTable));
static_assert(yuv_terms::LumaSameAsTable());
// Only blue is lowered; red and green fit the biased byte as they are.
static_assert(yuv_terms::FitsBias(RedFromCrTable, false));
static_assert(yuv_terms::FitsBias(BlueFromCbTable, true));
static_assert(yuv_terms::GreenFitsBias());

}  // namespace qnvfw
