// Opening and closing sessions against the virtual capture service: the
// windows, what the driver is sent and given back, each failure with its
// undo steps, and close.
#include <windows.h>
#include <vfw.h>

#include <cstring>

#include <gtest/gtest.h>

#include "device_harness.h"

namespace qnvfw_test {
namespace {

// Drives sessions through Api() and checks them from the other side, in the log the virtual
// capture service keeps of the messages sent to it. A test first sets up the service (settings,
// format, driver count or failures), then opens, and compares the logged messages, their order and
// their data with what it expects. The service's state is shared by the whole process, so its
// settings must be in place before open, which reads them and later gives them back. The short
// names below keep the expected message lists readable; parameterised suites cover message order,
// frame rates, formats, failures and refused modes, and single tests cover windows, competing
// opens, close and disconnect.
constexpr UINT kConnect = WM_CAP_DRIVER_CONNECT, kDisconnect = WM_CAP_DRIVER_DISCONNECT,
               kUserData = WM_CAP_SET_USER_DATA, kGetSequence = WM_CAP_GET_SEQUENCE_SETUP,
               kSetSequence = WM_CAP_SET_SEQUENCE_SETUP, kGetFormat = WM_CAP_GET_VIDEOFORMAT,
               kSetFormat = WM_CAP_SET_VIDEOFORMAT, kStream = WM_CAP_SET_CALLBACK_VIDEOSTREAM,
               kYield = WM_CAP_SET_CALLBACK_YIELD, kOnError = WM_CAP_SET_CALLBACK_ERRORA,
               kOnStatus = WM_CAP_SET_CALLBACK_STATUSA, kStart = WM_CAP_SEQUENCE_NOFILE, kAbort = WM_CAP_ABORT,
               kStatus = WM_CAP_GET_STATUS;

// Packs the first character into the lowest byte, as biCompression holds it: "MJPG" gives
// 0x47504A4D. The casts to uint8_t keep a character above 127 from being sign-extended over the
// other bytes, and the array type accepts only literals of four characters plus the terminator.
constexpr DWORD FourCC(const char (&s)[5]) {
    return DWORD(uint8_t(s[0])) | DWORD(uint8_t(s[1])) << 8 | DWORD(uint8_t(s[2])) << 16 | DWORD(uint8_t(s[3])) << 24;
}

// Copies the logged bytes into a vector, so that a block can be compared with an expected one in a
// single EXPECT_EQ that checks size and content together.
std::vector<uint8_t> DataOf(const VcamLogEntry &entry) { return {entry.data, entry.data + entry.dataSize}; }

// Takes the raw bytes of the whole structure, so a comparison also catches a change in a field
// that the test does not name.
std::vector<uint8_t> Bytes(const CAPTUREPARMS &parms) {
    const auto *p = reinterpret_cast<const uint8_t *>(&parms);
    return {p, p + sizeof parms};
}

// Messages from `from` on, without the status requests of close's wait.
std::vector<UINT> MessagesFrom(size_t from) {
    // `from` is a VcamLogCount() value taken before the step under test, and so the index of the
    // first message that step logs. If nothing was logged since, the result is empty.
    std::vector<UINT> messages;
    const std::vector<UINT> all = LoggedMessages();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i] != kStatus) messages.push_back(all[i]);
    return messages;
}

using Session = ConnectedDevice;

