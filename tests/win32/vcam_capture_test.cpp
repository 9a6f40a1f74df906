// The virtual capture service's capture thread: frames in lock-step or
// free-running, how capture ends, and the counts and times it keeps.
#include "vcam_fixture.h"

#include <thread>
#include <vector>

namespace {

LRESULT CALLBACK StoppingYield(HWND) { return 0; }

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
    NewWindowWithPeriod(0);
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
                CAPSTATUS status{};
                EXPECT_EQ(Send(WM_CAP_GET_STATUS, sizeof status, &status), 0) << "no driver, no status";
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

TEST_F(VcamTest, AWindowsThreadEndingEndsItsCapture) {
    for (bool freeRunning : {false, true}) {
        SCOPED_TRACE(freeRunning ? "free-running" : "lock-step");
        VcamSetFreeRunning(freeRunning);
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
    NewWindowWithPeriod(1000);
    VcamSetFreeRunning(1);
    StartStreaming();
    EXPECT_EQ(VcamDeliver(5, kTimeoutMs), 5u);
    StopStreaming();
    EXPECT_GE(g_seen.frames, 5u);
}

// Spends at least `ms` milliseconds, measured on the same clock as the
// service's.
void Spin(int64_t ms) {
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    do QueryPerformanceCounter(&now);
    while ((now.QuadPart - start.QuadPart) * 1000 < ms * frequency.QuadPart);
}

LRESULT CALLBACK SlowStream(HWND, VIDEOHDR *) {
    Spin(2);
    return 1;
}

// 2 ms before its question to the window, 3 ms after the answer.
LRESULT CALLBACK AskingStream(HWND window, VIDEOHDR *) {
    Spin(2);
    SendMessageA(window, WM_CAP_GET_USER_DATA, 0, 0);
    Spin(3);
    return 1;
}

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
    ASSERT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<const void *>(BusyStream)), 0);
    ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    ASSERT_EQ(VcamDeliver(4, kTimeoutMs), 4u);
    StopStreaming();
    // The counts of the most recent capture stay until the next one starts.
    const CAPSTATUS status = Status();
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
    const Case cases[] = {{0, 4}, {324000, 37}, {3 * 8738, 3}};
    ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.indexSize);
        CAPTUREPARMS parms;
        ASSERT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, &parms), 0);
        parms.dwIndexSize = c.indexSize;
        ASSERT_NE(Send(WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, &parms), 0);
        StartStreaming();
        EXPECT_EQ(VcamDeliver(c.frames + 3, kTimeoutMs), c.frames);
        // The thread ends on its own, right after its last frame.
        const DWORD start = GetTickCount();
        while (Status().fCapturingNow && GetTickCount() - start < kTimeoutMs) Sleep(1);
        ASSERT_FALSE(Status().fCapturingNow) << "capture still runs after its last frame";
        EXPECT_EQ(Status().dwCurrentVideoFrame, c.frames);
    }
    VcamReset();
    StartStreaming();
    EXPECT_EQ(VcamDeliver(40, kTimeoutMs), 40u) << "VcamReset takes the scaling back";
    StopStreaming();
}

TEST_F(VcamTest, CountsFramesProducedAndTimesTheStreamCallback) {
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
    EXPECT_EQ(VcamFramesProduced(), 5u);
    ASSERT_EQ(VcamCallbackTimes(&mean, &p99), 1);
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
        VcamReset();
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<const void *>(c.stream)), 0);
        ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
        ASSERT_EQ(VcamDeliver(3, kTimeoutMs), 3u);
        StopStreaming();
        double mean = 0, p99 = 0;
        ASSERT_EQ(VcamCallbackTimes(&mean, &p99), 1);
        ASSERT_EQ(VcamCallbackSplit(&parts), 1);
        EXPECT_GE(parts.hostWaitMeanMicros, c.waitAtLeast);
        EXPECT_GE(parts.workMeanMicros, c.workAtLeast);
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

}  // namespace
