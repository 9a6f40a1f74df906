#include "frame_source.h"

#include <windows.h>

#include <cstring>

namespace vcam {

uint32_t FormatImageSize(const std::vector<uint8_t> &format) {
    if (format.size() < sizeof(BITMAPINFOHEADER)) return 0;
    BITMAPINFOHEADER header;
    std::memcpy(&header, format.data(), sizeof header);
    return header.biSizeImage;
}

uint32_t ProduceFrame(const FrameSource &source, const std::vector<uint8_t> &format, std::vector<uint8_t> &out) {
    switch (source.kind) {
    case FrameKind::FormatZeros:
        out.assign(FormatImageSize(format), 0);
        return uint32_t(out.size());
    case FrameKind::Bytes:
        out = source.bytes;
        return source.bytesUsed;
    }
    return 0;
}

}  // namespace vcam