// The size checks are on the client area of the outer window, which has a frame and a caption, but
// on the full rectangle of its child, which has neither. Both must come to 176 x 144.
TEST_F(Session, OpensHiddenWindowsAtCaptureSize) {
    CaptureMode mode = Mode(6, 6, 176, 144, 2);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    HWND frame = FrameWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(IsWindowVisible(frame));
    // Only the WS_OVERLAPPEDWINDOW bits are compared, and all of them must be set; other style
    // bits may differ.
    EXPECT_EQ(GetWindowLongA(frame, GWL_STYLE) & WS_OVERLAPPEDWINDOW, LONG(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(GetClassLongA(frame, GCL_STYLE), DWORD(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(GetClassLongPtrA(frame, GCLP_HBRBACKGROUND)), GetStockObject(BLACK_BRUSH));
    RECT client;
    GetClientRect(frame, &client);
    EXPECT_EQ(client.right - client.left, 176);
    EXPECT_EQ(client.bottom - client.top, 144);

    HWND capture = GetWindow(frame, GW_CHILD);
    ASSERT_NE(capture, nullptr);
    char title[64] = {};
    GetWindowTextA(capture, title, sizeof title);
    EXPECT_STREQ(title, "My Own Capture Window");
    // Apart from WS_CLIPSIBLINGS, the style must be WS_CHILD and nothing else, so WS_VISIBLE or a
    // border would fail here.
    EXPECT_EQ(GetWindowLongA(capture, GWL_STYLE) & ~WS_CLIPSIBLINGS, LONG(WS_CHILD));
    RECT rect;
    GetWindowRect(capture, &rect);
    EXPECT_EQ(rect.right - rect.left, 176);
    EXPECT_EQ(rect.bottom - rect.top, 144);

    const VcamStats stats = Stats();
    // The count covers the service's capture windows, not the frame window around them. All four
    // callbacks must be set by the time open returns, with capture already running.
    EXPECT_EQ(stats.windowsCreated, 1u);
    EXPECT_EQ(stats.capturing, 1u);
    EXPECT_EQ(stats.streamCallbackSet, 1u);
    EXPECT_EQ(stats.yieldCallbackSet, 1u);
    EXPECT_EQ(stats.statusCallbackSet, 1u);
    EXPECT_EQ(stats.errorCallbackSet, 1u);
}

// `colours` is the size of the colour table in the driver's own 8-bit format before open, and
// `messages` is the complete log expected from one successful open, in order.
struct OrderCase {
    int32_t input;
    uint32_t colours;
    std::vector<UINT> messages;
};

class OpenOrder : public ConnectedDevice, public ::testing::WithParamInterface<OrderCase> {};

// The whole log is compared, so an extra, missing or swapped message fails. Entry 0 is the
// connect, whose wParam is the driver index, and entry 1 carries the device handle as user data.
// The loops then check that the callbacks were set to something, since an lParam of 0 would clear
// them.
TEST_P(OpenOrder, SendsEachStepInTurn) {
    const std::vector<uint8_t> own = FormatBlock(320, 240, 8, GetParam().colours);
    VcamSetFormat(own.data(), uint32_t(own.size()));
    CaptureMode mode = Mode(GetParam().input, 2, 320, 240);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    EXPECT_EQ(LoggedMessages(), GetParam().messages);
    const std::vector<VcamLogEntry> log = CaptureLog();
    EXPECT_EQ(log[0].wParam, 0u);
    EXPECT_EQ(ULONG(log[1].lParam), device);
    for (const VcamLogEntry &e : Sent(log, kStream)) EXPECT_NE(e.lParam, 0);
    for (const VcamLogEntry &e : Sent(log, kYield)) EXPECT_NE(e.lParam, 0);
    // Both are there before capture starts, to hear of its end.
    for (const VcamLogEntry &e : Sent(log, kOnError)) EXPECT_NE(e.lParam, 0);
    for (const VcamLogEntry &e : Sent(log, kOnStatus)) EXPECT_NE(e.lParam, 0);
}

// The three format requests before kSetFormat are one for the size and two for the block, as the
// FormatSize, GetFormat and SecondGetFormat cases of OpenFailure show by where each stops.
// Palettised input adds another pair after kSetFormat, because the table it needs belongs to the
// format now in force.
INSTANTIATE_TEST_SUITE_P(
    Inputs, OpenOrder,
    ::testing::Values(OrderCase{6, 0,
                                {kConnect, kUserData, kGetSequence, kGetSequence, kSetSequence, kGetFormat, kGetFormat,
                                 kGetFormat, kSetFormat, kStream, kYield, kOnError, kOnStatus, kStart}},
                      // Palettised input reads the colour table once more.
                      OrderCase{1, 256,
                                {kConnect, kUserData, kGetSequence, kGetSequence, kSetSequence, kGetFormat, kGetFormat,
                                 kGetFormat, kSetFormat, kGetFormat, kGetFormat, kStream, kYield, kOnError,
                                 kOnStatus, kStart}}));

// Three drivers make 2 the highest valid index. The index given to connect reaches the service
// only when open sends the connect message, which is the first log entry. The test makes this
// handle itself, so it also closes and disconnects it.
TEST_F(Session, ConnectsTheDriverIndexGiven) {
    VcamSetDriverCount(3);
    unsigned long third = 0;
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 2, &third), DeviceErrorNone);
    CaptureMode mode = Mode(6, 6, 64, 48);
    EXPECT_EQ(Api().open(third, &mode), DeviceErrorNone);
    EXPECT_EQ(CaptureLog()[0].wParam, 2u);
    Api().close(third);
    Api().disconnect(third);
}

// The period is 1,000,000 divided by the rate, cut to a whole number: 15 gives 66666 and 30 gives
// 33333. The driver's default of 66667 is one more than the result for 15, so a kept period can be
// told from a computed one.
struct RateCase {
    uint16_t frameRate;
    DWORD microSecPerFrame;
};

class SequenceSent : public ConnectedDevice, public ::testing::WithParamInterface<RateCase> {};

// `own` gets unusual values first, so that a field reset to a default would show. The chunk
// granularity, stream master and time limit must come through unchanged, while the index size must
// go from 27000 to 324000 for the session and back to 27000 at close.
TEST_P(SequenceSent, ChangesTheSessionFieldsOnly) {
    CAPTUREPARMS own = StartingSequence();
    own.dwIndexSize = 27000;
    own.wChunkGranularity = 512;
    own.AVStreamMaster = AVSTREAMMASTER_NONE;
    own.wTimeLimit = 9;
    VcamSetSequence(&own);
    CaptureMode mode = Mode(6, 6, 64, 48, 1, GetParam().frameRate);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);

    CAPTUREPARMS expected = own;
    expected.dwRequestMicroSecPerFrame = GetParam().microSecPerFrame;
    expected.fMakeUserHitOKToCapture = FALSE;
    expected.wPercentDropForError = 99;
    expected.fYield = TRUE;
    expected.dwIndexSize = 324000;
    expected.wNumVideoRequested = 2;
    expected.fCaptureAudio = FALSE;
    expected.vKeyAbort = 0;
    expected.fAbortLeftMouse = FALSE;
    expected.fAbortRightMouse = FALSE;
    // With the limit disabled, the driver's wTimeLimit of 9 stays in the structure but does not
    // end the capture.
    expected.fLimitEnabled = FALSE;
    expected.fMCIControl = FALSE;
    expected.fStepCaptureAt2x = FALSE;
    const std::vector<VcamLogEntry> sent = Sent(CaptureLog(), kSetSequence);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, sizeof(CAPTUREPARMS));
    EXPECT_EQ(DataOf(sent[0]), Bytes(expected));

    Api().close(device);
    EXPECT_EQ(Bytes(LastSequenceSent()), Bytes(own));
}

