// The virtual capture service's messages as a host sends them to a capture
// window: connecting, the formats and sequence settings it reports and
// adopts, the failures it is asked for, and its log.
#include "vcam_fixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Indexes start at 0, so a count of 3 accepts index 2 and refuses 3, and a count of 0 refuses even
// index 0. All the cases share one window.
TEST_F(VcamTest, ConnectsOnlyDriversBelowTheCount) {
    struct Case {
        unsigned count;
        WPARAM index;
        bool connects;
    };
    const Case cases[] = {{1, 0, true}, {1, 1, false}, {3, 2, true}, {3, 3, false}, {0, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " index " << c.index);
        VcamSetDriverCount(c.count);
        EXPECT_EQ(Send(WM_CAP_DRIVER_CONNECT, c.index) != 0, c.connects);
        VcamStats stats;
        VcamGetStats(&stats);
        EXPECT_EQ(stats.connected, c.connects ? 1u : 0u);
        // A refused index leaves the driver's messages unserved.
        EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT) != 0, c.connects);
        // Disconnecting succeeds only where connecting did. It also leaves the window without a
        // driver, so that the next case's connected count starts from 0.
        EXPECT_EQ(Send(WM_CAP_DRIVER_DISCONNECT) != 0, c.connects);
    }
}

// Follows one window through the default format, an adopted block with extra bytes, and two
// refused blocks. The size of the adopted block, 52 bytes, then serves to show that the refusals
// left it in place.
TEST_F(VcamTest, ReportsAndAdoptsTheVideoFormat) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    BITMAPINFOHEADER reported{};
    // Without a buffer the message answers with the size of the format, 40 bytes for a bare
    // header; a host asks this first to know how much to allocate.
    ASSERT_EQ(Send(WM_CAP_GET_VIDEOFORMAT), LRESULT(sizeof reported));
    ASSERT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof reported, &reported), 0);
    const BITMAPINFOHEADER defaults = Header(320, 240, 24, BI_RGB);
    // The comparison covers the whole header, so the fields that Header leaves at zero must be
    // zero in the report too.
    EXPECT_EQ(std::memcmp(&reported, &defaults, sizeof defaults), 0);

    // A format is adopted whole, with what follows its header.
    std::vector<uint8_t> block = Block(Header(160, 120, 16, BI_RGB), 3);
    // Neighbouring bytes differ (byte 40 holds 24, byte 41 holds 31), so a table that was shifted,
    // cut short or cleared would not compare equal.
    for (size_t i = sizeof(BITMAPINFOHEADER); i < block.size(); ++i) block[i] = uint8_t(i * 7);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, block.size(), block.data()), 0);
    // The buffer is 8 bytes longer than the block and filled with 0xEE. VcamGetFormat must return
    // the format's own 52 bytes as its length, not the buffer's 60, and leave the last byte alone.
    std::vector<uint8_t> adopted(block.size() + 8, 0xEE);
    ASSERT_EQ(VcamGetFormat(adopted.data(), uint32_t(adopted.size())), block.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), adopted.begin()));
    EXPECT_EQ(adopted.back(), 0xEE);
    EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT), LRESULT(block.size()));
    const CAPSTATUS status = Status();
    EXPECT_EQ(status.uiImageWidth, 160u);
    EXPECT_EQ(status.uiImageHeight, 120u);

    // A short block or another header size is refused and changes nothing.
    BITMAPINFOHEADER other = Header(640, 480, 24, BI_RGB);
    EXPECT_EQ(Send(WM_CAP_SET_VIDEOFORMAT, sizeof other - 1, &other), 0);
    // This block has its full 40 bytes, so the header size it states, 12, is the only thing that
    // sets it apart from a valid one.
    other.biSize = sizeof(BITMAPCOREHEADER);
    EXPECT_EQ(Send(WM_CAP_SET_VIDEOFORMAT, sizeof other, &other), 0);
    // A null buffer of length 0 asks for the size alone. Adopting either refused header would have
    // made it 40 instead of 52.
    EXPECT_EQ(VcamGetFormat(nullptr, 0), block.size());

    // The log keeps what was sent.
    VcamLogEntry entry;
    bool found = false;
    for (unsigned i = 0; VcamLogAt(i, &entry); ++i) {
        // The two refused formats are in the log as well, with result 0. Passing over them leaves
        // the accepted block to compare.
        if (entry.message != WM_CAP_SET_VIDEOFORMAT || entry.result == 0) continue;
        found = true;
        EXPECT_EQ(entry.dataSize, block.size());
        EXPECT_EQ(std::memcmp(entry.data, block.data(), block.size()), 0);
    }
    EXPECT_TRUE(found);
}

