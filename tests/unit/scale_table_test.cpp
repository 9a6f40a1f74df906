/*
 * Checks which scaler FindScaler returns for a format, a capture size and an output size. The
 * tests are lists of lookups run by ExpectLookups, and they cover served factors, refused requests
 * and sizes whose products overflow. No scaler is called, so no frame buffers are needed.
 */
#include <gtest/gtest.h>

#include <climits>

#include "scale/scaler_table.h"
#include "scale/scalers.h"

namespace qnvfw {
namespace {

// A null expected entry means that the lookup must be refused.
struct LookupCase {
    const char *what;
    int32_t format, captureWidth, captureHeight, outputWidth, outputHeight;
    const ScalerEntry *expected;
};

void ExpectLookups(const LookupCase *begin, const LookupCase *end) {
    // The expected function also goes through WidestRunnable, so the comparison follows whatever
    // version the processor running the test supports.
    for (const LookupCase *c = begin; c != end; ++c)
        EXPECT_EQ(FindScaler(c->format, c->captureWidth, c->captureHeight, c->outputWidth, c->outputHeight),
                  c->expected ? WidestRunnable(*c->expected) : nullptr)
            << c->what;
}

TEST(FindScaler, PicksTheScalerOfFormatAndFactor) {
    // Both directions must agree on the factor: 160x120 to 640x480 is 4 across and 4 down. Equal
    // sizes still find an entry, ScaleNone, rather than null.
    const LookupCase cases[] = {
        {"RGB555 320x240 to 640x480", 2, 320, 240, 640, 480, &ScaleRgb555By2},
        {"RGB565 160x120 to 640x480", 3, 160, 120, 640, 480, &ScaleRgb565By4},
        {"RGB24 176x144 to 352x288", 6, 176, 144, 352, 288, &ScaleRgb24By2},
        {"RGB24 176x144 to 704x576", 6, 176, 144, 704, 576, &ScaleRgb24By4},
        {"RGB565 by 2", 3, 8, 6, 16, 12, &ScaleRgb565By2},
        {"RGB555 by 4", 2, 8, 6, 32, 24, &ScaleRgb555By4},
        {"RGB555 same size", 2, 320, 240, 320, 240, &ScaleNone},
        {"RGB565 same size", 3, 320, 240, 320, 240, &ScaleNone},
        {"RGB24 same size", 6, 320, 240, 320, 240, &ScaleNone},
        {"1x1 RGB555 by 2", 2, 1, 1, 2, 2, &ScaleRgb555By2},
        {"1x5 RGB24 by 4", 6, 1, 5, 4, 20, &ScaleRgb24By4},
        {"7x1 RGB565 by 4", 3, 7, 1, 28, 4, &ScaleRgb565By4},
    };
    ExpectLookups(std::begin(cases), std::end(cases));
}

TEST(FindScaler, RefusesFormatsWithoutRowsAndUnservedFactors) {
    // The first five formats have no scaler even at equal sizes or factor 2. The later rows use
    // served formats, so there only the sizes can be the reason for refusal.
    const LookupCase cases[] = {
        {"palettised output", 1, 320, 240, 320, 240, nullptr},
        {"RGB32 output", 7, 320, 240, 320, 240, nullptr},
        {"grey output", 11, 320, 240, 320, 240, nullptr},
        {"format 4", 4, 320, 240, 640, 480, nullptr},
        {"format 0", 0, 320, 240, 320, 240, nullptr},
        {"format -1", -1, 320, 240, 320, 240, nullptr},
        {"different factors across and down", 2, 320, 240, 640, 240, nullptr},
        {"factor 3", 2, 320, 240, 960, 720, nullptr},
        {"a reduction", 6, 320, 240, 160, 120, nullptr},
        {"factor 8", 3, 80, 60, 640, 480, nullptr},
    };
    ExpectLookups(std::begin(cases), std::end(cases));
}

TEST(FindScaler, WrappedProductsNeverMatch) {
    // The output sizes are exactly what a wrapped 32-bit product would give, so a lookup that
    // multiplied in 32 bits would take them for a match. 0x40000001 * 2 is 0x80000002, which reads
    // as INT32_MIN + 2.
    const LookupCase cases[] = {
        // 0x40000000 * 4 is 0 in 32 bits, 0x7FFFFFFF * 2 is -2.
        {"width times 4 wraps to 0", 2, 0x40000000, 240, 0, 960, nullptr},
        {"height times 4 wraps to 0", 3, 320, 0x40000000, 1280, 0, nullptr},
        {"width times 2 wraps to -2", 6, INT32_MAX, 1, -2, 2, nullptr},
        {"width times 2 wraps past the sign", 2, 0x40000001, 1, INT32_MIN + 2, 2, nullptr},
    };
    ExpectLookups(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace qnvfw
