// The virtual capture service as a host sees it: through a capture window's
// messages, with the control interface to set up the driver behind it.
#include "jpeg_frames.h"
#include "picture.h"
#include "vcam.h"
#include "video.h"
#include "y4m_file.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The limit given to VcamDeliver and to the GetTickCount polling loops. It bounds a wait and is no
// pause: a run that works ends far sooner, and a capture that hangs fails an expectation after ten
// seconds.
constexpr unsigned kTimeoutMs = 10000;

// What the stream callback saw, written on the capture thread and read on
// the test's thread after VcamDeliver has returned.
struct Seen {
    // Raised last in RecordingStream, so a count of n means the other fields hold what frame n
    // brought. BusyStream counts here too, without filling the rest.
    unsigned frames = 0;
    LRESULT userData = 0;
    // A copy of the header, not the frame. Its lpData still points into the service's buffer, so
    // the tests compare the pointer's value and take the pixels from `bytes`.
    VIDEOHDR header{};
    // The whole buffer of dwBufferLength bytes, even when dwBytesUsed is smaller. An unreadable
    // frame leaves what the frame before it put here.
    std::vector<uint8_t> bytes;
    MEMORY_BASIC_INFORMATION memory{};
};
// Global because the stream callback receives just a window and a header. Its address also serves
// as the user data that StartStreaming hands to the window, which lets a test recognise the
// answer. Clear it before a capture whose counts matter.
Seen g_seen;

// Like a driver's: asks the window for its user data, across threads.
LRESULT CALLBACK RecordingStream(HWND window, VIDEOHDR *header) {
    // The window belongs to the test's thread, so this call blocks the capture thread until that
    // thread serves sent messages. A test that streams with this callback must therefore keep
    // serving them, as DrainingYield and StopStreaming do.
    g_seen.userData = SendMessageA(window, WM_CAP_GET_USER_DATA, 0, 0);
    g_seen.header = *header;
    // Asks for the page protection without touching the memory, which works for a range that would
    // fault when read.
    VirtualQuery(header->lpData, &g_seen.memory, sizeof g_seen.memory);
    // Reading a PAGE_NOACCESS range would raise an access violation on the capture thread, so such
    // a frame is recorded by its header and memory information alone.
    if (g_seen.memory.Protect != PAGE_NOACCESS)
        g_seen.bytes.assign(header->lpData, header->lpData + header->dwBufferLength);
    ++g_seen.frames;
    return 1;
}

// Empties the message queue of the thread that calls it. PeekMessage also lets messages sent from
// other threads through. Any answer but zero lets capture go on; see StoppingYield for the other
// case.
LRESULT CALLBACK DrainingYield(HWND) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    return 1;
}

// Zero is the answer that asks the service to end the capture, which YieldReturningZeroEndsCapture
// relies on.
LRESULT CALLBACK StoppingYield(HWND) { return 0; }

// Builds a header with biClrUsed 0 and a biSizeImage that fits the frame. Pass a positive height,
// since the size is computed from it; a test that wants a top-down bitmap changes biHeight
// afterwards and so keeps the right size.
BITMAPINFOHEADER Header(int width, int height, WORD bits, DWORD compression) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = compression;
    // Rows of uncompressed formats are padded to 32-bit words, the others are counted without
    // padding. At 31 x 2 and 24 bits a row has 93 bytes, padded to 96, which gives 192; a 20 x 10
    // frame of 12 bits gives 20 * 10 * 12 / 8 = 300.
    h.biSizeImage = compression == BI_RGB ? DWORD(vcam::DibRowBytes(width, bits) * uint64_t(height))
                                          : DWORD(width * height * bits / 8);
    return h;
}

// The header followed by `colours` entries of a colour table.
std::vector<uint8_t> Block(const BITMAPINFOHEADER &header, size_t colours, uint8_t fill = 0) {
    // A header of 40 bytes and 4 bytes an entry: 256 colours make a block of 1064. The fill
    // reaches the header too, but the copy below writes over it there, so it shows in the table
    // alone.
    std::vector<uint8_t> block(sizeof header + colours * sizeof(RGBQUAD), fill);
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

// An uncompressed format of 8 bits or fewer carries its whole table.
std::vector<uint8_t> WholeBlock(const BITMAPINFOHEADER &header) {
    // 8 bits give 256 entries and 4 bits give 16; deeper or compressed formats get the bare
    // header. biClrUsed is not looked at, so this suits headers that leave it 0, meaning the whole
    // table.
    return Block(header, header.biCompression == BI_RGB && header.biBitCount <= 8 ? 1u << header.biBitCount : 0);
}

// Gives each test a fresh service, a parent and a capture window made on the test's own thread.
// Messages sent through Send thus run directly on that thread, while the stream callbacks run on
// the capture thread. No driver is connected yet; a test does that itself or through
// StartStreaming.
class VcamTest : public testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the window is made, so the service's counts and log start with
        // this test: one window created, and no message logged by the set-up.
        VcamReset();
        g_seen = Seen{};
        parent_ = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        // WS_CHILD needs a parent, hence the plain window made first.
        window_ = capCreateCaptureWindowA("capture", WS_CHILD, 0, 0, 320, 240, parent_, 0);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        // A test that destroyed the window itself has set window_ to null, which keeps it from
        // being destroyed twice. Destroying the window also ends a capture that a failed test left
        // running.
        if (window_) DestroyWindow(window_);
        DestroyWindow(parent_);
        VcamStats stats;
        VcamGetStats(&stats);
        // Checked after both windows are gone, so every test also proves that its capture and its
        // windows were given back.
        EXPECT_EQ(stats.capturing, 0u);
        EXPECT_EQ(stats.windowsAlive, 0u);
    }
    // A new capture window in place of the current one: it starts from the
    // settings VcamSetSequence gave.
    void NewWindow() {
        // The old window goes first, so the count of living windows stays at one. The new one has
        // no driver: connect again before sending it driver messages. An ASSERT that fails in here
        // leaves this helper, not the test that called it.
        if (window_) DestroyWindow(window_);
        window_ = capCreateCaptureWindowA("capture", WS_CHILD, 0, 0, 320, 240, parent_, 0);
        ASSERT_NE(window_, nullptr);
    }
    // A new window whose capture delivers a frame every `micros`, when free-running.
    void NewWindowWithPeriod(DWORD micros) {
        CAPTUREPARMS parms;
        // Takes the current start settings and changes the period alone. The new window is what
        // makes it count, because a window already there keeps the settings it started with.
        VcamGetSequence(&parms);
        parms.dwRequestMicroSecPerFrame = micros;
        VcamSetSequence(&parms);
        NewWindow();
    }
    // The pointer form lets one helper pass blocks, callback addresses and plain numbers cast to
    // pointers. It is const for the callers' convenience: messages such as WM_CAP_GET_STATUS do
    // write through it.
    LRESULT Send(UINT message, WPARAM wParam = 0, const void *lParam = nullptr) {
        return SendMessageA(window_, message, wParam, reinterpret_cast<LPARAM>(lParam));
    }
    // Needs a connected driver, or the expectation fails. The status then stays zeroed, so a loop
    // waiting for fCapturingNow to drop ends and does not spin on a status it cannot read.
    CAPSTATUS Status() {
        CAPSTATUS status{};
        EXPECT_NE(Send(WM_CAP_GET_STATUS, sizeof status, &status), 0);
        return status;
    }
    // Connects and starts streaming with the recording callbacks.
    void StartStreaming(WPARAM driver = 0) {
        // The order matters: user data and callbacks are refused once capture runs, so they are
        // set before WM_CAP_SEQUENCE_NOFILE. Connecting a driver that is already connected is fine
        // here and keeps the format and sequence settings a test has sent before.
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, driver), 0);
        Send(WM_CAP_SET_USER_DATA, 0, &g_seen);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<const void *>(RecordingStream)), 0);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_YIELD, 0, reinterpret_cast<const void *>(DrainingYield)), 0);
        // The message returns while the capture goes on in its own thread, so the caller can go
        // straight on to VcamDeliver.
        ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    }
    // The session's way to stop: abort, then pump and ask until capture ends.
    void StopStreaming() {
        // Expects a capture to be running, since an abort with nothing to stop answers 0.
        EXPECT_NE(Send(WM_CAP_ABORT), 0);
        MSG msg;
        // The capture thread may be inside a SendMessage to this thread, as RecordingStream is
        // once per frame. Waiting without pumping would leave both threads waiting for each other.
        // The status is asked after each round, so the loop runs at least once.
        do {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        } while (Status().fCapturingNow);
    }

    HWND parent_ = nullptr;
    // Null means there is no capture window. A test that destroys the window must clear this, for
    // TearDown, NewWindow and later sends to know.
    HWND window_ = nullptr;
};

TEST_F(VcamTest, ConnectsOnlyDriversBelowTheCount) {
    struct Case {
        unsigned count;
        WPARAM index;
        bool connects;
    };
    // Indexes count from 0, so with 3 drivers index 2 is the last to connect and 3 is refused.
    // With no drivers even index 0 is refused.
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
        // Checks the answer and also leaves the window without a driver, so that the next row's
        // connected count starts from zero.
        EXPECT_EQ(Send(WM_CAP_DRIVER_DISCONNECT) != 0, c.connects);
    }
}

TEST_F(VcamTest, ReportsAndAdoptsTheVideoFormat) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    BITMAPINFOHEADER reported{};
    // Without a buffer the message answers the size it needs, 40 bytes for a format with no colour
    // table. A host asks this first and then reads with a buffer of that size.
    ASSERT_EQ(Send(WM_CAP_GET_VIDEOFORMAT), LRESULT(sizeof reported));
    ASSERT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof reported, &reported), 0);
    const BITMAPINFOHEADER defaults = Header(320, 240, 24, BI_RGB);
    EXPECT_EQ(std::memcmp(&reported, &defaults, sizeof defaults), 0);

    // A format is adopted whole, with what follows its header.
    std::vector<uint8_t> block = Block(Header(160, 120, 16, BI_RGB), 3);
    // Gives the 12 bytes behind the header distinct values, 40 * 7 = 280 wrapping to 24 for the
    // first, so that a table that was lost, shifted or cut would show.
    for (size_t i = sizeof(BITMAPINFOHEADER); i < block.size(); ++i) block[i] = uint8_t(i * 7);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, block.size(), block.data()), 0);
    // Eight bytes longer than the 52-byte block and filled with a marker. The last byte must still
    // be 0xEE afterwards, which shows the copy does not run to the end of the buffer it was
    // offered.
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
    // Another size in the first field marks another kind of header. The block sent is full length
    // here, so it is the header size alone that gets it refused.
    other.biSize = sizeof(BITMAPCOREHEADER);
    EXPECT_EQ(Send(WM_CAP_SET_VIDEOFORMAT, sizeof other, &other), 0);
    // Still 52 bytes, the adopted block; a bare header taken from either refused message would
    // make it 40.
    EXPECT_EQ(VcamGetFormat(nullptr, 0), block.size());

    // The log keeps what was sent.
    VcamLogEntry entry;
    bool found = false;
    for (unsigned i = 0; VcamLogAt(i, &entry); ++i) {
        // The log also holds the two refused formats, which answered 0. Skipping those leaves the
        // one that was adopted to compare.
        if (entry.message != WM_CAP_SET_VIDEOFORMAT || entry.result == 0) continue;
        found = true;
        EXPECT_EQ(entry.dataSize, block.size());
        EXPECT_EQ(std::memcmp(entry.data, block.data(), block.size()), 0);
    }
    // Guards against a log without such an entry, for which the loop would check nothing and pass.
    EXPECT_TRUE(found);
}