// Avicap's documented defaults, with audio hardware present.
CAPTUREPARMS DocumentedDefaults() {
    // The tests compare this struct byte for byte, so each field not set below is an expectation
    // too: it must be reported as zero.
    CAPTUREPARMS p{};
    p.dwRequestMicroSecPerFrame = 66667;
    p.wPercentDropForError = 10;
    p.wNumVideoRequested = 10;
    p.fCaptureAudio = TRUE;
    p.vKeyAbort = VK_ESCAPE;
    p.fAbortLeftMouse = TRUE;
    p.fAbortRightMouse = TRUE;
    p.wStepCaptureAverageFrames = 5;
    p.AVStreamMaster = AVSTREAMMASTER_AUDIO;
    return p;
}

// Two levels of settings are kept apart here: those of a window, changed by
// WM_CAP_SET_SEQUENCE_SETUP, and those a new window starts from, changed by VcamSetSequence.
// Neither kind of change may show up in the other.
TEST_F(VcamTest, ReportsAndAdoptsTheSequenceSettingsOfEachWindow) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    CAPTUREPARMS parms{};
    ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, &parms), 0);
    const CAPTUREPARMS defaults = DocumentedDefaults();
    EXPECT_EQ(std::memcmp(&parms, &defaults, sizeof parms), 0);

    parms.dwRequestMicroSecPerFrame = 33333;
    parms.fYield = 1;
    parms.wChunkGranularity = 512;
    ASSERT_NE(Send(WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, &parms), 0);
    CAPTUREPARMS adopted{};
    ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof adopted, &adopted), 0);
    EXPECT_EQ(std::memcmp(&adopted, &parms, sizeof parms), 0);

    // Another window, and one made after this one is gone, start from the
    // defaults, not from what this window was sent.
    for (bool destroyFirst : {false, true}) {
        if (destroyFirst) {
            DestroyWindow(window_);
            // NewWindow and TearDown destroy window_ unless it is null, so clearing it keeps them
            // from using a handle that is already gone.
            window_ = nullptr;
        }
        HWND other = capCreateCaptureWindowA("other", WS_CHILD, 0, 0, 8, 8, parent_, 0);
        ASSERT_NE(other, nullptr);
        ASSERT_NE(SendMessageA(other, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
        CAPTUREPARMS fresh{};
        ASSERT_NE(SendMessageA(other, WM_CAP_GET_SEQUENCE_SETUP, sizeof fresh, reinterpret_cast<LPARAM>(&fresh)), 0);
        EXPECT_EQ(std::memcmp(&fresh, &defaults, sizeof fresh), 0) << (destroyFirst ? "after" : "beside");
        DestroyWindow(other);
    }
    CAPTUREPARMS start{};
    // VcamGetSequence reads the settings new windows start from, which the message sent to the
    // first window must not have touched.
    VcamGetSequence(&start);
    EXPECT_EQ(std::memcmp(&start, &defaults, sizeof start), 0);
    // VcamSetSequence changes what windows made afterwards start from.
    CAPTUREPARMS changed = defaults;
    changed.wTimeLimit = 7;
    VcamSetSequence(&changed);
    // The loop's second pass has left window_ null, so this only creates. The new window has no
    // driver yet and must connect before it can report its settings.
    NewWindow();
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof adopted, &adopted), 0);
    EXPECT_EQ(std::memcmp(&adopted, &changed, sizeof adopted), 0);
    // Gives the new window the 33333 microseconds that the short read below expects.
    ASSERT_NE(Send(WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, &parms), 0);

    // A shorter block reads and writes only its own length.
    CAPTUREPARMS shortRead;
    // Only the first field, 4 bytes, is asked for. The field right behind it must still hold the
    // 0xEE fill, which shows that nothing was written past the given length.
    std::memset(&shortRead, 0xEE, sizeof shortRead);
    ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof(DWORD), &shortRead), 0);
    EXPECT_EQ(shortRead.dwRequestMicroSecPerFrame, 33333u);
    EXPECT_EQ(shortRead.fMakeUserHitOKToCapture, WINBOOL(0xEEEEEEEE));
}

