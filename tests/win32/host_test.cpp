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
#include "session/fault_guard.h"

namespace qnvfw_test {
namespace {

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

// A new device under this program's instance opens a session that
// delivers and closes.
void ExpectInstanceFree(CaptureMode mode) {
    unsigned long next = 0;
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &next), DeviceErrorNone);
    EXPECT_EQ(Api().open(next, &mode), DeviceErrorNone);
    EXPECT_EQ(Deliver(1), 1u);
    EXPECT_EQ(Api().close(next), DeviceErrorNone);
    Api().disconnect(next);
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

// A hook on this thread's sent messages sees open's first message to the
// capture window, where a host's code can run inside DeviceOpen.
unsigned long hookedDevice = 0;
int closeInOpen = -1;

LRESULT CALLBACK CloseAtFirstCaptureMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto *sent = reinterpret_cast<const CWPSTRUCT *>(lParam);
    if (code == HC_ACTION && closeInOpen == -1 && sent->message >= WM_CAP_START && sent->message <= WM_CAP_END)
        closeInOpen = Api().close(hookedDevice);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(HostCalls, CloseFromInsideOpenIsBusyAndTheOpenGoesOn) {
    hookedDevice = device;
    closeInOpen = -1;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CloseAtFirstCaptureMessage, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const DeviceErrorCode opened = Api().open(device, &mode);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(closeInOpen, DeviceErrorBusy);
    EXPECT_EQ(opened, DeviceErrorNone);
    EXPECT_EQ(Deliver(1), 1u);
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    ExpectClosed();
}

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
    ExpectInstanceFree(mode);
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

// A close on the session's own thread, as the host may start it.
struct OwnCloseCase {
    const char *name;
    void (*close)(unsigned long device);
};

void PrintTo(const OwnCloseCase &c, std::ostream *os) { *os << c.name; }

const OwnCloseCase kOwnCloses[] = {
    {"Close", [](unsigned long d) { Api().close(d); }},
    {"Disconnect", [](unsigned long d) { Api().disconnect(d); }},
};

class ThreadMessages : public HostCalls, public ::testing::WithParamInterface<OwnCloseCase> {};

TEST_P(ThreadMessages, SurviveTheCloseInOrderWithTheQuitLast) {
    constexpr UINT kThreadMessage = WM_APP + 9;
    // Long enough a wait for the other thread to post into it.
    VcamSetStopDelay(200);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    const DWORD self = GetCurrentThreadId();
    PostThreadMessageA(self, kThreadMessage, 1, 0);
    PostQuitMessage(42);
    PostThreadMessageA(self, kThreadMessage, 2, 0);
    std::thread during([self] {
        while (Sent(CaptureLog(), WM_CAP_ABORT).empty()) Sleep(1);
        PostThreadMessageA(self, kThreadMessage, 3, 0);
        PostThreadMessageA(self, kThreadMessage, 4, 0);
    });
    GetParam().close(device);
    during.join();
    ExpectClosed();
    std::vector<std::pair<UINT, WPARAM>> left;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) left.emplace_back(msg.message, msg.wParam);
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {kThreadMessage, 1}, {kThreadMessage, 2}, {kThreadMessage, 3}, {kThreadMessage, 4}, {WM_QUIT, 42}};
    EXPECT_EQ(left, expected);
}

INSTANTIATE_TEST_SUITE_P(OnTheSessionsThread, ThreadMessages, ::testing::ValuesIn(kOwnCloses), ByName());

// Hardware data breakpoints, on writes of 4 bytes, at each of `words` (up
// to four; none clears them). A thread cannot change its own debug
// registers while it runs, so another one does it while `thread` waits.
void WatchWrites(HANDLE thread, std::vector<uintptr_t> words) {
    std::thread setter([thread, words] {
        CONTEXT context{};
        context.ContextFlags = CONTEXT_DEBUG_REGISTERS;
        SuspendThread(thread);
        DWORD *registers[] = {&context.Dr0, &context.Dr1, &context.Dr2, &context.Dr3};
        for (size_t i = 0; i < words.size(); ++i) {
            *registers[i] = DWORD(words[i]);
            context.Dr7 |= 1u << (2 * i) | 0xDu << (16 + 4 * i);
        }
        SetThreadContext(thread, &context);
        ResumeThread(thread);
    });
    setter.join();
}