// Avicap's documented defaults, with audio hardware present.
CAPTUREPARMS DocumentedDefaults() {
    // Fields not named here are zero. The tests compare the whole structure byte by byte, so a
    // difference in one of those fails as well. 66667 microseconds a frame is 15 frames a second.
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

TEST_F(VcamTest, ReportsAndAdoptsTheSequenceSettingsOfEachWindow) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    CAPTUREPARMS parms{};
    ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, &parms), 0);
    const CAPTUREPARMS defaults = DocumentedDefaults();
    EXPECT_EQ(std::memcmp(&parms, &defaults, sizeof parms), 0);

    // Three fields at different places are changed, so the comparison below needs more than the
    // first field to be carried over. These values are sent again to another window further down.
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
        // The pass beside the living window has to come first, since the second one destroys it.
        // window_ stays null until NewWindow fills it again.
        if (destroyFirst) {
            DestroyWindow(window_);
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
    // The start settings themselves must be untouched too, not just the windows made from them.
    CAPTUREPARMS start{};
    VcamGetSequence(&start);
    EXPECT_EQ(std::memcmp(&start, &defaults, sizeof start), 0);
    // VcamSetSequence changes what windows made afterwards start from.
    CAPTUREPARMS changed = defaults;
    changed.wTimeLimit = 7;
    VcamSetSequence(&changed);
    NewWindow();
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof adopted, &adopted), 0);
    EXPECT_EQ(std::memcmp(&adopted, &changed, sizeof adopted), 0);
    // The new window holds the settings with the time limit; sending the earlier ones again puts
    // 33333 into its first field for the short read below.
    ASSERT_NE(Send(WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, &parms), 0);

    // A shorter block reads and writes only its own length.
    CAPTUREPARMS shortRead;
    // A marker that no setting has. Asking for 4 bytes must fill dwRequestMicroSecPerFrame alone,
    // so the next field keeps 0xEEEEEEEE.
    std::memset(&shortRead, 0xEE, sizeof shortRead);
    ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof(DWORD), &shortRead), 0);
    EXPECT_EQ(shortRead.dwRequestMicroSecPerFrame, 33333u);
    EXPECT_EQ(shortRead.fMakeUserHitOKToCapture, WINBOOL(0xEEEEEEEE));
}

TEST_F(VcamTest, EachFailureBitFailsItsOperationAndChangesNothing) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    CAPTUREPARMS parms{};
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
    // Each row runs twice: first with its own failure bit set, when the message must answer 0 and
    // leave data, format and settings as they were, then with the other bits set instead, when it
    // must succeed.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "failure " << c.failure);
        CAPTUREPARMS sequenceBefore, sequenceAfter;
        ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof sequenceBefore, &sequenceBefore), 0);
        // Asks for the length without a buffer first, then reads into a vector of that size.
        std::vector<uint8_t> formatBefore(VcamGetFormat(nullptr, 0));
        VcamGetFormat(formatBefore.data(), uint32_t(formatBefore.size()));
        // A copy of the caller's block, to show afterwards that the failed message wrote nothing
        // into it. Rows without data have a null pointer and length 0, which makes an empty range
        // here and in the comparison.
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
        // This row's second send did start a capture, which must end before the next row expects
        // none to be running.
        if (c.message == WM_CAP_SEQUENCE_NOFILE) StopStreaming();
    }

    // A refused window is not counted as created: both counts below still stand for the one from
    // SetUp.
    VcamSetFailures(VcamFailCreateWindow);
    EXPECT_EQ(capCreateCaptureWindowA("refused", WS_CHILD, 0, 0, 8, 8, parent_, 0), nullptr);
    VcamStats stats;
    VcamGetStats(&stats);
    EXPECT_EQ(stats.windowsCreated, 1u);
    EXPECT_EQ(stats.windowsAlive, 1u);
}

TEST_F(VcamTest, SecondFormatReadFails) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    VcamSetFailures(VcamFailSecondGetFormat);
    BITMAPINFOHEADER format{};
    // Asking for the size is not a read and does not use up the one that succeeds. The first read
    // with a buffer works, the second and those after it fail.
    EXPECT_NE(Send(WM_CAP_GET_VIDEOFORMAT), 0);
    EXPECT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof format, &format), 0);
    EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT, sizeof format, &format), 0);
    EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT, sizeof format, &format), 0);
}

TEST_F(VcamTest, LockStepDeliversFramesToACallbackThatAsksTheWindow) {
    // Twelve bytes of buffer of which ten count as used. The two lengths differ so that mixing up
    // dwBufferLength and dwBytesUsed in the header would be seen.
    const uint8_t frame[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    VcamSetFrame(frame, sizeof frame, 10);
    StartStreaming();
    EXPECT_TRUE(Status().fCapturingNow);
    EXPECT_EQ(VcamDeliver(3, kTimeoutMs), 3u);
    EXPECT_EQ(g_seen.frames, 3u);
    EXPECT_EQ(g_seen.userData, reinterpret_cast<LRESULT>(&g_seen));
    EXPECT_EQ(g_seen.bytes, std::vector<uint8_t>(frame, frame + sizeof frame));
    // The service streams from memory of its own, so the callback must not be given the test's
    // array.
    EXPECT_NE(g_seen.header.lpData, frame);
    EXPECT_EQ(g_seen.header.dwBufferLength, sizeof frame);
    EXPECT_EQ(g_seen.header.dwBytesUsed, 10u);
    EXPECT_EQ(g_seen.header.dwFlags, DWORD(VHDR_DONE | VHDR_KEYFRAME));
    EXPECT_EQ(Status().dwCurrentVideoFrame, 3u);
    EXPECT_EQ(Status().dwCurrentVideoFramesDropped, 0u);
    VcamStats stats;
    VcamGetStats(&stats);
    EXPECT_EQ(stats.framesDelivered, 3u);
    EXPECT_GE(stats.yieldCalls, 3u);
    EXPECT_EQ(stats.streamCallbackSet, 1u);
    // Callbacks stay as they are while capture runs.
    EXPECT_EQ(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM), 0);
    EXPECT_EQ(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    StopStreaming();
    // With no capture there is nothing to deliver, so the answer is 0 and the callback's count
    // stays where it was.
    EXPECT_EQ(VcamDeliver(1, kTimeoutMs), 0u);
    EXPECT_EQ(g_seen.frames, 3u);
}

TEST_F(VcamTest, DefaultFrameFollowsTheFormat) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    const BITMAPINFOHEADER yv12 = Header(32, 16, 12, mmioFOURCC('Y', 'V', '1', '2'));
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof yv12, &yv12), 0);
    // This connects a second time. The format just set has to outlast that, or the frame below
    // would not have 32 * 16 * 12 / 8 = 768 bytes.
    StartStreaming();
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    EXPECT_EQ(g_seen.bytes, std::vector<uint8_t>(32 * 16 * 12 / 8, 0));
    EXPECT_EQ(g_seen.header.dwBytesUsed, 32u * 16 * 12 / 8);
    StopStreaming();
}

TEST_F(VcamTest, AbortReturnsAtOnceAndStatusReportsUntilTheThreadEnds) {
    StartStreaming();
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    StopStreaming();
    VcamStats stats;
    VcamGetStats(&stats);
    EXPECT_EQ(stats.capturing, 0u);
    // The capture has ended, so there is nothing left to abort.
    EXPECT_EQ(Send(WM_CAP_ABORT), 0);
    // Callbacks can be switched off again, and capture restarts.
    EXPECT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM), 0);
    // A null address takes a callback away. The capture that follows then runs with neither
    // callback, and StopStreaming has to end it all the same.
    EXPECT_NE(Send(WM_CAP_SET_CALLBACK_YIELD), 0);
    EXPECT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    StopStreaming();
}

TEST_F(VcamTest, YieldReturningZeroEndsCapture) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    ASSERT_NE(Send(WM_CAP_SET_CALLBACK_YIELD, 0, reinterpret_cast<const void *>(StoppingYield)), 0);
    ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    // Plain polling is enough here: the one callback set does not ask the window anything, so no
    // message from it waits for this thread.
    while (Status().fCapturingNow) {
    }
    EXPECT_EQ(VcamDeliver(1, kTimeoutMs), 0u);
}

// Whether the capture thread waits for the next frame (lock-step) or is
// blocked in a SendMessage to the host's thread (free-running, no pause),
// destroying the window or disconnecting stops it without a deadlock.
TEST_F(VcamTest, DestroyingOrDisconnectingStopsCapture) {
    // The period given here is a start setting, so it also holds for the windows the loop makes
    // after a destroy.
    NewWindowWithPeriod(0);
    for (bool freeRunning : {false, true}) {
        for (bool destroy : {false, true}) {
            SCOPED_TRACE(testing::Message() << (freeRunning ? "free-running " : "lock-step ")
                                            << (destroy ? "destroy" : "disconnect"));
            // A destroy pass leaves no window, so the free-running disconnect pass begins by
            // making one; a disconnect pass keeps its window, and StartStreaming connects it
            // again.
            if (!window_) window_ = capCreateCaptureWindowA("capture", WS_CHILD, 0, 0, 320, 240, parent_, 0);
            ASSERT_NE(window_, nullptr);
            VcamSetFreeRunning(freeRunning);
            StartStreaming();
            // Two frames have passed when this returns, so the capture thread is surely up and at
            // work when it is stopped.
            ASSERT_EQ(VcamDeliver(2, kTimeoutMs), 2u);
            if (destroy) {
                EXPECT_TRUE(DestroyWindow(window_));
                // Tells the next pass to make a window, and TearDown that there is none left to
                // destroy.
                window_ = nullptr;
            } else {
                EXPECT_NE(Send(WM_CAP_DRIVER_DISCONNECT), 0);
                CAPSTATUS status{};
                EXPECT_EQ(Send(WM_CAP_GET_STATUS, sizeof status, &status), 0) << "no driver, no status";
            }
            VcamStats stats;
            VcamGetStats(&stats);
            // Read straight after the call, with no waiting: destroying or disconnecting must not
            // return before the capture has ended.
            EXPECT_EQ(stats.capturing, 0u);
            EXPECT_EQ(stats.connected, 0u);
        }
    }
    VcamStats stats;
    VcamGetStats(&stats);
    // The last pass destroyed its window, and the callbacks set on it must be gone from the
    // service's state as well.
    EXPECT_EQ(stats.streamCallbackSet, 0u);
    EXPECT_EQ(stats.yieldCallbackSet, 0u);
}

