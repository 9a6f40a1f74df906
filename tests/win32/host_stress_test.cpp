// The host and the capture thread at full speed together: a free-running
// camera at its highest rate streams numbered frames while this thread, the
// session's own, polls, reads, holds and returns slots at random, posts and
// handles messages of its own window (whose procedure calls the driver too,
// also while close dispatches it, and disconnects the device there now and
// then), turns faulting and short frames on and off, posts its quit message
// before a close now and then, and closes and reopens the device. Every frame read must
// be a newer one than the last, intact from its read to its return; a host
// that is ready must get the next frame; no slot, handle or heap block may
// be left over. Random from the printed seed; QNVFW_STRESS_SEED repeats a
// run and QNVFW_STRESS_SECONDS makes it longer.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "device_harness.h"
#include "records/mode_limits.h"
#include "records/records.h"

namespace qnvfw_test {
namespace {

constexpr uint32_t kDefaultSeed = 20261224;
constexpr double kDefaultSeconds = 3;
constexpr UINT kHostMessage = WM_APP + 11;

uint32_t Seed() {
    const char *text = std::getenv("QNVFW_STRESS_SEED");
    return text ? uint32_t(std::strtoul(text, nullptr, 0)) : kDefaultSeed;
}

double Seconds() {
    const char *text = std::getenv("QNVFW_STRESS_SECONDS");
    return text ? std::strtod(text, nullptr) : kDefaultSeconds;
}

// The frame number a numbered RGB24 frame carries in every pixel, or -1
// when its pixels differ. Interpolated pixels, averages of two equal ones,
// have the lowest bit of each byte cleared; the first pixel is a source
// pixel, kept as it came.
int64_t NumberOf(const CaptureBuffer &frame) {
    const size_t bytes = qnvfw::SlotPixelBytes(frame.format, frame.width, frame.height);
    const uint8_t *p = frame.pixels;
    for (size_t i = 3; i < bytes; ++i)
        if ((p[i] | 1) != (p[i % 3] | 1)) return -1;
    return int64_t(p[0]) | int64_t(p[1]) << 8 | int64_t(p[2]) << 16;
}

struct Held {
    CaptureBuffer *slot;
    int64_t number;
};

class HostStress : public ::testing::Test {
protected:
    static HostStress *running;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kHostMessage && running) running->HandleOwnMessage();
        return DefWindowProcA(window, message, wParam, lParam);
    }

