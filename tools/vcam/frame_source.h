// What the capture thread streams. The source is chosen through the control
// interface; each kind produces one frame's bytes on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jpeg_frames.h"
#include "picture.h"
#include "video.h"

namespace vcam {

enum class FrameKind {
    FormatZeros,  // zeros, as many as the current format's biSizeImage
    Bytes,        // the bytes given to VcamSetFrame
    TestPattern,  // the moving test pattern in the current format
    PictureFile,  // a PNG or JPEG file in the current format
    VideoFile,    // the frames of a YUV4MPEG2 file in turn, in the current format
};

struct FrameSource {
    FrameKind kind = FrameKind::FormatZeros;
    std::vector<uint8_t> bytes;
    uint32_t bytesUsed = 0;
    std::string picturePath;         // the picture or video file
    uint32_t pictureGeneration = 0;  // tells one VcamUsePicture from the next
    // Shared, as the capture thread copies the source for every frame.
    std::shared_ptr<const Video> video;
    uint32_t videoStart = 0;  // the frame number that shows the video's first frame
    JpegDamage mjpgDamage = JpegDamage::None;  // what is done to every MJPG frame
};

// What a video format block asks the driver to deliver.
struct FrameLayout {
    int32_t format = 0;  // PixelFormat code or kFormat FOURCC (picture.h); 0 when the block names none
    int width = 0;
    int height = 0;      // rows, whatever the sign of biHeight
    bool topDown = false;  // a packed format with a negative biHeight
    // What a whole frame takes: padded rows for uncompressed formats, bits x
    // width x height / 8 for the planar ones, the packed 4:2:2, NV12 and
    // Y800 frames' own sizes, 0 for other compressions.
    uint64_t imageBytes = 0;
    uint32_t bytes = 0;  // biSizeImage, or imageBytes when that is 0
};

// A block shorter than a header gives an empty layout.
FrameLayout DescribeFormat(const std::vector<uint8_t> &format);

// The capture thread's picture of the current source, resized once per
// picture and size rather than per frame.
struct PictureCache {
    std::string path;
    uint32_t generation = 0;
    Picture picture;
};

// Fills `out` with frame number `frame` (its size is dwBufferLength) and
// returns the count of bytes used.
uint32_t ProduceFrame(const FrameSource &source, const std::vector<uint8_t> &format, uint32_t frame,
                      PictureCache &cache, std::vector<uint8_t> &out);

}  // namespace vcam