TEST_F(VcamTest, AWindowsThreadEndingEndsItsCapture) {
    for (bool freeRunning : {false, true}) {
        SCOPED_TRACE(freeRunning ? "free-running" : "lock-step");
        VcamSetFreeRunning(freeRunning);
        // A window belongs to the thread that made it. This one starts a capture and then simply
        // returns, without abort, disconnect or DestroyWindow.
        std::thread owner([] {
            HWND parent = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                                          nullptr, nullptr);
            HWND window = capCreateCaptureWindowA("capture", WS_CHILD, 0, 0, 320, 240, parent, 0);
            ASSERT_NE(window, nullptr);
            ASSERT_NE(SendMessageA(window, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
            ASSERT_NE(SendMessageA(window, WM_CAP_SEQUENCE_NOFILE, 0, 0), 0);
        });
        owner.join();
        // The system destroyed the thread's windows, and the capture
        // window's driver and capture went with it.
        VcamStats stats{};
        // Polls, so that a clean-up which ends a little after the join still counts. Subtracting
        // the start from GetTickCount in unsigned arithmetic stays right when the counter wraps.
        const DWORD start = GetTickCount();
        do {
            Sleep(1);
            VcamGetStats(&stats);
        } while ((stats.capturing || stats.connected || stats.windowsAlive > 1) && GetTickCount() - start < kTimeoutMs);
        EXPECT_EQ(stats.capturing, 0u);
        EXPECT_EQ(stats.connected, 0u);
        EXPECT_EQ(stats.windowsAlive, 1u) << "only this thread's own capture window is left";
    }
}

TEST_F(VcamTest, FaultingFrameIsAnInaccessibleRange) {
    std::vector<uint8_t> frame(5000, 0x55);
    // The range must be unreadable and still described truthfully: its header gives the lengths
    // 5000 and 4000 as for an ordinary frame, and the region covers whole pages, so it is at least
    // as large as the frame.
    VcamSetFrame(frame.data(), uint32_t(frame.size()), 4000);
    VcamSetFaultingFrame(1);
    StartStreaming();
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    EXPECT_EQ(g_seen.memory.State, DWORD(MEM_COMMIT));
    EXPECT_EQ(g_seen.memory.Protect, DWORD(PAGE_NOACCESS));
    EXPECT_GE(g_seen.memory.RegionSize, frame.size());
    EXPECT_EQ(g_seen.header.dwBufferLength, frame.size());
    EXPECT_EQ(g_seen.header.dwBytesUsed, 4000u);
    // Taken back while the capture runs, and the very next frame is readable. `bytes` was empty
    // until then, because RecordingStream does not copy an inaccessible frame.
    VcamSetFaultingFrame(0);
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    EXPECT_EQ(g_seen.bytes, frame);
    StopStreaming();
}

TEST_F(VcamTest, FreeRunningDeliversWithoutBeingAsked) {
    NewWindowWithPeriod(1000);
    VcamSetFreeRunning(1);
    StartStreaming();
    EXPECT_EQ(VcamDeliver(5, kTimeoutMs), 5u);
    // The callback's count is read after the stop, when the capture thread no longer writes it.
    // Further frames may have arrived since the five were seen, hence at least 5.
    StopStreaming();
    EXPECT_GE(g_seen.frames, 5u);
}

TEST_F(VcamTest, LogsEveryCaptureMessageInOrder) {
    // Sent without a driver: user data belongs to the window and is accepted, while the status
    // needs a driver and answers 0. Refused messages are logged like the others.
    Send(WM_CAP_SET_USER_DATA, 0, reinterpret_cast<const void *>(0x1234));
    Send(WM_CAP_GET_USER_DATA);
    Send(WM_CAP_GET_STATUS, sizeof(CAPSTATUS), nullptr);
    ASSERT_EQ(VcamLogCount(), 3u);
    VcamLogEntry entry;
    ASSERT_TRUE(VcamLogAt(0, &entry));
    EXPECT_EQ(entry.message, UINT(WM_CAP_SET_USER_DATA));
    EXPECT_EQ(entry.lParam, 0x1234);
    EXPECT_EQ(entry.result, 1);
    // The user data is a number, not a pointer to a block, so what the log keeps as the message's
    // data is the lParam value itself.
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
    EXPECT_FALSE(VcamLogAt(3, &entry));
    VcamReset();
    EXPECT_EQ(VcamLogCount(), 0u);
}

}  // namespace

// The picture sources, drawn per frame in the format the driver was set to.

// A picture in which every row and column differs from its mirror image.
vcam::Picture Gradient(int width, int height) {
    vcam::Picture p{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *px = &p.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // Runs from 0 at the left edge to 255 at the right: at 40 wide, column 1 has 255 / 39
            // = 6. Width and height must be at least 2, or these lines divide by zero.
            px[0] = uint8_t(x * 255 / (width - 1));
            px[1] = uint8_t(y * 255 / (height - 1));
            // Wraps past 255 on purpose of the cast: x 39 and y 29 give 650 * 5 = 3250, stored as
            // 178. Neighbouring pixels thus differ more than in the two smooth channels.
            px[2] = uint8_t((x * 7 + y * 13) * 5);
        }
    return p;
}

std::string TempPath(const char *name) {
    // GetTempPathA ends its path with a backslash, so the name can be appended directly. The tests
    // give fixed names, which means a later run writes over the files of an earlier one.
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + name;
}

std::string WritePicture(const char *name, const vcam::Picture &p) {
    const std::string path = TempPath(name);
    // The last argument is the length of a row, here without padding. EXPECT is used because
    // ASSERT cannot leave a function that returns a value.
    EXPECT_NE(stbi_write_png(path.c_str(), p.width, p.height, 3, p.rgb.data(), p.width * 3), 0);
    return path;
}

// An 8-bit driver keeps its own palette whatever table comes with the
// format: the camera's 256 colours, or the table of its current 8-bit format.
TEST_F(VcamTest, AnEightBitFormatKeepsTheDriversPalette) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    const BITMAPINFOHEADER pal8 = Header(16, 8, 8, BI_RGB);
    // The table sent is filled with 0x11 so that it cannot be mistaken for the palette the driver
    // is to keep.
    const std::vector<uint8_t> sent = Block(pal8, 256, 0x11);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sent.size(), sent.data()), 0);
    std::vector<uint8_t> block(2000);
    // 40 bytes of header and 256 entries of 4 bytes. The buffer is larger than that, so a longer
    // format would be noticed by its length.
    ASSERT_EQ(VcamGetFormat(block.data(), uint32_t(block.size())), 1064u);
    EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT), 1064);
    EXPECT_EQ(std::memcmp(block.data(), &pal8, sizeof pal8), 0);
    EXPECT_EQ(std::memcmp(block.data() + 40, vcam::CameraPalette(), 1024), 0);

    BITMAPINFOHEADER ownHeader = Header(8, 8, 8, BI_RGB);
    // A format of two colours set from the driver's side, 48 bytes long, whose table bytes hold
    // their own offsets. When the host then sends 256 colours, the driver takes the size but keeps
    // these two entries and reports biClrUsed 2.
    ownHeader.biClrUsed = 2;
    std::vector<uint8_t> own = Block(ownHeader, 2);
    for (size_t i = 40; i < own.size(); ++i) own[i] = uint8_t(i);
    VcamSetFormat(own.data(), uint32_t(own.size()));
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sent.size(), sent.data()), 0);
    BITMAPINFOHEADER expected = pal8;
    expected.biClrUsed = 2;
    ASSERT_EQ(VcamGetFormat(block.data(), uint32_t(block.size())), 48u);
    EXPECT_EQ(std::memcmp(block.data(), &expected, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(block.data() + 40, own.data() + 40, 8), 0);

    // Other depths carry no palette of the driver's.
    const BITMAPINFOHEADER rgb555 = Header(16, 8, 16, BI_RGB);
    // Going to 16 bits must drop the table, which leaves the bare 40-byte header.
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof rgb555, &rgb555), 0);
    EXPECT_EQ(VcamGetFormat(nullptr, 0), 40u);
}

BITMAPINFOHEADER WithColours(BITMAPINFOHEADER h, DWORD colours) {
    h.biClrUsed = colours;
    return h;
}

// The header is taken by value, so a row of the case table can be derived from another header
// without changing it.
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
    // The size rows hinge on padding. 31 pixels of 24 bits need 93 bytes, padded to 96, so two
    // rows take 192 and 186 is refused. 3 pixels of 16 bits pad from 6 to 8, 30 of 8 bits to 32,
    // and 5 of 4 bits from 3 to 4, which makes 16, 64 and 12 bytes where 12, 60 and 9 are offered.
    // YV12 at 4 x 2 takes 4 * 2 * 12 / 8 = 12.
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
        const BITMAPINFOHEADER before = Header(64, 48, 24, BI_RGB);
        // Every row starts from the same format, whose width no row uses, so a refused block that
        // was adopted after all would show in the width.
        VcamSetFormat(&before, sizeof before);
        const std::vector<uint8_t> block = Block(c.header, c.colours);
        EXPECT_EQ(Send(WM_CAP_SET_VIDEOFORMAT, block.size(), block.data()) != 0, c.accepted);
        BITMAPINFOHEADER now{};
        VcamGetFormat(&now, sizeof now);
        const BITMAPINFOHEADER &expected = c.accepted ? c.header : before;
        EXPECT_EQ(now.biWidth, expected.biWidth);
        EXPECT_EQ(now.biBitCount, expected.biBitCount);
        EXPECT_EQ(now.biSizeImage, expected.biSizeImage);
    }
}

struct EncodingCase {
    const char *name;
    BITMAPINFOHEADER header;
    int32_t format;  // what the frame is encoded as; 0 for zeros
    // The frame's size with padded rows, expected as the length of the buffer and as dwBytesUsed.
    // It is written out here and not taken from the header, because one row leaves biSizeImage at
    // 0.
    uint32_t bytes;
    bool topDown;
};