// A rate of 0 has no period: the driver keeps its own (66667 by default).
INSTANTIATE_TEST_SUITE_P(Rates, SequenceSent,
                         ::testing::Values(RateCase{15, 66666}, RateCase{30, 33333}, RateCase{25, 40000},
                                           RateCase{1, 1000000}, RateCase{0, 66667}));

// Rows are padded for uncompressed input: 31 pixels of 24 bits are 93 bytes, sent as 96. The
// 12-bit formats are sized as a whole, so 31 x 17 x 12 / 8 = 790.5 becomes 790. A 40-byte header
// with a full table makes 40 + 16 * 4 = 104 bytes for 4 bits and 40 + 256 * 4 = 1064 for 8 bits. A
// driver block that is already larger is not cut: 4-bit input over 256 driver colours still sends
// 1064.
struct FormatCase {
    int32_t input;
    int32_t output;
    int32_t width;
    int32_t height;
    uint16_t bitCount;
    DWORD compression;
    DWORD sizeImage;   // rows padded to 32-bit words for uncompressed input
    uint32_t colours;  // in the driver's own block, kept behind the header
    uint32_t sentSize;  // the block sent: a whole colour table for 8 bits or fewer
};

class FormatSent : public ConnectedDevice, public ::testing::WithParamInterface<FormatCase> {};