    void SetUp() override {
        VcamReset();
        WNDCLASSA c{};
        c.lpfnWndProc = Procedure;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "HostStressWindow";
        RegisterClassA(&c);
        window = CreateWindowExA(0, c.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, c.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        running = this;
    }

    void TearDown() override {
        running = nullptr;
        DestroyWindow(window);
        UnregisterClassA("HostStressWindow", GetModuleHandleA(nullptr));
    }

    uint32_t Roll(uint32_t n) { return uint32_t(random() % n); }

    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    void Post() {
        PostMessageA(window, kHostMessage, 0, 0);
        ++posted;
    }

    // Runs wherever this thread dispatches: in Pump and inside DeviceClose.
    void HandleOwnMessage() {
        ++handled;
        if (Roll(3) == 0) Post();
        if (closing && disconnectInClose) {
            Api().disconnect(device);
            disconnectInClose = false;
            return;
        }
        if (!open || checking) return;
        if (Roll(4) == 0) Test();
        if (Roll(4) == 0) Read();
    }

    void Open() {
        const int32_t factor = 1 + int32_t(Roll(2));
        mode = Mode(PixelFormatRgb24, PixelFormatRgb24, 16, 12, factor, 65535);
        ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
        open = true;
        ++sessions;
        SetFaulting(false);
        SetShort(false);
    }

    // Now and then the window procedure disconnects the device while close
    // dispatches its message, or the host has posted its quit message.
    void Close() {
        open = false;
        disconnectInClose = Roll(4) == 0;
        const bool quit = Roll(4) == 0;
        const bool disconnects = disconnectInClose;
        if (disconnects) Post();
        if (quit) PostQuitMessage(int(sessions));
        closing = true;
        ASSERT_EQ(Api().close(device), DeviceErrorNone);
        closing = false;
        // The slots still held lost their buffers with the session.
        held.clear();
        if (quit) {
            MSG msg{};
            EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit message was lost";
            EXPECT_EQ(msg.wParam, WPARAM(sessions));
        }
        if (disconnects) {
            EXPECT_FALSE(disconnectInClose) << "the window procedure did not run inside close";
            EXPECT_EQ(Api().close(device), DeviceErrorInvalidHandle);
            ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &device), DeviceErrorNone);
        }
    }

    void SetFaulting(bool on) {
        VcamSetFaultingFrame(on);
        faulting = on;
    }

    void SetShort(bool on) {
        const uint32_t bytes = qnvfw::InputFrameBytes(mode.inputFormat, mode.captureWidth, mode.captureHeight);
        const std::vector<uint8_t> frame(bytes);
        VcamSetFrame(frame.data(), bytes, on ? 1 + Roll(bytes - 1) : bytes);
    }

    // Polls; true when a frame is ready.
    bool Test() {
        const TestResult result = TestDevice(device);
        EXPECT_EQ(result.code, DeviceErrorNone);
        if (result.raised) {
            EXPECT_EQ(result.exceptionCode, DWORD(EXCEPTION_ACCESS_VIOLATION));
            ++faultsRaised;
        }
        return result.ready == 1;
    }

    // Takes the pending frame, if any, and checks that it is a newer one,
    // whole and not already held; returns its number or -1.
    int64_t Read() {
        CaptureBuffer *frame = nullptr;
        const DeviceErrorCode code = Api().read(device, &frame);
        if (code == DeviceErrorNoFrame) return -1;
        EXPECT_EQ(code, DeviceErrorNone);
        if (code != DeviceErrorNone) return -1;
        const int64_t number = NumberOf(*frame);
        EXPECT_GE(number, 0) << "a torn frame";
        EXPECT_GT(number, lastRead) << "a frame read twice or out of order";
        EXPECT_EQ(frame->inUse, 1);
        for (const Held &h : held) EXPECT_NE(h.slot, frame) << "a held slot handed out again";
        lastRead = std::max(lastRead, number);
        held.push_back({frame, number});
        ++framesRead;
        return number;
    }

    void Return(size_t index) {
        const Held h = held[index];
        EXPECT_EQ(NumberOf(*h.slot), h.number) << "a held frame was written over";
        h.slot->inUse = 0;
        held.erase(held.begin() + std::ptrdiff_t(index));
    }

    // Pumps until `done` or until the camera has produced `frames` more.
    template <typename Done>
    bool PumpForFrames(uint32_t frames, Done done) {
        const uint32_t until = VcamFramesProduced() + frames;
        return PumpUntil([&] { return done() || VcamFramesProduced() >= until; }) && done();
    }

    // Whole frames only and nothing held: the next frame that starts after
    // the pending one is read must be delivered, so none was lost.
    void ExpectNextFrameArrives() {
        checking = true;
        SetFaulting(false);
        SetShort(false);
        while (!held.empty()) Return(0);
        const uint32_t settled = VcamFramesProduced() + 2;
        PumpUntil([&] { return VcamFramesProduced() >= settled; });
        Test();
        Read();
        const uint32_t produced = VcamFramesProduced();
        ASSERT_TRUE(PumpForFrames(50, [&] { return Test(); })) << "no frame after " << produced;
        const int64_t next = Read();
        EXPECT_LE(next, int64_t(produced) + 1) << "frames lost while the host was ready";
        checking = false;
    }

    // Every one of the 20 slots can be held at once, and no 21st frame comes.
    void ExpectAllSlotsBack() {
        ExpectNextFrameArrives();
        checking = true;
        while (held.size() < 20) {
            ASSERT_TRUE(PumpForFrames(200, [&] { return Test(); })) << held.size() << " slots held";
            Read();
        }
        std::set<CaptureBuffer *> slots;
        for (const Held &h : held) slots.insert(h.slot);
        EXPECT_EQ(slots.size(), 20u);
        EXPECT_FALSE(PumpForFrames(20, [&] { return Test(); })) << "a frame without a free slot";
        ExpectNextFrameArrives();
    }

    void Run(double seconds) {
        VcamSetFreeRunning(1);
        VcamSetNumberedFrames(1);
        ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &device), DeviceErrorNone);
        Open();
        const DWORD start = GetTickCount();
        DWORD sessionEnds = start + 100 + Roll(500);
        bool hoarding = false;
        while (!HasFatalFailure() && GetTickCount() - start < DWORD(seconds * 1000)) {
            Pump();
            const uint32_t what = Roll(100);
            if (what < 30)
                Test();
            else if (what < 60)
                Read();
            else if (what < 80 && !hoarding && !held.empty())
                Return(Roll(uint32_t(held.size())));
            else if (what < 85)
                Post();
            else if (what < 88)
                SetFaulting(!faulting && Roll(3) == 0);
            else if (what < 91)
                SetShort(Roll(3) == 0);
            else if (what < 93)
                hoarding = !hoarding && Roll(4) == 0;
            if (hoarding && held.size() == 20) hoarding = false;
            if (GetTickCount() - sessionEnds < 0x80000000u) {
                ExpectNextFrameArrives();
                if (HasFatalFailure()) break;
                Post();
                Close();
                if (HasFatalFailure()) break;
                Open();
                sessionEnds = GetTickCount() + 100 + Roll(500);
            }
        }
        ExpectAllSlotsBack();
        Close();
        Api().disconnect(device);
        PumpUntil([&] { return handled == posted; });
    }

    std::mt19937 random;
    HWND window = nullptr;
    unsigned long device = 0;
    CaptureMode mode{};
    bool open = false, faulting = false;
    bool checking = false;  // the window procedure leaves the device alone
    bool closing = false, disconnectInClose = false;
    std::vector<Held> held;
    int64_t lastRead = -1;
    unsigned framesRead = 0, faultsRaised = 0, posted = 0, handled = 0, sessions = 0;
};