TEST_F(VcamTest, PictureIsStreamedInTheFormatsEncoding) {
    const vcam::Picture source = Gradient(40, 30);
    const std::string path = WritePicture("vcam_gradient.png", source);
    BITMAPINFOHEADER noSize = Header(20, 10, 16, BI_RGB);
    // The service then has to work out the frame's size itself: 20 pixels of 2 bytes in 10 rows
    // are 400.
    noSize.biSizeImage = 0;
    BITMAPINFOHEADER topDown = Header(20, 10, 24, BI_RGB);
    topDown.biHeight = -10;
    // Bytes follow from the padded row times 10 rows: grey4 has 10 bytes a row at 20 wide, padded
    // to 12, and 16 at 31 wide. rgb32 is accepted as a format but has no encoding, so its frame is
    // 800 zeros.
    const EncodingCase cases[] = {
        {"pal8", Header(20, 10, 8, BI_RGB), 1, 200, false},
        {"rgb555", Header(20, 10, 16, BI_RGB), 2, 400, false},
        {"rgb24", Header(20, 10, 24, BI_RGB), 6, 600, false},
        {"grey4", Header(20, 10, 4, BI_RGB), 11, 120, false},
        {"pal8 30 wide", Header(30, 10, 8, BI_RGB), 1, 320, false},
        {"rgb555 31 wide", Header(31, 10, 16, BI_RGB), 2, 640, false},
        {"rgb24 31 wide", Header(31, 10, 24, BI_RGB), 6, 960, false},
        {"grey4 31 wide", Header(31, 10, 4, BI_RGB), 11, 160, false},
        {"yv12", Header(20, 10, 12, mmioFOURCC('Y', 'V', '1', '2')), 8, 300, false},
        {"i420", Header(20, 10, 12, mmioFOURCC('I', '4', '2', '0')), 9, 300, false},
        {"iyuv", Header(20, 10, 12, mmioFOURCC('I', 'Y', 'U', 'V')), 10, 300, false},
        {"rgb24 top-down", topDown, 6, 600, true},
        {"rgb555 without biSizeImage", noSize, 2, 400, false},
        {"rgb32", Header(20, 10, 32, BI_RGB), 0, 800, false},
    };
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    ASSERT_EQ(VcamUsePicture(path.c_str()), 1);
    for (const EncodingCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The 8-bit and 4-bit rows are refused without their colour table, so the block is sent
        // with it.
        const std::vector<uint8_t> block = WholeBlock(c.header);
        ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, block.size(), block.data()), 0);
        g_seen = Seen{};
        StartStreaming();
        ASSERT_EQ(VcamDeliver(2, kTimeoutMs), 2u);
        StopStreaming();
        const int width = c.header.biWidth;
        const size_t rowRgb = size_t(width) * 3;
        // The height is a plain 10 because every row of the table has that many lines, and the
        // top-down one gives it as -10.
        vcam::Picture picture = vcam::LoadPicture(path, width, 10);
        ASSERT_EQ(picture.rgb.size(), rowRgb * 10);
        // EncodeFrame writes bitmaps bottom-up, so an upside-down picture gives the bytes of the
        // top-down one.
        if (c.topDown) {
            // The device-independent bitmap's first row is then the top row.
            vcam::Picture flipped = picture;
            for (int y = 0; y < 10; ++y)
                std::copy_n(&picture.rgb[size_t(9 - y) * rowRgb], rowRgb, &flipped.rgb[size_t(y) * rowRgb]);
            picture = flipped;
        }
        std::vector<uint8_t> expected(c.bytes, 0);
        if (c.format) vcam::EncodeFrame(picture, c.format, c.bytes, expected);
        EXPECT_EQ(g_seen.bytes, expected);
        EXPECT_EQ(g_seen.header.dwBytesUsed, c.bytes);
        // Bitmap rows end in padding that holds the marker.
        if (c.format && c.header.biCompression == BI_RGB) {
            const size_t stride = size_t(vcam::DibRowBytes(width, c.header.biBitCount));
            // Rounds a row's bits up to whole bytes. At 31 wide rgb24 uses 93 of 96 bytes and
            // leaves three to check; grey4 uses all 16 and leaves none.
            const size_t used = (size_t(width) * c.header.biBitCount + 7) / 8;
            // The size is part of the loop's condition because the comparison above is an EXPECT:
            // after a failure there, the shorter buffer must not be read past its end.
            for (size_t row = 0; row < 10 && g_seen.bytes.size() == c.bytes; ++row)
                for (size_t i = used; i < stride; ++i)
                    EXPECT_EQ(g_seen.bytes[row * stride + i], vcam::kRowPadding) << "row " << row << " byte " << i;
        }
    }
}

TEST_F(VcamTest, TestPatternMovesWithTheFramesProduced) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    const BITMAPINFOHEADER rgb24 = Header(64, 48, 24, BI_RGB);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof rgb24, &rgb24), 0);
    VcamUseTestPattern();
    StartStreaming();
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t n = 0; n < 3; ++n) {
        // One frame at a time, because the callback keeps just the last one. Frame n must be the
        // pattern drawn for n, counted from 0, so the count of frames produced is n + 1
        // afterwards.
        ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
        EXPECT_EQ(VcamFramesProduced(), n + 1);
        std::vector<uint8_t> expected;
        vcam::EncodeFrame(vcam::MakeTestPattern(64, 48, n), 6, rgb24.biSizeImage, expected);
        EXPECT_EQ(g_seen.bytes, expected) << "frame " << n;
        frames.push_back(g_seen.bytes);
    }
    StopStreaming();
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
}

TEST_F(VcamTest, UnreadablePictureIsRefusedAndChangesNothing) {
    const std::string text = TempPath("vcam_not_a_picture.png");
    FILE *f = std::fopen(text.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    EXPECT_EQ(VcamUsePicture(TempPath("vcam_missing.png").c_str()), 0);
    EXPECT_EQ(VcamUsePicture(text.c_str()), 0);
    EXPECT_EQ(VcamUsePicture(nullptr), 0);
    const uint8_t frame[] = {9, 8, 7};
    VcamSetFrame(frame, sizeof frame, 3);
    // Refused after a frame was set by hand. The three bytes must still be what is streamed below,
    // so a refusal leaves the earlier source in place.
    EXPECT_EQ(VcamUsePicture(text.c_str()), 0);
    StartStreaming();
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    StopStreaming();
    EXPECT_EQ(g_seen.bytes, std::vector<uint8_t>(frame, frame + 3));
}

// What VcamRefusal says now.
std::string Refusal() {
    // Long enough for the messages expected here. The service may have more to say and then
    // returns the full length, which this helper ignores.
    char text[256];
    VcamRefusal(text, sizeof text);
    return text;
}

TEST_F(VcamTest, RefusedPicturesSayWhy) {
    const std::string text = TempPath("vcam_not_a_picture.png");
    FILE *f = std::fopen(text.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    // One pixel more than the 8192 a side that are allowed.
    const std::string wide = WritePicture("vcam_wide.png", Gradient(8193, 2));
    struct Case {
        std::string path;
        const char *says;
    };
    const Case cases[] = {
        {TempPath("vcam_missing.png"), "not found"},
        {text, "not a PNG or JPEG file ("},
        {wide, "too large (8193 x 2, at most 8192 a side)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(VcamUsePicture(c.path.c_str()), 0);
        // Searching backwards from position 0 can match at the start alone, so this asks whether
        // the text begins with what is expected. What follows, such as the reason in brackets, is
        // left open.
        EXPECT_EQ(Refusal().rfind(c.says, 0), 0u) << Refusal();
    }
    const std::string fine = WritePicture("vcam_fine.png", Gradient(8, 8));
    EXPECT_EQ(VcamUsePicture(fine.c_str()), 1);
    // A picture that is accepted clears the reason of the refusal before it.
    EXPECT_EQ(Refusal(), "");
    // The full length, when the text is cut to the room given.
    EXPECT_EQ(VcamUsePicture(wide.c_str()), 0);
    char cut[5];
    // Four characters and the closing zero fit. The return value is the length of the whole text,
    // so a caller can tell that it was cut.
    EXPECT_EQ(VcamRefusal(cut, sizeof cut), Refusal().size());
    EXPECT_STREQ(cut, "too ");
}

std::string WriteVideo(const char *name, const std::string &header, const std::vector<std::string> &frames) {
    const std::string path = TempPath(name);
    // Returns the path even when writing failed; the expectation records that, and opening the
    // file then fails as well.
    EXPECT_TRUE(WriteY4m(path, header, frames));
    return path;
}

TEST(Video, FramesAreBt601VideoRangeAtAnyFrameSize) {
    // Odd sizes have chroma planes rounded up: 5 x 3 has 3 x 2 chroma samples.
    const std::string path = WriteVideo("vcam_colours.y4m", "YUV4MPEG2 W5 H3 F30:1 Ip A1:1 C420jpeg XYSCSS=420JPEG\n",
                                        {Y4mPlanes(5, 3, 235, 128, 128), Y4mPlanes(5, 3, 16, 128, 128),
                                         Y4mPlanes(5, 3, 81, 90, 240), Y4mPlanes(5, 3, 145, 54, 34)});
    vcam::Video video;
    // An empty string means the video was opened; otherwise it says what is wrong with the file.
    ASSERT_EQ(vcam::OpenVideo(path, video), "");
    EXPECT_EQ(video.width, 5);
    EXPECT_EQ(video.height, 3);
    ASSERT_EQ(video.frames.size(), 4u);
    struct Colour {
        int r, g, b;
    };
    // The frames above in RGB: luma 235 and 16 with neutral chroma are white and black, the ends
    // of video range, and 81, 90, 240 and 145, 54, 34 are pure red and green. Rounding in both
    // directions is why a difference of 2 is let through.
    const Colour expected[] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}};
    for (size_t n = 0; n < 4; ++n) {
        const vcam::Picture p = vcam::ReadVideoFrame(path, video, n, 5, 3);
        ASSERT_EQ(p.rgb.size(), 45u);
        for (size_t i = 0; i < 15; ++i) {
            EXPECT_NEAR(p.rgb[i * 3], expected[n].r, 2) << "frame " << n << " pixel " << i;
            EXPECT_NEAR(p.rgb[i * 3 + 1], expected[n].g, 2) << "frame " << n << " pixel " << i;
            EXPECT_NEAR(p.rgb[i * 3 + 2], expected[n].b, 2) << "frame " << n << " pixel " << i;
        }
    }
    // Frame numbers start at 0, so 4 is one past the last. It gives a picture without pixels, not
    // the first frame again.
    EXPECT_TRUE(vcam::ReadVideoFrame(path, video, 4, 5, 3).rgb.empty());
}

TEST(Video, ChromaIsSampledPerTwoByTwoBlockAndTheFrameResized) {
    // 4 x 2: the left block's chroma is red's, the right block's blue's.
    std::string frame(8, char(81));
    frame += std::string{char(90), char(240)};  // Cb of red, of blue
    frame += std::string{char(240), char(110)};  // Cr of red, of blue
    // Luma is stored row by row, so in a picture 4 wide the right-hand 2 x 2 block is at 2, 3, 6
    // and 7. The other four keep red's 81.
    frame[2] = frame[3] = frame[6] = frame[7] = char(41);  // luma of blue
    const std::string path = WriteVideo("vcam_blocks.y4m", "YUV4MPEG2 W4 H2\n", {frame});
    vcam::Video video;
    ASSERT_EQ(vcam::OpenVideo(path, video), "");
    const vcam::Picture same = vcam::ReadVideoFrame(path, video, 0, 4, 2);
    ASSERT_EQ(same.rgb.size(), 24u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t *px = &same.rgb[size_t(y * 4 + x) * 3];
            // If the chroma were blended between the blocks, the columns next to the edge, 1 and
            // 2, would miss their colour by more than 3.
            const bool red = x < 2;
            EXPECT_NEAR(px[0], red ? 255 : 0, 3) << x << "," << y;
            EXPECT_NEAR(px[2], red ? 0 : 255, 3) << x << "," << y;
        }
    // Resized as pictures are.
    vcam::Picture source{4, 2, same.rgb};
    // The pixels read at the video's own size serve as the source here, so converting first and
    // resizing after is what the reader must do.
    EXPECT_EQ(vcam::ReadVideoFrame(path, video, 0, 8, 6).rgb, vcam::Resample(source, 8, 6).rgb);
}

TEST(Video, MalformedFilesAreRefusedWithWhatIsWrong) {
    const std::string frame = Y4mPlanes(4, 2, 16, 128, 128);  // 12 bytes
    struct Case {
        const char *name;
        std::string header;
        std::vector<std::string> frames;
        const char *says;
    };
    // A 4 x 2 frame has 8 luma and 2 + 2 chroma bytes, so one cut to 10 is reported as 10 of 12.
    // Frames are numbered from 0. In the last row the second entry carries a full frame, a wrong
    // marker and more data, which puts the fault at frame 2.
    const Case cases[] = {
        {"vcam_other.y4m", "YUV4MPEG3 W4 H2\n", {frame}, "not a YUV4MPEG2 file"},
        {"vcam_empty.y4m", "", {}, "not a YUV4MPEG2 file"},
        {"vcam_endless.y4m", "YUV4MPEG2 W4 H2", {}, "the header does not end"},
        {"vcam_444.y4m", "YUV4MPEG2 W4 H2 C444\n", {frame}, "chroma format '444' is not supported"},
        {"vcam_10bit.y4m", "YUV4MPEG2 W4 H2 C420p10\n", {frame}, "chroma format '420p10' is not supported"},
        {"vcam_mono.y4m", "YUV4MPEG2 W4 H2 Cmono\n", {frame}, "chroma format 'mono' is not supported"},
        {"vcam_nowidth.y4m", "YUV4MPEG2 H2\n", {frame}, "the header gives no frame width"},
        {"vcam_badwidth.y4m", "YUV4MPEG2 W-4 H2\n", {frame}, "the header's frame size 'W-4'"},
        {"vcam_huge.y4m", "YUV4MPEG2 W8200 H2\n", {frame}, "too large (8200 x 2, at most 8192 a side)"},
        {"vcam_noframes.y4m", "YUV4MPEG2 W4 H2\n", {}, "the file has no frames"},
        {"vcam_short.y4m", "YUV4MPEG2 W4 H2\n", {frame, frame.substr(0, 10)}, "frame 1 is truncated (10 of 12 bytes)"},
        {"vcam_marker.y4m", "YUV4MPEG2 W4 H2\n", {frame, frame + "FRAMX\n" + frame}, "frame 2 does not start with FRAME"},
    };
    const uint8_t bytes[] = {9, 8, 7};
    // These tests do not use the fixture, so the service is reset by hand before it is given
    // anything.
    VcamReset();
    VcamSetFrame(bytes, sizeof bytes, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteVideo(c.name, c.header, c.frames);
        vcam::Video video;
        EXPECT_EQ(vcam::OpenVideo(path, video).rfind(c.says, 0), 0u) << vcam::OpenVideo(path, video);
        // The same file goes through the service, which must refuse it and pass on the same
        // reason.
        EXPECT_EQ(VcamUseVideo(path.c_str()), 0);
        EXPECT_EQ(Refusal().rfind(c.says, 0), 0u) << Refusal();
    }
    EXPECT_EQ(VcamUseVideo(TempPath("vcam_missing.y4m").c_str()), 0);
    EXPECT_EQ(Refusal(), "not found");
    EXPECT_EQ(VcamUseVideo(nullptr), 0);
}

TEST_F(VcamTest, VideoFramesAreStreamedInTurnInTheFormatsEncoding) {
    // Three frames, each of its own grey, at another size than the capture's.
    const std::string path = WriteVideo("vcam_loop.y4m", "YUV4MPEG2 W6 H4 F25:1\n",
                                        {Y4mPlanes(6, 4, 40, 128, 128), Y4mPlanes(6, 4, 120, 128, 128),
                                         Y4mPlanes(6, 4, 200, 128, 128)});
    vcam::Video video;
    ASSERT_EQ(vcam::OpenVideo(path, video), "");
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    for (const BITMAPINFOHEADER &format :
         {Header(20, 10, 24, BI_RGB), Header(20, 10, 12, mmioFOURCC('I', '4', '2', '0')),
          Header(20, 10, 16, DWORD(vcam::kFormatYuy2)), Header(20, 10, 16, DWORD(vcam::kFormatUyvy)),
          Header(20, 10, 12, DWORD(vcam::kFormatNv12))}) {
        SCOPED_TRACE(format.biCompression);
        ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof format, &format), 0);
        // Frames already produced do not count: the video starts from its first.
        ASSERT_EQ(VcamUseVideo(path.c_str()), 1);
        StartStreaming();
        // Five frames from a video of three: 0, 1, 2 and then 0, 1 again, as n % 3 gives below.
        for (size_t n = 0; n < 5; ++n) {
            ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
            std::vector<uint8_t> expected;
            // EncodeFrame takes small numbers for the bitmap formats and I420, and the
            // four-character code itself for YUY2, UYVY and NV12. The mapping covers the formats
            // in this loop alone.
            const int32_t code = format.biCompression == BI_RGB                       ? 6
                                 : format.biCompression == mmioFOURCC('I', '4', '2', '0') ? 9
                                                                                         : int32_t(format.biCompression);
            vcam::EncodeFrame(vcam::ReadVideoFrame(path, video, n % 3, 20, 10), code, format.biSizeImage, expected);
            EXPECT_EQ(g_seen.bytes, expected) << "frame " << n;
        }
        StopStreaming();
    }
}

