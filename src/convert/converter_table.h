// The converter for each served pair of input and output format.
#pragma once

#include <cstdint>

#include "records/records.h"

namespace qnvfw {

struct ConverterRow {
    int32_t input;
    int32_t output;
    FrameConverter converter;
};

// Constant data, searched from the first row; each pair occurs once.
extern const ConverterRow ConverterTable[21];

// The converter of the first row whose input and output match; null when
// the pair is not served.
FrameConverter FindConverter(int32_t input, int32_t output);

}  // namespace qnvfw
