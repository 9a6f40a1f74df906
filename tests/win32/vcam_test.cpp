// The virtual capture service as a host sees it: through a capture window's
// messages, with the control interface to set up the driver behind it.
#include "vcam.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr unsigned kTimeoutMs = 10000;

// What the stream callback saw, written on the capture thread and read on
// the test's thread after VcamDeliver has returned.
struct Seen {
    unsigned frames = 0;
    LRESULT userData = 0;
    VIDEOHDR header{};
    std::vector<uint8_t> bytes;
    MEMORY_BASIC_INFORMATION memory{};
};
Seen g_seen;

// Like a driver's: asks the window for its user data, across threads.
LRESULT CALLBACK RecordingStream(HWND window, VIDEOHDR *header) {
    g_seen.userData = SendMessageA(window, WM_CAP_GET_USER_DATA, 0, 0);
    g_seen.header = *header;
    VirtualQuery(header->lpData, &g_seen.memory, sizeof g_seen.memory);
    if (g_seen.memory.Protect != PAGE_NOACCESS)
        g_seen.bytes.assign(header->lpData, header->lpData + header->dwBufferLength);
    ++g_seen.frames;
    return 1;
}

LRESULT CALLBACK DrainingYield(HWND) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    return 1;
}

LRESULT CALLBACK StoppingYield(HWND) { return 0; }

BITMAPINFOHEADER Header(int width, int height, WORD bits, DWORD compression) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = compression;
    h.biSizeImage = DWORD(width * height * bits / 8);
    return h;
}

class VcamTest : public testing::Test {
protected:
    void SetUp() override {
        VcamReset();
        g_seen = Seen{};
        parent_ = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        window_ = capCreateCaptureWindowA("capture", WS_CHILD, 0, 0, 320, 240, parent_, 0);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        DestroyWindow(parent_);
        VcamStats stats;
        VcamGetStats(&stats);
        EXPECT_EQ(stats.capturing, 0u);
        EXPECT_EQ(stats.windowsAlive, 0u);
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, const void *lParam = nullptr) {
        return SendMessageA(window_, message, wParam, reinterpret_cast<LPARAM>(lParam));
    }
    CAPSTATUS Status() {
        CAPSTATUS status{};
        EXPECT_NE(Send(WM_CAP_GET_STATUS, sizeof status, &status), 0);
        return status;
    }
    // Connects and starts streaming with the recording callbacks.
    void StartStreaming() {
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
        Send(WM_CAP_SET_USER_DATA, 0, &g_seen);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<const void *>(RecordingStream)), 0);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_YIELD, 0, reinterpret_cast<const void *>(DrainingYield)), 0);
        ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    }
    // The session's way to stop: abort, then pump and ask until capture ends.
    void StopStreaming() {
        EXPECT_NE(Send(WM_CAP_ABORT), 0);
        MSG msg;
        do {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        } while (Status().fCapturingNow);
    }

    HWND parent_ = nullptr;
    HWND window_ = nullptr;
};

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
        EXPECT_EQ(Send(WM_CAP_DRIVER_DISCONNECT) != 0, c.connects);
    }
}

TEST_F(VcamTest, ReportsAndAdoptsTheVideoFormat) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    BITMAPINFOHEADER reported{};
    ASSERT_EQ(Send(WM_CAP_GET_VIDEOFORMAT), LRESULT(sizeof reported));
    ASSERT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof reported, &reported), 0);
    const BITMAPINFOHEADER defaults = Header(320, 240, 24, BI_RGB);
    EXPECT_EQ(std::memcmp(&reported, &defaults, sizeof defaults), 0);

    // A palettised format with its colour table is adopted whole.
    std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    const BITMAPINFOHEADER palettised = Header(160, 120, 8, BI_RGB);
    std::memcpy(block.data(), &palettised, sizeof palettised);
    for (size_t i = sizeof palettised; i < block.size(); ++i) block[i] = uint8_t(i * 7);
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, block.size(), block.data()), 0);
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
    other.biSize = sizeof(BITMAPCOREHEADER);
    EXPECT_EQ(Send(WM_CAP_SET_VIDEOFORMAT, sizeof other, &other), 0);
    EXPECT_EQ(VcamGetFormat(nullptr, 0), block.size());

    // The log keeps what was sent.
    VcamLogEntry entry;
    bool found = false;
    for (unsigned i = 0; VcamLogAt(i, &entry); ++i) {
        if (entry.message != WM_CAP_SET_VIDEOFORMAT || entry.result == 0) continue;
        found = true;
        EXPECT_EQ(entry.dataSize, block.size());
        EXPECT_EQ(std::memcmp(entry.data, block.data(), block.size()), 0);
    }
    EXPECT_TRUE(found);
}