// Spends at least `ms` milliseconds, measured on the same clock as the
// service's.
void Spin(int64_t ms) {
    // Busy-waits because Sleep is too coarse for a few milliseconds. Both sides are multiplied out
    // to avoid a division: at 10,000,000 ticks a second, 2 ms last until 20,000 ticks have passed.
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    do QueryPerformanceCounter(&now);
    while ((now.QuadPart - start.QuadPart) * 1000 < ms * frequency.QuadPart);
}

// Does not ask the window anything, which makes it the case with no host wait when the callback
// time is split.
LRESULT CALLBACK SlowStream(HWND, VIDEOHDR *) {
    Spin(2);
    return 1;
}

// 2 ms before its question to the window, 3 ms after the answer.
LRESULT CALLBACK AskingStream(HWND window, VIDEOHDR *) {
    Spin(2);
    // The answer to this message is the point at which VcamCallbackSplit parts the time.
    SendMessageA(window, WM_CAP_GET_USER_DATA, 0, 0);
    Spin(3);
    return 1;
}

// Counts its frames itself and keeps no bytes, so that its 5 ms are nearly all there is to it.
LRESULT CALLBACK BusyStream(HWND, VIDEOHDR *) {
    Spin(5);
    ++g_seen.frames;
    return 1;
}

// One frame is due every millisecond and each callback takes 5: the frames
// that fall due meanwhile, at least 4 a callback, are dropped, and
// dwCurrentVideoFrame counts them too.
TEST_F(VcamTest, FramesDueWhileTheCallbackIsBusyCountAsDropped) {
    NewWindowWithPeriod(1000);
    VcamSetFreeRunning(1);
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    // Set up by hand because StartStreaming would install RecordingStream, which does not take
    // long enough for frames to be missed.
    ASSERT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<const void *>(BusyStream)), 0);
    ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    ASSERT_EQ(VcamDeliver(4, kTimeoutMs), 4u);
    StopStreaming();
    // The counts of the most recent capture stay until the next one starts.
    const CAPSTATUS status = Status();
    // The current frame number includes the dropped ones, so the difference is what the callback
    // received. With 4 callbacks at least 4 * 3 = 12 must have been dropped; the last one is left
    // out, as the capture may end before the frames due during it are counted.
    EXPECT_EQ(status.dwCurrentVideoFrame - status.dwCurrentVideoFramesDropped, g_seen.frames);
    EXPECT_GE(status.dwCurrentVideoFramesDropped, 4 * (g_seen.frames - 1));
}

// Capture ends by itself after dwIndexSize frames, 0 meaning 34,952; scaled
// down 8738 times here, which leaves 4 frames for the default and 37 for the
// largest size, 324,000.
TEST_F(VcamTest, CaptureEndsAfterItsIndexSizeInFrames) {
    VcamScaleIndexLimit(8738);
    struct Case {
        DWORD indexSize;
        unsigned frames;
    };
    // 34,952 / 8738 is 4, 324,000 / 8738 is 37 with the rest dropped, and the last row gives
    // exactly 3.
    const Case cases[] = {{0, 4}, {324000, 37}, {3 * 8738, 3}};
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.indexSize);
        CAPTUREPARMS parms;
        ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, &parms), 0);
        parms.dwIndexSize = c.indexSize;
        // Sent before StartStreaming connects again, which keeps the setting.
        ASSERT_NE(Send(WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, &parms), 0);
        StartStreaming();
        // Asks for three more than the limit. The answer must be the limit itself, which shows
        // that delivery stops waiting once the capture has ended by itself.
        EXPECT_EQ(VcamDeliver(c.frames + 3, kTimeoutMs), c.frames);
        // The thread ends on its own, right after its last frame.
        const DWORD start = GetTickCount();
        while (Status().fCapturingNow && GetTickCount() - start < kTimeoutMs) Sleep(1);
        ASSERT_FALSE(Status().fCapturingNow) << "capture still runs after its last frame";
        EXPECT_EQ(Status().dwCurrentVideoFrame, c.frames);
    }
    VcamReset();
    StartStreaming();
    // 40 is above each of the three scaled limits, so a scaling left in place would cut the
    // capture short here.
    EXPECT_EQ(VcamDeliver(40, kTimeoutMs), 40u) << "VcamReset takes the scaling back";
    StopStreaming();
}

// A driver's status needs a driver; the user data cannot change while
// capture runs.
TEST_F(VcamTest, StatusNeedsADriverAndUserDataHoldsWhileCapturing) {
    CAPSTATUS status{};
    EXPECT_EQ(Send(WM_CAP_GET_STATUS, sizeof status, &status), 0);
    StartStreaming();
    // Refused while capture runs, and the next frame's callback must still be answered with the
    // address of g_seen that StartStreaming gave.
    EXPECT_EQ(Send(WM_CAP_SET_USER_DATA, 0, reinterpret_cast<const void *>(0x77)), 0);
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    EXPECT_EQ(g_seen.userData, reinterpret_cast<LRESULT>(&g_seen));
    StopStreaming();
    EXPECT_NE(Send(WM_CAP_SET_USER_DATA, 0, reinterpret_cast<const void *>(0x77)), 0);
    EXPECT_EQ(Send(WM_CAP_GET_USER_DATA), 0x77);
}

