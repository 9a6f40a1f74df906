// When the capture driver refuses the host's format: the formats the
// session asks a camera for instead, and the route of the one agreed.
#pragma once

#include "qnvfw.h"
#include "session/capture_device.h"
#include "session/frame_route.h"

namespace qnvfw {

// Called after the driver refused the host's format (device.format as
// sent). When the driver's own saved format is a FOURCC and a camera may
// stand in for the host's format, sends the negotiation candidates of the
// format table at the capture size, each at most once: the driver's own
// first, then the others in their place order, skipping the host's format,
// its alias and those tried. A try counts only when the driver takes it
// and reads back its width, height and compression. Returns the format
// agreed on (device.format holds what was sent) and its frames' route, not
// yet opened; a null format when no try was taken.
AgreedFormat NegotiateCameraFormat(CaptureDevice &device);

}  // namespace qnvfw