TEST_F(VcamTest, ReportsAndAdoptsTheSequenceSettings) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    CAPTUREPARMS parms{};
    ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, &parms), 0);
    EXPECT_EQ(parms.dwRequestMicroSecPerFrame, 66667u);
    EXPECT_EQ(parms.wPercentDropForError, 10u);
    EXPECT_EQ(parms.fYield, 0);
    EXPECT_EQ(parms.wNumVideoRequested, 4u);
    EXPECT_EQ(parms.vKeyAbort, UINT(VK_ESCAPE));
    EXPECT_EQ(parms.fMakeUserHitOKToCapture, 1);
    EXPECT_EQ(parms.wChunkGranularity, 0u);

    parms.dwRequestMicroSecPerFrame = 33333;
    parms.fYield = 1;
    parms.wChunkGranularity = 512;
    ASSERT_NE(Send(WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, &parms), 0);
    CAPTUREPARMS adopted{};
    VcamGetSequence(&adopted);
    EXPECT_EQ(std::memcmp(&adopted, &parms, sizeof parms), 0);

    // A shorter block reads and writes only its own length.
    CAPTUREPARMS shortRead;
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
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "failure " << c.failure);
        CAPTUREPARMS sequenceBefore;
        VcamGetSequence(&sequenceBefore);
        std::vector<uint8_t> formatBefore(VcamGetFormat(nullptr, 0));
        VcamGetFormat(formatBefore.data(), uint32_t(formatBefore.size()));
        const std::vector<uint8_t> block(static_cast<uint8_t *>(c.lParam),
                                         static_cast<uint8_t *>(c.lParam) + c.wParam);
        VcamSetFailures(c.failure);
        EXPECT_EQ(SendMessageA(window_, c.message, c.wParam, reinterpret_cast<LPARAM>(c.lParam)), 0);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), static_cast<uint8_t *>(c.lParam)));
        CAPTUREPARMS sequenceAfter;
        VcamGetSequence(&sequenceAfter);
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
        if (c.message == WM_CAP_SEQUENCE_NOFILE) StopStreaming();
    }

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
    EXPECT_NE(Send(WM_CAP_GET_VIDEOFORMAT), 0);
    EXPECT_NE(Send(WM_CAP_GET_VIDEOFORMAT, sizeof format, &format), 0);
    EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT, sizeof format, &format), 0);
    EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT, sizeof format, &format), 0);
}

TEST_F(VcamTest, LockStepDeliversFramesToACallbackThatAsksTheWindow) {
    const uint8_t frame[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    VcamSetFrame(frame, sizeof frame, 10);
    StartStreaming();
    EXPECT_TRUE(Status().fCapturingNow);
    EXPECT_EQ(VcamDeliver(3, kTimeoutMs), 3u);
    EXPECT_EQ(g_seen.frames, 3u);
    EXPECT_EQ(g_seen.userData, reinterpret_cast<LRESULT>(&g_seen));
    EXPECT_EQ(g_seen.bytes, std::vector<uint8_t>(frame, frame + sizeof frame));
    EXPECT_NE(g_seen.header.lpData, frame);
    EXPECT_EQ(g_seen.header.dwBufferLength, sizeof frame);
    EXPECT_EQ(g_seen.header.dwBytesUsed, 10u);
    EXPECT_EQ(g_seen.header.dwFlags, DWORD(VHDR_DONE | VHDR_KEYFRAME));
    EXPECT_EQ(Status().dwCurrentVideoFrame, 3u);
    VcamStats stats;
    VcamGetStats(&stats);
    EXPECT_EQ(stats.framesDelivered, 3u);
    EXPECT_GE(stats.yieldCalls, 3u);
    EXPECT_EQ(stats.streamCallbackSet, 1u);
    // Callbacks stay as they are while capture runs.
    EXPECT_EQ(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM), 0);
    EXPECT_EQ(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    StopStreaming();
    EXPECT_EQ(VcamDeliver(1, kTimeoutMs), 0u);
    EXPECT_EQ(g_seen.frames, 3u);
}

TEST_F(VcamTest, DefaultFrameFollowsTheFormat) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    const BITMAPINFOHEADER yv12 = Header(32, 16, 12, mmioFOURCC('Y', 'V', '1', '2'));
    ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof yv12, &yv12), 0);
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
    EXPECT_EQ(Send(WM_CAP_ABORT), 0);
    // Callbacks can be switched off again, and capture restarts.
    EXPECT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM), 0);
    EXPECT_NE(Send(WM_CAP_SET_CALLBACK_YIELD), 0);
    EXPECT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    StopStreaming();
}

