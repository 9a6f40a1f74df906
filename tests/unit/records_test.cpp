/*
 * Checks the small pure functions that turn format codes, frame sizes and result codes into bit
 * depths, fourcc values, buffer sizes and message text. Each test walks a table of literal inputs
 * and expected results. The expectations use EXPECT, so one bad row does not stop the rows after
 * it, and most print the code or text that failed. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/records.h"

namespace qnvfw {
namespace {

// Codes outside 1 to 12 must give 0 bits, including the neighbours 0 and 13 and both ends of the
// int32_t range, so a lookup has to check both bounds before it indexes.
TEST(BitsPerPixel, FollowsTheFormatCode) {
    struct Case { int32_t code; uint16_t bits; };
    const Case cases[] = {
        {1, 8},  {2, 16}, {3, 16}, {4, 16},  {5, 16}, {6, 24},  {7, 32},
        {8, 12}, {9, 12}, {10, 12}, {11, 4}, {12, 8}, {0, 0},   {13, 0},
        {-1, 0}, {0x7FFFFFFF, 0}, {INT32_MIN, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(BitsPerPixel(c.code), c.bits) << "code " << c.code;
}

TEST(FormatCompression, PlanarFormatsSendTheirFourcc) {
    struct Case { int32_t code; const char *fourcc; };
    const Case cases[] = {{8, "YV12"}, {9, "I420"}, {10, "IYUV"}};
    for (const Case &c : cases) {
        const uint32_t value = FormatCompression(c.code);
        // Shifting takes the lowest byte first whatever the host's byte order: 0x32315659 gives
        // 0x59, 0x56, 0x31, 0x32, which reads "YV12".
        unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        // The four bytes have no terminating zero, so the length is passed explicitly.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 4), c.fourcc) << "code " << c.code;
    }
    EXPECT_EQ(FormatCompression(8), 0x32315659u);
    for (int32_t code : {0, 1, 2, 3, 6, 7, 11, 12, -1}) EXPECT_EQ(FormatCompression(code), 0u) << "code " << code;
}

// Slot rows are packed without padding: RGB24 at 3 x 3 takes 3 * 3 * 3 = 27 bytes, where rows
// padded to 32-bit words would take 36. The aux buffer has one byte per output pixel in every
// format.
TEST(SlotBytes, PixelAndAuxBuffersFollowOutputSize) {
    struct Case { int32_t format, width, height; uint32_t pixels, aux; };
    const Case cases[] = {
        {PixelFormatRgb24, 320, 240, 230400, 76800},
        {PixelFormatRgb565, 640, 480, 614400, 307200},
        {PixelFormatRgb555, 1, 1, 2, 1},
        {PixelFormatRgb24, 3, 3, 27, 9},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SlotPixelBytes(c.format, c.width, c.height), c.pixels);
        EXPECT_EQ(SlotAuxBytes(c.width, c.height), c.aux);
    }
}

}  // namespace
}  // namespace qnvfw

// The header's description of each result code begins with the code's own
// name, and codes the driver never returns are unknown.
TEST(DescribeDeviceError, NamesEveryCodeTheDriverReturns) {
    const struct {
        int code;
        const char *name;
    } named[] = {
        {DeviceErrorNone, "DeviceErrorNone: "},
        {DeviceErrorNoMemory, "DeviceErrorNoMemory: "},
        {DeviceErrorGetFormat, "DeviceErrorGetFormat: "},
        {DeviceErrorSetFormat, "DeviceErrorSetFormat: "},
        {DeviceErrorRegisterClass, "DeviceErrorRegisterClass: "},
        {DeviceErrorCreateFrameWindow, "DeviceErrorCreateFrameWindow: "},
        {DeviceErrorCreateCaptureWindow, "DeviceErrorCreateCaptureWindow: "},
        {DeviceErrorConnectDriver, "DeviceErrorConnectDriver: "},
        {DeviceErrorStartCapture, "DeviceErrorStartCapture: "},
        {DeviceErrorModeNotSupported, "DeviceErrorModeNotSupported: "},
        {DeviceErrorSequenceSetup, "DeviceErrorSequenceSetup: "},
        {DeviceErrorNoFrame, "DeviceErrorNoFrame: "},
        {DeviceErrorNotSupported, "DeviceErrorNotSupported: "},
        {DeviceErrorInvalidHandle, "DeviceErrorInvalidHandle: "},
        {DeviceErrorInvalidArgument, "DeviceErrorInvalidArgument: "},
        {DeviceErrorBusy, "DeviceErrorBusy: "},
        {DeviceErrorWrongThread, "DeviceErrorWrongThread: "},
        {DeviceErrorCameraLost, "DeviceErrorCameraLost: "},
    };
    for (const auto &c : named) {
        const std::string text = DescribeDeviceError(c.code);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(text.rfind(c.name, 0), 0u) << text;
        // The expected name includes the colon and space, so equal lengths would mean an empty
        // description.
        EXPECT_GT(text.size(), std::string(c.name).size()) << "no meaning after the name: " << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    }
    EXPECT_STREQ(DescribeDeviceError(DeviceErrorCameraLost),
                 "DeviceErrorCameraLost: the camera stopped delivering frames and could not be restarted");
    // A new result code that takes one of these numbers has to be removed from this list and given
    // a row above.
    for (int unknown : {9, 12, 20, -1})
        EXPECT_STREQ(DescribeDeviceError(unknown), "unknown result code") << unknown;
}
