#include "session/capture_device.h"

#include <cstdlib>

namespace qnvfw {

CaptureDevice *CreateDevice(HINSTANCE instance, uint16_t driverIndex) {
    // Zeroed: no windows, blocks, routines, pending frame or fault; every
    // slot free without buffers; a black palette until the first build.
    auto *device = static_cast<CaptureDevice *>(std::calloc(1, sizeof(CaptureDevice)));
    if (!device) return nullptr;
    device->driverIndex = driverIndex;
    device->instance = instance;
    return device;
}

void ReleaseFormatBlocks(CaptureDevice &device) {
    std::free(device.savedFormat);
    std::free(device.format);
    device.savedFormat = nullptr;
    device.format = nullptr;
}

void DestroyDevice(CaptureDevice *device) {
    ReleaseFormatBlocks(*device);
    std::free(device);
}

}  // namespace qnvfw
