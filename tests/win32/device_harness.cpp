/*
 * Gives the device tests their fixtures, their reference pixels and their view of what the capture
 * service and process hold. ConnectedDevice and CameraHost connect through the table that Api
 * returns and check after disconnecting that no service window is alive. Pattern and FormatBlock
 * build input, and ExpectedFrame runs the converter and scaler directly so that PixelsOf a
 * delivered slot can be compared with it. TestDevice wraps the device's test call with a vectored
 * exception handler, which shares per-thread state with it. The log helpers copy entries out of
 * the service and filter them by message.
 */
#include "device_harness.h"

#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

#include "convert/converter_table.h"
#include "records/records.h"
#include "scale/scaler_table.h"

namespace qnvfw_test {

namespace {

// Armed only around DeviceTest on the calling thread, so faults on the
// capture thread still reach the device's own guard.
struct Catch {
    bool armed = false;
    bool raised = false;
    DWORD code = 0;
    bool continuable = false;
};
// The exception handler runs for every thread in the process. One copy per thread means that
// arming it here leaves the other threads' copies unarmed.
thread_local Catch theCatch;

// Returning TRUE goes on to the next window and FALSE ends the enumeration, so the out value is
// written only for a match and otherwise keeps the caller's null.
BOOL CALLBACK MatchFrameWindow(HWND window, LPARAM out) {
    char className[64] = {}, title[64] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, title, sizeof title);
    if (std::strcmp(className, "QNLibCaptureWindow") || std::strcmp(title, "Korvex VFW Capture Window")) return TRUE;
    *reinterpret_cast<HWND *>(out) = window;
    return FALSE;
}

// Disarming comes first, so one arming swallows one exception and a second goes on to the usual
// handlers. Continuing execution resumes after a software raise, which lets the device's test call
// return its code and ready value normally.
LONG CALLBACK CatchRaised(EXCEPTION_POINTERS *info) {
    if (!theCatch.armed) return EXCEPTION_CONTINUE_SEARCH;
    theCatch.armed = false;
    theCatch.raised = true;
    theCatch.code = info->ExceptionRecord->ExceptionCode;
    theCatch.continuable = (info->ExceptionRecord->ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0;
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

// Takes tightly packed RGB rows, width * 3 bytes apart. The process id keeps test processes
// running side by side from sharing a file. Returns an empty string if writing fails; deleting the
// file is left to the caller.
std::string WriteTempPng(const char *name, int width, int height, const std::vector<uint8_t> &rgb) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    const std::string path =
        std::string(folder) + name + "_" + std::to_string(GetCurrentProcessId()) + ".png";
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) return {};
    return path;
}

HWND FrameWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), MatchFrameWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool ClassRegistered() {
    WNDCLASSA windowClass;
    return GetClassInfoA(GetModuleHandleA(nullptr), "QNLibCaptureWindow", &windowClass) != 0;
}

void ExpectNoSession() {
    const VcamStats stats = Stats();
    EXPECT_EQ(stats.windowsAlive, 0u);
    EXPECT_EQ(stats.connected, 0u);
    EXPECT_EQ(stats.capturing, 0u);
    EXPECT_EQ(stats.streamCallbackSet, 0u);
    EXPECT_EQ(stats.yieldCallbackSet, 0u);
    EXPECT_EQ(stats.statusCallbackSet, 0u);
    EXPECT_EQ(stats.errorCallbackSet, 0u);
    EXPECT_EQ(FrameWindow(), nullptr);
    EXPECT_FALSE(ClassRegistered());
}

// Repeatable bytes: the same seed gives the same frame. The top byte of the state is used because
// the low bits of such a generator repeat after few steps. Seed 0 starts at state 1, steps to
// 1015568748 and gives 60 as its first byte.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t &b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    return bytes;
}

// Converts at capture size, then scales in the same buffer, which is therefore sized for the
// output. A non-empty before supplies the buffer's starting contents and must be at least that
// large; an empty one becomes zeros.
std::vector<uint8_t> ExpectedFrame(const CaptureMode &mode, const std::vector<uint8_t> &source,
                                   const uint32_t *palette, std::vector<uint8_t> before) {
    if (before.empty()) before.resize(qnvfw::SlotPixelBytes(mode.outputFormat, mode.outputWidth, mode.outputHeight));
    CaptureBuffer slot{};
    slot.pixels = before.data();
    qnvfw::FindConverter(mode.inputFormat, mode.outputFormat)(&slot, source.data(), palette, mode.captureWidth,
                                                               mode.captureHeight);
    qnvfw::FindScaler(mode.outputFormat, mode.captureWidth, mode.captureHeight, mode.outputWidth,
                      mode.outputHeight)(&slot, mode.captureWidth, mode.captureHeight);
    return before;
}

std::vector<uint8_t> PixelsOf(const CaptureBuffer &frame) {
    return {frame.pixels, frame.pixels + qnvfw::SlotPixelBytes(frame.format, frame.width, frame.height)};
}

const DeviceFunctionTable &Api() {
    const DeviceFunctionTable *table = nullptr;
    uint32_t version = 0;
    GetQNVideoDeviceAPI(&table, &version);
    return *table;
}

CaptureMode Mode(int32_t input, int32_t output, int32_t width, int32_t height, int32_t factor, uint16_t frameRate) {
    CaptureMode mode{};
    mode.inputFormat = input;
    mode.outputFormat = output;
    mode.captureWidth = width;
    mode.captureHeight = height;
    mode.outputWidth = width * factor;
    mode.outputHeight = height * factor;
    mode.frameRate = frameRate;
    return mode;
}