TEST_F(VcamTest, YieldReturningZeroEndsCapture) {
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    ASSERT_NE(Send(WM_CAP_SET_CALLBACK_YIELD, 0, reinterpret_cast<const void *>(StoppingYield)), 0);
    ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    while (Status().fCapturingNow) {
    }
    EXPECT_EQ(VcamDeliver(1, kTimeoutMs), 0u);
}

// Whether the capture thread waits for the next frame (lock-step) or is
// blocked in a SendMessage to the host's thread (free-running, no pause),
// destroying the window or disconnecting stops it without a deadlock.
TEST_F(VcamTest, DestroyingOrDisconnectingStopsCapture) {
    CAPTUREPARMS parms;
    VcamGetSequence(&parms);
    parms.dwRequestMicroSecPerFrame = 0;
    VcamSetSequence(&parms);
    for (bool freeRunning : {false, true}) {
        for (bool destroy : {false, true}) {
            SCOPED_TRACE(testing::Message() << (freeRunning ? "free-running " : "lock-step ")
                                            << (destroy ? "destroy" : "disconnect"));
            if (!window_) window_ = capCreateCaptureWindowA("capture", WS_CHILD, 0, 0, 320, 240, parent_, 0);
            ASSERT_NE(window_, nullptr);
            VcamSetFreeRunning(freeRunning);
            StartStreaming();
            ASSERT_EQ(VcamDeliver(2, kTimeoutMs), 2u);
            if (destroy) {
                EXPECT_TRUE(DestroyWindow(window_));
                window_ = nullptr;
            } else {
                EXPECT_NE(Send(WM_CAP_DRIVER_DISCONNECT), 0);
                EXPECT_FALSE(Status().fCapturingNow);
            }
            VcamStats stats;
            VcamGetStats(&stats);
            EXPECT_EQ(stats.capturing, 0u);
            EXPECT_EQ(stats.connected, 0u);
        }
    }
    VcamStats stats;
    VcamGetStats(&stats);
    EXPECT_EQ(stats.streamCallbackSet, 0u);
    EXPECT_EQ(stats.yieldCallbackSet, 0u);
}

TEST_F(VcamTest, FaultingFrameIsAnInaccessibleRange) {
    std::vector<uint8_t> frame(5000, 0x55);
    VcamSetFrame(frame.data(), uint32_t(frame.size()), 4000);
    VcamSetFaultingFrame(1);
    StartStreaming();
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    EXPECT_EQ(g_seen.memory.State, DWORD(MEM_COMMIT));
    EXPECT_EQ(g_seen.memory.Protect, DWORD(PAGE_NOACCESS));
    EXPECT_GE(g_seen.memory.RegionSize, frame.size());
    EXPECT_EQ(g_seen.header.dwBufferLength, frame.size());
    EXPECT_EQ(g_seen.header.dwBytesUsed, 4000u);
    VcamSetFaultingFrame(0);
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    EXPECT_EQ(g_seen.bytes, frame);
    StopStreaming();
}

TEST_F(VcamTest, FreeRunningDeliversWithoutBeingAsked) {
    CAPTUREPARMS parms;
    VcamGetSequence(&parms);
    parms.dwRequestMicroSecPerFrame = 1000;
    VcamSetSequence(&parms);
    VcamSetFreeRunning(1);
    StartStreaming();
    EXPECT_EQ(VcamDeliver(5, kTimeoutMs), 5u);
    StopStreaming();
    EXPECT_GE(g_seen.frames, 5u);
}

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
