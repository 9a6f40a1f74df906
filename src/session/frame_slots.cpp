/*
 * Gives each slot two heap buffers, sized from the mode's output format and dimensions, with null
 * pointers marking a slot that owns nothing.
 */
#include "session/frame_slots.h"

#include <cstdlib>

namespace qnvfw {

namespace {

bool AllocateSlot(CaptureBuffer &slot, const CaptureMode &mode) {
    slot.inUse = 0;
    slot.format = mode.outputFormat;
    slot.width = mode.outputWidth;
    slot.height = mode.outputHeight;
    void *pixels = std::malloc(SlotPixelBytes(mode.outputFormat, mode.outputWidth, mode.outputHeight));
    void *aux = std::malloc(SlotAuxBytes(mode.outputWidth, mode.outputHeight));
    // Freeing null does nothing, so whichever buffer was obtained goes back. The slot's own
    // pointers are still unset here and must already be null, since AllocateSlots then releases
    // every slot, including those not reached.
    if (!pixels || !aux) {
        std::free(pixels);
        std::free(aux);
        return false;
    }
    slot.pixels = static_cast<uint8_t *>(pixels);
    slot.auxBuffer = static_cast<uint8_t *>(aux);
    return true;
}

void ReleaseSlot(CaptureBuffer &slot) {
    std::free(slot.pixels);
    std::free(slot.auxBuffer);
    slot.pixels = nullptr;
    slot.auxBuffer = nullptr;
}

}  // namespace

bool AllocateSlots(CaptureDevice &device) {
    for (CaptureBuffer &slot : device.slots) {
        if (!AllocateSlot(slot, device.mode)) {
            ReleaseSlots(device);
            return false;
        }
    }
    return true;
}

void ReleaseSlots(CaptureDevice &device) {
    for (CaptureBuffer &slot : device.slots) ReleaseSlot(slot);
}

}  // namespace qnvfw