// What a DeviceRead got when close had just let go of the pending slot's
// pixel buffer.
struct ReadInClose {
    DWORD thread = 0;
    unsigned long device = 0;
    bool done = false;
    DeviceErrorCode code = DeviceErrorNone;
    uint8_t *pixels = nullptr;
} readInClose;

LONG CALLBACK ReadWhenFreed(EXCEPTION_POINTERS *info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_SINGLE_STEP || GetCurrentThreadId() != readInClose.thread ||
        (info->ContextRecord->Dr6 & 1) == 0)
        return EXCEPTION_CONTINUE_SEARCH;
    info->ContextRecord->Dr6 = 0;
    if (!readInClose.done) {
        readInClose.done = true;
        CaptureBuffer *frame = nullptr;
        readInClose.code = Api().read(readInClose.device, &frame);
        if (frame) readInClose.pixels = frame->pixels;
    }
    return EXCEPTION_CONTINUE_EXECUTION;
}

TEST_F(HostCalls, AReadWhileCloseReleasesTheSlotsGetsNoSlotWithoutBuffers) {
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    ASSERT_EQ(Deliver(1), 1u);
    CaptureBuffer *pending = reinterpret_cast<qnvfw::CaptureDevice *>(device)->pending;
    ASSERT_NE(pending, nullptr);
    readInClose = ReadInClose{GetCurrentThreadId(), device};
    HANDLE self = OpenThread(THREAD_ALL_ACCESS, FALSE, GetCurrentThreadId());
    PVOID handler = AddVectoredExceptionHandler(1, ReadWhenFreed);
    // Close stores null there once it has freed the pending frame's pixels.
    WatchWrites(self, {reinterpret_cast<uintptr_t>(&pending->pixels)});
    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    WatchWrites(self, {});
    RemoveVectoredExceptionHandler(handler);
    CloseHandle(self);
    ASSERT_TRUE(readInClose.done);
    EXPECT_EQ(readInClose.code, DeviceErrorNoFrame) << "handed out a slot whose pixels are at "
                                                     << static_cast<void *>(readInClose.pixels);
}

// A host's handler that takes every structured exception raised inside
// call(context) and unwinds the stack to here, as __try/__except does.
// True when it did.
bool UnwoundOutOf(void (*call)(void *), void *context) {
    uint32_t code = 0;
    return !qnvfw::RunGuarded(call, context, code);
}

// Where the close that the host unwinds out of runs.
struct UnwindCase {
    const char *name;
    bool disconnectsFirst;      // another thread disconnects, asking this one to close
    void (*call)(void *device);  // unwound out of
};

void PrintTo(const UnwindCase &c, std::ostream *os) { *os << c.name; }

void ServeMessagesOnce(void *) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class UnwoundClose : public HostCalls, public ::testing::WithParamInterface<UnwindCase> {};

TEST_P(UnwoundClose, LeavesTheSessionForTheNextCloseToFinish) {
    constexpr UINT kThreadMessage = WM_APP + 11;
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    // A fault recorded, for the host's window procedure to raise from
    // inside the close.
    VcamSetFaultingFrame(1);
    ASSERT_EQ(Deliver(1), 1u);
    VcamSetFaultingFrame(0);
    bool raisedInClose = false;
    // Raised by DeviceTest while the handle is live, else the host's own.
    onMessage = [&] {
        raisedInClose = !Sent(CaptureLog(), WM_CAP_ABORT).empty();
        int ready = 0;
        Api().test(device, &ready);
        RaiseException(0xE0484F53, 0, 0, nullptr);
    };
    if (GetParam().disconnectsFirst) {
        std::thread other([this] { Api().disconnect(device); });
        other.join();
    }
    // Behind the close request, if any: dispatched by the close.
    PostMessageA(host, kHostMessage, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), kThreadMessage, 5, 0);
    unsigned long handle = device;
    EXPECT_TRUE(UnwoundOutOf(GetParam().call, &handle));
    onMessage = nullptr;
    EXPECT_TRUE(raisedInClose);
    // The thread message that close took is back.
    MSG msg{};
    EXPECT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), kThreadMessage, kThreadMessage, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    // The close had stopped the capture: asked and pumped, the session does
    // not start it again.
    for (int i = 0; i < 5; ++i) {
        TestDevice(device);
        ServeMessagesOnce(nullptr);
        Sleep(10);
    }
    EXPECT_EQ(Sent(CaptureLog(), WM_CAP_SEQUENCE_NOFILE).size(), 1u);
    if (Api().close(device) == DeviceErrorInvalidHandle) {
        // No handle left to close with: the session's thread finishes it
        // when it next serves its messages.
        EXPECT_TRUE(PumpUntil([] { return Stats().windowsAlive == 0; }));
    }
    ExpectClosed();
    ExpectInstanceFree(mode);
}

