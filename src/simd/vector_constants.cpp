/*
 * Fills the table of repeated byte values at compile time: entry 0x80 is 64 bytes of 0x80.
 */
#include "simd/vector_constants.h"

namespace qnvfw {

namespace {

constexpr ByteSplatTable MakeByteSplats() {
    ByteSplatTable table{};
    // An int counter, since a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int value = 0; value < 256; ++value)
        for (uint8_t &byte : table.value[value].bytes) byte = uint8_t(value);
    return table;
}

}  // namespace

constinit const ByteSplatTable kByteSplats = MakeByteSplats();

}  // namespace qnvfw
