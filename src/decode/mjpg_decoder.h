// The session's decoder of MJPG frames: libjpeg-turbo's decompressor with
// its memory in an arena, and two band buffers, all made at open. A frame
// is decoded a band at a time, and each band goes to a sink (the MJPG band
// converters, jpeg_band_converters.h) while it is in cache; there is no
// picture of the whole frame. Decoding a frame allocates nothing; a frame
// that is not a whole picture at the capture size is dropped, never raised.
// Portable: no Windows headers.
//
// Which frames take which path:
// - YCbCr in three components at 4:4:4, 4:2:2 or 4:2:0 (chroma 1 x 1, luma
//   1 x 1, 2 x 1 or 2 x 2), chroma more than two samples wide, and grey:
//   libjpeg's raw decode with the accurate integer IDCT, one iMCU row at a
//   time, the band converters doing libjpeg's upsampling and colour maths;
// - every other frame (an RGB-coded JPEG, 4:1:1, 4:4:0, other factors,
//   chroma two samples wide or less): libjpeg's own decode to BGR with the
//   same IDCT and its default upsampling, rec_outbuf_height rows at a time.
// Both give the bytes of libjpeg-turbo's decode to BGR.
#pragma once

#include <cstdint>

#include "convert/jpeg_band_converters.h"

namespace qnvfw {

struct MjpgDecoder;

// The decoder's memory for frames w pixels wide: the arena for baseline and
// extended sequential frames, grey or three components in 4:2:0, 4:2:2 or
// 4:4:4, and the two band buffers. Frames that need more, such as
// progressive ones with their whole-image buffers, do not fit and are
// dropped.
uint32_t MjpgArenaBytes(int32_t w);

// For frames of w x h pixels and at most maxFrameBytes bytes; null when
// memory runs out.
MjpgDecoder *OpenMjpgDecoder(int32_t w, int32_t h, uint32_t maxFrameBytes);
void CloseMjpgDecoder(MjpgDecoder *decoder);

// Where the bands of a frame go, in picture order, top row first; a band's
// rows are valid only during the call.
using MjpgBandSink = void (*)(void *context, const JpegBand &band);

// Decodes the frame of `bytes` bytes, handing each band to `sink`. False
// when the frame is dropped: no bytes or more than the maximum, other
// dimensions, a component count other than 1 or 3, a quantisation table
// the frame does not define, a libjpeg error, or data that ends early or is
// corrupt. A frame can go bad after some of its bands went to the sink, so
// what the sink wrote is to be thrown away when this returns false.
bool DecodeMjpgFrame(MjpgDecoder *decoder, const uint8_t *frame, uint32_t bytes, MjpgBandSink sink, void *context);

}  // namespace qnvfw
