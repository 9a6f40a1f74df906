/*
 * Answers size and compression questions about format codes from the format table.
 */
#include "records.h"

#include "format_table.h"

namespace qnvfw {

uint16_t BitsPerPixel(int32_t format) { return FormatOfCode(format).bits; }

uint32_t FormatCompression(int32_t format) { return FormatOfCode(format).fourcc; }

uint32_t SlotPixelBytes(int32_t format, int32_t width, int32_t height) {
    // Multiplies before dividing, so the bit count must fit 32 bits.
    return uint32_t(BitsPerPixel(format)) * uint32_t(width) * uint32_t(height) / 8u;
}

uint32_t SlotAuxBytes(int32_t width, int32_t height) {
    return uint32_t(width) * uint32_t(height);
}

}  // namespace qnvfw
