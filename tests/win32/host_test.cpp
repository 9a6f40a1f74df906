// Hosts that are not friendly: window procedures that call back into the
// driver while it closes, calls from other threads, a quit message posted
// before close, a capture service slow to stop, null out-arguments and a
// host polling from another thread while faults stream in.
#include <windows.h>
#include <vfw.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "device_harness.h"
#include "session/capture_device.h"

namespace qnvfw_test {
namespace {

bool ClassRegistered() {
    WNDCLASSA windowClass;
    return GetClassInfoA(GetModuleHandleA(nullptr), "QNLibCaptureWindow", &windowClass) != 0;
}

// A window of the host's own, whose procedure runs `onMessage` for each
// kHostMessage it is sent or posted.
constexpr UINT kHostMessage = WM_APP + 7;
std::function<void()> onMessage;

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kHostMessage && onMessage) onMessage();
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateHostWindow() {
    static const ATOM atom = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = HostProcedure;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "HostTestWindow";
        return RegisterClassA(&c);
    }();
    (void)atom;
    return CreateWindowExA(0, "HostTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

class HostCalls : public ConnectedDevice {
protected:
    void SetUp() override {
        ConnectedDevice::SetUp();
        mode = Mode(6, 6, 32, 24);
        ownSequence = StartingSequence();
        host = CreateHostWindow();
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        onMessage = nullptr;
        DestroyWindow(host);
        ConnectedDevice::TearDown();
    }

    // Streaming has stopped, the windows and class are gone and the driver
    // was given its own settings back.
    void ExpectClosed() {
        const VcamStats stats = Stats();
        EXPECT_EQ(stats.windowsAlive, 0u);
        EXPECT_EQ(stats.capturing, 0u);
        EXPECT_FALSE(ClassRegistered());
        const CAPTUREPARMS sequence = LastSequenceSent();
        EXPECT_EQ(std::memcmp(&sequence, &ownSequence, sizeof sequence), 0);
    }

    CaptureMode mode{};
    CAPTUREPARMS ownSequence{};
    HWND host = nullptr;
};

// What a window procedure calls while DeviceClose dispatches its message.
struct NestedCase {
    const char *name;
    std::function<int(unsigned long)> call;  // the code it returns, or -1
    int code;
    bool disconnects;
};

void PrintTo(const NestedCase &c, std::ostream *os) { *os << c.name; }

class NestedInClose : public HostCalls, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedInClose, LeavesTheClosingSessionToTheOuterClose) {
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    int nestedCode = -2, laterTest = -2;
    unsigned aliveAfter = 99, loggedBefore = 0, loggedAfter = 0;
    onMessage = [&] {
        loggedBefore = VcamLogCount();
        nestedCode = GetParam().call(device);
        loggedAfter = VcamLogCount();
        aliveAfter = Stats().windowsAlive;
        int ready = 0;
        laterTest = Api().test(device, &ready);
    };
    PostMessageA(host, kHostMessage, 0, 0);
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    EXPECT_EQ(nestedCode, GetParam().code);
    // The nested call tore nothing down under the running close.
    EXPECT_EQ(aliveAfter, 1u);
    EXPECT_EQ(loggedAfter, loggedBefore);
    EXPECT_EQ(laterTest, GetParam().disconnects ? DeviceErrorInvalidHandle : DeviceErrorNone);
    ExpectClosed();
    if (GetParam().disconnects) {
        EXPECT_EQ(Api().open(device, &mode), DeviceErrorInvalidHandle);
    } else {
        // Nothing changed: the device opens again as any closed one.
        EXPECT_EQ(Api().open(device, &mode), DeviceErrorNone);
        EXPECT_EQ(Deliver(1), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, NestedInClose,
    ::testing::Values(NestedCase{"Disconnect",
                                 [](unsigned long d) {
                                     Api().disconnect(d);
                                     return -1;
                                 },
                                 -1, true},
                      NestedCase{"Close", [](unsigned long d) { return int(Api().close(d)); }, DeviceErrorBusy, false},
                      NestedCase{"Open",
                                 [](unsigned long d) {
                                     CaptureMode other = Mode(6, 2, 16, 8);
                                     return int(Api().open(d, &other));
                                 },
                                 DeviceErrorBusy, false}),
    ByName());

// Runs `work` on a thread of its own, which the test waits for without
// serving its own messages first; on a timeout it serves them until the
// thread ends, so that a thread waiting on this one can finish.
struct OtherThread {
    explicit OtherThread(std::function<void()> work)
        : ended(CreateEventA(nullptr, TRUE, FALSE, nullptr)), thread([this, work] {
              work();
              SetEvent(ended);
          }) {}
    ~OtherThread() {
        Join();
        CloseHandle(ended);
    }
    bool EndedWithoutHelp(DWORD timeoutMs) { return WaitForSingleObject(ended, timeoutMs) == WAIT_OBJECT_0; }
    void Join() {
        if (!thread.joinable()) return;
        if (!EndedWithoutHelp(0)) PumpUntil([this] { return EndedWithoutHelp(0); }, INFINITE);
        thread.join();
    }
    HANDLE ended;
    std::thread thread;
};

TEST_F(HostCalls, DisconnectOnAnotherThreadClosesTheSessionOnItsOwn) {
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    ASSERT_EQ(Deliver(1), 1u);
    OtherThread other([this] { Api().disconnect(device); });
    // It waits for nothing on this thread, which is not serving messages.
    EXPECT_TRUE(other.EndedWithoutHelp(5000));
    other.Join();
    EXPECT_EQ(Api().test(device, nullptr), DeviceErrorInvalidHandle);
    // Until this thread serves its messages the session runs on, intact.
    Sleep(50);
    EXPECT_EQ(Stats().windowsAlive, 1u);
    EXPECT_EQ(Stats().capturing, 1u);
    EXPECT_TRUE(ClassRegistered());
    EXPECT_TRUE(PumpUntil([] { return Stats().windowsAlive == 0; }));
    ExpectClosed();
    // The instance is free for a new session.
    unsigned long next = 0;
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &next), DeviceErrorNone);
    EXPECT_EQ(Api().open(next, &mode), DeviceErrorNone);
    EXPECT_EQ(Api().close(next), DeviceErrorNone);
    Api().disconnect(next);
}

TEST_F(HostCalls, DisconnectOnAnotherThreadDuringOpenLeavesNoSession) {
    // The other thread disconnects as soon as the open has sent its first
    // message, mostly while it goes on; a disconnect that comes later finds
    // the session open and has it closed here.
    OtherThread other([this] {
        while (VcamLogCount() == 0) YieldProcessor();
        Api().disconnect(device);
    });
    const DeviceErrorCode code = Api().open(device, &mode);
    other.Join();
    std::printf("open returned %d\n", int(code));
    EXPECT_TRUE(code == DeviceErrorInvalidHandle || code == DeviceErrorNone) << code;
    EXPECT_TRUE(PumpUntil([] { return Stats().windowsAlive == 0; }));
    ExpectClosed();
    EXPECT_EQ(Api().close(device), DeviceErrorInvalidHandle);
}

TEST_F(HostCalls, CloseOnAnotherThreadIsRefusedAndChangesNothing) {
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    int code = -1;
    OtherThread other([&] { code = Api().close(device); });
    other.Join();
    EXPECT_EQ(code, DeviceErrorWrongThread);
    EXPECT_EQ(Stats().windowsAlive, 1u);
    EXPECT_EQ(Deliver(1), 1u);
    EXPECT_EQ(TestDevice(device).ready, 1);
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    ExpectClosed();
    EXPECT_EQ(Api().open(device, &mode), DeviceErrorNone);
}

TEST_F(HostCalls, CloseKeepsTheHostsQuitMessage) {
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    PostQuitMessage(42);
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(HostCalls, CloseWaitsIdleUntilCaptureHasStopped) {
    constexpr unsigned kStopMs = 300;
    VcamSetStopDelay(kStopMs);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    const size_t opened = VcamLogCount();
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    const std::vector<VcamLogEntry> log = CaptureLog();
    const std::vector<VcamLogEntry> closing(log.begin() + std::ptrdiff_t(opened), log.end());
    // One status request per 10 ms wait at most, give or take a few: a
    // close that spins asks thousands of times.
    const size_t asked = Sent(closing, WM_CAP_GET_STATUS).size();
    EXPECT_GE(asked, 2u);
    EXPECT_LE(asked, kStopMs / 10 + 10);
    // Callbacks go off only once capture has stopped: the service refuses
    // them while it runs.
    const std::vector<VcamLogEntry> streamOff = Sent(closing, WM_CAP_SET_CALLBACK_VIDEOSTREAM);
    ASSERT_EQ(streamOff.size(), 1u);
    EXPECT_EQ(streamOff[0].result, 1);
    ExpectClosed();
}

TEST(NullArguments, ConnectCreatesNothing) {
    const size_t before = HeapBytesInUse();
    EXPECT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, nullptr), DeviceErrorInvalidArgument);
    EXPECT_EQ(HeapBytesInUse(), before);
}

