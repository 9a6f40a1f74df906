// Frame delivery: the capture thread's callbacks put converted frames into
// free slots; the host polls and takes them. The words both threads touch
// (pending, faultCode, each slot's inUse) are published with release and
// read with acquire order; nothing here locks or allocates.
#pragma once

#include "qnvfw.h"
#include "session/capture_device.h"

namespace qnvfw {

// Registered with the capture window; called on the capture thread.
LRESULT CALLBACK StreamCallback(HWND window, VIDEOHDR *header);
LRESULT CALLBACK YieldCallback(HWND window);

// Every callback of a session, the status and error ones of
// capture_restart.h among them.
void CallbacksOn(HWND captureWindow);
void CallbacksOff(HWND captureWindow);

// Converts and enlarges one captured frame into a free slot and makes it
// the pending frame if none is waiting. A fault inside is caught, recorded
// and the slot given back.
void HandleFrame(CaptureDevice &device, const VIDEOHDR &header);

// The first free slot, now taken, or null when all are taken.
CaptureBuffer *TakeFreeSlot(CaptureDevice &device);
// Records a fault for the host; a newer one replaces an older one not yet
// taken. The code is its own flag, 0 for none: no fault carries 0, the
// code of success.
void RecordFault(CaptureDevice &device, uint32_t code);

// On the host's side: the recorded fault's code, now cleared, or 0.
uint32_t TakeFault(CaptureDevice &device);
bool FramePending(CaptureDevice &device);
// The body of DeviceRead: the pending frame, else DeviceErrorCameraLost
// once the camera is lost, else DeviceErrorNoFrame.
DeviceErrorCode ReadFrame(CaptureDevice &device, CaptureBuffer **frame);

}  // namespace qnvfw
