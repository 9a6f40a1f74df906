// The converter for each served pair of input and output format.
#pragma once

#include <cstdint>

#include "records/format_table.h"
#include "records/records.h"
#include "simd/tiers.h"

namespace qnvfw {

struct ConverterRow {
    int32_t input;
    int32_t output;
    const RoutineEntry<FrameConverter> *converter;  // an entry of converters.h
};

// Constant data, searched from the first row; each pair occurs once.
extern const ConverterRow ConverterTable[21];

// The version of the first matching row's converter for the widest tier
// this processor runs; null when the pair is not served.
FrameConverter FindConverter(int32_t input, int32_t output);

// The routine that turns frames of `source` into `output`: for the host's
// formats their served row's (FindConverter), for the camera formats their
// row of the camera table. The widest runnable version; null when the pair
// is not served, and for MJPG, whose frames go through the band converters.
FrameConverter FindFrameConverter(const FormatFacts &source, int32_t output);

}  // namespace qnvfw
