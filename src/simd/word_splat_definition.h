// The definition of WordSplatOf, for the files that instantiate its values.
// The kernels never include it: seeing the values, the compiler would fold
// the loads back into constants.
#pragma once

#include "simd/vector_constants.h"

namespace qnvfw {

constexpr WordSplat MakeWordSplat(uint16_t value) {
    WordSplat splat{};
    for (uint16_t &word : splat.words) word = value;
    return splat;
}

template <uint16_t W>
constinit const WordSplat WordSplatOf<W>::splat = MakeWordSplat(W);

}  // namespace qnvfw