// The driver's block starts with a negative height, MJPG compression and three important colours.
// The first two must be replaced, the height by a positive one, while biClrImportant must survive,
// as must the other header fields not assigned to `header` below.
TEST_P(FormatSent, ChangesTheSessionFieldsOnly) {
    const FormatCase &c = GetParam();
    std::vector<uint8_t> own = FormatBlock(640, 480, 16, c.colours);
    BITMAPINFOHEADER ownHeader;
    std::memcpy(&ownHeader, own.data(), sizeof ownHeader);
    ownHeader.biHeight = -480;
    ownHeader.biCompression = FourCC("MJPG");
    ownHeader.biClrImportant = 3;
    std::memcpy(own.data(), &ownHeader, sizeof ownHeader);
    VcamSetFormat(own.data(), uint32_t(own.size()));
    CaptureMode mode = Mode(c.input, c.output, c.width, c.height);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);

    // The table entries the driver's block lacks are sent as zeros.
    std::vector<uint8_t> expected = own;
    // In these cases this only grows the block or leaves its size alone, so the driver's own table
    // entries stay in front of the added zeros.
    expected.resize(c.sentSize, 0);
    BITMAPINFOHEADER header = ownHeader;
    header.biWidth = c.width;
    header.biHeight = c.height;
    header.biPlanes = 1;
    header.biBitCount = c.bitCount;
    header.biCompression = c.compression;
    header.biSizeImage = c.sizeImage;
    header.biClrUsed = 0;
    std::memcpy(expected.data(), &header, sizeof header);
    const std::vector<VcamLogEntry> sent = Sent(CaptureLog(), kSetFormat);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, c.sentSize);
    EXPECT_EQ(DataOf(sent[0]), expected);

    // The driver's own block goes back at its own size.
    Api().close(device);
    // The log is read again because the copy in `sent` predates close. Entry 0 is the session's
    // format from open and entry 1 the one given back; its nonzero result shows that the driver
    // accepted it.
    const std::vector<VcamLogEntry> restored = Sent(CaptureLog(), kSetFormat);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[1].wParam, own.size());
    EXPECT_NE(restored[1].result, 0);
    EXPECT_EQ(DriverFormat(), own);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatSent,
                         ::testing::Values(FormatCase{8, 3, 320, 240, 12, FourCC("YV12"), 115200, 0, 40},
                                           FormatCase{9, 2, 160, 120, 12, FourCC("I420"), 28800, 0, 40},
                                           FormatCase{10, 6, 160, 120, 12, FourCC("IYUV"), 28800, 0, 40},
                                           FormatCase{9, 6, 31, 17, 12, FourCC("I420"), 790, 0, 40},
                                           FormatCase{6, 6, 320, 240, 24, 0, 230400, 0, 40},
                                           FormatCase{6, 6, 31, 17, 24, 0, 96 * 17, 0, 40},
                                           FormatCase{2, 3, 176, 144, 16, 0, 50688, 0, 40},
                                           FormatCase{2, 3, 33, 5, 16, 0, 68 * 5, 0, 40},
                                           FormatCase{11, 2, 160, 120, 4, 0, 9600, 0, 104},
                                           FormatCase{11, 3, 5, 3, 4, 0, 4 * 3, 16, 104},
                                           FormatCase{11, 6, 31, 2, 4, 0, 16 * 2, 256, 1064},
                                           FormatCase{1, 6, 320, 240, 8, 0, 76800, 256, 1064},
                                           FormatCase{1, 2, 30, 4, 8, 0, 32 * 4, 0, 1064},
                                           FormatCase{1, 3, 64, 48, 8, 0, 3072, 16, 1064}));

