// Random capture modes through the check of a served mode: one that is served must have
// an output of exactly 1, 2 or 4 times its capture size and a slot buffer
// that holds the enlarged frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "records/records.h"
#include "session/mode_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CaptureMode mode{};
    std::memcpy(&mode, data, size < sizeof mode ? size : sizeof mode);
    qnvfw::ModeRoutines routines{};
    if (!qnvfw::FindModeRoutines(mode, routines)) return 0;
    if (!routines.converter || !routines.scaler) std::abort();

    const int64_t f = int64_t(mode.outputWidth) / mode.captureWidth;
    if ((f != 1 && f != 2 && f != 4) || int64_t(mode.captureWidth) * f != mode.outputWidth ||
        int64_t(mode.captureHeight) * f != mode.outputHeight)
        std::abort();
    const int64_t bytesPerPixel = qnvfw::BitsPerPixel(mode.outputFormat) / 8;
    if (int64_t(qnvfw::SlotPixelBytes(mode.outputFormat, mode.outputWidth, mode.outputHeight)) !=
        int64_t(mode.outputWidth) * mode.outputHeight * bytesPerPixel)
        std::abort();
    return 0;
}