std::vector<VcamLogEntry> CaptureLog() {
    std::vector<VcamLogEntry> log(VcamLogCount());
    for (unsigned i = 0; i < log.size(); ++i) VcamLogAt(i, &log[i]);
    return log;
}

std::vector<UINT> LoggedMessages() {
    std::vector<UINT> messages;
    for (const VcamLogEntry &e : CaptureLog()) messages.push_back(e.message);
    return messages;
}

std::vector<VcamLogEntry> Sent(const std::vector<VcamLogEntry> &log, UINT message) {
    std::vector<VcamLogEntry> found;
    for (const VcamLogEntry &e : log)
        if (e.message == message) found.push_back(e);
    return found;
}

VcamStats Stats() {
    VcamStats stats{};
    VcamGetStats(&stats);
    return stats;
}

// The first call, with no buffer, gets the size and the second fills the block.
std::vector<uint8_t> DriverFormat() {
    std::vector<uint8_t> block(VcamGetFormat(nullptr, 0));
    VcamGetFormat(block.data(), uint32_t(block.size()));
    return block;
}

CAPTUREPARMS StartingSequence() {
    CAPTUREPARMS parms{};
    VcamGetSequence(&parms);
    return parms;
}

CAPTUREPARMS LastSequenceSent() {
    CAPTUREPARMS parms{};
    const std::vector<VcamLogEntry> sent = Sent(CaptureLog(), WM_CAP_SET_SEQUENCE_SETUP);
    if (sent.empty()) {
        ADD_FAILURE() << "no capture settings were sent";
        return parms;
    }
    EXPECT_EQ(sent.back().dataSize, sizeof parms);
    std::memcpy(&parms, sent.back().data, sizeof parms);
    return parms;
}

std::vector<uint8_t> FormatBlock(int32_t width, int32_t height, uint16_t bits, uint32_t colours) {
    std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + 4 * colours);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biSizeImage = qnvfw::DibRowBytes(uint32_t(width), bits) * uint32_t(height);
    header.biXPelsPerMeter = 2835;
    header.biClrUsed = colours;
    std::memcpy(block.data(), &header, sizeof header);
    for (uint32_t i = 0; i < colours; ++i) {
        // RGBQUAD runs blue, green, red. Values wrap at 256: entry 20 is blue 140, green 235 and
        // red 265 - 256 = 9. Green differs for each index below 256, so no two of those entries
        // are equal.
        const RGBQUAD colour = {BYTE(i * 7), BYTE(255 - i), BYTE(i * 13 + 5), 0};
        std::memcpy(block.data() + sizeof header + 4 * i, &colour, 4);
    }
    return block;
}

unsigned Deliver(unsigned n) { return VcamDeliver(n, 5000); }

// The static registers the handler once per process, at the front of the chain. Ready starts at
// -1, so a value that the call never wrote can be told from a reported 0; it also stays -1 when
// withReady is false.
TestResult TestDevice(unsigned long device, bool withReady) {
    static const PVOID handler = AddVectoredExceptionHandler(1, CatchRaised);
    (void)handler;
    theCatch = Catch{true};
    TestResult result{};
    result.ready = -1;
    result.code = Api().test(device, withReady ? &result.ready : nullptr);
    theCatch.armed = false;
    result.raised = theCatch.raised;
    result.exceptionCode = theCatch.code;
    result.continuable = theCatch.continuable;
    return result;
}

namespace {

// Whether a block holds nothing but the pattern that Wine's heap checking
// writes over a freed block: it holds back the last freed blocks of each
// heap, to check later that nothing wrote to them, and a walk reports them
// as in use.
bool HeldBackAfterFree(const PROCESS_HEAP_ENTRY &entry) {
    const auto *byte = static_cast<const uint8_t *>(entry.lpData);
    if (entry.cbData == 0) return false;
    // Compares from the low byte up, so the repeating pattern in memory is EE FE EE FE.
    for (DWORD i = 0; i < entry.cbData; ++i)
        if (byte[i] != uint8_t(0xFEEEFEEEu >> (8 * (i % 4)))) return false;
    return true;
}

}  // namespace

size_t HeapBytesInUse() {
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    size_t bytes = 0;
    for (DWORD i = 0; i < count && i < 64; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        // The zeroed entry starts the walk at the heap's first block, and each call continues from
        // the entry the last one filled in. The lock keeps other threads from changing the heap
        // meanwhile.
        while (HeapWalk(heaps[i], &entry))
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) && !HeldBackAfterFree(entry)) bytes += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return bytes;
}

DWORD HandleCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

void ConnectedDevice::SetUp() {
    VcamReset();
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &device), DeviceErrorNone);
}

// Runs even when SetUp or the test stopped early. The window count is checked last, as the windows
// must be gone once the device is disconnected.
void ConnectedDevice::TearDown() {
    Api().close(device);
    Api().disconnect(device);
    EXPECT_EQ(Stats().windowsAlive, 0u);
}

void CameraHost::TearDown() {
    Close();
    EXPECT_EQ(Stats().windowsAlive, 0u);
}

// Closes the previous connection first, since connecting overwrites the only copy of its handle.
// The result of open is returned unchecked, so a test can expect a failure.
DeviceErrorCode CameraHost::Open(unsigned index, const CaptureMode &m) {
    Close();
    EXPECT_EQ(Api().connect(GetModuleHandleA(nullptr), uint16_t(index), &device), DeviceErrorNone);
    mode = m;
    return DeviceErrorCode(Api().open(device, &mode));
}

// A zero handle means nothing is connected, so closing twice, as when TearDown follows a test's
// own Close, does nothing the second time.
void CameraHost::Close() {
    if (!device) return;
    Api().close(device);
    Api().disconnect(device);
    device = 0;
}

}  // namespace qnvfw_test
