// A host as Microsoft's compiler builds one: compiled for the MSVC ABI,
// linked with the MSVC-format import library qnvfw.lib, no C runtime. It
// calls the decorated exports under the names that ABI gives their
// prototypes, checks that the function table holds those exports, and runs
// a capture session against the virtual camera's free-running test pattern,
// all of it once at each 4-byte offset of the stack from 16-byte alignment:
// code built by that compiler keeps only 4-byte alignment. Then it unwinds
// out of a close, from a window procedure that the close dispatched, with
// __try/__except and with a C++ exception, as that compiler builds them on
// the system's SEH chain, and checks that the next close finishes the
// session. Prints what failed and exits with 1, or exits with 0.
#include "qnvfw.h"

// The few system functions it needs; there are no system headers for this
// target here.
extern "C" {
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);
__declspec(dllimport) void *__stdcall GetModuleHandleA(const char *name);
__declspec(dllimport) void *__stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void *file, const void *data, unsigned long size,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) unsigned long __stdcall GetTickCount();
__declspec(dllimport) int __stdcall PeekMessageA(void *msg, void *window, unsigned first, unsigned last,
                                                 unsigned remove);
__declspec(dllimport) int __stdcall TranslateMessage(const void *msg);
__declspec(dllimport) long __stdcall DispatchMessageA(const void *msg);
__declspec(dllimport) unsigned long __stdcall MsgWaitForMultipleObjects(unsigned long count, const void *handles,
                                                                        int waitAll, unsigned long ms,
                                                                        unsigned long wake);
using WindowProcedure = long(__stdcall *)(void *window, unsigned message, unsigned wParam, long lParam);
struct WindowClass {  // a WNDCLASSA
    unsigned style;
    WindowProcedure procedure;
    int classExtra, windowExtra;
    void *instance, *icon, *cursor, *background;
    const char *menuName, *className;
};
__declspec(dllimport) unsigned short __stdcall RegisterClassA(const WindowClass *windowClass);
__declspec(dllimport) int __stdcall GetClassInfoA(void *instance, const char *name, WindowClass *windowClass);
__declspec(dllimport) void *__stdcall CreateWindowExA(unsigned long exStyle, const char *className, const char *title,
                                                      unsigned long style, int x, int y, int width, int height,
                                                      void *parent, void *menu, void *instance, void *param);
__declspec(dllimport) int __stdcall DestroyWindow(void *window);
__declspec(dllimport) long __stdcall DefWindowProcA(void *window, unsigned message, unsigned wParam, long lParam);
__declspec(dllimport) int __stdcall PostMessageA(void *window, unsigned message, unsigned wParam, long lParam);

// The virtual capture service's controls and counters (vcam.h).
struct VcamStats {
    unsigned windowsCreated, windowsAlive, connected, capturing, framesDelivered, yieldCalls, streamCallbackSet,
        yieldCallbackSet, statusCallbackSet, errorCallbackSet;
};
__declspec(dllimport) void VcamSetFaultingFrame(int on);
__declspec(dllimport) void VcamGetStats(VcamStats *stats);
}

// A C++ exception needs the type_info vtable, which the system's C runtime
// does not export; nothing calls through it when a catch matches a type.
extern "C" const void *const hostTypeInfoVtable[2] = {nullptr, nullptr};
#pragma comment(linker, "/alternatename:??_7type_info@@6B@=_hostTypeInfoVtable")

// The entry points as a host declares them. Compiled as C++, these
// prototypes get the decorated names that qnvfw.def exports.
struct HINSTANCE__;
__declspec(dllimport) int DeviceQuerySupport(unsigned short driverIndex, CaptureMode *mode);
__declspec(dllimport) int DeviceQuerySettingSupport(DeviceProperty property);
__declspec(dllimport) DeviceErrorCode DeviceConnect(HINSTANCE__ *instance, unsigned short driverIndex,
                                                    unsigned long *handle);
__declspec(dllimport) DeviceErrorCode DeviceSet(unsigned long handle, DeviceProperty property, unsigned long value);
__declspec(dllimport) DeviceErrorCode DeviceGet(unsigned long handle, DeviceProperty property,
                                                unsigned long *value);
__declspec(dllimport) DeviceErrorCode DeviceOpen(unsigned long handle, CaptureMode *mode);
__declspec(dllimport) DeviceErrorCode DeviceTest(unsigned long handle, int *ready);
__declspec(dllimport) DeviceErrorCode DeviceRead(unsigned long handle, CaptureBuffer **frame);
__declspec(dllimport) DeviceErrorCode DeviceClose(unsigned long handle);
__declspec(dllimport) void DeviceDisconnect(unsigned long handle);

