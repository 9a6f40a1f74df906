/*
 * Expands four-bit grey into RGB pixels, one source byte to two output pixels, high half first.
 * The three runs differ only in the pixel formula and output size; a count of zero writes nothing.
 */
#include "grey4_runs.h"

#include "records/pixel_bytes.h"

namespace qnvfw::scalar {

// The complement of a byte holds both levels in its two halves.

void Grey4ToRgb555Run(const uint8_t *source, uint8_t *destination, uint32_t bytes) {
    for (uint32_t j = 0; j < bytes; ++j, destination += 4) {
        // The mask drops the ones that complementing sets above bit 7, which the shift would
        // otherwise carry into the first level. Source 0x3A gives 0xC5: levels 12 and 5, stored as
        // 0x6318 and 0x294A.
        const uint32_t levels = ~uint32_t(source[j]) & 0xFFu;
        StorePixel<2>(destination, Grey4LevelToRgb555(levels >> 4));
        StorePixel<2>(destination + 2, Grey4LevelToRgb555(levels & 0x0Fu));
    }
}

void Grey4ToRgb565Run(const uint8_t *source, uint8_t *destination, uint32_t bytes) {
    for (uint32_t j = 0; j < bytes; ++j, destination += 4) {
        const uint32_t levels = ~uint32_t(source[j]) & 0xFFu;
        StorePixel<2>(destination, Grey4LevelToRgb565(levels >> 4));
        StorePixel<2>(destination + 2, Grey4LevelToRgb565(levels & 0x0Fu));
    }
}

void Grey4ToRgb24Run(const uint8_t *source, uint8_t *destination, uint32_t bytes) {
    for (uint32_t j = 0; j < bytes; ++j, destination += 6) {
        const uint32_t levels = ~uint32_t(source[j]) & 0xFFu;
        // Level 15 gives 0xF0F0F0, not 0xFFFFFF.
        StorePixel<3>(destination, Grey4LevelToRgb24(levels >> 4));
        StorePixel<3>(destination + 3, Grey4LevelToRgb24(levels & 0x0Fu));
    }
}

}  // namespace qnvfw::scalar
