// When the capture driver refuses the host's format: the formats the
// session asks a camera for instead, and the converter for the one agreed.
#pragma once

#include "qnvfw.h"
#include "session/capture_device.h"

namespace qnvfw {

// Called after the driver refused the host's format (device.format as
// sent). When the driver's own saved format is a FOURCC and the host asked
// for planar YUV or packed RGB, sends the formats the session converts
// from at the capture size, each at most once: the driver's own first, then
// I420, YV12, NV12, YUY2 and UYVY, skipping the host's format, its alias and
// those tried. A try counts only when the driver takes it and reads back
// its width, height and compression. On success device.format holds the
// format agreed on and device.converter and device.frameBytes follow it;
// false when no try was taken.
bool NegotiateCameraFormat(CaptureDevice &device);

}  // namespace qnvfw
