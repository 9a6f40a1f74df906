#include "decode/mjpg_decoder.h"

#include <cstdlib>

#include "decode/jpeg_arena.h"
#include "decode/jpeg_guard.h"

namespace qnvfw {

struct MjpgDecoder {
    jpeg_decompress_struct decompressor;
    JpegGuard guard;
    JpegArena arena;
    void *arenaMemory;
    uint8_t *picture;  // w x h pixels, RGB24, top-down
    int32_t width, height;
    uint32_t maxFrameBytes;
};

// Measured with libjpeg-turbo 2.1.5 on sequential frames of two decodes
// each: 4:2:0 needs most, about 21 KiB and 34 bytes a column (86 KB at
// 1920 pixels), 4:2:2 and 4:4:4 less, grey about half; the height does not
// count. The rest is room for the tables that frames with segments of their
// own add as they come. A progressive frame needs its whole image: 1.26 MB
// at 640 x 480, 333 KB at 320 x 240.
uint32_t MjpgArenaBytes(int32_t w) { return 32 * 1024 + 40 * ((uint32_t(w) + 15) / 16 * 16); }

MjpgDecoder *OpenMjpgDecoder(int32_t w, int32_t h, uint32_t maxFrameBytes) {
    if (w <= 0 || h <= 0) return nullptr;
    auto *decoder = static_cast<MjpgDecoder *>(std::calloc(1, sizeof(MjpgDecoder)));
    if (!decoder) return nullptr;
    const uint32_t arenaBytes = MjpgArenaBytes(w);
    decoder->arenaMemory = std::malloc(arenaBytes);
    decoder->picture = static_cast<uint8_t *>(std::malloc(size_t(w) * size_t(h) * 3));
    if (!decoder->arenaMemory || !decoder->picture) {
        CloseMjpgDecoder(decoder);
        return nullptr;
    }
    InitJpegArena(&decoder->arena, decoder->arenaMemory, arenaBytes);
    if (!CreateGuardedDecompressor(&decoder->decompressor, &decoder->guard, &decoder->arena)) {
        CloseMjpgDecoder(decoder);
        return nullptr;
    }
    decoder->width = w;
    decoder->height = h;
    decoder->maxFrameBytes = maxFrameBytes;
    return decoder;
}

void CloseMjpgDecoder(MjpgDecoder *decoder) {
    if (!decoder) return;
    // A decompressor that was never created has no memory manager.
    if (decoder->decompressor.mem) jpeg_destroy_decompress(&decoder->decompressor);
    std::free(decoder->picture);
    std::free(decoder->arenaMemory);
    std::free(decoder);
}

const uint8_t *DecodeMjpgFrame(MjpgDecoder *decoder, const uint8_t *frame, uint32_t bytes) {
    if (bytes == 0 || bytes > decoder->maxFrameBytes) return nullptr;
    if (!DecodeGuardedFrame(&decoder->decompressor, frame, bytes, uint32_t(decoder->width), uint32_t(decoder->height),
                            decoder->picture))
        return nullptr;
    return decoder->picture;
}

}  // namespace qnvfw
