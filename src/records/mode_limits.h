// Which capture modes fit the driver's 32-bit size arithmetic, and how many
// bytes of a captured frame the session's converter reads.
#pragma once

#include <cstdint>

#include "qnvfw.h"

namespace qnvfw {

// True when every size and buffer of the mode is positive and fits 32-bit
// unsigned arithmetic: the slot pixel buffer (bits x width x height before
// the division by 8), the auxBuffer and the captured frame, padded rows
// included. A mode that fails here is not served, whatever the tables say:
// its sizes would wrap and a converter would write past a too-small buffer.
bool ModeFits(const CaptureMode &mode);

// True for the input formats the driver delivers as uncompressed bitmaps
// (BI_RGB), whose rows are padded to whole 32-bit words: palettised, RGB555,
// RGB24 and four-bit grey. Planar formats are tightly packed planes.
bool HasPaddedRows(int32_t inputFormat);

// The frame size sent to the driver as biSizeImage: h padded rows for
// uncompressed input, bits x w x h / 8 for planar input.
uint32_t InputImageBytes(int32_t inputFormat, int32_t w, int32_t h);

// Bytes of the captured frame that the converter for `inputFormat` reads at
// capture size w x h: for uncompressed input h - 1 padded rows and the
// last row up to its last pixel (a frame that lacks only the last row's
// padding is whole), for planar 4:2:0 the end of the last chroma byte read.
// 0 for formats without a converter. Callers check ModeFits first.
uint32_t InputFrameBytes(int32_t inputFormat, int32_t w, int32_t h);

}  // namespace qnvfw