// `messages` holds the steps up to the one that fails, followed by the undo steps. `input` comes
// last and has a default, so only the palette case needs to name it.
struct FailureCase {
    const char *name;
    uint32_t failures;
    unsigned driverCount;
    DeviceErrorCode code;
    std::vector<UINT> messages;
    int32_t input = PixelFormatRgb24;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the structure's raw bytes.
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class OpenFailure : public ConnectedDevice, public ::testing::WithParamInterface<FailureCase> {};

// The driver's settings and format are saved before any failure is set, as the reference for what
// must come back. Undoing runs backwards from the failed step: callbacks, format, sequence,
// disconnect. It includes the failed step itself, so a refused kSetFormat is still followed by one
// with the driver's own block.
TEST_P(OpenFailure, UndoesEveryStepAndGivesTheDriverItsOwn) {
    const FailureCase &c = GetParam();
    const CAPTUREPARMS ownSequence = StartingSequence();
    const std::vector<uint8_t> ownFormat = DriverFormat();
    VcamSetDriverCount(c.driverCount);
    VcamSetFailures(c.failures);
    CaptureMode mode = Mode(c.input, 6, 320, 240);
    EXPECT_EQ(Api().open(device, &mode), c.code);
    EXPECT_EQ(LoggedMessages(), c.messages);
    ExpectNoSession();

    // What goes back to the driver is its own, read before the change.
    const std::vector<VcamLogEntry> log = CaptureLog();
    const std::vector<VcamLogEntry> sequences = Sent(log, kSetSequence);
    // Cases that stop before a message was sent have nothing to compare, and back() on an empty
    // vector is undefined. The last message of a kind is the one that counts, since an undo comes
    // after the change.
    if (!sequences.empty()) {
        EXPECT_EQ(DataOf(sequences.back()), Bytes(ownSequence));
    }
    const std::vector<VcamLogEntry> formats = Sent(log, kSetFormat);
    if (!formats.empty()) {
        EXPECT_EQ(DataOf(formats.back()), ownFormat);
    }
    const std::vector<VcamLogEntry> streams = Sent(log, kStream);
    if (!streams.empty()) {
        EXPECT_EQ(streams.back().lParam, 0);
    }
    EXPECT_EQ(DriverFormat(), ownFormat);

    // The device opens again once the driver cooperates.
    VcamSetFailures(0);
    // The NoSuchDriver case set the count to 0, so clearing the failures alone would not let the
    // second open succeed.
    VcamSetDriverCount(1);
    EXPECT_EQ(Api().open(device, &mode), DeviceErrorNone);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OpenFailure,
    ::testing::Values(
        FailureCase{"CreateCaptureWindow", VcamFailCreateWindow, 1, DeviceErrorCreateCaptureWindow, {}},
        FailureCase{"NoSuchDriver", 0, 0, DeviceErrorConnectDriver, {kConnect, kDisconnect}},
        FailureCase{"ConnectRefused", VcamFailConnect, 1, DeviceErrorConnectDriver, {kConnect, kDisconnect}},
        // Without the driver's own settings nothing is changed or sent back.
        FailureCase{"GetSequence", VcamFailGetSequence, 1, DeviceErrorSequenceSetup,
                    {kConnect, kUserData, kGetSequence, kDisconnect}},
        FailureCase{"SetSequence", VcamFailSetSequence, 1, DeviceErrorSequenceSetup,
                    {kConnect, kUserData, kGetSequence, kGetSequence, kSetSequence, kSetSequence, kDisconnect}},
        FailureCase{"FormatSize", VcamFailFormatSize, 1, DeviceErrorGetFormat,
                    {kConnect, kUserData, kGetSequence, kGetSequence, kSetSequence, kGetFormat, kSetSequence,
                     kDisconnect}},
        FailureCase{"GetFormat", VcamFailGetFormat, 1, DeviceErrorGetFormat,
                    {kConnect, kUserData, kGetSequence, kGetSequence, kSetSequence, kGetFormat, kGetFormat,
                     kSetSequence, kDisconnect}},
        FailureCase{"SecondGetFormat", VcamFailSecondGetFormat, 1, DeviceErrorGetFormat,
                    {kConnect, kUserData, kGetSequence, kGetSequence, kSetSequence, kGetFormat, kGetFormat,
                     kGetFormat, kSetFormat, kSetSequence, kDisconnect}},
        FailureCase{"SetFormat", VcamFailSetFormat, 1, DeviceErrorSetFormat,
                    {kConnect, kUserData, kGetSequence, kGetSequence, kSetSequence, kGetFormat, kGetFormat,
                     kGetFormat, kSetFormat, kSetFormat, kSetSequence, kDisconnect}},
        // The colour table is read after the driver took the session's format.
        FailureCase{"PaletteRead", VcamFailThirdGetFormat, 1, DeviceErrorGetFormat,
                    {kConnect, kUserData, kGetSequence, kGetSequence, kSetSequence, kGetFormat, kGetFormat,
                     kGetFormat, kSetFormat, kGetFormat, kGetFormat, kSetFormat, kSetSequence, kDisconnect},
                    PixelFormatPalette8},
        FailureCase{"StartCapture", VcamFailStartCapture, 1, DeviceErrorStartCapture,
                    {kConnect, kUserData, kGetSequence, kGetSequence, kSetSequence, kGetFormat, kGetFormat,
                     kGetFormat, kSetFormat, kStream, kYield, kOnError, kOnStatus, kStart, kStream, kYield,
                     kOnError, kOnStatus, kSetFormat, kSetSequence, kDisconnect}}),
    ByName());

struct RefusedCase {
    const char *name;
    CaptureMode mode;
    DeviceErrorCode code;
};

void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class RefusedMode : public ConnectedDevice, public ::testing::WithParamInterface<RefusedCase> {};

// An empty log and no window created show that the mode was turned down before the service was
// involved at all. The mode is copied because GetParam() returns a const reference, while open is
// given a pointer to a mode that is not const.
TEST_P(RefusedMode, FailsBeforeAnyWindow) {
    CaptureMode mode = GetParam().mode;
    EXPECT_EQ(Api().open(device, &mode), GetParam().code);
    EXPECT_EQ(VcamLogCount(), 0u);
    EXPECT_EQ(Stats().windowsCreated, 0u);
    EXPECT_FALSE(ClassRegistered());
    // Whatever the failed open allocated is released: a normal mode opens.
    CaptureMode normal = Mode(6, 6, 320, 240, 2);
    EXPECT_EQ(Api().open(device, &normal), DeviceErrorNone);
}

// Changes only the output width, from 320 to 640, so the mode differs from a plain 320 x 240 one
// in nothing but the need to scale.
CaptureMode Stretched() {
    CaptureMode mode = Mode(6, 6, 320, 240);
    mode.outputWidth = 640;
    return mode;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RefusedMode,
    ::testing::Values(RefusedCase{"NoConverter", Mode(6, 7, 320, 240), DeviceErrorModeNotSupported},
                      RefusedCase{"NoScaler", Stretched(), DeviceErrorModeNotSupported},
                      // Sizes whose slot bytes wrap in 32 bits would give too small a buffer.
                      RefusedCase{"SizesWrap", Mode(6, 6, 20000, 20000), DeviceErrorModeNotSupported},
                      // 20 slots of 256 MB do not fit a 32-bit process.
                      RefusedCase{"SlotsTooLarge", Mode(6, 6, 2048, 2048, 4), DeviceErrorNoMemory},
                      // The slots are allocated before the routines are looked up.
                      RefusedCase{"UnservedSlotsTooLarge", Mode(6, 7, 2048, 2048, 4), DeviceErrorNoMemory}),
    ByName());

// A null mode gives the same code as a mode without a converter, and it too leaves no message and
// no window class behind.
TEST_F(Session, NoModeIsRefusedLikeAnUnservedOne) {
    EXPECT_EQ(Api().open(device, nullptr), DeviceErrorModeNotSupported);
    EXPECT_EQ(VcamLogCount(), 0u);
    EXPECT_FALSE(ClassRegistered());
}

// Both handles are connected with the same module instance, so the second open fails at
// registering the window class. That failure must not undo what belongs to the first session: its
// class stays registered, nothing is sent to its driver, and its frames still arrive.
TEST_F(Session, OneSessionPerModuleInstance) {
    CaptureMode mode = Mode(6, 6, 64, 48);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    unsigned long other = 0;
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &other), DeviceErrorNone);
    const unsigned logged = VcamLogCount();
    EXPECT_EQ(Api().open(other, &mode), DeviceErrorRegisterClass);
    EXPECT_EQ(VcamLogCount(), logged);
    EXPECT_EQ(Stats().windowsCreated, 1u);
    EXPECT_TRUE(ClassRegistered());
    Api().disconnect(other);

    // The first session streams on.
    EXPECT_EQ(Deliver(1), 1u);
    EXPECT_EQ(TestDevice(device).ready, 1);
}

