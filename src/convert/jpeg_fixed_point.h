// libjpeg's YCbCr to RGB maths (jdcolor.c): 16 fraction bits, its FIX()
// constants and ONE_HALF, the red and blue terms rounded on their own, the
// two green products summed before one rounding shift, and the sum with
// luma limited to 0-255. The SIMD tiers split each constant into a part of
// 65536 (whole multiples of the chroma offset, exact) and a 16-bit rest,
// and take the red and blue rests through a rounding multiply of the offset
// (pmulhrsw); the compiler checks below that this gives libjpeg's terms for
// every offset.
// The green term, with two products, is checked exhaustively by the tests.
#pragma once

#include <cstdint>

namespace qnvfw {

namespace jpeg_terms {

inline constexpr int32_t kScaleBits = 16;
inline constexpr int32_t kOneHalf = 1 << (kScaleBits - 1);
constexpr int32_t Fix(double x) { return int32_t(x * (1 << kScaleBits) + 0.5); }

inline constexpr int32_t kRedFromCr = Fix(1.40200);
inline constexpr int32_t kBlueFromCb = Fix(1.77200);
inline constexpr int32_t kGreenFromCb = Fix(0.34414);  // subtracted
inline constexpr int32_t kGreenFromCr = Fix(0.71414);  // subtracted

}  // namespace jpeg_terms

// The terms of jdcolor.c's tables for chroma offsets d = C - 128.
constexpr int32_t JpegRedTerm(int32_t dCr) {
    return (jpeg_terms::kRedFromCr * dCr + jpeg_terms::kOneHalf) >> jpeg_terms::kScaleBits;
}
constexpr int32_t JpegBlueTerm(int32_t dCb) {
    return (jpeg_terms::kBlueFromCb * dCb + jpeg_terms::kOneHalf) >> jpeg_terms::kScaleBits;
}
constexpr int32_t JpegGreenTerm(int32_t dCb, int32_t dCr) {
    return (-jpeg_terms::kGreenFromCb * dCb + jpeg_terms::kOneHalf - jpeg_terms::kGreenFromCr * dCr) >>
           jpeg_terms::kScaleBits;
}

inline constexpr uint8_t JpegRangeLimit(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The split constants: red is d + rest, blue 2d + rest, green -d (of Cr)
// + rest; each rest a signed 16-bit multiplier.
inline constexpr int32_t kJpegRedRest = jpeg_terms::kRedFromCr - 65536;             // 26345
inline constexpr int32_t kJpegBlueRest = jpeg_terms::kBlueFromCb - 2 * 65536;       // -14942
inline constexpr int32_t kJpegGreenCbRest = -jpeg_terms::kGreenFromCb;              // -22554
inline constexpr int32_t kJpegGreenCrRest = 65536 - jpeg_terms::kGreenFromCr;       // 18734

// pmulhrsw: (a x b + 2^14) >> 15, a rounding multiply by b / 32768.
constexpr int32_t MulHiRounded(int32_t a, int32_t b) { return (a * b + (1 << 14)) >> 15; }

// The tiers take the red and blue rests as one pmulhrsw of d by half the
// rest. Red's rest is odd, so its half is rounded down, which the compiler
// checks below still gives libjpeg's term for every offset.
inline constexpr int32_t kJpegRedRounding = kJpegRedRest / 2;    // 13172
inline constexpr int32_t kJpegBlueRounding = kJpegBlueRest / 2;  // -7471

// The green term as the tiers take it: pmaddwd of (dCb, dCr) with the two
// rests, ONE_HALF added, >> 16; and -dCr for the whole part.
constexpr int32_t JpegGreenTermSplit(int32_t dCb, int32_t dCr) {
    const int32_t sum = dCb * kJpegGreenCbRest + dCr * kJpegGreenCrRest;
    return -dCr + ((sum + jpeg_terms::kOneHalf) >> jpeg_terms::kScaleBits);
}

namespace jpeg_terms {

constexpr bool SplitTermsAreLibjpegs() {
    for (int32_t d = -128; d < 128; ++d)
        if (d + MulHiRounded(d, kJpegRedRounding) != JpegRedTerm(d) ||
            2 * d + MulHiRounded(d, kJpegBlueRounding) != JpegBlueTerm(d))
            return false;
    return true;
}

static_assert(kJpegRedRest > -32768 && kJpegRedRest < 32768 && kJpegBlueRest > -32768 && kJpegBlueRest < 32768);
static_assert(kJpegGreenCbRest > -32768 && kJpegGreenCrRest < 32768);
static_assert(SplitTermsAreLibjpegs());

}  // namespace jpeg_terms

}  // namespace qnvfw
