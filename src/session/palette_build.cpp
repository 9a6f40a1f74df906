/*
 * Fetches the format block in two steps, first its size and then its bytes, into a temporary heap
 * buffer that is freed whether or not the translation succeeds.
 */
#include "session/palette_build.h"

#include <cstdlib>
#include <cstring>

#include "convert/palette.h"
#include "session/capture_window.h"

namespace qnvfw {

bool BuildPaletteTable(CaptureDevice &device, DeviceErrorCode &error) {
    if (device.mode.inputFormat != PixelFormatPalette8) return true;
    const uint32_t size = GetVideoFormatSize(device.captureWindow);
    if (size == 0) {
        error = DeviceErrorGetFormat;
        return false;
    }
    auto *block = static_cast<uint8_t *>(std::malloc(size));
    if (!block) {
        error = DeviceErrorNoMemory;
        return false;
    }
    const uint32_t headerSize = sizeof(BITMAPINFOHEADER);
    // malloc leaves the block undefined, so its first four bytes, biSize, are set before the
    // request; a block shorter than that is not written to.
    if (size >= sizeof headerSize) std::memcpy(block, &headerSize, sizeof headerSize);
    bool built = GetVideoFormat(device.captureWindow, block, size);
    if (!built)
        error = DeviceErrorGetFormat;
    else
        built = TranslateColourTable(block, size, device.mode.outputFormat, device.palette, error);
    std::free(block);
    return built;
}

}  // namespace qnvfw
