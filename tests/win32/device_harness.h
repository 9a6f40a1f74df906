// Shared by the tests that drive qnvfw.dll against the virtual capture
// service: the function table, modes, the service's log and a DeviceTest
// call that catches the exception it may raise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qnvfw.h"
#include "vcam.h"

namespace qnvfw_test {

const DeviceFunctionTable &Api();

CaptureMode Mode(int32_t input, int32_t output, int32_t width, int32_t height, int32_t factor = 1,
                 uint16_t frameRate = 15);

std::vector<VcamLogEntry> CaptureLog();
std::vector<UINT> LoggedMessages();
// Entries of `log` for one message, in order.
std::vector<VcamLogEntry> Sent(const std::vector<VcamLogEntry> &log, UINT message);
VcamStats Stats();

std::vector<uint8_t> DriverFormat();
// The settings a capture window starts from: the driver's own, as a session
// reads them. They belong to the window, so once it is gone what the
// session gave back shows in the log only.
CAPTUREPARMS StartingSequence();
// The last WM_CAP_SET_SEQUENCE_SETUP sent; a failure when there is none.
CAPTUREPARMS LastSequenceSent();

// A driver format block: a BITMAPINFOHEADER for width x height at `bits`,
// with `colours` RGBQUAD entries behind it, each distinct.
std::vector<uint8_t> FormatBlock(int32_t width, int32_t height, uint16_t bits, uint32_t colours);

// Bytes that look random, the same for the same seed.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed);

// What the pixel core makes of `source` for the mode, in a slot whose pixel
// buffer held `before`: pixels the converter leaves alone keep it. Without
// `before`, the buffer starts zeroed at the slot's size.
std::vector<uint8_t> ExpectedFrame(const CaptureMode &mode, const std::vector<uint8_t> &source,
                                   const uint32_t *palette, std::vector<uint8_t> before = {});

// The whole pixel buffer of a delivered frame.
std::vector<uint8_t> PixelsOf(const CaptureBuffer &frame);

// An RGB picture (red first, rows top down) as a PNG file in the temporary
// folder, named after `name` and the process; returns its path, empty when
// it cannot be written.
std::string WriteTempPng(const char *name, int width, int height, const std::vector<uint8_t> &rgb);

// The session's frame window among this thread's windows only (test
// programs running side by side share the desktop), or null.
HWND FrameWindow();
bool ClassRegistered();
// Nothing of a session left: windows, class, driver connection, capture,
// callbacks.
void ExpectNoSession();

// Names parameterised cases by their `name` field.
struct ByName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const {
        return info.param.name;
    }
};

// Lock-step delivery of n frames; returns how many were delivered.
unsigned Deliver(unsigned n);

// What one DeviceTest call did.
struct TestResult {
    DeviceErrorCode code;
    int ready;
    bool raised;            // it raised a structured exception
    DWORD exceptionCode;
    bool continuable;
};
// Calls DeviceTest, on any thread; an exception it raises there is caught
// and execution resumed. Without `withReady` the ready flag passed is null.
TestResult TestDevice(unsigned long device, bool withReady = true);

// Dispatches this thread's messages until done() holds or timeoutMs have
// passed; false on the timeout.
template <typename Done>
bool PumpUntil(Done done, DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// Bytes in use in all of the process's heaps, leaving out the freed blocks
// that Wine's heap checking holds back.
size_t HeapBytesInUse();

// The process's open handles.
DWORD HandleCount();

// The vcam reset to its defaults and a device connected to driver 0 under
// this program's instance. Ends with DeviceClose and DeviceDisconnect.
class ConnectedDevice : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    unsigned long device = 0;
};

// A host of one device on a driver index under this program's instance,
// through the entry points. Ends with DeviceClose and DeviceDisconnect and
// checks that no window is left.
class CameraHost : public ::testing::Test {
protected:
    void TearDown() override;
    // Closes any device first, then connects to `index` and opens `m`.
    DeviceErrorCode Open(unsigned index, const CaptureMode &m);
    void Close();

    unsigned long device = 0;
    CaptureMode mode{};
};

}  // namespace qnvfw_test
