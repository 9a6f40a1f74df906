// The virtual capture service's status and error callbacks, which tell a
// host when a capture begins and ends, and the camera that goes away.
#include "vcam_fixture.h"

#include <functional>
#include <mutex>
#include <vector>

namespace {

struct Told {
    char callback;  // 's' status, 'e' error
    int id;
    bool capturingNow;  // fCapturingNow as the callback came, read from the service's counters
};

std::mutex toldLock;
std::vector<Told> told;

bool CapturingNow() {
    VcamStats stats;
    VcamGetStats(&stats);
    return stats.capturing != 0;
}

LRESULT CALLBACK RecordingStatus(HWND, int id, LPCSTR text) {
    EXPECT_NE(text, nullptr);
    std::lock_guard<std::mutex> hold(toldLock);
    told.push_back({'s', id, CapturingNow()});
    return 1;
}

LRESULT CALLBACK RecordingError(HWND, int id, LPCSTR) {
    std::lock_guard<std::mutex> hold(toldLock);
    told.push_back({'e', id, CapturingNow()});
    return 1;
}

std::vector<Told> Heard() {
    std::lock_guard<std::mutex> hold(toldLock);
    return told;
}

bool Ended() {
    const std::vector<Told> now = Heard();
    return !now.empty() && now.back().callback == 's' && now.back().id == IDS_CAP_END;
}

class VcamStatus : public VcamTest {
protected:
    void SetUp() override {
        VcamTest::SetUp();
        std::lock_guard<std::mutex> hold(toldLock);
        told.clear();
    }
    void SetTellingCallbacks() {
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_STATUSA, 0, reinterpret_cast<const void *>(RecordingStatus)), 0);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_ERRORA, 0, reinterpret_cast<const void *>(RecordingError)), 0);
    }
    // Serves the capture thread's messages until IDS_CAP_END has come.
    bool PumpUntilEnded() {
        const DWORD start = GetTickCount();
        while (!Ended()) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            if (GetTickCount() - start > kTimeoutMs) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        return true;
    }
};

struct EndCase {
    const char *name;
    std::function<void()> end;
    bool driverError;
    bool connectedAfter;  // so that the window still answers WM_CAP_GET_STATUS
};

// However a capture ends, its status callbacks begin with IDS_CAP_BEGIN and
// end with IDS_CAP_END, which comes while fCapturingNow is still TRUE; the
// error callback hears 0 as the capture starts, and IDS_CAP_DRIVER_ERROR
// before the end only when the driver failed.
TEST_F(VcamStatus, EveryCaptureBeginsAndEndsInItsStatusCallback) {
    CAPTUREPARMS parms;
    VcamGetSequence(&parms);
    parms.dwIndexSize = 3 * 8738;
    const EndCase cases[] = {
        {"abort", [this] { EXPECT_NE(Send(WM_CAP_ABORT), 0); }, false, true},
        {"index full", [] { EXPECT_EQ(VcamDeliver(5, 2000), 2u); }, false, true},
        {"disconnect", [this] { EXPECT_NE(Send(WM_CAP_DRIVER_DISCONNECT), 0); }, false, false},
        {"unplugged", [] { VcamUnplug(0); }, true, true},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.name);
        VcamReset();
        VcamScaleIndexLimit(8738);
        VcamSetSequence(&parms);
        NewWindow();
        {
            std::lock_guard<std::mutex> hold(toldLock);
            told.clear();
        }
        SetTellingCallbacks();
        StartStreaming();
        ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
        // Callbacks stay as they are while capture runs.
        EXPECT_EQ(Send(WM_CAP_SET_CALLBACK_STATUSA), 0);
        EXPECT_EQ(Send(WM_CAP_SET_CALLBACK_ERRORA), 0);
        c.end();
        ASSERT_TRUE(PumpUntilEnded());
        if (c.connectedAfter) {
            EXPECT_FALSE(Status().fCapturingNow);
        }
        const std::vector<Told> got = Heard();
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(got[0].callback, 'e');
        EXPECT_EQ(got[0].id, 0);
        EXPECT_EQ(got[1].callback, 's');
        EXPECT_EQ(got[1].id, IDS_CAP_BEGIN);
        EXPECT_TRUE(got.back().capturingNow);
        size_t errors = 0;
        for (size_t i = 1; i < got.size(); ++i)
            if (got[i].callback == 'e') {
                ++errors;
                EXPECT_EQ(got[i].id, IDS_CAP_DRIVER_ERROR);
                EXPECT_EQ(i, got.size() - 2) << "the error comes right before the end";
            }
        EXPECT_EQ(errors, c.driverError ? 1u : 0u);
        // Once it has ended, callbacks change and a capture starts again.
        EXPECT_NE(Send(WM_CAP_SET_CALLBACK_STATUSA), 0);
        EXPECT_NE(Send(WM_CAP_SET_CALLBACK_ERRORA), 0);
        VcamStats stats;
        VcamGetStats(&stats);
        EXPECT_EQ(stats.statusCallbackSet, 0u);
        EXPECT_EQ(stats.errorCallbackSet, 0u);
    }
    DestroyWindow(window_);
    window_ = nullptr;
}

// Destroying the window ends its capture too, with the same last message.
TEST_F(VcamStatus, DestroyingTheWindowEndsItsCaptureWithIdsCapEnd) {
    SetTellingCallbacks();
    StartStreaming();
    ASSERT_EQ(VcamDeliver(1, kTimeoutMs), 1u);
    DestroyWindow(window_);
    window_ = nullptr;
    const std::vector<Told> got = Heard();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().callback, 's');
    EXPECT_EQ(got.back().id, IDS_CAP_END);
    VcamStats stats;
    VcamGetStats(&stats);
    EXPECT_EQ(stats.statusCallbackSet, 0u);
    EXPECT_EQ(stats.errorCallbackSet, 0u);
}

// As soon as IDS_CAP_END has come, a capture starts again at once: what a
// host that restarts its capture relies on.
TEST_F(VcamStatus, CaptureStartsAgainRightAfterItsEnd) {
    VcamScaleIndexLimit(34952);  // the default index: one frame
    SetTellingCallbacks();
    StartStreaming();
    for (unsigned round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(VcamDeliver(2, kTimeoutMs), 1u);
        ASSERT_TRUE(PumpUntilEnded());
        ASSERT_FALSE(Status().fCapturingNow);
        {
            std::lock_guard<std::mutex> hold(toldLock);
            told.clear();
        }
        ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    }
    StopStreaming();
    EXPECT_EQ(VcamFramesProduced(), 5u);
}

// An unplugged camera refuses to connect and to capture until VcamReset;
// the other drivers go on, and its window answers everything else.
TEST_F(VcamStatus, UnpluggedCameraStaysGoneUntilReset) {
    VcamSetDriverCount(2);
    StartStreaming();
    VcamUnplug(0);
    MSG msg;
    while (Status().fCapturingNow)
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    CAPTUREPARMS parms;
    EXPECT_NE(Send(WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, &parms), 0);
    EXPECT_NE(Send(WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, &parms), 0);
    EXPECT_NE(Send(WM_CAP_DRIVER_DISCONNECT), 0);
    EXPECT_EQ(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    NewWindow();
    EXPECT_EQ(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    EXPECT_NE(Send(WM_CAP_DRIVER_CONNECT, 1), 0);
    EXPECT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    StopStreaming();
    EXPECT_NE(Send(WM_CAP_DRIVER_DISCONNECT), 0);
    VcamReset();
    EXPECT_NE(Send(WM_CAP_DRIVER_CONNECT, 0), 0);
    EXPECT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    StopStreaming();
}

}  // namespace