// Each case runs its message twice: with only its own failure set, when it must return 0 and leave
// settings, format and buffer as they were, and then with its own failure cleared and others set,
// when it must succeed.
TEST_F(VcamTest, EachFailureBitFailsItsOperationAndChangesNothing) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    CAPTUREPARMS parms{};
    // The window's own interval is 66667, so a failed read that still wrote to this block would be
    // noticed. The 64 x 48 format below does the same against the default 320 x 240.
    parms.dwRequestMicroSecPerFrame = 1000;
    BITMAPINFOHEADER format = Header(64, 48, 16, BI_RGB);
    CAPSTATUS status{};
    struct Case {
        uint32_t failure;
        UINT message;
        WPARAM wParam;
        void *lParam;
    };
    const Case cases[] = {
        {VcamFailConnect, WM_CAP_DRIVER_CONNECT, 0, nullptr},
        {VcamFailGetSequence, WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, &parms},
        {VcamFailSetSequence, WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, &parms},
        {VcamFailFormatSize, WM_CAP_GET_VIDEOFORMAT, 0, nullptr},
        {VcamFailGetFormat, WM_CAP_GET_VIDEOFORMAT, sizeof format, &format},
        {VcamFailSetFormat, WM_CAP_SET_VIDEOFORMAT, sizeof format, &format},
        {VcamFailStartCapture, WM_CAP_SEQUENCE_NOFILE, 0, nullptr},
        {VcamFailGetStatus, WM_CAP_GET_STATUS, sizeof status, &status},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "failure " << c.failure);
        CAPTUREPARMS sequenceBefore, sequenceAfter;
        // Read afresh for each case, since the successful second run of an earlier case may have
        // changed what the window holds. It also needs a connected driver, so a failed reconnect
        // must not drop the one in place.
        ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof sequenceBefore, &sequenceBefore), 0);
        std::vector<uint8_t> formatBefore(VcamGetFormat(nullptr, 0));
        VcamGetFormat(formatBefore.data(), uint32_t(formatBefore.size()));
        // A copy of the caller's buffer from before the message, to compare with afterwards. Cases
        // without a buffer have a null pointer and length 0, which makes an empty range.
        const std::vector<uint8_t> block(static_cast<uint8_t *>(c.lParam),
                                         static_cast<uint8_t *>(c.lParam) + c.wParam);
        VcamSetFailures(c.failure);
        EXPECT_EQ(SendMessageA(window_, c.message, c.wParam, reinterpret_cast<LPARAM>(c.lParam)), 0);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), static_cast<uint8_t *>(c.lParam)));
        VcamSetFailures(0);
        ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof sequenceAfter, &sequenceAfter), 0);
        EXPECT_EQ(std::memcmp(&sequenceBefore, &sequenceAfter, sizeof parms), 0);
        std::vector<uint8_t> formatAfter(VcamGetFormat(nullptr, 0));
        VcamGetFormat(formatAfter.data(), uint32_t(formatAfter.size()));
        EXPECT_EQ(formatAfter, formatBefore);
        VcamStats stats;
        VcamGetStats(&stats);
        EXPECT_EQ(stats.capturing, 0u);
        // Each bit fails its own operation only.
        VcamSetFailures(~c.failure & 0x1FF);
        EXPECT_NE(SendMessageA(window_, c.message, c.wParam, reinterpret_cast<LPARAM>(c.lParam)), 0);
        VcamSetFailures(0);
        // The second run really started capture. It has to end here, because the next case and
        // TearDown both expect no window to be capturing.
        if (c.message == WM_CAP_SEQUENCE_NOFILE) StopStreaming();
    }

    VcamSetFailures(VcamFailCreateWindow);
    EXPECT_EQ(capCreateCaptureWindowA("refused", WS_CHILD, 0, 0, 8, 8, parent_, 0), nullptr);
    VcamStats stats;
    VcamGetStats(&stats);
    // The one window counted is the fixture's own from SetUp; a refused creation adds to neither
    // count.
    EXPECT_EQ(stats.windowsCreated, 1u);
    EXPECT_EQ(stats.windowsAlive, 1u);
}

