// The versions of each named converter, one per instruction-set path, all
// built from the walks of frame_walks.h. The scalar ones are the reference;
// the converters of converters.h run the widest version the processor has.
#pragma once

#include "records/records.h"
#include "records/simd_paths.h"

namespace qnvfw {

struct ConverterPathsRow {
    FrameConverter converter;  // the named converter
    RoutinePaths<FrameConverter> paths;
};

// One row per named converter, in the order of converters.h.
extern const ConverterPathsRow ConverterPathTable[17];

}  // namespace qnvfw
