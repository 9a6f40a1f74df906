#include "decode/mjpg_decoder.h"

#include <cstddef>
#include <cstdlib>

#include "decode/jpeg_arena.h"
#include "decode/jpeg_guard.h"

namespace qnvfw {

namespace {

// A band buffer holds one iMCU row of the largest layout: 4:2:0's 16 luma
// rows and two chroma planes of 8 half-width rows, or 4:4:4's three planes
// of 8 rows, 24 rows of the width rounded up to whole MCUs either way.
constexpr size_t kBandRows = 24;
constexpr uint32_t kMcuColumns = 16;

size_t BandBytes(int32_t w) { return kBandRows * ((uint32_t(w) + kMcuColumns - 1) / kMcuColumns * kMcuColumns); }

// Measured with libjpeg-turbo 2.1.5 on sequential frames of two decodes
// each through its own decode to BGR (the other path needs less): 4:2:0
// needs most, about 21 KiB and 34 bytes a column (86 KB at 1920 pixels),
// 4:2:2 and 4:4:4 less, grey about half; the height does not count. The
// rest is room for the tables that frames with segments of their own add as
// they come. A progressive frame needs its whole image: 1.26 MB at
// 640 x 480, 333 KB at 320 x 240.
uint32_t LibjpegBytes(int32_t w) { return 32 * 1024 + 40 * ((uint32_t(w) + 15) / 16 * 16); }

}  // namespace

struct MjpgDecoder {
    jpeg_decompress_struct decompressor;
    JpegGuard guard;
    JpegArena arena;
    void *memory;    // the two band buffers, then the arena
    uint8_t *bands;  // two of bandBytes
    size_t bandBytes;
    int32_t width, height;
    uint32_t maxFrameBytes;
};

uint32_t MjpgArenaBytes(int32_t w) { return LibjpegBytes(w) + uint32_t(2 * BandBytes(w)); }

MjpgDecoder *OpenMjpgDecoder(int32_t w, int32_t h, uint32_t maxFrameBytes) {
    if (w <= 0 || h <= 0) return nullptr;
    auto *decoder = static_cast<MjpgDecoder *>(std::calloc(1, sizeof(MjpgDecoder)));
    if (!decoder) return nullptr;
    decoder->bandBytes = BandBytes(w);
    decoder->memory = std::malloc(MjpgArenaBytes(w));
    if (!decoder->memory) {
        CloseMjpgDecoder(decoder);
        return nullptr;
    }
    decoder->bands = static_cast<uint8_t *>(decoder->memory);
    InitJpegArena(&decoder->arena, decoder->bands + 2 * decoder->bandBytes, LibjpegBytes(w));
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
    std::free(decoder->memory);
    std::free(decoder);
}

namespace {

// The band path's layout of a frame, or Bgr for libjpeg's own decode.
JpegBandLayout BandLayoutOf(const jpeg_decompress_struct &d) {
    const jpeg_component_info *c = d.comp_info;
    if (d.jpeg_color_space == JCS_GRAYSCALE && d.num_components == 1) return JpegBandLayout::Grey;
    if (d.jpeg_color_space != JCS_YCbCr || d.num_components != 3) return JpegBandLayout::Bgr;
    for (int k = 1; k < 3; ++k)
        if (c[k].h_samp_factor != 1 || c[k].v_samp_factor != 1) return JpegBandLayout::Bgr;
    const int h = c[0].h_samp_factor, v = c[0].v_samp_factor;
    if (h == 1 && v == 1) return JpegBandLayout::Ycc444;
    // libjpeg upsamples chroma two samples wide or less by replication.
    if (h != 2 || c[1].downsampled_width <= 2) return JpegBandLayout::Bgr;
    if (v == 1) return JpegBandLayout::Ycc422;
    return v == 2 ? JpegBandLayout::Ycc420 : JpegBandLayout::Bgr;
}

// A frame's planes in the two band buffers, as libjpeg's raw decode writes
// them: per component its rows of width_in_blocks blocks, an iMCU row of
// lines (luma) or 8 (chroma) rows per buffer. Rows past the picture's last
// and columns past its width are libjpeg's padding, which nothing reads.
struct RawPlanes {
    JpegBandLayout layout;
    uint32_t lines;             // luma rows of an iMCU row
    size_t lumaStride, chromaStride;
    uint32_t chromaRows;        // the picture's chroma rows
    uint8_t *buffers[2];
    JSAMPROW rows[2][3][16];    // per buffer and component
    JSAMPARRAY planes[2][3];

