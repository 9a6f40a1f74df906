// Every tier of every routine with SIMD versions side by side on the same
// random input, at widths up to 700, on buffers of exactly the size each
// routine may touch (the sanitizers catch any access outside them): any
// byte where a tier differs from the scalar reference is a crash. Tiers this
// processor cannot run are left out.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "convert/camera_converters.h"
#include "convert/converter_table.h"
#include "records/format_table.h"
#include "records/mode_limits.h"
#include "records/records.h"
#include "scale/scaler_table.h"
#include "simd/tiers.h"

namespace {

// The fuzz input after its header bytes, repeated to fill `bytes`.
std::vector<uint8_t> Fill(const uint8_t *data, size_t size, size_t bytes, uint8_t salt) {
    std::vector<uint8_t> out(bytes);
    for (size_t i = 0; i < bytes; ++i) out[i] = size ? uint8_t(data[i % size] + salt * (i / size)) : uint8_t(i);
    return out;
}

// Stops unless every tier this processor runs leaves the bytes that the
// scalar one leaves; `run` runs one version and returns its bytes.
template <typename Routine, typename Run>
void ExpectTiersAgree(const qnvfw::RoutineEntry<Routine> &entry, Run run) {
    const std::vector<uint8_t> expected = run(entry.scalar);
    for (qnvfw::SimdTier tier : qnvfw::kSimdTiers)
        if (tier != qnvfw::SimdTier::Scalar && qnvfw::CanRunSimdTier(tier) &&
            run(qnvfw::TierVersion(entry, tier)) != expected)
            __builtin_trap();
}

// Stops unless every tier of a converter writes the scalar one's bytes, on
// a source of `sourceBytes` and an output of w x h pixels in `output`.
void ExpectConvertersAgree(const qnvfw::RoutineEntry<qnvfw::FrameConverter> &entry, size_t sourceBytes,
                           int32_t output, int32_t w, int32_t h, const uint8_t *data, size_t size) {
    const std::vector<uint8_t> source = Fill(data, size, sourceBytes, 1);
    const std::vector<uint8_t> start = Fill(data, size, size_t(w) * h * (qnvfw::BitsPerPixel(output) / 8), 7);
    const std::vector<uint8_t> paletteBytes = Fill(data, size, 256 * 4, 3);
    uint32_t palette[256];
    std::memcpy(palette, paletteBytes.data(), sizeof palette);

    // Each tier gets its own exact-size copies, so that none reads what
    // another left behind.
    auto run = [&](qnvfw::FrameConverter routine) {
        std::vector<uint8_t> in(source), out(start);
        CaptureBuffer slot{};
        slot.pixels = out.data();
        routine(&slot, in.data(), palette, w, h);
        return out;
    };
    ExpectTiersAgree(entry, run);
}

// Header: converter table row, width (two bytes), height.
void FuzzConverters(const uint8_t *data, size_t size) {
    if (size < 4) return;
    const qnvfw::ConverterRow &row = qnvfw::ConverterTable[data[0] % std::size(qnvfw::ConverterTable)];
    const int32_t w = 1 + (data[1] | data[2] << 8) % 700;
    const int32_t h = 1 + data[3] % 6;
    ExpectConvertersAgree(*row.converter, qnvfw::InputFrameBytes(row.input, w, h), row.output, w, h, data + 4,
                          size - 4);
}

// Header: camera converter table row, width (two bytes), height.
void FuzzCameraConverters(const uint8_t *data, size_t size) {
    if (size < 4) return;
    const qnvfw::CameraConverterRow &row =
        qnvfw::CameraConverterTable[data[0] % std::size(qnvfw::CameraConverterTable)];
    const int32_t w = 1 + (data[1] | data[2] << 8) % 700;
    const int32_t h = 1 + data[3] % 6;
    ExpectConvertersAgree(*row.converter, qnvfw::FrameBytesOf(*qnvfw::FormatOfFourcc(row.fourcc), w, h), row.output, w, h, data + 4,
                          size - 4);
}

// Header: scaler table row, capture width (two bytes), capture height. The
// buffer is exactly the enlarged frame; its first part holds the capture
// frame, the rest stale bytes that every tier must overwrite alike.
void FuzzScalers(const uint8_t *data, size_t size) {
    if (size < 4) return;
    const qnvfw::ScalerRow &row = qnvfw::ScalerTable[data[0] % std::size(qnvfw::ScalerTable)];
    const size_t factor = row.factor, bytesPerPixel = qnvfw::BitsPerPixel(row.format) / 8;
    const int32_t w = 1 + (data[1] | data[2] << 8) % 700;
    const int32_t h = 1 + data[3] % 6;
    const std::vector<uint8_t> start = Fill(data + 4, size - 4, factor * factor * size_t(w) * h * bytesPerPixel, 5);
    auto run = [&](qnvfw::FrameScaler routine) {
        std::vector<uint8_t> pixels(start);
        CaptureBuffer slot{};
        slot.pixels = pixels.data();
        routine(&slot, w, h);
        return pixels;
    };
    ExpectTiersAgree(*row.scaler, run);
}

// One entry per family of routines; the first input byte picks one.
using Family = void (*)(const uint8_t *data, size_t size);
constexpr Family kFamilies[] = {FuzzConverters, FuzzScalers, FuzzCameraConverters};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    kFamilies[data[0] % std::size(kFamilies)](data + 1, size - 1);
    return 0;
}