// Asking for the size, without a buffer, does not count as a read: the first call with a buffer
// still succeeds after it. From the second such call on, each one fails.
TEST_F(VcamTest, SecondFormatReadFails) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    VcamSetFailures(VcamFailSecondGetFormat);
    BITMAPINFOHEADER format{};
    EXPECT_NE(Send(WM_CAP_GET_VIDEOFORMAT), 0);
    EXPECT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof format, &format), 0);
    EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT, sizeof format, &format), 0);
    EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT, sizeof format, &format), 0);
}

// No driver is connected here. The user data messages work without one, while the status request
// returns 0 and is logged all the same. The count of 3 also shows that creating the window in
// SetUp logs nothing.
TEST_F(VcamTest, LogsEveryCaptureMessageInOrder) {
    Send(WM_CAP_SET_USER_DATA, 0, reinterpret_cast<const void *>(0x1234));
    Send(WM_CAP_GET_USER_DATA);
    Send(WM_CAP_GET_STATUS, sizeof(CAPSTATUS), nullptr);
    ASSERT_EQ(VcamLogCount(), 3u);
    VcamLogEntry entry;
    ASSERT_TRUE(VcamLogAt(0, &entry));
    EXPECT_EQ(entry.message, UINT(WM_CAP_SET_USER_DATA));
    EXPECT_EQ(entry.lParam, 0x1234);
    EXPECT_EQ(entry.result, 1);
    // For this message the logged data is the lParam value itself. 0x1234 is a plain number that
    // is compared and not followed as a pointer.
    EXPECT_EQ(entry.dataSize, sizeof(LPARAM));
    LPARAM kept;
    std::memcpy(&kept, entry.data, sizeof kept);
    EXPECT_EQ(kept, 0x1234);
    ASSERT_TRUE(VcamLogAt(1, &entry));
    EXPECT_EQ(entry.message, UINT(WM_CAP_GET_USER_DATA));
    EXPECT_EQ(entry.result, 0x1234);
    ASSERT_TRUE(VcamLogAt(2, &entry));
    EXPECT_EQ(entry.message, UINT(WM_CAP_GET_STATUS));
    EXPECT_EQ(entry.result, 0);
    // The index just past the last entry returns false, which is what ends a loop that walks the
    // log without asking for its count.
    EXPECT_FALSE(VcamLogAt(3, &entry));
    VcamReset();
    EXPECT_EQ(VcamLogCount(), 0u);
}

