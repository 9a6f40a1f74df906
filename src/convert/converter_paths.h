// The versions of each named converter, one per instruction-set path, all
// built from the walks of frame_walks.h. The scalar ones are the reference;
// the converters of converters.h run the widest version the processor has.
#pragma once

#include "records/records.h"
#include "records/simd_paths.h"

namespace qnvfw {

// A converter's versions: the frame walk `Walk` with the run or row-pair
// routine `Run` of each tier (namespaces named after the tiers), the scalar
// one in qnvfw itself, and the walk's further arguments.
#define QNVFW_TIER_PATHS(Walk, Run, ...)                                              \
    RoutinePaths<FrameConverter> {                                                    \
        .scalar = Walk<Run, __VA_ARGS__>, .sse2 = Walk<sse2::Run, __VA_ARGS__>,       \
        .ssse3 = Walk<ssse3::Run, __VA_ARGS__>, .avx2 = Walk<avx2::Run, __VA_ARGS__>, \
        .avx512 = Walk<avx512::Run, __VA_ARGS__>                                      \
    }

struct ConverterPathsRow {
    FrameConverter converter;  // the named converter
    RoutinePaths<FrameConverter> paths;
};

// One row per named converter, in the order of converters.h.
extern const ConverterPathsRow ConverterPathTable[17];

}  // namespace qnvfw