TEST_F(VcamTest, CountsFramesProducedAndTimesTheStreamCallback) {
    // Minus one is no possible time, so it shows whether a call that answers 0 left its outputs
    // alone.
    double mean = -1, p99 = -1;
    EXPECT_EQ(VcamFramesProduced(), 0u);
    EXPECT_EQ(VcamCallbackTimes(&mean, &p99), 0);
    EXPECT_EQ(mean, -1);
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    // Frames without a stream callback are produced, not timed.
    ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    ASSERT_EQ(VcamDeliver(2, kTimeoutMs), 2u);
    StopStreaming();
    EXPECT_EQ(VcamFramesProduced(), 2u);
    EXPECT_EQ(VcamCallbackTimes(&mean, &p99), 0);

    ASSERT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<const void *>(SlowStream)), 0);
    ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    ASSERT_EQ(VcamDeliver(3, kTimeoutMs), 3u);
    StopStreaming();
    // Two frames of the first capture and three of the second: the count runs on over captures
    // until VcamReset.
    EXPECT_EQ(VcamFramesProduced(), 5u);
    ASSERT_EQ(VcamCallbackTimes(&mean, &p99), 1);
    // Times are in microseconds, and SlowStream spins at least 2 ms in each of its three calls.
    EXPECT_GE(mean, 2000.0);
    EXPECT_GE(p99, mean);
    VcamReset();
    EXPECT_EQ(VcamFramesProduced(), 0u);
    EXPECT_EQ(VcamCallbackTimes(&mean, &p99), 0);
}

TEST_F(VcamTest, SplitsTheCallbackTimeAtTheWindowsAnswer) {
    VcamCallbackParts parts{-1, -1, -1, -1};
    EXPECT_EQ(VcamCallbackSplit(&parts), 0);
    EXPECT_EQ(parts.hostWaitMeanMicros, -1);
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    struct Case {
        CAPVIDEOCALLBACK stream;
        double waitAtLeast, workAtLeast;
    };
    // A callback that never asks the window waits for nothing.
    const Case cases[] = {{AskingStream, 2000, 3000}, {SlowStream, 0, 2000}};
    for (const Case &c : cases) {
        // Drops the times of the case before, so that each mean covers its own three callbacks.
        // The driver is connected again after it.
        VcamReset();
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<const void *>(c.stream)), 0);
        ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
        ASSERT_EQ(VcamDeliver(3, kTimeoutMs), 3u);
        StopStreaming();
        double mean = 0, p99 = 0;
        ASSERT_EQ(VcamCallbackTimes(&mean, &p99), 1);
        ASSERT_EQ(VcamCallbackSplit(&parts), 1);
        // The wait runs from the start of the callback to the window's answer, so AskingStream's 2
        // ms before its question belong to it and the 3 ms after count as work. SlowStream asks
        // nothing, and its whole time is work.
        EXPECT_GE(parts.hostWaitMeanMicros, c.waitAtLeast);
        EXPECT_GE(parts.workMeanMicros, c.workAtLeast);
        // At least 0 would hold for any time, so this case is checked for exactly 0.
        if (c.waitAtLeast == 0) {
            EXPECT_EQ(parts.hostWaitMeanMicros, 0);
        }
        EXPECT_GE(parts.hostWaitP99Micros, parts.hostWaitMeanMicros);
        EXPECT_GE(parts.workP99Micros, parts.workMeanMicros);
        // The parts are the whole, to the rounding of the two sums.
        EXPECT_NEAR(parts.hostWaitMeanMicros + parts.workMeanMicros, mean, 0.01);
    }
    VcamReset();
    EXPECT_EQ(VcamCallbackSplit(&parts), 0);
}

TEST_F(VcamTest, TheLogKeepsTheMostRecentMessages) {
    constexpr unsigned kLimit = 16384;
    // Each message carries its own number, so an entry tells which one it was. With the last
    // question 16,395 messages are sent; the log keeps 16,384 and drops the first 11, which leaves
    // number 11 as the oldest.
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
    EXPECT_EQ(entry.result, LRESULT(kLimit + 9));
    EXPECT_FALSE(VcamLogAt(kLimit, &entry));
}

// What EncodeFrame lays out, on pictures small enough to spell out.
vcam::Picture Pixels(int width, int height, std::vector<uint8_t> rgb) { return {width, height, std::move(rgb)}; }

// Rows padded to 32-bit words with 0xA5.
TEST(PictureEncoding, PackedFormatsAreBottomUpBitmapsWithPaddedRows) {
    // Top row red, green; bottom row blue, white.
    const vcam::Picture p = Pixels(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    std::vector<uint8_t> out;
    // Two pixels of 3 bytes make 6, padded to 8, so two rows fill 16 bytes. The bottom row comes
    // first and each pixel is stored blue, green, red: blue is 255, 0, 0.
    vcam::EncodeFrame(p, 6, 16, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{255, 0, 0, 255, 255, 255, 0xA5, 0xA5, 0, 0, 255, 0, 255, 0, 0xA5, 0xA5}));
    // Five bits a channel with red on top, low byte first: blue is 0x001F, white 0x7FFF, red
    // 0x7C00 and green 0x03E0. Two pixels fill a 4-byte row, so there is no padding.
    vcam::EncodeFrame(p, 2, 8, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}));
    vcam::EncodeFrame(p, 1, 8, out);
    const uint32_t *palette = vcam::CameraPalette();
    const uint32_t expected[] = {0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00};
    // The output holds palette indexes, so the colours are looked up and not the index values
    // compared. Pixels 0 and 1 are bytes 0 and 1; pixels 2 and 3 are bytes 4 and 5, behind two
    // bytes of padding.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(palette[out[i / 2 * 4 + i % 2]], expected[i]) << "pixel " << i;
    for (size_t i : {2, 3, 6, 7}) EXPECT_EQ(out[i], 0xA5) << "byte " << i;
    // One RGB555 pixel a row: two bytes of padding each.
    vcam::EncodeFrame(Pixels(1, 2, {255, 0, 0, 0, 0, 255}), 2, 8, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x1F, 0x00, 0xA5, 0xA5, 0x00, 0x7C, 0xA5, 0xA5}));
}

TEST(PictureEncoding, FourBitGreyCountsFromWhiteHighNibbleFirst) {
    // Top row white, black, white; bottom row mid grey, black, black. The
    // third pixel's byte has padding in its low half.
    const vcam::Picture p =
        Pixels(3, 2, {255, 255, 255, 0, 0, 0, 255, 255, 255, 128, 128, 128, 0, 0, 0, 0, 0, 0});
    std::vector<uint8_t> out;
    // White is 0, black 15 and grey 128 is 7. The bottom row comes first: 7 and F share a byte,
    // then F with the low half of the 0xA5 padding, which gives 0x7F, 0xF5. The top row gives
    // 0x0F, 0x05 in the same way.
    vcam::EncodeFrame(p, 11, 8, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x7F, 0xF5, 0xA5, 0xA5, 0x0F, 0x05, 0xA5, 0xA5}));
}

TEST(PictureEncoding, PlanarFormatsAreTopDownVideoRange) {
    // Left column black, right column white; the chroma of a grey is 128.
    const vcam::Picture grey = Pixels(2, 2, {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255});
    std::vector<uint8_t> out;
    // Four luma bytes and one sample for each chroma plane. Black and white become 16 and 235, the
    // ends of video range.
    vcam::EncodeFrame(grey, 9, 6, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{16, 235, 16, 235, 128, 128}));
    // Pure red: Cb 90, Cr 240; YV12 puts Cr first, I420 and IYUV Cb.
    const vcam::Picture red = Pixels(2, 2, std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0});
    vcam::EncodeFrame(red, 8, 6, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{82, 82, 82, 82, 240, 90}));
    vcam::EncodeFrame(red, 10, 6, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{82, 82, 82, 82, 90, 240}));
}

TEST(PictureEncoding, FrameTooSmallOrUnknownFormatStaysZero) {
    const vcam::Picture p = Pixels(2, 2, std::vector<uint8_t>(12, 200));
    std::vector<uint8_t> out;
    for (int32_t format : {1, 2, 6, 11, 8, 7}) {
        // Each size is too small for a 2 x 2 frame: formats 1, 2 and 11 take 8 bytes with padding,
        // 6 takes 16 and 8 takes 6. The picture is a light grey, so a partly written frame would
        // not be zero.
        const uint32_t bytes = format == 11 ? 1 : format == 1 ? 3 : 5;
        vcam::EncodeFrame(p, format, bytes, out);
        EXPECT_EQ(out, std::vector<uint8_t>(bytes, 0)) << "format " << format;
    }
}

TEST(PictureEncoding, LoadPictureReadsAndResizes) {
    const vcam::Picture source = Gradient(8, 6);
    const std::string path = WritePicture("vcam_small.png", source);
    // At the picture's own size nothing is resampled, so the pixels come back exactly.
    EXPECT_EQ(vcam::LoadPicture(path, 8, 6).rgb, source.rgb);
    // Halving averages each 2 x 2 block.
    const vcam::Picture half = vcam::LoadPicture(path, 4, 3);
    ASSERT_EQ(half.rgb.size(), 36u);
    for (int c = 0; c < 3; ++c) {
        // A row of the source is 8 * 3 = 24 bytes, so these four are the top left 2 x 2 block in
        // one channel. The tolerance is the half that rounding to a whole number may add or take.
        const int sum = source.rgb[size_t(c)] + source.rgb[size_t(3 + c)] + source.rgb[size_t(24 + c)] +
                        source.rgb[size_t(27 + c)];
        EXPECT_NEAR(half.rgb[size_t(c)], sum / 4.0, 0.5 + 1e-9) << "channel " << c;
    }
    EXPECT_TRUE(vcam::LoadPicture(TempPath("vcam_missing.png"), 4, 3).rgb.empty());
}

TEST(PictureEncoding, PackedYuvFormatsAreTopDownPixelPairs) {
    // Top row red, white, then a lone black; bottom row three greys of 128.
    const vcam::Picture p = Pixels(3, 2, {255, 0, 0, 255, 255, 255, 0, 0, 0, 128, 128, 128, 128, 128, 128, 128,
                                          128, 128});
    // The pair's mean colour (255, 127.5, 127.5) gives Cb 109, Cr 184; grey 128 gives Y 126.
    std::vector<uint8_t> out;
    // Two bytes a pixel, in the order Y, Cb, Y, Cr, with the chroma shared by the pair. The lone
    // third pixel is stored as its Y and Cb alone, so a row takes 6 bytes without padding.
    vcam::EncodeFrame(p, vcam::kFormatYuy2, 12, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{82, 109, 235, 184, 16, 128, 126, 128, 126, 128, 126, 128}));
    // The same samples with chroma ahead of luma.
    vcam::EncodeFrame(p, vcam::kFormatUyvy, 12, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{109, 82, 184, 235, 128, 16, 128, 126, 128, 126, 128, 126}));
    // One byte short of the 12 the frame needs: nothing of it is written.
    vcam::EncodeFrame(p, vcam::kFormatYuy2, 11, out);
    EXPECT_EQ(out, std::vector<uint8_t>(11, 0));
}

