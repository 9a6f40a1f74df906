// The capture sequence settings and video format a session gives the
// driver, and the driver's own, given back when the session ends.
#pragma once

#include "qnvfw.h"
#include "session/capture_device.h"

namespace qnvfw {

// Reads the driver's own settings into savedSequenceSettings.
bool SaveSequenceSettings(CaptureDevice &device);
// Reads the driver's settings into sequenceSettings, sets the session's
// fields and sends them; false when the driver refuses them.
bool ApplySequenceSettings(CaptureDevice &device);
void RestoreSequenceSettings(const CaptureDevice &device);

// Saves the driver's format block and sends the session's; a camera that
// refuses it is asked for a format of its own (camera_negotiation.h). On
// success `agreed` holds the format the driver took and its frames' route;
// on failure `error` is DeviceErrorGetFormat (no usable format),
// DeviceErrorNoMemory or DeviceErrorSetFormat (refused).
bool ApplyVideoFormat(CaptureDevice &device, AgreedFormat &agreed, DeviceErrorCode &error);
// Sends back the format saved by the current session, if it saved one.
void RestoreVideoFormat(const CaptureDevice &device);

}  // namespace qnvfw
