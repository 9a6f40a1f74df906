#include "jpeg_frames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "jpeglib.h"

namespace vcam {

namespace {

// libjpeg's sampling factors of the first component; the others are 1 x 1.
void SetSampling(jpeg_compress_struct &cinfo, JpegSampling sampling) {
    switch (sampling) {
    case JpegSampling::Yuv420: cinfo.comp_info[0].h_samp_factor = 2, cinfo.comp_info[0].v_samp_factor = 2; break;
    case JpegSampling::Yuv422: cinfo.comp_info[0].h_samp_factor = 2, cinfo.comp_info[0].v_samp_factor = 1; break;
    case JpegSampling::Yuv411: cinfo.comp_info[0].h_samp_factor = 4, cinfo.comp_info[0].v_samp_factor = 1; break;
    case JpegSampling::Yuv440: cinfo.comp_info[0].h_samp_factor = 1, cinfo.comp_info[0].v_samp_factor = 2; break;
    default: cinfo.comp_info[0].h_samp_factor = 1, cinfo.comp_info[0].v_samp_factor = 1; break;
    }
    for (int c = 1; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = 1, cinfo.comp_info[c].v_samp_factor = 1;
}

// The segment Motion-JPEG writers put first: "AVI1", the field polarity
// (0, not interlaced), a reserved byte and two 32-bit field sizes left 0.
constexpr uint8_t kAvi1Segment[] = {'A', 'V', 'I', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The offset of the first marker `code` in the segments before the coded
// data, or of the coded data itself when `code` is SOS (0xDA).
size_t FindSegment(const std::vector<uint8_t> &frame, uint8_t code) {
    for (size_t at = 2; at + 4 <= frame.size(); at += 2 + (size_t(frame[at + 2]) << 8 | frame[at + 3])) {
        if (frame[at + 1] != code) continue;
        return code == 0xDA ? at + 2 + (size_t(frame[at + 2]) << 8 | frame[at + 3]) : at;
    }
    return frame.size();
}

}  // namespace

std::vector<uint8_t> WithoutSegments(const std::vector<uint8_t> &frame, uint8_t code) {
    std::vector<uint8_t> out(frame.begin(), frame.begin() + 2);
    size_t at = 2;
    while (at + 4 <= frame.size()) {
        const size_t bytes = 2 + (size_t(frame[at + 2]) << 8 | frame[at + 3]);
        const bool last = frame[at + 1] == 0xDA;
        if (frame[at + 1] != code)
            out.insert(out.end(), frame.begin() + long(at), frame.begin() + long(std::min(at + bytes, frame.size())));
        at += bytes;
        if (last) break;
    }
    if (at < frame.size()) out.insert(out.end(), frame.begin() + long(at), frame.end());
    return out;
}

void DamageJpeg(JpegDamage damage, std::vector<uint8_t> &frame) {
    switch (damage) {
    case JpegDamage::None: return;
    case JpegDamage::Truncated: frame.resize(frame.size() / 2); return;
    case JpegDamage::WrongSize: {
        // SOF0: marker, length, precision, height, width.
        const size_t sof = FindSegment(frame, 0xC0);
        const uint32_t width = (uint32_t(frame[sof + 7]) << 8 | frame[sof + 8]) + 16;
        frame[sof + 7] = uint8_t(width >> 8);
        frame[sof + 8] = uint8_t(width);
        return;
    }
    case JpegDamage::BytesFlipped: {
        // The coded data runs from the end of the SOS segment to the EOI
        // marker in the last two bytes.
        const size_t data = FindSegment(frame, 0xDA);
        for (size_t at = data + (frame.size() - 2 - data) / 2; at < frame.size() - 2; ++at) frame[at] = ~frame[at];
        return;
    }
    case JpegDamage::Empty: frame.clear(); return;
    }
}

std::vector<uint8_t> EncodeJpeg(const Picture &picture, const JpegEncoding &encoding) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &bytes, &size);
    const bool cmyk = encoding.sampling == JpegSampling::Cmyk;
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = cmyk ? 4 : 3;
    cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (encoding.sampling == JpegSampling::Grey) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (encoding.sampling == JpegSampling::Rgb) jpeg_set_colorspace(&cinfo, JCS_RGB);
    jpeg_set_quality(&cinfo, encoding.quality, TRUE);
    SetSampling(cinfo, encoding.sampling);
    cinfo.restart_interval = encoding.restartInterval;
    cinfo.write_JFIF_header = !encoding.avi1;
    if (encoding.progressive) jpeg_simple_progression(&cinfo);
    // Tables not marked as sent are written: the quantisation tables always,
    // the Huffman tables when asked for.
    jpeg_suppress_tables(&cinfo, FALSE);
    if (!encoding.huffmanTables)
        for (int i = 0; i < NUM_HUFF_TBLS; ++i) {
            if (cinfo.dc_huff_tbl_ptrs[i]) cinfo.dc_huff_tbl_ptrs[i]->sent_table = TRUE;
            if (cinfo.ac_huff_tbl_ptrs[i]) cinfo.ac_huff_tbl_ptrs[i]->sent_table = TRUE;
        }
    jpeg_start_compress(&cinfo, FALSE);
    if (encoding.avi1) jpeg_write_marker(&cinfo, JPEG_APP0, kAvi1Segment, sizeof kAvi1Segment);
    std::vector<uint8_t> row(size_t(picture.width) * cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t *rgb = picture.rgb.data() + size_t(cinfo.next_scanline) * picture.width * 3;
        for (size_t x = 0; x < size_t(picture.width); ++x)
            for (size_t c = 0; c < size_t(cinfo.input_components); ++c)
                row[x * cinfo.input_components + c] = c < 3 ? rgb[x * 3 + c] : 0;
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> frame(bytes, bytes + size);
    std::free(bytes);
    return frame;
}

}  // namespace vcam
