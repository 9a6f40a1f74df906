// The session's decoder of MJPG frames: libjpeg-turbo's decompressor with
// its memory in an arena, both made at open, and a buffer for one decoded
// picture at the capture size. Decoding a frame allocates nothing; a frame
// that is not a whole picture at the capture size is dropped, never raised.
// The picture is then converted as a top-down RGB24 frame.
// Portable: no Windows headers.
#pragma once

#include <cstdint>

namespace qnvfw {

struct MjpgDecoder;

// The arena's size for baseline and extended sequential frames w pixels
// wide, grey or three components in 4:2:0, 4:2:2 or 4:4:4. Frames that need
// more, such as progressive ones with their whole-image buffers, do not fit
// and are dropped.
uint32_t MjpgArenaBytes(int32_t w);

// For frames of w x h pixels and at most maxFrameBytes bytes; null when
// memory runs out.
MjpgDecoder *OpenMjpgDecoder(int32_t w, int32_t h, uint32_t maxFrameBytes);
void CloseMjpgDecoder(MjpgDecoder *decoder);

// Decodes the frame of `bytes` bytes into the decoder's picture and returns
// it: w x h pixels of RGB24 (blue, green, red), top row first, rows back to
// back, for the converters of top_down_converters.h. Null, with the picture
// in any state, when the frame is dropped: no bytes or more than the
// maximum, other dimensions, a component count other than 1 or 3, a
// libjpeg error, or data that ends early or is corrupt.
const uint8_t *DecodeMjpgFrame(MjpgDecoder *decoder, const uint8_t *frame, uint32_t bytes);

}  // namespace qnvfw
