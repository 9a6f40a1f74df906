// Sessions that outlive the capture service's captures: a capture that ends
// is started again and the host sees a gap of a few frames at most, and a
// camera that goes away is reported as lost. The service's index limit is
// scaled down 8738 times, so that the session's 324,000 frames become 37.
#include <windows.h>
#include <vfw.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "device_harness.h"

namespace qnvfw_test {
namespace {

constexpr unsigned kIndexDivisor = 8738;
constexpr uint32_t kFramesPerCapture = 37;

// User and kernel time of the whole process, in milliseconds.
double CpuMillis() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ms = [](const FILETIME &t) {
        return double(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Until a message comes or `ms` have gone by, as a host waits.
void Wait(DWORD ms) { MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE); }

// The number a numbered frame carries in every RGB24 pixel.
uint32_t NumberOf(const CaptureBuffer &frame) {
    return uint32_t(frame.pixels[0]) | uint32_t(frame.pixels[1]) << 8 | uint32_t(frame.pixels[2]) << 16;
}

// The frames produced when each capture after the first started.
std::vector<uint32_t> Restarts() {
    std::vector<uint32_t> at;
    const std::vector<VcamLogEntry> starts = Sent(CaptureLog(), WM_CAP_SEQUENCE_NOFILE);
    for (size_t i = 1; i < starts.size(); ++i)
        if (starts[i].result) at.push_back(starts[i].framesProduced);
    return at;
}

class Restart : public ConnectedDevice {
protected:
    // DeviceTest's code, a frame that was ready read and given back.
    DeviceErrorCode Poll() {
        const TestResult tested = TestDevice(device);
        if (tested.ready == 1) {
            CaptureBuffer *frame = nullptr;
            EXPECT_EQ(Api().read(device, &frame), DeviceErrorNone);
            if (frame) frame->inUse = 0;
        }
        return tested.code;
    }
    void SetUp() override {
        ConnectedDevice::SetUp();
        VcamScaleIndexLimit(kIndexDivisor);
    }
    DeviceErrorCode Open(uint16_t frameRate = 15) {
        mode = Mode(PixelFormatRgb24, PixelFormatRgb24, 32, 24, 1, frameRate);
        return DeviceErrorCode(Api().open(device, &mode));
    }
    CaptureMode mode{};
};

// A host that reads 400 frames at 100 fps while it pumps gets all of them
// through 10 restarts, and misses none but close to a restart.
TEST_F(Restart, LongSessionGetsEveryFrameWithGapsOnlyAtRestarts) {
    VcamSetFreeRunning(1);
    VcamSetNumberedFrames(1);
    ASSERT_EQ(Open(100), DeviceErrorNone);
    std::vector<uint32_t> numbers;
    struct Sample {
        uint32_t produced;
        DWORD handles;
    };
    std::vector<Sample> samples;
    numbers.reserve(400);
    samples.reserve(4000);
    uint32_t producedAtLast = 0;
    const DWORD start = GetTickCount();
    while (numbers.size() < 400 && GetTickCount() - start < 30000) {
        Pump();
        int ready = 0;
        ASSERT_EQ(Api().test(device, &ready), DeviceErrorNone) << "after " << numbers.size() << " frames";
        if (!ready) {
            Wait(1);
            continue;
        }
        CaptureBuffer *frame = nullptr;
        ASSERT_EQ(Api().read(device, &frame), DeviceErrorNone);
        numbers.push_back(NumberOf(*frame));
        frame->inUse = 0;
        producedAtLast = VcamFramesProduced();
        samples.push_back({producedAtLast, HandleCount()});
    }
    ASSERT_EQ(numbers.size(), 400u);
    EXPECT_LE(producedAtLast, 420u);
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    ExpectNoSession();

    const std::vector<uint32_t> restarts = Restarts();
    ASSERT_GE(restarts.size(), 400 / kFramesPerCapture - 1);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    uint32_t expected = 0;
    for (uint32_t number : numbers) {
        for (; expected < number; ++expected) {
            const bool nearRestart = std::any_of(restarts.begin(), restarts.end(), [&](uint32_t at) {
                return expected + 2 >= at && expected <= at + 2;
            });
            EXPECT_TRUE(nearRestart) << "frame " << expected << " missed away from a restart";
        }
        expected = number + 1;
    }
    // Handles stay flat from the first restart to the last.
    const auto after = [&](uint32_t produced) {
        return std::find_if(samples.begin(), samples.end(), [&](const Sample &s) { return s.produced > produced + 2; });
    };
    const auto first = after(restarts.front()), last = after(restarts.back());
    ASSERT_NE(last, samples.end());
    EXPECT_EQ(last->handles, first->handles);
}

// Lock-step, as fast as the host reads: 10,000 frames and about 270
// restarts leave the heap and the handles where they were (scripts/test runs
// this again under Wine's heap checking).
TEST_F(Restart, SoakOfTenThousandFramesLeavesNothingBehind) {
    // A first session with a restart makes what is made once per process.
    ASSERT_EQ(Open(), DeviceErrorNone);
    for (unsigned read = 0; read < kFramesPerCapture + 2;) {
        Pump();
        TestResult tested = TestDevice(device);
        ASSERT_EQ(tested.code, DeviceErrorNone);
        if (tested.ready) {
            CaptureBuffer *frame = nullptr;
            ASSERT_EQ(Api().read(device, &frame), DeviceErrorNone);
            frame->inUse = 0;
            ++read;
        } else if (Stats().capturing) {
            Deliver(1);
        }
    }
    ASSERT_EQ(Api().close(device), DeviceErrorNone);
    VcamReset();
    VcamScaleIndexLimit(kIndexDivisor);
    const DWORD handlesBefore = HandleCount();
    const size_t heapBefore = HeapBytesInUse();

    ASSERT_EQ(Open(), DeviceErrorNone);
    unsigned read = 0, restarts = 0;  // restarts the host saw
    DWORD handlesAtFirstRestart = 0, handlesAtLastRestart = 0;
    bool ended = false;
    const DWORD start = GetTickCount();
    while (read < 10000 && GetTickCount() - start < 300000) {
        Pump();
        int ready = 0;
        ASSERT_EQ(Api().test(device, &ready), DeviceErrorNone);
        if (ready) {
            CaptureBuffer *frame = nullptr;
            ASSERT_EQ(Api().read(device, &frame), DeviceErrorNone);
            frame->inUse = 0;
            ++read;
        } else if (!Stats().capturing) {
            ended = true;
            Wait(1);
        } else {
            if (ended) {
                ended = false;
                handlesAtLastRestart = HandleCount();
                if (restarts++ == 0) handlesAtFirstRestart = handlesAtLastRestart;
            }
            Deliver(1);
        }
    }
    EXPECT_EQ(read, 10000u);
    EXPECT_GE(Restarts().size(), 10000 / kFramesPerCapture - 1);
    EXPECT_GT(restarts, 100u);
    EXPECT_EQ(handlesAtLastRestart, handlesAtFirstRestart);
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    ExpectNoSession();
    VcamReset();
    EXPECT_EQ(HandleCount(), handlesBefore);
    EXPECT_EQ(HeapBytesInUse(), heapBefore);
}

// A camera pulled out mid-session: 19 from DeviceTest within 3 s, for good,
// and from DeviceRead, with the host's thread idle between the tries; close
// returns 0 and leaves nothing, and a new open fails with 7.
TEST_F(Restart, LostCameraIsReportedWithoutBusyWaiting) {
    const CAPTUREPARMS ownSequence = StartingSequence();
    const std::vector<uint8_t> ownFormat = DriverFormat();
    VcamSetFreeRunning(1);
    ASSERT_EQ(Open(30), DeviceErrorNone);
    ASSERT_TRUE(PumpUntil([&] { return TestDevice(device).ready == 1; }));
    CaptureBuffer *frame = nullptr;
    ASSERT_EQ(Api().read(device, &frame), DeviceErrorNone);
    frame->inUse = 0;

    const double cpuAtLoss = CpuMillis();
    const DWORD lostAt = GetTickCount();
    VcamUnplug(0);
    DWORD firstLost = 0;
    unsigned lostAnswers = 0;
    for (;;) {
        Pump();
        int ready = -1;
        const DeviceErrorCode code = Api().test(device, &ready);
        if (code == DeviceErrorCameraLost) {
            if (!firstLost) firstLost = GetTickCount();
            ++lostAnswers;
            EXPECT_EQ(ready, 0);
        } else {
            ASSERT_EQ(code, DeviceErrorNone);
            ASSERT_EQ(firstLost, 0u) << "19 once, then something else";
            // A frame still pending as the camera went is read as usual.
            if (ready) {
                ASSERT_EQ(Api().read(device, &frame), DeviceErrorNone);
                frame->inUse = 0;
            }
        }
        if (firstLost && GetTickCount() - firstLost >= 1000) break;
        ASSERT_LT(GetTickCount() - lostAt, 3000u) << "no 19 within 3 s";
        Wait(5);
    }
    const double cpu = CpuMillis() - cpuAtLoss;
    std::printf("%.0f ms of CPU from the loss to a second after 19, %u answers of 19\n", cpu, lostAnswers);
    EXPECT_LT(cpu, 300.0) << "CPU from the loss to a second after 19";
    EXPECT_GT(lostAnswers, 20u);
    EXPECT_EQ(Api().read(device, &frame), DeviceErrorCameraLost);
    EXPECT_EQ(Api().read(device, &frame), DeviceErrorCameraLost);
    // Five tries, the first and the capture that ended.
    EXPECT_EQ(Sent(CaptureLog(), WM_CAP_SEQUENCE_NOFILE).size(), 6u);

    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    ExpectNoSession();
    // The window still answered: the driver has its own settings and format back.
    const CAPTUREPARMS back = LastSequenceSent();
    EXPECT_EQ(std::memcmp(&back, &ownSequence, sizeof back), 0);
    EXPECT_EQ(DriverFormat(), ownFormat);
    int ready = -1;
    EXPECT_EQ(Api().test(device, &ready), DeviceErrorNone) << "no session, no loss";
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(Api().open(device, &mode), DeviceErrorConnectDriver);
    ExpectNoSession();
}

// A frame that was pending as the camera went is read before 19 comes.
TEST_F(Restart, PendingFrameIsReadBeforeTheLoss) {
    ASSERT_EQ(Open(), DeviceErrorNone);
    ASSERT_EQ(Deliver(1), 1u);
    VcamUnplug(0);
    ASSERT_TRUE(PumpUntil([] { return Stats().capturing == 0; }));
    // Tries 200 ms apart fail until the camera counts as lost.
    int ready = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 1500) {
        Pump();
        ASSERT_EQ(Api().test(device, &ready), DeviceErrorNone);
        ASSERT_EQ(ready, 1);
        Wait(5);
    }
    CaptureBuffer *frame = nullptr;
    ASSERT_EQ(Api().read(device, &frame), DeviceErrorNone);
    frame->inUse = 0;
    EXPECT_EQ(Api().test(device, &ready), DeviceErrorCameraLost);
    EXPECT_EQ(Api().read(device, &frame), DeviceErrorCameraLost);
}

// One try that succeeds makes the count of failed ones start again.
TEST_F(Restart, ASuccessfulTryStartsTheCountOfFailedOnesAgain) {
    ASSERT_EQ(Open(), DeviceErrorNone);
    VcamSetFailures(VcamFailStartCapture);
    ASSERT_EQ(Deliver(kFramesPerCapture), kFramesPerCapture);
    const auto tries = [] { return Sent(CaptureLog(), WM_CAP_SEQUENCE_NOFILE).size() - 1; };
    ASSERT_TRUE(PumpUntil([&] { return Poll() == DeviceErrorNone && tries() == 4; }));
    VcamSetFailures(0);
    ASSERT_TRUE(PumpUntil([&] { return Poll() == DeviceErrorNone && Stats().capturing == 1; }));
    std::vector<VcamLogEntry> starts = Sent(CaptureLog(), WM_CAP_SEQUENCE_NOFILE);
    ASSERT_EQ(starts.size(), 6u);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(starts[i].result, 0);
    EXPECT_NE(starts[5].result, 0);
    // Four more failures after the success do not lose the camera; the
    // fifth does.
    VcamSetFailures(VcamFailStartCapture);
    ASSERT_EQ(Deliver(kFramesPerCapture), kFramesPerCapture);
    ASSERT_TRUE(PumpUntil([&] { return Poll() == DeviceErrorNone && tries() == 9; }));
    EXPECT_EQ(Poll(), DeviceErrorNone);
    ASSERT_TRUE(PumpUntil([&] { return Poll() == DeviceErrorCameraLost; }));
    EXPECT_EQ(tries(), 10u);
}

// The spacing itself, from the log's order and the host's clock: the tries
// of a camera that stays gone span 800 ms at least.
TEST_F(Restart, FiveFailedTriesTakeAboutASecond) {
    ASSERT_EQ(Open(), DeviceErrorNone);
    VcamUnplug(0);
    const DWORD start = GetTickCount();
    ASSERT_TRUE(PumpUntil([&] { return TestDevice(device).code == DeviceErrorCameraLost; }));
    const DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 780u);
    EXPECT_LT(took, 3000u);
}

// A close while the session is between failed tries closes cleanly, and so
// does one with a request to try still queued.
TEST_F(Restart, CloseBetweenTriesLeavesNothing) {
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "request queued" : "between tries");
        VcamReset();
        VcamScaleIndexLimit(kIndexDivisor);
        ASSERT_EQ(Open(), DeviceErrorNone);
        VcamSetFailures(VcamFailStartCapture);
        ASSERT_EQ(Deliver(kFramesPerCapture), kFramesPerCapture);
        if (!queued)
            ASSERT_TRUE(PumpUntil([&] {
                TestDevice(device);
                return Sent(CaptureLog(), WM_CAP_SEQUENCE_NOFILE).size() == 3;
            }));
        else
            ASSERT_TRUE(PumpUntil([] { return Stats().capturing == 0; }, 5000));
        const size_t logged = VcamLogCount();
        EXPECT_EQ(Api().close(device), DeviceErrorNone);
        ExpectNoSession();
        // Nothing tried to start a capture during or after the close.
        const std::vector<VcamLogEntry> log = CaptureLog();
        for (size_t i = logged; i < log.size(); ++i) EXPECT_NE(log[i].message, UINT(WM_CAP_SEQUENCE_NOFILE));
        Pump();
        EXPECT_EQ(VcamLogCount(), log.size());
    }
}

// A host that calls DeviceTest on another thread than the session's: the
// session's thread starts capture again when it dispatches its messages.
// The end's own request is spent on a try that fails, so that only the
// other thread's asking can bring the next one.
TEST_F(Restart, HostPollingFromAnotherThreadStillGetsARestart) {
    ASSERT_EQ(Open(), DeviceErrorNone);
    VcamSetFailures(VcamFailStartCapture);
    ASSERT_EQ(Deliver(kFramesPerCapture), kFramesPerCapture);
    ASSERT_TRUE(PumpUntil([] { return Sent(CaptureLog(), WM_CAP_SEQUENCE_NOFILE).size() == 2; }));
    VcamSetFailures(0);
    volatile bool stop = false;
    std::thread poller([&] {
        while (!stop) {
            EXPECT_EQ(TestDevice(device).code, DeviceErrorNone);
            Sleep(5);
        }
    });
    const bool restarted = PumpUntil([] { return Stats().capturing == 1; });
    stop = true;
    poller.join();
    ASSERT_TRUE(restarted);
    ASSERT_EQ(Deliver(1), 1u);
}

}  // namespace
}  // namespace qnvfw_test
