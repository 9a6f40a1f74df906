/*
 * Builds the format blocks, pictures and videos that the capture tests send, and supplies the
 * callbacks a capture window runs while it streams. RecordingStream leaves each frame's details in
 * g_seen, where a test reads them once delivery has returned. Header does the size arithmetic that
 * Yuv builds on, and Block lays out the bytes for WholeBlock. The two Write functions return the
 * path even when writing fails, with the failure recorded as a test expectation.
 */
#include "vcam_fixture.h"

#include "y4m_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

#include <cstring>

Seen g_seen;

LRESULT CALLBACK RecordingStream(HWND window, VIDEOHDR *header) {
    // SendMessageA returns only after the window's own thread has handled the message, so that
    // thread must be processing messages while a frame is delivered.
    g_seen.userData = SendMessageA(window, WM_CAP_GET_USER_DATA, 0, 0);
    g_seen.header = *header;
    VirtualQuery(header->lpData, &g_seen.memory, sizeof g_seen.memory);
    // Reading a PAGE_NOACCESS buffer would fault, so the copy is skipped and g_seen.bytes keeps
    // what it held before.
    if (g_seen.memory.Protect != PAGE_NOACCESS)
        g_seen.bytes.assign(header->lpData, header->lpData + header->dwBufferLength);
    ++g_seen.frames;
    return 1;
}

LRESULT CALLBACK DrainingYield(HWND) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    return 1;
}

BITMAPINFOHEADER Header(int width, int height, WORD bits, DWORD compression) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = compression;
    // Uncompressed rows are padded to 32-bit words: 31 pixels at 24 bits are 93 bytes, stored as
    // 96. Other formats are counted unpadded: 4 x 2 at 12 bits is 12 bytes.
    h.biSizeImage = compression == BI_RGB ? DWORD(vcam::DibRowBytes(width, bits) * uint64_t(height))
                                          : DWORD(width * height * bits / 8);
    return h;
}

std::vector<uint8_t> Block(const BITMAPINFOHEADER &header, size_t colours, uint8_t fill) {
    // The header is copied over the start, so `fill` survives only in the colour table.
    std::vector<uint8_t> block(sizeof header + colours * sizeof(RGBQUAD), fill);
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

std::vector<uint8_t> WholeBlock(const BITMAPINFOHEADER &header) {
    return Block(header, header.biCompression == BI_RGB && header.biBitCount <= 8 ? 1u << header.biBitCount : 0);
}

vcam::Picture Gradient(int width, int height) {
    vcam::Picture p{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *px = &p.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // Width and height must be at least 2, because width - 1 and height - 1 are divisors.
            px[0] = uint8_t(x * 255 / (width - 1));
            px[1] = uint8_t(y * 255 / (height - 1));
            // The cast keeps the value modulo 256: x = 1, y = 4 gives 295, stored as 39.
            px[2] = uint8_t((x * 7 + y * 13) * 5);
        }
    return p;
}

std::string TempPath(const char *name) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + name;
}

std::string WritePicture(const char *name, const vcam::Picture &p) {
    const std::string path = TempPath(name);
    EXPECT_NE(stbi_write_png(path.c_str(), p.width, p.height, 3, p.rgb.data(), p.width * 3), 0);
    return path;
}

std::string Refusal() {
    char text[256];
    VcamRefusal(text, sizeof text);
    return text;
}

std::string WriteVideo(const char *name, const std::string &header, const std::vector<std::string> &frames) {
    const std::string path = TempPath(name);
    EXPECT_TRUE(WriteY4m(path, header, frames));
    return path;
}

BITMAPINFOHEADER Yuv(DWORD compression, int width, int height) {
    const WORD bits = compression == DWORD(vcam::kFormatNv12)             ? 12
                      : compression == mmioFOURCC('M', 'J', 'P', 'G') ? 24
                      : compression == DWORD(vcam::kFormatY800)       ? 8
                                                                       : 16;
    BITMAPINFOHEADER h = Header(width, height, bits, compression);
    // Header has counted 3 bytes a pixel from the 24 bits; 320 x 240 drops here from 230400 to
    // 153600.
    if (bits == 24) h.biSizeImage = DWORD(width * height * 2);
    return h;
}
