// qncap --probe: which sizes and formats a capture driver takes.
#pragma once

#include "camera_probe.h"
#include "options.h"
#include "qnvfw.h"

namespace qncap {

// Opens a session for each candidate size with an I420 and an RGB24
// request and prints what opened, with the camera's format where the
// capture service tells it, and for the rest the driver's code. 0 when
// anything opened.
int Probe(const DeviceFunctionTable &api, const Options &o, const CameraProbe &camera);

}  // namespace qncap