// An 8-bit driver keeps its own palette whatever table comes with the
// format: the camera's 256 colours, or the table of its current 8-bit format.
TEST_F(VcamTest, AnEightBitFormatKeepsTheDriversPalette) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    const BITMAPINFOHEADER pal8 = Header(16, 8, 8, BI_RGB);
    // Every byte of the table sent is 0x11, so it can be told from the camera's palette when the
    // format is read back.
    const std::vector<uint8_t> sent = Block(pal8, 256, 0x11);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sent.size(), sent.data()), 0);
    std::vector<uint8_t> block(2000);
    // 1064 is the 40-byte header plus 256 colours of 4 bytes each. The table therefore starts at
    // offset 40 and is 1024 bytes long.
    ASSERT_EQ(VcamGetFormat(block.data(), uint32_t(block.size())), 1064u);
    EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT), 1064);
    EXPECT_EQ(std::memcmp(block.data(), &pal8, sizeof pal8), 0);
    EXPECT_EQ(std::memcmp(block.data() + 40, vcam::CameraPalette(), 1024), 0);

    BITMAPINFOHEADER ownHeader = Header(8, 8, 8, BI_RGB);
    ownHeader.biClrUsed = 2;
    std::vector<uint8_t> own = Block(ownHeader, 2);
    for (size_t i = 40; i < own.size(); ++i) own[i] = uint8_t(i);
    // Sets the driver's current format directly, not through the window, so this two-colour table
    // becomes the one the driver holds on to.
    VcamSetFormat(own.data(), uint32_t(own.size()));
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sent.size(), sent.data()), 0);
    BITMAPINFOHEADER expected = pal8;
    // The new format takes its dimensions from the block sent but its colour count from the
    // driver's table. That makes 40 + 2 * 4 = 48 bytes, although 256 entries were sent.
    expected.biClrUsed = 2;
    ASSERT_EQ(VcamGetFormat(block.data(), uint32_t(block.size())), 48u);
    EXPECT_EQ(std::memcmp(block.data(), &expected, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(block.data() + 40, own.data() + 40, 8), 0);

    // Other depths carry no palette of the driver's.
    const BITMAPINFOHEADER rgb555 = Header(16, 8, 16, BI_RGB);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof rgb555, &rgb555), 0);
    EXPECT_EQ(VcamGetFormat(nullptr, 0), 40u);
}

// Works on its own copy of the header, so biSizeImage stays as Header computed it and a case
// differs in the colour count alone.
BITMAPINFOHEADER WithColours(BITMAPINFOHEADER h, DWORD colours) {
    h.biClrUsed = colours;
    return h;
}

BITMAPINFOHEADER WithSizeImage(BITMAPINFOHEADER h, DWORD bytes) {
    h.biSizeImage = bytes;
    return h;
}

// A block shorter than its header promises is refused and changes nothing:
// the colour table of an uncompressed format of 8 bits or fewer must fit
// (biClrUsed entries, 0 meaning all), and a biSizeImage must hold the frame
// with its rows padded to 32-bit words. Only an uncompressed format may
// leave biSizeImage 0.
TEST_F(VcamTest, RefusesABlockShorterThanItsHeaderPromises) {
    struct Case {
        const char *name;
        BITMAPINFOHEADER header;
        size_t colours;  // table entries sent behind the header
        bool accepted;
    };
    const BITMAPINFOHEADER yv12 = Header(4, 2, 12, mmioFOURCC('Y', 'V', '1', '2'));
    // The unpadded sizes fall short because rows are rounded up to 4 bytes. 31 pixels at 24 bits
    // take 96 bytes, so two rows need 192, not 186. 3 at 16 bits take 8, so two need 16, not 12.
    // 30 at 8 bits take 32, so two need 64, not 60. 5 at 4 bits take 4, so three need 12, not 9.
    // The YV12 frame is 4 * 2 * 12 / 8 = 12 bytes, without padding.
    const Case cases[] = {
        {"pal8, whole table", Header(16, 8, 8, BI_RGB), 256, true},
        {"pal8, a table entry short", Header(16, 8, 8, BI_RGB), 255, false},
        {"pal8, bare header", Header(16, 8, 8, BI_RGB), 0, false},
        {"pal8, 16 colours used", WithColours(Header(16, 8, 8, BI_RGB), 16), 16, true},
        {"pal8, 16 used and 15 sent", WithColours(Header(16, 8, 8, BI_RGB), 16), 15, false},
        {"grey4, whole table", Header(5, 3, 4, BI_RGB), 16, true},
        {"grey4, bare header", Header(5, 3, 4, BI_RGB), 0, false},
        {"rgb24, bare header", Header(31, 2, 24, BI_RGB), 0, true},
        {"rgb24 31 wide, padded size", WithSizeImage(Header(31, 2, 24, BI_RGB), 192), 0, true},
        {"rgb24 31 wide, unpadded size", WithSizeImage(Header(31, 2, 24, BI_RGB), 186), 0, false},
        {"rgb24 31 wide, no size", WithSizeImage(Header(31, 2, 24, BI_RGB), 0), 0, true},
        {"rgb555 odd width, unpadded size", WithSizeImage(Header(3, 2, 16, BI_RGB), 12), 0, false},
        {"pal8 30 wide, unpadded size", WithSizeImage(Header(30, 2, 8, BI_RGB), 60), 256, false},
        {"grey4 5 wide, unpadded size", WithSizeImage(Header(5, 3, 4, BI_RGB), 9), 16, false},
        {"yv12, whole size", yv12, 0, true},
        {"yv12, a byte short", WithSizeImage(yv12, 11), 0, false},
        {"yv12, no size", WithSizeImage(yv12, 0), 0, false},
    };
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from a format whose width none of them uses, so a refused block
        // that was adopted anyway would show in biWidth.
        const BITMAPINFOHEADER before = Header(64, 48, 24, BI_RGB);
        VcamSetFormat(&before, sizeof before);
        const std::vector<uint8_t> block = Block(c.header, c.colours);
        EXPECT_EQ(Send(WM_CAP_SET_VIDEOFORMAT, block.size(), block.data()) != 0, c.accepted);
        BITMAPINFOHEADER now{};
        VcamGetFormat(&now, sizeof now);
        // An accepted header must come back as sent. For the 24-bit case without a size this means
        // that biSizeImage stays 0 and is not filled in.
        const BITMAPINFOHEADER &expected = c.accepted ? c.header : before;
        EXPECT_EQ(now.biWidth, expected.biWidth);
        EXPECT_EQ(now.biBitCount, expected.biBitCount);
        EXPECT_EQ(now.biSizeImage, expected.biSizeImage);
    }
}

