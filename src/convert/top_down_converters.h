// Converters of top-down RGB24 frames, rows back to back with no padding, as
// the MJPG decoder writes them: blue, green, red a pixel. They are MJPG's
// rows of the camera table (camera_converters.h). The output is in the
// planar family's view, top row first with the columns mirrored, by the
// RGB24 rules (channels truncated). Entries of FrameConverters, as in
// converters.h: each tier's version walks the rows with that tier's packed
// RGB24 runs. The palette is unused.
#pragma once

#include <cstdint>

#include "converters.h"
#include "frame_walks.h"
#include "packed_runs.h"
#include "records/records.h"

namespace qnvfw {

inline constexpr ConverterEntry ConvertTopDownRgb24ToRgb555 =
    QNVFW_WALK_ENTRY(ConvertTopDownFrame, Rgb24ToRgb555ReverseRun, 3, 2);
inline constexpr ConverterEntry ConvertTopDownRgb24ToRgb565 =
    QNVFW_WALK_ENTRY(ConvertTopDownFrame, Rgb24ToRgb565ReverseRun, 3, 2);
inline constexpr ConverterEntry ConvertTopDownRgb24ToRgb24 =
    QNVFW_WALK_ENTRY(ConvertTopDownFrame, Rgb24ToRgb24ReverseRun, 3, 3);

}  // namespace qnvfw
