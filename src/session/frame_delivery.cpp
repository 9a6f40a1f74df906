#include "session/frame_delivery.h"

#include <atomic>

#include "decode/mjpg_decoder.h"
#include "session/capture_restart.h"
#include "session/capture_window.h"
#include "session/fault_guard.h"
#include "session/message_queue.h"

namespace qnvfw {

namespace {

template <typename T>
std::atomic_ref<T> Shared(T &word) {
    return std::atomic_ref<T>(word);
}

struct FrameJob {
    CaptureDevice *device;
    const uint8_t *source;
    uint32_t bytesUsed;   // the header's dwBytesUsed
    CaptureBuffer *slot;  // taken for this frame and neither pending nor given back yet
};

void ProcessFrame(void *context) {
    FrameJob &job = *static_cast<FrameJob *>(context);
    CaptureDevice &device = *job.device;
    const int32_t w = device.mode.captureWidth;
    const int32_t h = device.mode.captureHeight;
    job.slot = TakeFreeSlot(device);
    if (!job.slot) return;
    const uint8_t *source = job.source;
    if (device.mjpg) {
        // A frame that is no whole picture at the capture size is dropped.
        source = DecodeMjpgFrame(device.mjpg, job.source, job.bytesUsed);
        if (!source) {
            Shared(job.slot->inUse).store(0, std::memory_order_release);
            job.slot = nullptr;
            return;
        }
    }
    device.converter(job.slot, source, device.palette.entries, w, h);
    device.scaler(job.slot, w, h);
    // The slot now goes to the host or back to the free ones, not to the
    // fault path; nothing below can fault.
    CaptureBuffer *slot = job.slot;
    job.slot = nullptr;
    if (Shared(device.pending).load(std::memory_order_acquire) == nullptr)
        Shared(device.pending).store(slot, std::memory_order_release);
    else
        Shared(slot->inUse).store(0, std::memory_order_release);
}

// The bytes the header says the frame holds. Capture services promise one
// whole frame per call and fill in the counts, but not every one fills in
// both: a count of 0 is no count, and a header with neither is taken at
// its word that the frame is whole.
uint32_t ReportedFrameBytes(const VIDEOHDR &header, uint32_t wholeFrame) {
    if (header.dwBytesUsed != 0) return header.dwBytesUsed;
    if (header.dwBufferLength != 0) return header.dwBufferLength;
    return wholeFrame;
}

}  // namespace

LRESULT CALLBACK StreamCallback(HWND window, VIDEOHDR *header) {
    auto *device = reinterpret_cast<CaptureDevice *>(GetUserData(window));
    if (device) HandleFrame(*device, *header);
    return 1;
}

LRESULT CALLBACK YieldCallback(HWND) {
    // The capture service's own thread: its thread messages are no host's.
    DrainMessages(nullptr);
    return 1;
}

// The status and error callbacks tell of a capture that ends; they must be
// there before it starts.
void CallbacksOn(HWND captureWindow) {
    SetStreamCallback(captureWindow, StreamCallback);
    SetYieldCallback(captureWindow, YieldCallback);
    SetErrorCallback(captureWindow, ErrorCallback);
    SetStatusCallback(captureWindow, StatusCallback);
}

void CallbacksOff(HWND captureWindow) {
    SetStreamCallback(captureWindow, nullptr);
    SetYieldCallback(captureWindow, nullptr);
    SetErrorCallback(captureWindow, nullptr);
    SetStatusCallback(captureWindow, nullptr);
}

void HandleFrame(CaptureDevice &device, const VIDEOHDR &header) {
    // The converter reads a whole frame and checks nothing: a shorter one
    // is dropped here.
    if (ReportedFrameBytes(header, device.frameBytes) < device.frameBytes) return;
    FrameJob job{&device, header.lpData, header.dwBytesUsed, nullptr};
    uint32_t code = 0;
    if (RunGuarded(ProcessFrame, &job, code)) return;
    RecordFault(device, code);
    if (job.slot) Shared(job.slot->inUse).store(0, std::memory_order_release);
}

CaptureBuffer *TakeFreeSlot(CaptureDevice &device) {
    for (CaptureBuffer &slot : device.slots) {
        if (Shared(slot.inUse).load(std::memory_order_acquire) == 0) {
            // Only this thread writes a free slot's inUse, so no exchange is needed.
            Shared(slot.inUse).store(1, std::memory_order_relaxed);
            return &slot;
        }
    }
    return nullptr;
}

void RecordFault(CaptureDevice &device, uint32_t code) {
    Shared(device.faultCode).store(code, std::memory_order_release);
}

uint32_t TakeFault(CaptureDevice &device) {
    // One exchange: a fault recorded meanwhile is either taken now or left
    // for the next call, never both.
    return Shared(device.faultCode).exchange(0, std::memory_order_acquire);
}

bool FramePending(CaptureDevice &device) {
    return Shared(device.pending).load(std::memory_order_acquire) != nullptr;
}

DeviceErrorCode ReadFrame(CaptureDevice &device, CaptureBuffer **frame) {
    CaptureBuffer *slot = Shared(device.pending).load(std::memory_order_acquire);
    if (!slot) return CameraLost(device) ? DeviceErrorCameraLost : DeviceErrorNoFrame;
    *frame = slot;
    Shared(device.pending).store(nullptr, std::memory_order_relaxed);
    return DeviceErrorNone;
}

}  // namespace qnvfw
