// The function table, the version, the queries and the property routine,
// and connecting without a session.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "device_harness.h"

namespace qnvfw_test {
namespace {

TEST(FunctionTable, HoldsTheEntryPointsAndVersion) {
    const DeviceFunctionTable *table = nullptr;
    uint32_t version = 0;
    GetQNVideoDeviceAPI(&table, &version);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(version, 0x00010003u);

    // GetModuleHandleA finds only a module already loaded in the process and takes no reference,
    // so nothing is freed here.
    HMODULE dll = GetModuleHandleA("qnvfw.dll");
    ASSERT_NE(dll, nullptr);
    auto exported = [dll](const char *name) { return reinterpret_cast<void *>(GetProcAddress(dll, name)); };
    // The exports are looked up by their decorated C++ names, which carry the parameter and return
    // types. Changing a signature therefore changes the exported name, and GetProcAddress returns
    // null for the old one.
    EXPECT_EQ(reinterpret_cast<void *>(table->querySupport), exported("?DeviceQuerySupport@@YAHGPAUCaptureMode@@@Z"));
    EXPECT_EQ(reinterpret_cast<void *>(table->connect),
              exported("?DeviceConnect@@YA?AW4DeviceErrorCode@@PAUHINSTANCE__@@GPAK@Z"));
    EXPECT_EQ(reinterpret_cast<void *>(table->set), exported("?DeviceSet@@YA?AW4DeviceErrorCode@@KW4DeviceProperty@@K@Z"));
    EXPECT_EQ(reinterpret_cast<void *>(table->get),
              exported("?DeviceGet@@YA?AW4DeviceErrorCode@@KW4DeviceProperty@@PAK@Z"));
    // Both exported names must lead to one routine, so set and get share an address and the third
    // argument is passed as an integer either way.
    EXPECT_EQ(table->set, table->get);
    EXPECT_EQ(reinterpret_cast<void *>(table->open), exported("?DeviceOpen@@YA?AW4DeviceErrorCode@@KPAUCaptureMode@@@Z"));
    EXPECT_EQ(reinterpret_cast<void *>(table->read),
              exported("?DeviceRead@@YA?AW4DeviceErrorCode@@KPAPAUCaptureBuffer@@@Z"));
    EXPECT_EQ(reinterpret_cast<void *>(table->disconnect), exported("?DeviceDisconnect@@YAXK@Z"));

    // A second call must hand out the same table, not a fresh one.
    const DeviceFunctionTable *again = nullptr;
    GetQNVideoDeviceAPI(&again, &version);
    EXPECT_EQ(again, table);
}

TEST(VersionResource, NamesTheProductAndVersion) {
    char path[MAX_PATH];
    ASSERT_NE(GetModuleFileNameA(GetModuleHandleA("qnvfw.dll"), path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    std::string info(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));
    void *value = nullptr;
    UINT length = 0;
    // VerQueryValueA returns pointers into info rather than copies, so info has to outlive each
    // use of value.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\ProductName", &value, &length));
    EXPECT_STREQ(static_cast<const char *>(value), "qnvfw");
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\ProductVersion", &value, &length));
    EXPECT_STREQ(static_cast<const char *>(value), QNVFW_VERSION);
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", &value, &length));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    // The product's version from the build, whatever the interface version.
    EXPECT_EQ(fixed->dwFileVersionMS, uint32_t(QNVFW_VERSION_MAJOR << 16 | QNVFW_VERSION_MINOR));
    // The upper word holds the patch number and the lower word must be zero: patch 4 gives
    // 0x00040000.
    EXPECT_EQ(fixed->dwFileVersionLS, uint32_t(QNVFW_VERSION_PATCH << 16));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));
}

// One mode and the exact answer expected for it, 1 when served and 0 when not.
struct QueryCase {
    CaptureMode mode;
    int served;
};

class QuerySupport : public ::testing::TestWithParam<QueryCase> {};

// Devices 0 and 7 must give the same answer, so the result cannot depend on which camera is asked
// about.
TEST_P(QuerySupport, AnswersByTheModeAlone) {
    CaptureMode mode = GetParam().mode;
    EXPECT_EQ(Api().querySupport(0, &mode), GetParam().served);
    EXPECT_EQ(Api().querySupport(7, &mode), GetParam().served);
}

// Sets the output size independently of the capture size, which allows uneven and unsupported
// scalings that a single factor could not express.
CaptureMode Sized(int32_t in, int32_t out, int32_t cw, int32_t ch, int32_t ow, int32_t oh) {
    CaptureMode mode = Mode(in, out, cw, ch);
    mode.outputWidth = ow;
    mode.outputHeight = oh;
    return mode;
}

// The served rows scale by 1, 4, 2 and 2. Among the refused ones, 320 x 240 to 640 x 240 doubles
// the width alone, and 960 x 720 would need a factor of 3. In the last row 24 x 20000 x 20000 is
// 9,600,000,000 bits, beyond the 32-bit limit of 4,294,967,295.
INSTANTIATE_TEST_SUITE_P(
    Modes, QuerySupport,
    ::testing::Values(QueryCase{Sized(6, 6, 320, 240, 320, 240), 1}, QueryCase{Sized(8, 3, 160, 120, 640, 480), 1},
                      QueryCase{Sized(1, 2, 320, 240, 640, 480), 1}, QueryCase{Sized(11, 6, 64, 48, 128, 96), 1},
                      QueryCase{Sized(6, 7, 320, 240, 320, 240), 0}, QueryCase{Sized(3, 3, 320, 240, 320, 240), 0},
                      QueryCase{Sized(6, 6, 320, 240, 640, 240), 0}, QueryCase{Sized(6, 6, 320, 240, 960, 720), 0},
                      QueryCase{Sized(6, 6, 0, 0, 0, 0), 0},
                      // Served formats and factor, but (bits x width x height) wraps in 32 bits.
                      QueryCase{Sized(6, 6, 20000, 20000, 20000, 20000), 0}));

TEST(QuerySupportNull, IsNotServed) { EXPECT_EQ(Api().querySupport(0, nullptr), 0); }

TEST(Properties, AreNotSupported) {
    // The values include a negative one, and the device 0x1234 is made up: the refusal is expected
    // without a connected device.
    for (int property : {0, 1, 2, 100, -1}) {
        const auto p = static_cast<DeviceProperty>(property);
        EXPECT_EQ(Api().querySettingSupport(p), 0);
        EXPECT_EQ(Api().set(0x1234, p, 5), DeviceErrorNotSupported);
        // The address of value travels as an unsigned long, which needs pointers no wider than
        // that type. The 77 must survive, showing that a refused get writes nothing.
        unsigned long value = 77;
        EXPECT_EQ(Api().get(0x1234, p, reinterpret_cast<unsigned long>(&value)), DeviceErrorNotSupported);
        EXPECT_EQ(value, 77u);
    }
}

// Runs connect, test, read, close and disconnect without ever opening a session. The zero counts
// at the end therefore cover all of these calls, including the connection to index 9.
TEST(Connect, TouchesNoWindowOrDriver) {
    VcamReset();
    unsigned long first = 0, second = 0;
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &first), DeviceErrorNone);
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 9, &second), DeviceErrorNone);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int ready = -1;
    EXPECT_EQ(Api().test(first, &ready), DeviceErrorNone);
    EXPECT_EQ(ready, 0);
    // A marker that is never dereferenced: a read that has no frame must leave the caller's
    // pointer as it was.
    CaptureBuffer *frame = reinterpret_cast<CaptureBuffer *>(0x5a5a);
    EXPECT_EQ(Api().read(first, &frame), DeviceErrorNoFrame);
    EXPECT_EQ(frame, reinterpret_cast<CaptureBuffer *>(0x5a5a));
    // Closing a device that was never opened counts as success.
    EXPECT_EQ(Api().close(first), DeviceErrorNone);
    Api().disconnect(first);
    Api().disconnect(second);
    // Disconnecting 0, which differs from the first handle given out, must also leave the driver
    // log and the window count at zero.
    Api().disconnect(0);
    EXPECT_EQ(VcamLogCount(), 0u);
    EXPECT_EQ(Stats().windowsCreated, 0u);
}

}  // namespace
}  // namespace qnvfw_test
