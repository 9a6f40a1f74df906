// The virtual camera's MJPG frames, encoded with libjpeg-turbo as a UVC
// webcam sends them, and the damage a test can ask for; the tests make
// their other kinds of JPEG frames with the same routines. Portable: no
// Windows headers.
#pragma once

#include <cstdint>
#include <vector>

#include "picture.h"

namespace vcam {

// Rgb is coded as red, green and blue components (an Adobe segment with
// transform 0), the rest as YCbCr or grey.
enum class JpegSampling { Yuv420, Yuv422, Yuv444, Grey, Cmyk, Yuv411, Yuv440, Rgb };

struct JpegEncoding {
    JpegSampling sampling = JpegSampling::Yuv422;
    int quality = 80;
    // A DHT segment. UVC cameras leave it out, and decoders use the
    // standard tables the frames are coded with.
    bool huffmanTables = false;
    // The AVI1 APP0 segment of Motion-JPEG instead of JFIF's.
    bool avi1 = true;
    unsigned restartInterval = 0;  // MCUs between restart markers, 0 for none
    bool progressive = false;
};

// The defaults are the webcam's frames: 4:2:2 at quality 80, AVI1, no DHT.
std::vector<uint8_t> EncodeJpeg(const Picture &picture, const JpegEncoding &encoding = {});

// The broken frames a camera sends now and then.
enum class JpegDamage : uint32_t {
    None,
    Truncated,     // the first half only, as a short USB transfer leaves it
    WrongSize,     // the frame header says 16 pixels wider than the picture
    BytesFlipped,  // every byte of the second half of the coded data inverted
    Empty,         // no bytes
};

// Damages a frame that EncodeJpeg made.
void DamageJpeg(JpegDamage damage, std::vector<uint8_t> &frame);

// The frame with its segments of marker `code` (0xDB for DQT, 0xC4 for DHT)
// before the coded data left out.
std::vector<uint8_t> WithoutSegments(const std::vector<uint8_t> &frame, uint8_t code);

}  // namespace vcam