// The second mode differs from the first in formats and size, so the frame read at the end shows
// whether the refused open overwrote anything: it must still be format 6 at 64 x 48.
TEST_F(Session, OpenOnAnOpenSessionLeavesItRunning) {
    CaptureMode mode = Mode(6, 6, 64, 48);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    const unsigned logged = VcamLogCount();
    CaptureMode other = Mode(8, 3, 32, 24, 4);
    EXPECT_EQ(Api().open(device, &other), DeviceErrorRegisterClass);
    EXPECT_EQ(VcamLogCount(), logged);
    EXPECT_EQ(Deliver(1), 1u);
    CaptureBuffer *frame = nullptr;
    ASSERT_EQ(Api().read(device, &frame), DeviceErrorNone);
    EXPECT_EQ(frame->format, 6);
    EXPECT_EQ(frame->width, 64);
    EXPECT_EQ(frame->height, 48);
}

TEST_F(Session, CloseStopsRestoresAndReleases) {
    const CAPTUREPARMS ownSequence = StartingSequence();
    const std::vector<uint8_t> ownFormat = DriverFormat();
    CaptureMode mode = Mode(8, 2, 320, 240);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    const size_t opened = VcamLogCount();
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    // Capture is aborted before the callbacks are cleared, and the driver gets its settings back
    // only after that. Here the sequence goes back before the format, the opposite of the order in
    // which a failed open undoes them, so the two lists cannot be shared.
    EXPECT_EQ(MessagesFrom(opened),
              (std::vector<UINT>{kAbort, kStream, kYield, kOnError, kOnStatus, kSetSequence, kSetFormat, kDisconnect}));
    const std::vector<VcamLogEntry> log = CaptureLog();
    // The number of status requests depends on how long the capture takes to end, so only a
    // minimum is checked and MessagesFrom leaves them out of the order.
    EXPECT_GE(Sent(log, kStatus).size(), 1u);
    EXPECT_EQ(DataOf(Sent(log, kSetSequence).back()), Bytes(ownSequence));
    EXPECT_EQ(DataOf(Sent(log, kSetFormat).back()), ownFormat);
    EXPECT_EQ(Sent(log, kStream).back().lParam, 0);
    EXPECT_EQ(Sent(log, kYield).back().lParam, 0);
    ExpectNoSession();
    EXPECT_EQ(DriverFormat(), ownFormat);
}