// NV12 holds the samples of I420 with its chroma planes interleaved, so
// both give the same picture.
TEST(PictureEncoding, Nv12InterleavesThePlanarChroma) {
    const vcam::Picture p = vcam::MakeTestPattern(36, 20, 7);
    const size_t luma = 36 * 20, chroma = 18 * 10;
    std::vector<uint8_t> i420, nv12;
    // At 36 x 20 there are 720 luma bytes and 180 for each chroma plane, 1080 in all for both
    // formats.
    vcam::EncodeFrame(p, 9, uint32_t(luma + 2 * chroma), i420);
    vcam::EncodeFrame(p, vcam::kFormatNv12, uint32_t(luma + 2 * chroma), nv12);
    EXPECT_TRUE(std::equal(i420.begin(), i420.begin() + ptrdiff_t(luma), nv12.begin()));
    for (size_t i = 0; i < chroma; ++i) {
        // I420 has all of Cb and then all of Cr, NV12 a Cb and a Cr in turn. Sample i is therefore
        // at 2 * i and 2 * i + 1 behind the luma.
        ASSERT_EQ(nv12[luma + 2 * i], i420[luma + i]) << "Cb " << i;
        ASSERT_EQ(nv12[luma + 2 * i + 1], i420[luma + chroma + i]) << "Cr " << i;
    }
    // An odd size has a pair for its last column and row, from the pixels there.
    const vcam::Picture odd = Pixels(3, 1, {0, 0, 0, 0, 0, 0, 255, 0, 0});
    // Three luma bytes and two chroma pairs, 7 bytes. The first pair covers two black pixels and
    // is neutral; the second is drawn from the red pixel alone and has its 90 and 240, not mixed
    // with black.
    vcam::EncodeFrame(odd, vcam::kFormatNv12, 7, nv12);
    EXPECT_EQ(nv12, (std::vector<uint8_t>{16, 16, 82, 128, 128, 90, 240}));
}

BITMAPINFOHEADER Yuv(DWORD compression, int width, int height) {
    // 12 bits for NV12, 24 for MJPG and 16 for the rest, which here means YUY2. Header works out
    // biSizeImage from these, so 1280 x 720 in NV12 gives 1,382,400 bytes.
    const WORD bits = compression == DWORD(vcam::kFormatNv12)             ? 12
                      : compression == mmioFOURCC('M', 'J', 'P', 'G') ? 24
                                                                       : 16;
    BITMAPINFOHEADER h = Header(width, height, bits, compression);
    // A compressed frame has no fixed length, so this is the size of the buffer it must fit in:
    // two bytes a pixel, 153,600 for 320 x 240.
    if (bits == 24) h.biSizeImage = DWORD(width * height * 2);
    return h;
}

struct OfferCase {
    int profile;
    BITMAPINFOHEADER header;
    bool taken;
};

TEST_F(VcamTest, CamerasTakeOnlyTheFormatsTheyList) {
    const DWORD yuy2 = DWORD(vcam::kFormatYuy2), nv12 = DWORD(vcam::kFormatNv12),
                mjpg = mmioFOURCC('M', 'J', 'P', 'G'), i420 = mmioFOURCC('I', '4', '2', '0');
    // The height is turned after Yuv has computed the size, so the header differs from an accepted
    // one in its sign alone. The one with 12 bits below differs in its depth in the same way.
    BITMAPINFOHEADER negative = Yuv(yuy2, 320, 240);
    negative.biHeight = -240;
    BITMAPINFOHEADER twelveBits = Yuv(yuy2, 320, 240);
    twelveBits.biBitCount = 12;
    const OfferCase cases[] = {
        {VcamProfileUvcWebcam, Yuv(yuy2, 160, 120), true},  {VcamProfileUvcWebcam, Yuv(yuy2, 176, 144), true},
        {VcamProfileUvcWebcam, Yuv(yuy2, 352, 288), true},  {VcamProfileUvcWebcam, Yuv(yuy2, 640, 480), true},
        {VcamProfileUvcWebcam, Yuv(yuy2, 1280, 720), false}, {VcamProfileUvcWebcam, Yuv(yuy2, 320, 200), false},
        {VcamProfileUvcWebcam, Yuv(mjpg, 1920, 1080), true}, {VcamProfileUvcWebcam, Yuv(mjpg, 320, 240), true},
        {VcamProfileUvcWebcam, Yuv(nv12, 320, 240), false}, {VcamProfileUvcWebcam, Header(320, 240, 12, i420), false},
        {VcamProfileUvcWebcam, Header(320, 240, 24, BI_RGB), false}, {VcamProfileUvcWebcam, negative, false},
        {VcamProfileUvcWebcam, twelveBits, false},
        {VcamProfileNv12Camera, Yuv(nv12, 1280, 720), true}, {VcamProfileNv12Camera, Yuv(nv12, 160, 120), true},
        {VcamProfileNv12Camera, Yuv(yuy2, 640, 480), true}, {VcamProfileNv12Camera, Yuv(yuy2, 1280, 720), false},
        {VcamProfileNv12Camera, Yuv(mjpg, 640, 480), false}, {VcamProfileNv12Camera, Header(64, 48, 24, BI_RGB), false},
    };
    VcamSetDriverCount(3);
    for (const OfferCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "profile " << c.profile << " " << c.header.biWidth << "x"
                                        << c.header.biHeight << " compression " << std::hex << c.header.biCompression);
        // Giving a driver its profile also puts it back to that camera's own format, which each
        // row relies on: the format taken in the row before must not show in what is reported
        // below.
        VcamSetDriverProfile(1, c.profile);
        const std::vector<uint8_t> own = c.profile == VcamProfileUvcWebcam
                                             ? WholeBlock(Yuv(DWORD(vcam::kFormatYuy2), 640, 480))
                                             : WholeBlock(Yuv(DWORD(vcam::kFormatNv12), 1280, 720));
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 1), 0);
        BITMAPINFOHEADER reported{};
        ASSERT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof reported, &reported), 0);
        EXPECT_EQ(std::memcmp(&reported, own.data(), sizeof reported), 0);
        // Both formats compared afterwards are bare headers of 40 bytes, because none of the
        // cameras' formats has a colour table.
        EXPECT_EQ(Send(WM_CAP_SET_VIDEOFORMAT, sizeof c.header, &c.header) != 0, c.taken);
        std::vector<uint8_t> current(sizeof(BITMAPINFOHEADER));
        ASSERT_EQ(VcamGetDriverFormat(1, current.data(), uint32_t(current.size())), current.size());
        const auto *sent = reinterpret_cast<const uint8_t *>(&c.header);
        EXPECT_EQ(current, c.taken ? std::vector<uint8_t>(sent, sent + sizeof c.header) : own);
        // The any-format driver's format is its own.
        EXPECT_EQ(VcamGetFormat(nullptr, 0), sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER anyFormat{};
        VcamGetFormat(&anyFormat, sizeof anyFormat);
        EXPECT_EQ(anyFormat.biBitCount, 24);
        Send(WM_CAP_DRIVER_DISCONNECT);
    }
}

TEST_F(VcamTest, DriverDescriptionsNameEachIndexBelowTheCount) {
    VcamSetDriverCount(3);
    VcamSetDriverProfile(1, VcamProfileUvcWebcam);
    VcamSetDriverProfile(2, VcamProfileNv12Camera);
    std::vector<std::string> names, versions;
    for (UINT index = 0; index < 3; ++index) {
        char name[80] = {}, version[40] = {};
        ASSERT_TRUE(capGetDriverDescriptionA(index, name, sizeof name, version, sizeof version));
        names.push_back(name);
        versions.push_back(version);
        EXPECT_FALSE(names.back().empty());
        EXPECT_FALSE(versions.back().empty());
    }
    // Compares each pair once, since a host tells the drivers apart by these texts.
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = i + 1; j < 3; ++j) {
            EXPECT_NE(names[i], names[j]);
            EXPECT_NE(versions[i], versions[j]);
        }
    char name[80] = "kept", version[40] = "kept";
    // An index at the count is refused, and the buffers keep what was in them.
    EXPECT_FALSE(capGetDriverDescriptionA(3, name, sizeof name, version, sizeof version));
    EXPECT_STREQ(name, "kept");
    // A short buffer gets what fits and the zero.
    char shortName[5];
    // Room for four characters and the closing zero; the call still succeeds.
    ASSERT_TRUE(capGetDriverDescriptionA(1, shortName, sizeof shortName, version, sizeof version));
    EXPECT_EQ(std::string(shortName), names[1].substr(0, 4));
}

// Each format a camera takes streams the picture, top-down and tightly
// packed, and the service tells which format the capture started with.
TEST_F(VcamTest, CamerasStreamThePictureInTheFormatTaken) {
    const vcam::Picture source = Gradient(40, 30);
    const std::string path = WritePicture("vcam_camera.png", source);
    ASSERT_EQ(VcamUsePicture(path.c_str()), 1);
    VcamSetDriverCount(3);
    VcamSetDriverProfile(1, VcamProfileUvcWebcam);
    VcamSetDriverProfile(2, VcamProfileNv12Camera);
    EXPECT_EQ(VcamStreamFormat(nullptr, 0), 0u);
    struct Case {
        WPARAM index;
        BITMAPINFOHEADER header;
        int32_t format;
    };
    const Case cases[] = {{1, Yuv(DWORD(vcam::kFormatYuy2), 160, 120), vcam::kFormatYuy2},
                          {2, Yuv(DWORD(vcam::kFormatNv12), 176, 144), vcam::kFormatNv12},
                          {2, Yuv(DWORD(vcam::kFormatYuy2), 320, 240), vcam::kFormatYuy2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " width " << c.header.biWidth);
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, c.index), 0);
        ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof c.header, &c.header), 0);
        // The format is set in one connection and streamed in the next, so the driver has to keep
        // it while no window is connected to it.
        Send(WM_CAP_DRIVER_DISCONNECT);
        g_seen = Seen{};
        Send(WM_CAP_SET_USER_DATA, 0, &g_seen);
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, c.index), 0);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<const void *>(RecordingStream)), 0);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_YIELD, 0, reinterpret_cast<const void *>(DrainingYield)), 0);
        ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
        ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
        StopStreaming();
        std::vector<uint8_t> expected;
        vcam::EncodeFrame(vcam::LoadPicture(path, c.header.biWidth, c.header.biHeight), c.format,
                          c.header.biSizeImage, expected);
        // The lengths must agree before std::mismatch runs, since it goes by the first range's end
        // and would read past a shorter second one.
        ASSERT_EQ(g_seen.bytes.size(), expected.size());
        const auto mismatch = std::mismatch(expected.begin(), expected.end(), g_seen.bytes.begin());
        EXPECT_EQ(mismatch.first, expected.end()) << "first difference at byte " << (mismatch.first - expected.begin());
        BITMAPINFOHEADER streamed{};
        // Tells the format the capture began with, after that capture has ended; before the first
        // capture the answer was 0.
        ASSERT_EQ(VcamStreamFormat(&streamed, sizeof streamed), sizeof streamed);
        EXPECT_EQ(std::memcmp(&streamed, &c.header, sizeof streamed), 0);
        const CAPSTATUS status = Status();
        EXPECT_EQ(status.uiImageWidth, UINT(c.header.biWidth));
        Send(WM_CAP_DRIVER_DISCONNECT);
    }
}

