// Shared by the tests of the virtual capture service: a host's capture
// window on it, a stream callback that records what it saw, and the
// format blocks and picture files the tests hand it.
#pragma once

#include "picture.h"
#include "vcam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr unsigned kTimeoutMs = 10000;

// What the stream callback saw, written on the capture thread and read on
// the test's thread after VcamDeliver has returned.
struct Seen {
    unsigned frames = 0;
    LRESULT userData = 0;
    VIDEOHDR header{};
    std::vector<uint8_t> bytes;
    MEMORY_BASIC_INFORMATION memory{};
};
extern Seen g_seen;

// Like a driver's: asks the window for its user data, across threads.
LRESULT CALLBACK RecordingStream(HWND window, VIDEOHDR *header);

// A yield callback that pumps the test thread's messages.
LRESULT CALLBACK DrainingYield(HWND);

// A format header for width x height at `bits`, with its biSizeImage.
BITMAPINFOHEADER Header(int width, int height, WORD bits, DWORD compression);

// The header followed by `colours` entries of a colour table.
std::vector<uint8_t> Block(const BITMAPINFOHEADER &header, size_t colours, uint8_t fill = 0);

// An uncompressed format of 8 bits or fewer carries its whole table.
std::vector<uint8_t> WholeBlock(const BITMAPINFOHEADER &header);

// A picture in which every row and column differs from its mirror image.
vcam::Picture Gradient(int width, int height);

// `name` in the temporary folder.
std::string TempPath(const char *name);

// `p` written as a PNG file of that name in the temporary folder; its path.
std::string WritePicture(const char *name, const vcam::Picture &p);

// What VcamRefusal says now.
std::string Refusal();

// A YUV4MPEG2 file of that name in the temporary folder (WriteY4m); its path.
std::string WriteVideo(const char *name, const std::string &header, const std::vector<std::string> &frames);

// A camera format's header: NV12 at 12 bits, Y800 at 8, the packed 4:2:2
// formats at 16, and MJPG at 24 with room for 2 bytes a pixel.
BITMAPINFOHEADER Yuv(DWORD compression, int width, int height);

class VcamTest : public testing::Test {
protected:
    void SetUp() override {
        VcamReset();
        g_seen = Seen{};
        parent_ = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        window_ = capCreateCaptureWindowA("capture", WS_CHILD, 0, 0, 320, 240, parent_, 0);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        DestroyWindow(parent_);
        VcamStats stats;
        VcamGetStats(&stats);
        EXPECT_EQ(stats.capturing, 0u);
        EXPECT_EQ(stats.windowsAlive, 0u);
    }
    // A new capture window in place of the current one: it starts from the
    // settings VcamSetSequence gave.
    void NewWindow() {
        if (window_) DestroyWindow(window_);
        window_ = capCreateCaptureWindowA("capture", WS_CHILD, 0, 0, 320, 240, parent_, 0);
        ASSERT_NE(window_, nullptr);
    }
    // A new window whose capture delivers a frame every `micros`, when free-running.
    void NewWindowWithPeriod(DWORD micros) {
        CAPTUREPARMS parms;
        VcamGetSequence(&parms);
        parms.dwRequestMicroSecPerFrame = micros;
        VcamSetSequence(&parms);
        NewWindow();
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, const void *lParam = nullptr) {
        return SendMessageA(window_, message, wParam, reinterpret_cast<LPARAM>(lParam));
    }
    CAPSTATUS Status() {
        CAPSTATUS status{};
        EXPECT_NE(Send(WM_CAP_GET_STATUS, sizeof status, &status), 0);
        return status;
    }
    // A second driver, the webcam, connected at index 1 and set to MJPG at
    // width x height.
    void ConnectWebcamAtMjpg(int width, int height) {
        VcamSetDriverCount(2);
        VcamSetDriverProfile(1, VcamProfileUvcWebcam);
        const BITMAPINFOHEADER mjpg = Yuv(DWORD(vcam::kFormatMjpg), width, height);
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, 1), 0);
        ASSERT_NE(Send(WM_CAP_SET_VIDEOFORMAT, sizeof mjpg, &mjpg), 0);
    }
    // Connects and starts streaming with the recording callbacks.
    void StartStreaming(WPARAM driver = 0) {
        ASSERT_NE(Send(WM_CAP_DRIVER_CONNECT, driver), 0);
        Send(WM_CAP_SET_USER_DATA, 0, &g_seen);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<const void *>(RecordingStream)), 0);
        ASSERT_NE(Send(WM_CAP_SET_CALLBACK_YIELD, 0, reinterpret_cast<const void *>(DrainingYield)), 0);
        ASSERT_NE(Send(WM_CAP_SEQUENCE_NOFILE), 0);
    }
    // The session's way to stop: abort, then pump and ask until capture ends.
    void StopStreaming() {
        EXPECT_NE(Send(WM_CAP_ABORT), 0);
        MSG msg;
        do {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        } while (Status().fCapturingNow);
    }

    HWND parent_ = nullptr;
    HWND window_ = nullptr;
};