INSTANTIATE_TEST_SUITE_P(
    Closes, UnwoundClose,
    ::testing::Values(
        UnwindCase{"Close", false, [](void *d) { Api().close(*static_cast<unsigned long *>(d)); }},
        UnwindCase{"DisconnectOnTheSessionsThread", false,
                   [](void *d) { Api().disconnect(*static_cast<unsigned long *>(d)); }},
        UnwindCase{"CloseAskedForByADisconnectElsewhere", true, ServeMessagesOnce}),
    ByName());

// Opens a session on a thread that then ends without closing it; the
// system destroys that thread's windows, and the capture ends with its
// window. Returns the thread's ID.
DWORD OpenOnAThreadThatEnds(unsigned long device, CaptureMode mode) {
    DWORD id = 0;
    std::thread owner([&] {
        id = GetCurrentThreadId();
        EXPECT_EQ(Api().open(device, &mode), DeviceErrorNone);
    });
    owner.join();
    EXPECT_TRUE(PumpUntil([] { return Stats().capturing == 0; }));
    return id;
}

// What is left of a session whose thread ended is gone, and the instance
// is free for a new one.
void ExpectTornDown(const CaptureMode &mode) {
    EXPECT_FALSE(ClassRegistered());
    const VcamStats stats = Stats();
    EXPECT_EQ(stats.capturing, 0u);
    EXPECT_EQ(stats.connected, 0u);
    ExpectInstanceFree(mode);
}

class EndedOwner : public HostCalls, public ::testing::WithParamInterface<OwnCloseCase> {};

TEST_P(EndedOwner, AnyThreadTearsDownWhatIsLeft) {
    OpenOnAThreadThatEnds(device, mode);
    EXPECT_TRUE(ClassRegistered());
    GetParam().close(device);
    ExpectTornDown(mode);
}

INSTANTIATE_TEST_SUITE_P(FromAnotherThread, EndedOwner, ::testing::ValuesIn(kOwnCloses), ByName());

TEST_F(HostCalls, ANewThreadWithTheEndedOwnersIdDoesNotOwnTheSession) {
    const DWORD owner = OpenOnAThreadThatEnds(device, mode);
    // Windows hands a thread's ID out again once the thread is gone; look
    // for a new thread that got it. A close there tears down what is left
    // but serves none of that thread's messages, as the owner's close would.
    bool reused = false, served = false;
    int code = -1;
    for (int i = 0; i < 3000 && !reused; ++i) {
        std::thread candidate([&] {
            if (GetCurrentThreadId() != owner) return;
            reused = true;
            HWND own = CreateHostWindow();
            onMessage = [&] { served = true; };
            PostMessageA(own, kHostMessage, 0, 0);
            code = Api().close(device);
            onMessage = nullptr;
            DestroyWindow(own);
        });
        candidate.join();
    }
    std::printf("a thread got the ended owner's ID: %s\n", reused ? "yes" : "no");
    if (reused) {
        EXPECT_EQ(code, DeviceErrorNone);
        EXPECT_FALSE(served) << "the close took the new thread for the owner and served its messages";
    }
    Api().close(device);
    ExpectTornDown(mode);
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
    const uintptr_t faultWord = device + offsetof(qnvfw::CaptureDevice, faultCode);
    WatchWrites(pollerThread, {faultWord, faultWord - 4});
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