TEST_F(VcamTest, ADriverThatKeepsItsSizeSaysYesAndReadsBackItsOwn) {
    VcamSetDriverCount(3);
    VcamSetDriverProfile(2, VcamProfileNv12Camera);
    VcamKeepSizeFor(DWORD(vcam::kFormatNv12));
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 2), 0);
    const BITMAPINFOHEADER nv12 = Yuv(DWORD(vcam::kFormatNv12), 320, 240);
    // The driver answers yes although it keeps 1280 x 720. A host learns the true size just by
    // reading the format back, as the next lines do.
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof nv12, &nv12), 0);
    BITMAPINFOHEADER back{};
    ASSERT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof back, &back), 0);
    EXPECT_EQ(back.biWidth, 1280);
    EXPECT_EQ(back.biHeight, 720);
    EXPECT_EQ(back.biCompression, nv12.biCompression);
    // Other formats are taken at their size.
    const BITMAPINFOHEADER yuy2 = Yuv(DWORD(vcam::kFormatYuy2), 320, 240);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof yuy2, &yuy2), 0);
    ASSERT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof back, &back), 0);
    EXPECT_EQ(std::memcmp(&back, &yuy2, sizeof back), 0);
}

namespace {

// The offset of the first segment with marker `code` before the coded data,
// or the frame's size when there is none.
size_t Segment(const std::vector<uint8_t> &frame, uint8_t code) {
    // Starts behind the two bytes that open a JPEG. A segment is 0xFF, its marker and a length,
    // high byte first, that counts its own two bytes: length 16 at offset 2 leads to 2 + 2 + 16 =
    // 20. The bound covers the four bytes read in each round.
    for (size_t at = 2; at + 4 <= frame.size() && frame[at] == 0xFF;
         at += 2 + (size_t(frame[at + 2]) << 8 | frame[at + 3])) {
        // Compared before the test for 0xDA below, so SOS itself can be looked for. Nothing behind
        // it is searched, as the coded data is not made of segments.
        if (frame[at + 1] == code) return at;
        if (frame[at + 1] == 0xDA) break;
    }
    return frame.size();
}

// Where the coded data starts: after the SOS segment.
size_t CodedData(const std::vector<uint8_t> &frame) {
    // For frames that have an SOS segment. Without one Segment returns the frame's size, and the
    // length bytes read next would be past its end.
    const size_t sos = Segment(frame, 0xDA);
    return sos + 2 + (size_t(frame[sos + 2]) << 8 | frame[sos + 3]);
}

}  // namespace

// The webcam's MJPG frames are what a UVC webcam sends: the picture as
// baseline JPEG in 4:2:2 at quality 80, an AVI1 APP0 segment first and no
// DHT segment, at the start of a buffer of biSizeImage, dwBytesUsed its
// length, which changes with the picture.
TEST_F(VcamTest, TheWebcamStreamsMjpgAsUvcWebcamsSendIt) {
    VcamSetDriverCount(2);
    VcamSetDriverProfile(1, VcamProfileUvcWebcam);
    const BITMAPINFOHEADER mjpg = Yuv(DWORD(vcam::kFormatMjpg), 1280, 720);
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 1), 0);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof mjpg, &mjpg), 0);
    VcamUseTestPattern();
    // Connects driver 1, the webcam, and not the default driver 0.
    StartStreaming(1);
    std::vector<uint32_t> lengths;
    for (uint32_t frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
        const std::vector<uint8_t> expected = vcam::EncodeJpeg(vcam::MakeTestPattern(1280, 720, frame));
        // The buffer's length stays at biSizeImage for each frame; dwBytesUsed alone tells how
        // much of it is the JPEG.
        ASSERT_EQ(g_seen.header.dwBufferLength, mjpg.biSizeImage);
        ASSERT_EQ(g_seen.header.dwBytesUsed, expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g_seen.bytes.begin())) << "frame " << frame;
        // Behind the JPEG the buffer must be zero, also when the frame before it was longer.
        EXPECT_TRUE(std::all_of(g_seen.bytes.begin() + ptrdiff_t(expected.size()), g_seen.bytes.end(),
                                [](uint8_t b) { return b == 0; }));
        lengths.push_back(g_seen.header.dwBytesUsed);
    }
    StopStreaming();
    EXPECT_NE(lengths[0], lengths[2]);
    // The recorded bytes are the whole buffer, so they are cut to the JPEG's length; Segment's
    // answer for a missing segment is the frame's size and must mean the JPEG's end.
    const std::vector<uint8_t> frame(g_seen.bytes.begin(), g_seen.bytes.begin() + lengths[2]);
    ASSERT_EQ(Segment(frame, 0xE0), 2u);
    // The segment starts at 2, and its marker and length take 4 bytes, so its contents begin at 6.
    EXPECT_EQ(std::string(frame.begin() + 6, frame.begin() + 10), "AVI1");
    EXPECT_EQ(Segment(frame, 0xC4), frame.size()) << "a DHT segment";
    const size_t sof = Segment(frame, 0xC0);
    ASSERT_LT(sof, frame.size());
    // In the frame header, marker and length take 4 bytes, the precision 1, height and width 2
    // each, which puts the component count at 9. The first component's number follows at 10 and
    // its sampling at 11, with the horizontal factor in the high half.
    EXPECT_EQ(frame[sof + 9], 3) << "components";
    EXPECT_EQ(frame[sof + 11], 0x21) << "luma sampling: 2 across, 1 down";
}

// Every picture source gives MJPG frames, each encoded from the picture at
// the capture size.
TEST_F(VcamTest, EveryPictureSourceStreamsMjpg) {
    const std::string picture = WritePicture("vcam_mjpg.png", Gradient(40, 30));
    const std::string video = WriteVideo("vcam_mjpg.y4m", "YUV4MPEG2 W4 H2 F30:1 C420jpeg\n",
                                         {std::string(8, char(200)) + "\x40\x40\x90\x90", std::string(8, char(30)) + "\x60\x60\xa0\xa0"});
    VcamSetDriverCount(2);
    VcamSetDriverProfile(1, VcamProfileUvcWebcam);
    const BITMAPINFOHEADER mjpg = Yuv(DWORD(vcam::kFormatMjpg), 320, 240);
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 1), 0);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof mjpg, &mjpg), 0);
    ASSERT_EQ(VcamUsePicture(picture.c_str()), 1);
    StartStreaming(1);
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    std::vector<uint8_t> expected = vcam::EncodeJpeg(vcam::LoadPicture(picture, 320, 240));
    ASSERT_EQ(g_seen.header.dwBytesUsed, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g_seen.bytes.begin()));
    vcam::Video opened;
    ASSERT_EQ(vcam::OpenVideo(video, opened), "");
    // The source is changed while the capture runs. The next frame already comes from the video,
    // and from its first frame, although one frame was produced before.
    ASSERT_EQ(VcamUseVideo(video.c_str()), 1);
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    expected = vcam::EncodeJpeg(vcam::ReadVideoFrame(video, opened, 0, 320, 240));
    ASSERT_EQ(g_seen.header.dwBytesUsed, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g_seen.bytes.begin()));
    StopStreaming();
}

// Each kind of broken frame, until the damage is taken back.
TEST_F(VcamTest, TheWebcamSendsTheBrokenMjpgFramesItIsAskedFor) {
    VcamSetDriverCount(2);
    VcamSetDriverProfile(1, VcamProfileUvcWebcam);
    const BITMAPINFOHEADER mjpg = Yuv(DWORD(vcam::kFormatMjpg), 320, 240);
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 1), 0);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof mjpg, &mjpg), 0);
    VcamUseTestPattern();
    StartStreaming(1);
    // The whole frame comes last, to show that the damage is undone by setting it.
    const int kinds[] = {VcamMjpgTruncated, VcamMjpgWrongSize, VcamMjpgBytesFlipped, VcamMjpgEmpty, VcamMjpgWhole};
    for (int kind : kinds) {
        SCOPED_TRACE(testing::Message() << "damage " << kind);
        VcamSetMjpgDamage(kind);
        // Read before the delivery: the number of frames produced so far is the number of the next
        // one, which picks the test pattern to expect.
        const uint32_t number = VcamFramesProduced();
        ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
        std::vector<uint8_t> expected = vcam::EncodeJpeg(vcam::MakeTestPattern(320, 240, number));
        // The cast needs the VcamMjpg values and those of JpegDamage to stay in step. An empty
        // frame is still delivered, with dwBytesUsed 0.
        vcam::DamageJpeg(vcam::JpegDamage(kind), expected);
        ASSERT_EQ(g_seen.header.dwBytesUsed, expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g_seen.bytes.begin()));
    }
    StopStreaming();
}

// The damage itself, on a frame of the webcam's kind.
TEST(MjpgDamage, BreaksTheFrameAsItsNameSays) {
    const std::vector<uint8_t> whole = vcam::EncodeJpeg(vcam::MakeTestPattern(64, 48, 3));
    std::vector<uint8_t> frame = whole;
    vcam::DamageJpeg(vcam::JpegDamage::Truncated, frame);
    EXPECT_EQ(frame, std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(whole.size() / 2)));
    frame = whole;
    vcam::DamageJpeg(vcam::JpegDamage::WrongSize, frame);
    const size_t sof = Segment(whole, 0xC0);
    // The width is at offset 7 of the frame header, high byte first, behind marker, length,
    // precision and height. The damaged frame claims 80 pixels for a picture of 64.
    EXPECT_EQ(frame[sof + 7] << 8 | frame[sof + 8], 64 + 16);
    frame[sof + 7] = whole[sof + 7];
    frame[sof + 8] = whole[sof + 8];
    EXPECT_EQ(frame, whole) << "only the width changes";
    frame = whole;
    vcam::DamageJpeg(vcam::JpegDamage::BytesFlipped, frame);
    ASSERT_EQ(frame.size(), whole.size());
    const size_t data = CodedData(whole);
    // Halfway between the start of the coded data and the two bytes that end the file. With data
    // at 600 and 2602 bytes in all, bytes 1600 to 2599 are inverted, and the headers and the end
    // marker stay whole.
    const size_t middle = data + (whole.size() - 2 - data) / 2;
    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(frame[i], i >= middle && i < whole.size() - 2 ? uint8_t(~whole[i]) : whole[i]) << "byte " << i;
    frame = whole;
    vcam::DamageJpeg(vcam::JpegDamage::Empty, frame);
    EXPECT_TRUE(frame.empty());
}
