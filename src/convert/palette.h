// Translation of the capture driver's colour table into the session's
// output format. A colour is an RGBQUAD read as a little-endian 32-bit value:
// blue in bits 0-7, green 8-15, red 16-23; the reserved byte is ignored.
#pragma once

#include <cstdint>

#include "qnvfw.h"
#include "records/records.h"

namespace qnvfw {

// The finished output pixel of a colour; channel reductions truncate.
uint32_t PaletteColourToRgb555(uint32_t colour);
uint32_t PaletteColourToRgb565(uint32_t colour);
uint32_t PaletteColourToRgb24(uint32_t colour);

// Fills table entries 0 to n - 1 from the video format block: the colour
// table starts at byte 40, right behind the BITMAPINFOHEADER, whatever the
// header says, and n = (blockSize - 40) / 4, at most 256 (0 for blocks under
// 44 bytes). Entries from n on are left alone. For an output format other
// than RGB555, RGB565 and RGB24 with n of at least 1 it stores
// DeviceErrorModeNotSupported in `error`, writes no entry and returns false;
// on success `error` is left alone.
bool TranslateColourTable(const uint8_t *block, uint32_t blockSize, int32_t outputFormat, PaletteTable &table,
                          DeviceErrorCode &error);

}  // namespace qnvfw
