// A host that loads qnvfw.dll at run time and unloads it while a session
// still needs the DLL's code: closed by a disconnect on another thread, or
// left open by a thread that ended. This program does not link the DLL, so
// its FreeLibrary can unmap it.
#include <windows.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "device_harness.h"
#include "qnvfw.h"
#include "vcam.h"

namespace qnvfw_test {
namespace {

struct LoadedDll {
    HMODULE module = nullptr;
    const DeviceFunctionTable *api = nullptr;
};

LoadedDll Load() {
    LoadedDll dll;
    dll.module = LoadLibraryA("qnvfw.dll");
    if (!dll.module) return dll;
    auto get = reinterpret_cast<GetQNVideoDeviceAPIFn>(
        reinterpret_cast<void *>(GetProcAddress(dll.module, "GetQNVideoDeviceAPI")));
    uint32_t version = 0;
    if (get) get(&dll.api, &version);
    return dll;
}

bool Mapped() { return GetModuleHandleA("qnvfw.dll") != nullptr; }

VcamStats Service() {
    VcamStats stats{};
    VcamGetStats(&stats);
    return stats;
}

CaptureMode SmallMode() { return CaptureMode{PixelFormatRgb24, PixelFormatRgb24, 32, 24, 32, 24, 15, 0}; }

// The DLL loaded by this program alone and a device connected.
class Unload : public testing::Test {
protected:
    void SetUp() override {
        VcamReset();
        dll = Load();
        ASSERT_NE(dll.api, nullptr);
        ASSERT_EQ(dll.api->connect(GetModuleHandleA(nullptr), 0, &device), DeviceErrorNone);
    }

    LoadedDll dll;
    unsigned long device = 0;
};

TEST_F(Unload, AfterADisconnectElsewhereTheSessionClosesAndTheDllGoes) {
    CaptureMode mode = SmallMode();
    ASSERT_EQ(dll.api->open(device, &mode), DeviceErrorNone);
    std::thread worker([&] {
        dll.api->disconnect(device);
        FreeLibrary(dll.module);
    });
    worker.join();
    // The session's windows still reach the DLL's code.
    EXPECT_TRUE(Mapped());
    EXPECT_EQ(Service().capturing, 1u);
    // This thread serves the close request; the close lets go of the DLL.
    EXPECT_TRUE(PumpUntil([] { return Service().windowsAlive == 0; }));
    EXPECT_EQ(Service().capturing, 0u);
    EXPECT_FALSE(Mapped());
}

// Captures started since the last VcamReset.
unsigned CaptureStarts() {
    unsigned starts = 0;
    VcamLogEntry entry;
    for (unsigned i = 0; VcamLogAt(i, &entry); ++i)
        if (entry.message == WM_CAP_SEQUENCE_NOFILE && entry.result) ++starts;
    return starts;
}

// Without serving messages, until the capture service reports no capture,
// or a capture after the first `starts`: VcamDeliver serves messages, and
// the request to start again may have come in while it did.
bool WaitForCaptureToEnd(unsigned starts) {
    for (const DWORD start = GetTickCount(); Service().capturing != 0 && CaptureStarts() <= starts; Sleep(1))
        if (GetTickCount() - start > 5000) return false;
    return true;
}

// A host that let go of the DLL while its session runs: the frame window
// still starts capture again when the capture service ends it, and the DLL
// goes with the close that a disconnect elsewhere asks for, behind another
// request to start capture again.
TEST_F(Unload, RestartsGoOnAfterTheHostLetGoUntilTheSessionCloses) {
    VcamScaleIndexLimit(8738);  // the session's 324,000 frames become 37
    CaptureMode mode = SmallMode();
    ASSERT_EQ(dll.api->open(device, &mode), DeviceErrorNone);
    FreeLibrary(dll.module);
    ASSERT_TRUE(Mapped());
    ASSERT_EQ(VcamDeliver(37, 5000), 37u);
    ASSERT_TRUE(WaitForCaptureToEnd(1));
    EXPECT_TRUE(PumpUntil([] { return CaptureStarts() == 2; }));
    ASSERT_EQ(VcamDeliver(37, 5000), 37u);
    ASSERT_TRUE(WaitForCaptureToEnd(2));
    Sleep(250);  // the next try is due, unless it was made already
    std::thread worker([&] { dll.api->disconnect(device); });
    worker.join();
    EXPECT_TRUE(PumpUntil([] { return Service().windowsAlive == 0; }));
    // A third start when the end's request came in after the capture had
    // ended; served while the service still reported it capturing, the
    // request waits for the host's next DeviceTest, which this host never
    // makes, and the close comes first.
    EXPECT_GE(CaptureStarts(), 2u);
    EXPECT_LE(CaptureStarts(), 3u);
    EXPECT_EQ(Service().capturing, 0u);
    EXPECT_FALSE(Mapped());
}

// A host that unloads with its session open and loads the DLL again gets
// the same, still loaded DLL with that session running: a new device gets
// 4, the old handle still works, and once it is closed the new one opens.
TEST_F(Unload, ASessionLeftOpenAcrossAReloadAnswersFourUntilItsOldHandleCloses) {
    CaptureMode mode = SmallMode();
    ASSERT_EQ(dll.api->open(device, &mode), DeviceErrorNone);
    FreeLibrary(dll.module);
    ASSERT_TRUE(Mapped());
    const LoadedDll again = Load();
    ASSERT_NE(again.api, nullptr);
    unsigned long fresh = 0;
    ASSERT_EQ(again.api->connect(GetModuleHandleA(nullptr), 0, &fresh), DeviceErrorNone);
    EXPECT_EQ(again.api->open(fresh, &mode), DeviceErrorRegisterClass);
    EXPECT_NE(std::string(DescribeDeviceError(DeviceErrorRegisterClass)).find("after the DLL was unloaded"),
              std::string::npos);
    // The old session still runs and its handle still answers.
    EXPECT_EQ(Service().capturing, 1u);
    int ready = -1;
    EXPECT_EQ(again.api->test(device, &ready), DeviceErrorNone);
    EXPECT_EQ(again.api->close(device), DeviceErrorNone);
    again.api->disconnect(device);
    EXPECT_EQ(again.api->open(fresh, &mode), DeviceErrorNone);
    EXPECT_EQ(again.api->close(fresh), DeviceErrorNone);
    again.api->disconnect(fresh);
    FreeLibrary(again.module);
    EXPECT_FALSE(Mapped());
}

// Last: the DLL stays loaded from here on.
TEST_F(Unload, ASessionWhoseThreadEndedKeepsTheDllLoaded) {
    std::thread owner([&] {
        CaptureMode mode = SmallMode();
        EXPECT_EQ(dll.api->open(device, &mode), DeviceErrorNone);
    });
    owner.join();
    // The capture ended with the thread's windows.
    EXPECT_TRUE(PumpUntil([] { return Service().capturing == 0; }));
    FreeLibrary(dll.module);
    EXPECT_TRUE(Mapped());
    // Torn down through the DLL loaded again; it stays loaded after.
    const LoadedDll again = Load();
    ASSERT_NE(again.api, nullptr);
    again.api->disconnect(device);
    FreeLibrary(again.module);
    EXPECT_TRUE(Mapped());
}

}  // namespace
}  // namespace qnvfw_test