    const uint8_t *Luma(uint32_t r) const { return rows[r / lines % 2][0][r % lines]; }
    // Chroma row j of component k (1 or 2).
    const uint8_t *Chroma(int k, uint32_t j) const {
        const uint32_t per = layout == JpegBandLayout::Ycc420 ? 8 : lines;
        return rows[j / per % 2][k][j % per];
    }
};

bool LayOutPlanes(const jpeg_decompress_struct &d, JpegBandLayout layout, uint8_t *bands, size_t bandBytes,
                  RawPlanes &p) {
    p.layout = layout;
    p.lines = uint32_t(d.max_v_samp_factor) * DCTSIZE;
    p.lumaStride = size_t(d.comp_info[0].width_in_blocks) * DCTSIZE;
    const int components = layout == JpegBandLayout::Grey ? 1 : 3;
    p.chromaStride = components == 3 ? size_t(d.comp_info[1].width_in_blocks) * DCTSIZE : 0;
    p.chromaRows = components == 3 ? uint32_t(d.comp_info[1].downsampled_height) : 0;
    const uint32_t chromaLines = components == 3 ? uint32_t(d.comp_info[1].v_samp_factor) * DCTSIZE : 0;
    if (p.lines > 16 || p.lumaStride * p.lines + 2 * p.chromaStride * chromaLines > bandBytes) return false;
    for (int b = 0; b < 2; ++b) {
        uint8_t *at = bands + size_t(b) * bandBytes;
        for (uint32_t r = 0; r < p.lines; ++r, at += p.lumaStride) p.rows[b][0][r] = at;
        for (int k = 1; k < components; ++k)
            for (uint32_t r = 0; r < chromaLines; ++r, at += p.chromaStride) p.rows[b][k][r] = at;
        for (int k = 0; k < 3; ++k) p.planes[b][k] = p.rows[b][k];
    }
    return true;
}

// Output row r's samples. For 4:2:0 the far chroma row is the one above for
// even rows and below for odd ones, the picture's first and last standing
// in past its edges, as libjpeg's context rows do.
YccRowSources RowSources(const RawPlanes &p, uint32_t r) {
    if (p.layout == JpegBandLayout::Grey) return {p.Luma(r), nullptr, nullptr, nullptr, nullptr};
    if (p.layout != JpegBandLayout::Ycc420) return {p.Luma(r), p.Chroma(1, r), p.Chroma(2, r), nullptr, nullptr};
    const uint32_t near = r / 2;
    uint32_t far = r % 2 ? near + 1 : near - (near > 0);
    if (far >= p.chromaRows) far = p.chromaRows - 1;
    return {p.Luma(r), p.Chroma(1, near), p.Chroma(2, near), p.Chroma(1, far), p.Chroma(2, far)};
}

// The last chroma row row r reads.
uint32_t LastChromaRow(const RawPlanes &p, uint32_t r) {
    if (p.layout != JpegBandLayout::Ycc420) return r;
    const uint32_t below = r / 2 + r % 2;
    return below < p.chromaRows ? below : p.chromaRows - 1;
}

// Hands rows from `next` on to the sink, as many as the decoded rows
// serve, in bands of at most kJpegBandRowsMax.
void EmitRows(const RawPlanes &p, uint32_t lumaRows, uint32_t chromaRows, uint32_t &next, MjpgBandSink sink,
              void *context) {
    JpegBand band{};
    band.layout = p.layout;
    const auto ready = [&](uint32_t r) {
        return r < lumaRows && (p.layout == JpegBandLayout::Grey || LastChromaRow(p, r) < chromaRows);
    };
    while (ready(next)) {
        band.firstRow = next;
        band.rowCount = 0;
        while (band.rowCount < kJpegBandRowsMax && ready(next)) band.rows[band.rowCount++] = RowSources(p, next++);
        sink(context, band);
    }
}

bool DecodeRaw(MjpgDecoder &decoder, JpegBandLayout layout, MjpgBandSink sink, void *context) {
    jpeg_decompress_struct &d = decoder.decompressor;
    d.raw_data_out = TRUE;
    d.dct_method = JDCT_ISLOW;
    RawPlanes p;
    if (!LayOutPlanes(d, layout, decoder.bands, decoder.bandBytes, p)) {
        jpeg_abort_decompress(&d);
        return false;
    }
    if (!StartGuardedDecompress(&d)) return false;
    const uint32_t height = uint32_t(decoder.height);
    const uint32_t chromaLines = layout == JpegBandLayout::Ycc420 ? 8 : p.lines;
    uint32_t next = 0;
    for (uint32_t band = 0; d.output_scanline < height; ++band) {
        if (!ReadGuardedRawData(&d, p.planes[band % 2], p.lines)) return false;
        const uint32_t lumaRows = (band + 1) * p.lines < height ? (band + 1) * p.lines : height;
        const uint32_t chromaRows = (band + 1) * chromaLines < p.chromaRows ? (band + 1) * chromaLines : p.chromaRows;
        EmitRows(p, lumaRows, chromaRows, next, sink, context);
    }
    return FinishGuardedDecompress(&d);
}

bool DecodeBgr(MjpgDecoder &decoder, MjpgBandSink sink, void *context) {
    jpeg_decompress_struct &d = decoder.decompressor;
    d.out_color_space = JCS_EXT_BGR;
    d.dct_method = JDCT_ISLOW;
    if (!StartGuardedDecompress(&d)) return false;
    const size_t rowBytes = size_t(decoder.width) * 3;
    const uint32_t lines = uint32_t(d.rec_outbuf_height);
    JSAMPROW rows[kJpegBandRowsMax];
    JpegBand band{};
    band.layout = JpegBandLayout::Bgr;
    if (lines > kJpegBandRowsMax || rowBytes * lines > 2 * decoder.bandBytes) {
        jpeg_abort_decompress(&d);
        return false;
    }
    for (uint32_t r = 0; r < lines; ++r) {
        rows[r] = decoder.bands + r * rowBytes;
        band.rows[r].luma = rows[r];
    }
    while (d.output_scanline < uint32_t(decoder.height)) {
        band.firstRow = d.output_scanline;
        unsigned read = 0;
        if (!ReadGuardedScanlines(&d, rows, lines, &read)) return false;
        band.rowCount = read;
        sink(context, band);
    }
    return FinishGuardedDecompress(&d);
}

}  // namespace

bool DecodeMjpgFrame(MjpgDecoder *decoder, const uint8_t *frame, uint32_t bytes, MjpgBandSink sink, void *context) {
    if (bytes == 0 || bytes > decoder->maxFrameBytes) return false;
    if (!ReadGuardedHeader(&decoder->decompressor, frame, bytes, uint32_t(decoder->width),
                           uint32_t(decoder->height)))
        return false;
    const JpegBandLayout layout = BandLayoutOf(decoder->decompressor);
    if (layout == JpegBandLayout::Bgr) return DecodeBgr(*decoder, sink, context);
    return DecodeRaw(*decoder, layout, sink, context);
}

}  // namespace qnvfw