HostStress *HostStress::running = nullptr;

TEST_F(HostStress, LosesNoFrameSlotHandleOrHeapBlock) {
    const uint32_t seed = Seed();
    const double seconds = Seconds();
    std::printf("host stress seed %u for %.1f s (QNVFW_STRESS_SEED=%u repeats it, QNVFW_STRESS_SECONDS=N runs longer)\n",
                seed, seconds, seed);
    RecordProperty("seed", std::to_string(seed));
    random.seed(seed);
    held.reserve(64);
    // One short run first, so that what is made once per process (the
    // harness's handler, the camera's events, the runtime's buffers) is
    // there before counting. It lasts past the longest first session (600
    // ms), so that it closes and opens one on the way as the counted run
    // does: at 0.1 s a loaded machine showed 184 bytes more afterwards,
    // however long the counted run.
    Run(0.7);
    ASSERT_FALSE(HasFailure());
    VcamReset();
    const DWORD handlesBefore = HandleCount();
    const size_t heapBefore = HeapBytesInUse();
    framesRead = faultsRaised = sessions = 0;
    lastRead = -1;

    Run(seconds);

    const VcamStats stats = Stats();
    const uint32_t produced = VcamFramesProduced();
    std::printf("%u sessions, %u frames produced, %u read, %u dropped, %u faults raised, %u own messages\n", sessions,
                produced, framesRead, produced - framesRead, faultsRaised, handled);
    // Every frame produced went to the driver, which delivered each one at
    // most once, in order, or dropped it.
    EXPECT_EQ(stats.framesDelivered, produced);
    EXPECT_LE(framesRead, produced);
    EXPECT_LT(lastRead, int64_t(produced));
    EXPECT_GT(faultsRaised, 0u);
    EXPECT_EQ(handled, posted);
    EXPECT_EQ(stats.windowsAlive, 0u);

    VcamReset();
    EXPECT_EQ(HandleCount(), handlesBefore);
    EXPECT_EQ(HeapBytesInUse(), heapBefore);
}

}  // namespace
}  // namespace qnvfw_test