namespace {

constexpr unsigned long kStdOutput = static_cast<unsigned long>(-11);
constexpr unsigned kPeekRemove = 1;
constexpr unsigned long kAllInput = 0x04FF;
constexpr unsigned kFramesPerSession = 3;
constexpr unsigned long kFrameTimeoutMs = 10000;

int failures = 0;

unsigned Length(const char *text) {
    unsigned n = 0;
    while (text[n]) ++n;
    return n;
}

void Print(const char *text) {
    unsigned long written = 0;
    WriteFile(GetStdHandle(kStdOutput), text, Length(text), &written, nullptr);
}

void PrintNumber(unsigned long value) {
    char digits[12];
    char *p = digits + sizeof digits;
    *--p = '\0';
    do *--p = static_cast<char>('0' + value % 10); while (value /= 10);
    Print(p);
}

// Where the stack pointer is, modulo 16, in each run; every call into the
// DLL sits at a fixed distance below it.
unsigned seenOffsets[4];

void Fail(const char *what) {
    ++failures;
    Print(what);
    Print("\n");
}

// Records a failed check of a run.
void Check(bool ok, const char *what, unsigned run) {
    if (ok) return;
    Print("FAILED with the stack at ");
    PrintNumber(seenOffsets[run]);
    Print(" mod 16: ");
    Fail(what);
}

// Records a failed check made after the runs.
void Expect(bool ok, const char *what) {
    if (ok) return;
    Print("FAILED: ");
    Fail(what);
}

template <typename A, typename B>
bool Same(A a, B b) {
    return reinterpret_cast<void *>(a) == reinterpret_cast<void *>(b);
}

void PumpMessages() {
    struct {
        unsigned long words[7];
    } msg;  // a MSG: hwnd, message, wParam, lParam, time, pt
    while (PeekMessageA(&msg, nullptr, 0, 0, kPeekRemove)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

CaptureMode Mode(int32_t input, int32_t output, int32_t width, int32_t height, int32_t factor) {
    return CaptureMode{input, output, width, height, width * factor, height * factor, 30, 0};
}

void CheckTable(unsigned run) {
    const DeviceFunctionTable *table = nullptr;
    uint32_t version = 0;
    GetQNVideoDeviceAPI(&table, &version);
    Check(table != nullptr, "GetQNVideoDeviceAPI gives a table", run);
    Check(version == QNVFW_API_VERSION, "GetQNVideoDeviceAPI gives the interface version", run);
    if (!table) return;
    Check(Same(table->querySupport, &DeviceQuerySupport), "slot 1 is DeviceQuerySupport", run);
    Check(Same(table->querySettingSupport, &DeviceQuerySettingSupport), "slot 2 is DeviceQuerySettingSupport",
          run);
    Check(Same(table->connect, &DeviceConnect), "slot 3 is DeviceConnect", run);
    Check(Same(table->set, &DeviceSet), "slot 4 is DeviceSet", run);
    Check(Same(table->get, &DeviceGet), "slot 5 is DeviceGet", run);
    Check(Same(table->open, &DeviceOpen), "slot 6 is DeviceOpen", run);
    Check(Same(table->test, &DeviceTest), "slot 7 is DeviceTest", run);
    Check(Same(table->read, &DeviceRead), "slot 8 is DeviceRead", run);
    Check(Same(table->close, &DeviceClose), "slot 9 is DeviceClose", run);
    Check(Same(table->disconnect, &DeviceDisconnect), "slot 10 is DeviceDisconnect", run);
}

void CheckQueries(unsigned run) {
    CaptureMode served = Mode(PixelFormatYV12, PixelFormatRgb565, 160, 120, 4);
    CaptureMode notServed = Mode(PixelFormatRgb24, PixelFormatRgb32, 320, 240, 1);
    Check(DeviceQuerySupport(0, &served) == 1, "DeviceQuerySupport serves YV12 to RGB565 by 4", run);
    Check(DeviceQuerySupport(0, &notServed) == 0, "DeviceQuerySupport refuses RGB32 output", run);
    Check(DeviceQuerySupport(0, nullptr) == 0, "DeviceQuerySupport refuses no mode", run);
    Check(DeviceQuerySettingSupport(DevicePropertyNone) == 0, "DeviceQuerySettingSupport serves nothing", run);
}

// The test pattern's bottom rows are a grey ramp, black on the left and
// white on the right; packed RGB arrives mirrored, so the last row of the
// output starts white and ends black.
void CheckFrame(const CaptureBuffer &frame, const CaptureMode &mode, unsigned run) {
    Check(frame.inUse == 1, "a read slot is taken", run);
    Check(frame.format == mode.outputFormat, "the slot has the output format", run);
    Check(frame.width == mode.outputWidth && frame.height == mode.outputHeight, "the slot has the output size",
          run);
    Check(frame.pixels != nullptr && frame.auxBuffer != nullptr, "the slot has its buffers", run);
    if (!frame.pixels) return;
    const auto *lastRow = reinterpret_cast<const uint16_t *>(frame.pixels) +
                          static_cast<uint32_t>(frame.width) * static_cast<uint32_t>(frame.height - 1);
    Check(lastRow[0] == 0xFFFF, "the last row starts white", run);
    Check(lastRow[frame.width - 1] == 0x0000, "the last row ends black", run);
}

void CheckSession(unsigned run) {
    unsigned long handle = 0;
    HINSTANCE__ *instance = static_cast<HINSTANCE__ *>(GetModuleHandleA(nullptr));
    Check(DeviceConnect(instance, 0, &handle) == DeviceErrorNone && handle != 0, "DeviceConnect", run);
    unsigned long value = 77;
    Check(DeviceSet(handle, DevicePropertyNone, 5) == DeviceErrorNotSupported, "DeviceSet is not supported",
          run);
    Check(DeviceGet(handle, DevicePropertyNone, &value) == DeviceErrorNotSupported && value == 77,
          "DeviceGet is not supported and writes nothing", run);

    CaptureMode mode = Mode(PixelFormatRgb24, PixelFormatRgb565, 320, 240, 2);
    const DeviceErrorCode opened = DeviceOpen(handle, &mode);
    Check(opened == DeviceErrorNone, "DeviceOpen of RGB24 320x240 to RGB565 by 2", run);
    unsigned read = 0;
    if (opened == DeviceErrorNone) {
        CaptureBuffer *previous = nullptr;
        unsigned long lastFrame = GetTickCount();
        while (read < kFramesPerSession && GetTickCount() - lastFrame < kFrameTimeoutMs) {
            PumpMessages();
            int ready = 0;
            Check(DeviceTest(handle, &ready) == DeviceErrorNone, "DeviceTest", run);
            CaptureBuffer *frame = nullptr;
            if (!ready) {
                MsgWaitForMultipleObjects(0, nullptr, 0, 1, kAllInput);
                continue;
            }
            Check(DeviceRead(handle, &frame) == DeviceErrorNone && frame, "DeviceRead after a ready test", run);
            if (!frame) continue;
            CheckFrame(*frame, mode, run);
            // The slot read before is still held, so this frame is in
            // another one; the older slot goes back now.
            Check(frame != previous, "a held slot is not handed out again", run);
            if (previous) previous->inUse = 0;
            previous = frame;
            lastFrame = GetTickCount();
            ++read;
        }
        if (previous) previous->inUse = 0;
        Check(read == kFramesPerSession, "frames arrive", run);
        Check(DeviceClose(handle) == DeviceErrorNone, "DeviceClose", run);
    }
    DeviceDisconnect(handle);
    Check(DeviceOpen(handle, &mode) == DeviceErrorInvalidHandle, "a disconnected handle is refused", run);
}

unsigned StackOffset() {
    unsigned esp;
    asm volatile("movl %%esp, %0" : "=r"(esp));
    return esp & 15;
}

void RunChecks(unsigned run) {
    seenOffsets[run] = StackOffset();
    CheckTable(run);
    CheckQueries(run);
    CheckSession(run);
}

}  // namespace

// Calls body(run) with the stack pointer `bytes` below a 16-byte boundary
// at the call.
extern "C" void RunBelowBoundary(void (*body)(unsigned), unsigned run, unsigned bytes);
asm(R"(
    .text
    .globl _RunBelowBoundary
_RunBelowBoundary:
    pushl %ebp
    movl %esp, %ebp
    andl $-16, %esp
    subl 16(%ebp), %esp
    subl $12, %esp
    pushl 12(%ebp)
    call *8(%ebp)
    movl %ebp, %esp
    popl %ebp
    ret
)");

// The host's window, whose procedure raises from inside a close: the
// fault that DeviceTest raises, or a C++ exception.
constexpr unsigned kRaiseMessage = 0x8000 + 21;  // WM_APP + 21
struct HostError {
    int code;
};
unsigned long raisingDevice = 0;
bool throwInstead = false;

long __stdcall RaisingProcedure(void *window, unsigned message, unsigned wParam, long lParam) {
    if (message != kRaiseMessage) return DefWindowProcA(window, message, wParam, lParam);
    if (throwInstead) throw HostError{7};
    int ready = 0;
    DeviceTest(raisingDevice, &ready);
    return 0;
}

unsigned short raisingClass = 0;

void *RaisingWindow() {
    if (!raisingClass) {
        WindowClass c{};
        c.procedure = RaisingProcedure;
        c.instance = GetModuleHandleA(nullptr);
        c.className = "MsvcHostRaising";
        raisingClass = RegisterClassA(&c);
    }
    void *const messageOnly = reinterpret_cast<void *>(static_cast<long>(-3));  // HWND_MESSAGE
    return CreateWindowExA(0, "MsvcHostRaising", "", 0, 0, 0, 0, 0, messageOnly, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

VcamStats Service() {
    VcamStats stats{};
    VcamGetStats(&stats);
    return stats;
}

bool ClassRegistered() {
    WindowClass c{};
    return GetClassInfoA(GetModuleHandleA(nullptr), "QNLibCaptureWindow", &c) != 0;
}

bool UnwoundWithSeh(unsigned long handle) {
    __try {
        DeviceClose(handle);
    } __except (1) {
        return true;
    }
    return false;
}

bool UnwoundWithCxx(unsigned long handle) {
    try {
        DeviceClose(handle);
    } catch (const HostError &error) {
        return error.code == 7;
    }
    return false;
}

// A session with a fault recorded, closed from under a window procedure
// that raises, unwound out of, and closed again.
void CheckUnwoundClose(bool cxx) {
    const char *const how = cxx ? "the C++ exception" : "__try/__except";
    HINSTANCE__ *instance = static_cast<HINSTANCE__ *>(GetModuleHandleA(nullptr));
    unsigned long handle = 0;
    CaptureMode mode = Mode(PixelFormatRgb24, PixelFormatRgb565, 160, 120, 1);
    if (DeviceConnect(instance, 0, &handle) != DeviceErrorNone || DeviceOpen(handle, &mode) != DeviceErrorNone) {
        Expect(false, "a session opens for the unwinding host");
        return;
    }
    // Every frame faults from here on; the second delivered after this
    // surely began after it.
    VcamSetFaultingFrame(1);
    const unsigned delivered = Service().framesDelivered;
    const unsigned long start = GetTickCount();
    while (Service().framesDelivered < delivered + 2 && GetTickCount() - start < kFrameTimeoutMs) {
        PumpMessages();
        MsgWaitForMultipleObjects(0, nullptr, 0, 1, kAllInput);
    }
    void *window = RaisingWindow();
    raisingDevice = handle;
    throwInstead = cxx;
    PostMessageA(window, kRaiseMessage, 0, 0);
    const bool unwound = cxx ? UnwoundWithCxx(handle) : UnwoundWithSeh(handle);
    VcamSetFaultingFrame(0);
    Print(how);
    Print(unwound ? ": unwound out of a close\n" : ":\n");
    Expect(unwound, "no unwind out of the close");
    Expect(DeviceClose(handle) == DeviceErrorNone, "the next close after the unwind");
    Expect(Service().windowsAlive == 0 && Service().capturing == 0, "that close ends capture and the windows");
    Expect(!ClassRegistered(), "that close unregisters the class");
    DeviceDisconnect(handle);
    DestroyWindow(window);
    Expect(DeviceConnect(instance, 0, &handle) == DeviceErrorNone && DeviceOpen(handle, &mode) == DeviceErrorNone,
           "the instance opens a new session");
    Expect(DeviceClose(handle) == DeviceErrorNone, "which closes");
    DeviceDisconnect(handle);
}

extern "C" void HostStart() {
    for (unsigned run = 0; run < 4; ++run) RunBelowBoundary(RunChecks, run, run * 4);
    CheckUnwoundClose(false);
    CheckUnwoundClose(true);
    bool distinct = true;
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < i; ++j) distinct = distinct && seenOffsets[i] != seenOffsets[j];
    if (!distinct) {
        ++failures;
        Print("FAILED: the four runs did not cover the four 4-byte stack offsets\n");
    }
    Print(failures ? "msvc_host: checks failed\n" : "msvc_host: all checks passed at the four stack offsets\n");
    ExitProcess(failures ? 1 : 0);
}