// A driver's status needs a driver; the user data cannot change while
// capture runs.
TEST_F(VcamTest, StatusNeedsADriverAndUserDataHoldsWhileCapturing) {
    CAPSTATUS status{};
    EXPECT_EQ(Send(WM_CAP_GET_STATUS, sizeof status, &status), 0);
    StartStreaming();
    // StartStreaming has set the user data to the address of g_seen. This attempt must fail, and
    // the frame delivered next shows that the callback still gets the old value.
    EXPECT_EQ(Send(WM_CAP_SET_USER_DATA, 0, reinterpret_cast<const void *>(0x77)), 0);
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    EXPECT_EQ(g_seen.userData, reinterpret_cast<LRESULT>(&g_seen));
    StopStreaming();
    // The same message succeeds once capture has ended, so it was the running capture that refused
    // it before.
    EXPECT_NE(Send(WM_CAP_SET_USER_DATA, 0, reinterpret_cast<const void *>(0x77)), 0);
    EXPECT_EQ(Send(WM_CAP_GET_USER_DATA), 0x77);
}

TEST_F(VcamTest, TheLogKeepsTheMostRecentMessages) {
    constexpr unsigned kLimit = 16384;
    // Sends the values 0 to 16393 in order, so each entry's lParam tells its place. With the read
    // that follows, 16395 messages go to a log of 16384, and the first 11, values 0 to 10, drop
    // out.
    for (unsigned i = 0; i < kLimit + 10; ++i) Send(WM_CAP_SET_USER_DATA, 0, reinterpret_cast<const void *>(i));
    Send(WM_CAP_GET_USER_DATA);
    ASSERT_EQ(VcamLogCount(), kLimit);
    VcamLogEntry entry;
    // The oldest kept is the 12th message sent; the newest has its result.
    ASSERT_TRUE(VcamLogAt(0, &entry));
    EXPECT_EQ(entry.message, UINT(WM_CAP_SET_USER_DATA));
    EXPECT_EQ(entry.lParam, 11);
    ASSERT_TRUE(VcamLogAt(kLimit - 1, &entry));
    EXPECT_EQ(entry.message, UINT(WM_CAP_GET_USER_DATA));
    // The read returns the last value set, 16384 + 9 = 16393.
    EXPECT_EQ(entry.result, LRESULT(kLimit + 9));
    EXPECT_FALSE(VcamLogAt(kLimit, &entry));
}

}  // namespace