TEST(NullArguments, FunctionTableWritesOnlyWhatItIsGiven) {
    GetQNVideoDeviceAPI(nullptr, nullptr);
    const DeviceFunctionTable *table = nullptr;
    GetQNVideoDeviceAPI(&table, nullptr);
    EXPECT_NE(table, nullptr);
    uint32_t version = 0;
    GetQNVideoDeviceAPI(nullptr, &version);
    EXPECT_EQ(version, QNVFW_API_VERSION);
}

using NullOut = ConnectedDevice;

TEST_F(NullOut, TestStillRaisesTheFaultThenRefuses) {
    CaptureMode mode = Mode(6, 6, 32, 24);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    EXPECT_EQ(TestDevice(device, false).code, DeviceErrorInvalidArgument);
    VcamSetFaultingFrame(1);
    ASSERT_EQ(Deliver(1), 1u);
    const TestResult result = TestDevice(device, false);
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.exceptionCode, DWORD(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(result.code, DeviceErrorInvalidArgument);
    EXPECT_FALSE(TestDevice(device).raised);
}

TEST_F(NullOut, ReadLeavesThePendingFrame) {
    CaptureMode mode = Mode(6, 6, 32, 24);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    ASSERT_EQ(Deliver(1), 1u);
    EXPECT_EQ(Api().read(device, nullptr), DeviceErrorInvalidArgument);
    EXPECT_EQ(TestDevice(device).ready, 1);
    CaptureBuffer *frame = nullptr;
    EXPECT_EQ(Api().read(device, &frame), DeviceErrorNone);
    EXPECT_NE(frame, nullptr);
}

// Renumbers every access violation on the capture thread, so that each
// recorded fault carries a code of its own and a fault raised twice shows.
constexpr DWORD kRenumbered = 0xE0510000;
std::atomic<DWORD> hostThreads[2];
std::atomic<uint32_t> faultsMade{0};

LONG CALLBACK Renumber(EXCEPTION_POINTERS *info) {
    const DWORD thread = GetCurrentThreadId();
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || thread == hostThreads[0] ||
        thread == hostThreads[1])
        return EXCEPTION_CONTINUE_SEARCH;
    info->ExceptionRecord->ExceptionCode = kRenumbered + ++faultsMade;
    return EXCEPTION_CONTINUE_SEARCH;
}

