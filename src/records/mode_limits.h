// Which capture modes fit the driver's 32-bit size arithmetic, and how many
// bytes of a captured frame the session's converter reads.
#pragma once

#include <cstdint>

#include "qnvfw.h"

namespace qnvfw {

// True when every size and buffer of the mode is positive and fits 32-bit
// unsigned arithmetic: the slot pixel buffer (bits x width x height before
// the division by 8), the auxBuffer and the captured frame. A mode that
// fails here is not served, whatever the tables say: its sizes would wrap
// and a converter would write past a too-small buffer.
bool ModeFits(const CaptureMode &mode);

// Bytes of the captured frame that the converter for `inputFormat` reads at
// capture size w x h: w*h (palettised), 2wh (RGB555), 3wh (RGB24), (w/2)*h
// (four-bit grey), and for planar 4:2:0 the end of the last chroma byte
// read. 0 for formats without a converter. Callers check ModeFits first.
uint32_t InputFrameBytes(int32_t inputFormat, int32_t w, int32_t h);

}  // namespace qnvfw
