// The MJPG band converters: the rows of one band of a decoded frame, as the
// decoder holds them while they are in cache, written straight into the
// slot in the output format and the camera family's view (top row first,
// columns mirrored). A YCbCr or grey frame comes as libjpeg's raw samples
// (jpeg_rows.h); any other frame as rows of libjpeg's own decode to BGR,
// packed by the RGB24 rules with the reversing runs of packed_runs.h. Both
// give the bytes of converting libjpeg-turbo's decode to BGR with the
// top-down RGB24 converters.
#pragma once

#include <cstdint>

#include "frame_walks.h"
#include "jpeg_rows.h"
#include "simd/tiers.h"

namespace qnvfw {

enum class JpegBandLayout : uint8_t { Ycc444, Ycc422, Ycc420, Grey, Bgr };

// At most two iMCU rows of 4:2:0 less one: a band ends where its last row
// would need chroma from a band not yet decoded.
inline constexpr uint32_t kJpegBandRowsMax = 16;

// Picture rows firstRow to firstRow + rowCount - 1, each with its samples;
// for Bgr, each row's w pixels of blue, green, red at `luma`.
struct JpegBand {
    JpegBandLayout layout;
    uint32_t firstRow, rowCount;
    YccRowSources rows[kJpegBandRowsMax];
};

// One output format's routines at one tier.
struct JpegRowRoutines {
    YccMirrorColumns ycc444, ycc422, ycc420, grey;
    ReverseRun bgr;
    uint32_t pixelBytes;
};

// All null for an output format other than RGB555, RGB565 and RGB24.
JpegRowRoutines JpegRowRoutinesAt(int32_t outputFormat, SimdTier tier);
// Those of the widest tier this processor runs.
JpegRowRoutines FindJpegRowRoutines(int32_t outputFormat);

// Where a frame's bands go: rows of `width` pixels from `pixels` on.
struct JpegBandTarget {
    JpegRowRoutines routines;
    uint8_t *pixels;
    uint32_t width;
};

// Converts a band into the target; the decoder's band sink.
void ConvertJpegBand(void *target, const JpegBand &band);

}  // namespace qnvfw