// Covers both ways of having no session: one never opened and one already closed. Each close must
// return success and send nothing, so closing twice is harmless to the driver.
TEST_F(Session, CloseWithoutSessionDoesNothing) {
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    EXPECT_EQ(VcamLogCount(), 0u);
    CaptureMode mode = Mode(6, 6, 64, 48);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    const unsigned logged = VcamLogCount();
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    EXPECT_EQ(VcamLogCount(), logged);
}

// The frame is known to be ready before close. Afterwards test must report none, and read must
// fail with DeviceErrorNoFrame instead of handing out a buffer of the ended session.
TEST_F(Session, CloseDropsThePendingFrame) {
    CaptureMode mode = Mode(6, 6, 64, 48);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    ASSERT_EQ(Deliver(1), 1u);
    ASSERT_EQ(TestDevice(device).ready, 1);
    Api().close(device);
    EXPECT_EQ(TestDevice(device).ready, 0);
    CaptureBuffer *frame = nullptr;
    EXPECT_EQ(Api().read(device, &frame), DeviceErrorNoFrame);
}

// Does without the fixture because the disconnect is the step under test, so the service is reset
// and the device connected here. The delivered frame is never read, which makes disconnect end a
// session that still has one pending, and the driver must get its own sequence settings back just
// as after a close.
TEST(Disconnect, ClosesAnOpenSession) {
    VcamReset();
    const CAPTUREPARMS ownSequence = StartingSequence();
    unsigned long device = 0;
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &device), DeviceErrorNone);
    CaptureMode mode = Mode(6, 6, 64, 48);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    ASSERT_EQ(Deliver(1), 1u);
    Api().disconnect(device);
    ExpectNoSession();
    EXPECT_EQ(Bytes(LastSequenceSent()), Bytes(ownSequence));
}

}  // namespace
}  // namespace qnvfw_test
