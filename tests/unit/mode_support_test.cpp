/*
 * Checks which capture modes FindModeRoutines serves and which routines it picks for them. A mode
 * needs a converter for its formats, a scaler for its size ratio, a positive capture size and a
 * slot whose bit count fits 32 bits. Each case passes through ExpectModes, which compares the
 * answer and, for served modes, both routines.
 */
#include <gtest/gtest.h>

#include <climits>

#include "convert/converters.h"
#include "scale/scalers.h"
#include "session/mode_support.h"

namespace qnvfw {
namespace {

struct ModeCase {
    const char *what;
    CaptureMode mode;
    const ConverterEntry *converter;  // null: not served
    // Must be set whenever converter is, as both are then dereferenced; an unscaled mode names
    // ScaleNone, not null.
    const ScalerEntry *scaler;
};

CaptureMode Mode(int32_t in, int32_t out, int32_t cw, int32_t ch, int32_t ow, int32_t oh) {
    return CaptureMode{in, out, cw, ch, ow, oh, 30, 0};
}

void ExpectModes(std::initializer_list<ModeCase> cases) {
    for (const ModeCase &c : cases) {
        // Cleared for each case, so a routine found for the case before cannot pass for this one.
        ModeRoutines routines{};
        const bool served = FindModeRoutines(c.mode, routines);
        EXPECT_EQ(served, c.converter != nullptr) << c.what;
        // A wrong answer is already reported above; this keeps a null entry from being
        // dereferenced and the remaining cases running.
        if (served && c.converter) {
            EXPECT_EQ(routines.converter, WidestRunnable(*c.converter)) << c.what;
            EXPECT_EQ(routines.scaler, WidestRunnable(*c.scaler)) << c.what;
        }
    }
}

TEST(FindModeRoutines, ServesTheTablesPairsWithTheirWidestRunnableVersions) {
    // The last two rows have a converter but no scaler: 960 / 320 is 3, and 640 / 320 is 2 while
    // 240 / 240 is 1.
    ExpectModes({
        {"YV12 160x120 by 4 into RGB565", Mode(8, 3, 160, 120, 640, 480), &ConvertYv12ToRgb565, &ScaleRgb565By4},
        {"IYUV shares I420's converter", Mode(10, 6, 176, 144, 352, 288), &ConvertYuv420ToRgb24, &ScaleRgb24By2},
        {"palettised into RGB555", Mode(1, 2, 320, 240, 320, 240), &ConvertPalette8ToRgb16, &ScaleNone},
        {"grey4 one pixel by 2", Mode(11, 3, 1, 1, 2, 2), &ConvertGrey4ToRgb565, &ScaleRgb565By2},
        {"no converter", Mode(6, 7, 320, 240, 320, 240), nullptr, nullptr},
        {"no scaler: factor 3", Mode(6, 6, 320, 240, 960, 720), nullptr, nullptr},
        {"no scaler: different factors", Mode(2, 2, 320, 240, 640, 240), nullptr, nullptr},
    });
}

TEST(FindModeRoutines, RefusesCaptureSizesThatAreNotPositive) {
    // Formats and ratios here are otherwise served, such as -640 = 2 x -320, so only the sign or
    // the zero can cause the refusal.
    ExpectModes({
        {"0x0 at factor 1", Mode(2, 2, 0, 0, 0, 0), nullptr, nullptr},
        {"zero width at factor 2", Mode(2, 3, 0, 240, 0, 480), nullptr, nullptr},
        {"zero height at factor 4", Mode(6, 6, 320, 0, 1280, 0), nullptr, nullptr},
        {"negative size at factor 2", Mode(2, 2, -320, -240, -640, -480), nullptr, nullptr},
        {"negative height at factor 1", Mode(6, 6, 320, -240, 320, -240), nullptr, nullptr},
        {"most negative width", Mode(6, 3, INT32_MIN, 240, INT32_MIN, 240), nullptr, nullptr},
    });
}

// The slot's pixel buffer is sized in 32-bit arithmetic, bits x width x
// height before the division by 8; a frame larger than that would get a
// wrapped, short buffer.
TEST(FindModeRoutines, RefusesFramesWhoseBuffersExceed32Bits) {
    // The output size counts, not the capture size: 4096 x 4096 in RGB565 is 2^28 bits, but by 4
    // it reaches 2^32, which wraps to 0. At 16384 x 10923, RGB24 would wrap to 131,072 bits, a
    // buffer of 16,384 bytes.
    ExpectModes({
        // 24 x 16384 x 10922 = 4,294,705,152.
        {"RGB24 16384x10922 fits", Mode(6, 6, 16384, 10922, 16384, 10922), &ConvertRgb24ToRgb24, &ScaleNone},
        {"RGB24 16384x10923 does not", Mode(6, 6, 16384, 10923, 16384, 10923), nullptr, nullptr},
        // 16 x 16384 x 16380 = 4,293,918,720; 16 x 16384 x 16384 = 2^32.
        {"RGB565 by 4 to 16384x16380 fits", Mode(9, 3, 4096, 4095, 16384, 16380), &ConvertYuv420ToRgb565,
         &ScaleRgb565By4},
        {"RGB565 by 4 to 16384x16384 does not", Mode(9, 3, 4096, 4096, 16384, 16384), nullptr, nullptr},
        {"RGB555 by 2 to 65536x32768 does not", Mode(2, 2, 32768, 16384, 65536, 32768), nullptr, nullptr},
    });
}

}  // namespace
}  // namespace qnvfw
