// Handles that are not live devices: refused with DeviceErrorInvalidHandle
// without anything read or written through them or the other arguments,
// ignored by DeviceDisconnect, and the set of live devices kept right when
// devices come and go on several threads.
#include <windows.h>

#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "device_harness.h"

namespace qnvfw_test {
namespace {

// A page that faults on any access, to pass where nothing may be touched.
void *NoAccessPage() {
    static void *page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    return page;
}

unsigned long Address(const void *p) { return reinterpret_cast<unsigned long>(p); }

// A device with an open session and a frame pending, which calls with bad
// handles must leave alone.
class BadHandle : public ConnectedDevice {
protected:
    void SetUp() override {
        ConnectedDevice::SetUp();
        CaptureMode mode = Mode(6, 6, 32, 24);
        ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
        ASSERT_EQ(Deliver(1), 1u);
        logged = VcamLogCount();
    }

    // Every entry point that takes a handle, given `handle`.
    void ExpectRefused(unsigned long handle) {
        auto *noAccessMode = static_cast<CaptureMode *>(NoAccessPage());
        EXPECT_EQ(Api().open(handle, noAccessMode), DeviceErrorInvalidHandle);
        CaptureMode mode = Mode(6, 6, 32, 24);
        EXPECT_EQ(Api().open(handle, &mode), DeviceErrorInvalidHandle);
        int ready = -7;
        EXPECT_EQ(Api().test(handle, &ready), DeviceErrorInvalidHandle);
        EXPECT_EQ(ready, -7);
        EXPECT_EQ(Api().test(handle, static_cast<int *>(NoAccessPage())), DeviceErrorInvalidHandle);
        CaptureBuffer *frame = reinterpret_cast<CaptureBuffer *>(0x5a5a);
        EXPECT_EQ(Api().read(handle, &frame), DeviceErrorInvalidHandle);
        EXPECT_EQ(frame, reinterpret_cast<CaptureBuffer *>(0x5a5a));
        EXPECT_EQ(Api().read(handle, static_cast<CaptureBuffer **>(NoAccessPage())), DeviceErrorInvalidHandle);
        EXPECT_EQ(Api().close(handle), DeviceErrorInvalidHandle);
        unsigned long value = 77;
        EXPECT_EQ(Api().set(handle, DevicePropertyNone, 5), DeviceErrorNotSupported);
        EXPECT_EQ(Api().get(handle, DevicePropertyNone, Address(&value)), DeviceErrorNotSupported);
        EXPECT_EQ(value, 77u);
        Api().disconnect(handle);
    }

    // The open session saw none of it: no message to its capture window,
    // its pending frame still there.
    void ExpectSessionUntouched() {
        EXPECT_EQ(VcamLogCount(), logged);
        EXPECT_EQ(Stats().capturing, 1u);
        EXPECT_EQ(TestDevice(device).ready, 1);
        CaptureBuffer *frame = nullptr;
        ASSERT_EQ(Api().read(device, &frame), DeviceErrorNone);
        EXPECT_EQ(frame->width, 32);
    }

    unsigned logged = 0;
};

TEST_F(BadHandle, ZeroIsRefused) {
    ExpectRefused(0);
    ExpectSessionUntouched();
}

TEST_F(BadHandle, AnAddressThatFaultsIsNeverReadThrough) {
    ExpectRefused(Address(NoAccessPage()));
    ExpectSessionUntouched();
}

TEST_F(BadHandle, AnAddressInsideALiveDeviceIsRefused) {
    ExpectRefused(device + 4);
    ExpectSessionUntouched();
}

TEST_F(BadHandle, ADisconnectedDeviceIsRefused) {
    unsigned long gone = 0;
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &gone), DeviceErrorNone);
    Api().disconnect(gone);
    ExpectRefused(gone);
    ExpectSessionUntouched();
}

TEST(Disconnect, TwiceReleasesOnce) {
    VcamReset();
    unsigned long device = 0;
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &device), DeviceErrorNone);
    CaptureMode mode = Mode(6, 6, 32, 24);
    ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
    Api().disconnect(device);
    Api().disconnect(device);
    EXPECT_EQ(Stats().windowsAlive, 0u);
    // A block released twice would be handed out twice.
    unsigned long first = 0, second = 0;
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &first), DeviceErrorNone);
    ASSERT_EQ(Api().connect(GetModuleHandleA(nullptr), 0, &second), DeviceErrorNone);
    EXPECT_NE(first, second);
    Api().disconnect(first);
    Api().disconnect(second);
}

// Threads connect and disconnect at once; every device is live from its
// connect to its disconnect, and only then.
TEST(LiveDevices, StayRightWithConnectAndDisconnectOnManyThreads) {
    constexpr int kThreads = 4, kPerThread = 150;
    std::vector<std::vector<unsigned long>> handles(kThreads);
    std::vector<int> notLive(kThreads, 0);
    auto onThreads = [&](auto work) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
        for (std::thread &thread : threads) thread.join();
    };
    onThreads([&](int t) {
        for (int i = 0; i < kPerThread; ++i) {
            unsigned long handle = 0;
            if (Api().connect(GetModuleHandleA(nullptr), 0, &handle) != DeviceErrorNone) continue;
            handles[t].push_back(handle);
            int ready = -1;
            if (Api().test(handle, &ready) != DeviceErrorNone || ready != 0) ++notLive[t];
        }
    });
    std::set<unsigned long> all;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(handles[t].size(), size_t(kPerThread));
        EXPECT_EQ(notLive[t], 0);
        all.insert(handles[t].begin(), handles[t].end());
    }
    EXPECT_EQ(all.size(), size_t(kThreads * kPerThread));
    for (unsigned long handle : all) EXPECT_EQ(Api().close(handle), DeviceErrorNone);

    onThreads([&](int t) {
        for (unsigned long handle : handles[t]) Api().disconnect(handle);
    });
    int stillLive = 0;
    for (unsigned long handle : all) stillLive += Api().close(handle) != DeviceErrorInvalidHandle;
    EXPECT_EQ(stillLive, 0);
}

}  // namespace
}  // namespace qnvfw_test
