// The drivers the virtual service can stand for.
//
// VcamProfileAnyFormat is the service's own stand-in driver: it takes every
// format at any size whose block holds what its header promises, as the
// capture service's documentation describes WM_CAP_SET_VIDEOFORMAT without
// a device behind it to refuse anything.
//
// The two camera profiles model USB cameras (UVC devices) as Video for
// Windows sees them on current Windows: through the system's WDM bridge
// driver, which offers the formats the camera itself lists and nothing
// else, converting none. So:
// - WM_CAP_GET_VIDEOFORMAT reports the camera's own format (a FOURCC, as
//   hosts of Video for Windows report for webcams: YUY2 0x32595559);
// - WM_CAP_SET_VIDEOFORMAT returns FALSE for any format, size or bit count
//   the camera does not list, and TRUE for one it does, which then streams;
// - frames are top-down with tightly packed rows, as Microsoft documents
//   YUV bitmaps (BITMAPINFOHEADER: YUV images are top-down whatever the
//   sign of biHeight); a listed format is sent with a positive biHeight.
// VcamProfileUvcWebcam is the common webcam: YUY2 at the classic sizes up to
// 640 x 480, MJPG at those and at 1280 x 720 and 1920 x 1080 (where webcams
// give 30 frames a second only compressed), where it offers MJPG alone. Its
// MJPG frames are what UVC webcams send: baseline JPEG in 4:2:2 with an
// AVI1 APP0 segment and no DHT segment (decoders use the standard Huffman
// tables, as UVC's MJPEG payload format has them do), each of its
// own length, dwBytesUsed, in a buffer of biSizeImage (width x height x 2,
// as the bridge advertises it). VcamProfileNv12Camera is a camera that
// lists NV12 first, at 1280 x 720, as some recent webcams do, and YUY2 at
// the classic sizes. VcamProfileGreyCamera is a machine-vision or infrared
// camera, which streams 8-bit grey alone: Y800 (biBitCount 8, a byte a
// pixel, full range) at 640 x 480 and 320 x 240.
#include "profiles.h"

#include <cstring>

#include "picture.h"

namespace vcam {

namespace {

struct Size {
    LONG width;
    LONG height;
};

constexpr Size kClassicSizes[] = {{160, 120}, {176, 144}, {320, 240}, {352, 288}, {640, 480}};
constexpr Size kHdSizes[] = {{160, 120}, {176, 144}, {320, 240}, {352, 288}, {640, 480}, {1280, 720}};
constexpr Size kMjpgSizes[] = {{160, 120}, {176, 144}, {320, 240}, {352, 288},
                               {640, 480}, {1280, 720}, {1920, 1080}};
constexpr Size kGreySizes[] = {{640, 480}, {320, 240}};

constexpr DWORD kMjpg = DWORD(FourCC('M', 'J', 'P', 'G'));

// One format a camera lists, at each of its sizes.
struct Offer {
    DWORD compression;
    WORD bitCount;
    const Size *sizes;
    size_t sizeCount;
};

template <size_t N>
constexpr Offer At(DWORD compression, WORD bitCount, const Size (&sizes)[N]) {
    return {compression, bitCount, sizes, N};
}

constexpr Offer kWebcamOffers[] = {At(DWORD(kFormatYuy2), 16, kClassicSizes), At(kMjpg, 24, kMjpgSizes)};
constexpr Offer kNv12CameraOffers[] = {At(DWORD(kFormatNv12), 12, kHdSizes), At(DWORD(kFormatYuy2), 16, kClassicSizes)};
constexpr Offer kGreyCameraOffers[] = {At(DWORD(kFormatY800), 8, kGreySizes)};

struct Profile {
    const char *name;
    const char *version;
    const Offer *offers;  // null: any format
    size_t offerCount;
    DWORD ownCompression;
    WORD ownBitCount;
    Size ownSize;
};

const Profile kProfiles[] = {
    {"Virtual camera: any format at any size", "1.0", nullptr, 0, BI_RGB, 24, {320, 240}},
    {"Virtual UVC webcam behind the WDM bridge: YUY2, MJPG", "10.0 (UVC 1.0)", kWebcamOffers, 2, DWORD(kFormatYuy2),
     16, {640, 480}},
    {"Virtual NV12 camera behind the WDM bridge: NV12, YUY2", "10.0 (UVC 1.5)", kNv12CameraOffers, 2,
     DWORD(kFormatNv12), 12, {1280, 720}},
    {"Virtual grey camera behind the WDM bridge: Y800", "10.0 (UVC 1.1)", kGreyCameraOffers, 1, DWORD(kFormatY800),
     8, {640, 480}},
};

const Profile &ProfileOf(int profile) {
    return profile > 0 && size_t(profile) < std::size(kProfiles) ? kProfiles[profile] : kProfiles[0];
}

bool Lists(const Offer &offer, const BITMAPINFOHEADER &h) {
    if (offer.compression != h.biCompression || offer.bitCount != h.biBitCount) return false;
    for (size_t i = 0; i < offer.sizeCount; ++i)
        if (offer.sizes[i].width == h.biWidth && offer.sizes[i].height == h.biHeight) return true;
    return false;
}

}  // namespace

std::vector<uint8_t> OwnFormat(int profile) {
    const Profile &p = ProfileOf(profile);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = p.ownSize.width;
    h.biHeight = p.ownSize.height;
    h.biPlanes = 1;
    h.biBitCount = p.ownBitCount;
    h.biCompression = p.ownCompression;
    h.biSizeImage = DWORD(uint64_t(p.ownBitCount) * uint64_t(h.biWidth) * uint64_t(h.biHeight) / 8);
    std::vector<uint8_t> block(sizeof h);
    std::memcpy(block.data(), &h, sizeof h);
    return block;
}

bool Offers(int profile, const BITMAPINFOHEADER &header) {
    const Profile &p = ProfileOf(profile);
    if (!p.offers) return true;
    for (size_t i = 0; i < p.offerCount; ++i)
        if (Lists(p.offers[i], header)) return true;
    return false;
}

const char *ProfileName(int profile) { return ProfileOf(profile).name; }
const char *ProfileVersion(int profile) { return ProfileOf(profile).version; }

}  // namespace vcam