// The poller is held up for about 500 us after each of its writes to the
// device's fault word and the word before it, as a host thread that loses
// the processor there would be: hardware data breakpoints on its thread.
LONG CALLBACK HoldUp(EXCEPTION_POINTERS *info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_SINGLE_STEP || GetCurrentThreadId() != hostThreads[1] ||
        (info->ContextRecord->Dr6 & 3) == 0)
        return EXCEPTION_CONTINUE_SEARCH;
    info->ContextRecord->Dr6 = 0;
    LARGE_INTEGER start, now, frequency;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    do QueryPerformanceCounter(&now);
    while ((now.QuadPart - start.QuadPart) * 2000 < frequency.QuadPart);
    return EXCEPTION_CONTINUE_EXECUTION;
}

void WatchFaultWord(HANDLE thread, unsigned long device) {
    const uintptr_t word = device + offsetof(qnvfw::CaptureDevice, faultCode);
    CONTEXT context{};
    context.ContextFlags = CONTEXT_DEBUG_REGISTERS;
    SuspendThread(thread);
    context.Dr0 = word;
    context.Dr1 = word - 4;
    // Both enabled locally, each on writes of 4 bytes.
    context.Dr7 = 0x1 | 0x4 | 0xDu << 16 | 0xDu << 20;
    SetThreadContext(thread, &context);
    ResumeThread(thread);
}

TEST(FaultOnce, AHostPollingFromAnotherThreadGetsEachFaultOnceAndTheLastOne) {
    VcamReset();
    unsigned long device = 0;
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &device), DeviceErrorNone);
    // Registers the harness's catch first, so that the hold-ups come before it.
    ASSERT_FALSE(TestDevice(device).raised);
    faultsMade = 0;
    hostThreads[0] = GetCurrentThreadId();
    PVOID renumber = AddVectoredExceptionHandler(1, Renumber);
    PVOID holdUp = AddVectoredExceptionHandler(1, HoldUp);
    VcamSetFreeRunning(1);
    VcamSetFaultingFrame(1);
    CaptureMode mode = Mode(6, 6, 8, 8, 1, 65535);  // a frame every 15 us
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);

    std::atomic<bool> stop{false}, watched{false};
    std::vector<DWORD> raised;
    std::thread poller([&] {
        hostThreads[1] = GetCurrentThreadId();
        while (!watched) Sleep(0);
        while (!stop) {
            const TestResult result = TestDevice(device);
            if (result.raised) raised.push_back(result.exceptionCode);
        }
    });
    while (hostThreads[1] == 0) Sleep(0);
    HANDLE pollerThread = OpenThread(THREAD_ALL_ACCESS, FALSE, hostThreads[1]);
    WatchFaultWord(pollerThread, device);
    watched = true;
    // This thread serves the stream callback's messages meanwhile.
    PumpUntil([] { return faultsMade >= 2000; }, 2000);
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    stop = true;
    poller.join();
    CloseHandle(pollerThread);
    RemoveVectoredExceptionHandler(holdUp);
    const TestResult last = TestDevice(device);
    if (last.raised) raised.push_back(last.exceptionCode);
    const bool raisedAgain = TestDevice(device).raised;
    RemoveVectoredExceptionHandler(renumber);
    Api().disconnect(device);
    hostThreads[1] = 0;

    std::printf("%u faults made, %zu raised\n", unsigned(faultsMade), raised.size());
    ASSERT_FALSE(raised.empty());
    for (size_t i = 1; i < raised.size(); ++i)
        ASSERT_GT(raised[i], raised[i - 1]) << "raised out of order or twice, at " << i;
    EXPECT_EQ(raised.back(), kRenumbered + faultsMade);
    EXPECT_FALSE(raisedAgain);
}

}  // namespace
}  // namespace qnvfw_test
