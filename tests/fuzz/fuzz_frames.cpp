// Random small modes and frame bytes through the session's pixel path, with
// buffers sized exactly as a session sizes them: the captured frame holds
// just the bytes its converter reads, the slot just its output size. The
// sanitizers catch any access outside them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "records/mode_limits.h"
#include "records/records.h"
#include "session/mode_support.h"

namespace {

constexpr int32_t kInputs[] = {1, 2, 6, 8, 9, 10, 11};
constexpr int32_t kOutputs[] = {2, 3, 6};
constexpr int32_t kFactors[] = {1, 2, 4};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4) return 0;
    const int32_t input = kInputs[data[0] % 7];
    const int32_t output = kOutputs[data[1] % 3];
    const int32_t factor = kFactors[(data[1] / 3) % 3];
    const int32_t w = 1 + data[2] % 48;
    const int32_t h = 1 + data[3] % 48;
    data += 4;
    size -= 4;

    const CaptureMode mode{input, output, w, h, w * factor, h * factor, 30, 0};
    qnvfw::ModeRoutines routines{};
    if (!qnvfw::FindModeRoutines(mode, routines)) __builtin_trap();

    std::vector<uint8_t> source(qnvfw::InputFrameBytes(input, w, h));
    if (!source.empty()) std::memcpy(source.data(), data, size < source.size() ? size : source.size());
    std::vector<uint8_t> pixels(qnvfw::SlotPixelBytes(output, mode.outputWidth, mode.outputHeight));
    qnvfw::PaletteTable palette;
    for (uint32_t i = 0; i < 256; ++i) palette.entries[i] = i * 0x01010101u;

    CaptureBuffer slot{};
    slot.pixels = pixels.data();
    routines.converter(&slot, source.data(), palette.entries, w, h);
    routines.scaler(&slot, w, h);
    return 0;
}
