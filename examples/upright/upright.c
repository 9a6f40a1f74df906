/* upright: turns a frame the right way up, as a host does before it shows
 * one. The driver delivers each input family in a view of its own: planar
 * YUV, packed RGB and palettised input (and every webcam format, whatever
 * the mode asked for) come top row first with every row mirrored, four-bit
 * grey comes bottom row first and not mirrored. So a host mirrors each row
 * back, or for four-bit grey reverses the order of the rows.
 *
 * It opens capture driver 0 for I420 at 320 x 240 into RGB24, reads one
 * frame, turns it upright in place and writes it as upright.bmp in the
 * current folder. Exit status 0 when the file was written. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "qnvfw.h"

#define FRAME_TIMEOUT_MS 10000

static int BytesPerPixel(int format) { return format == PixelFormatRgb24 ? 3 : 2; }

static void SwapBytes(uint8_t *a, uint8_t *b, int n) {
    while (n-- > 0) {
        uint8_t t = *a;
        *a++ = *b;
        *b++ = t;
    }
}

/* In place: the frame of a session whose mode asked for inputFormat. */
static void MakeUpright(CaptureBuffer *frame, int inputFormat) {
    const int bytes = BytesPerPixel(frame->format);
    const int stride = frame->width * bytes;
    int y, x;
    if (inputFormat == PixelFormatGrey4) {
        for (y = 0; y < frame->height / 2; ++y)
            SwapBytes(frame->pixels + y * stride, frame->pixels + (frame->height - 1 - y) * stride, stride);
        return;
    }
    for (y = 0; y < frame->height; ++y) {
        uint8_t *row = frame->pixels + y * stride;
        for (x = 0; x < frame->width / 2; ++x) SwapBytes(row + x * bytes, row + (frame->width - 1 - x) * bytes, bytes);
    }
}

/* An RGB24 frame as a 24-bit BMP: rows bottom-up, each padded to 4 bytes. */
static int WriteBmp(const char *path, const CaptureBuffer *frame) {
    const int stride = frame->width * 3, padded = (stride + 3) & ~3;
    const uint8_t zeros[3] = {0, 0, 0};
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    FILE *out = fopen(path, "wb");
    int y, ok;
    if (!out) return 0;
    memset(&file, 0, sizeof file);
    memset(&info, 0, sizeof info);
    file.bfType = 0x4D42; /* "BM" */
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + (DWORD)padded * (DWORD)frame->height;
    info.biSize = sizeof info;
    info.biWidth = frame->width;
    info.biHeight = frame->height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    ok = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info, sizeof info, 1, out) == 1;
    for (y = frame->height - 1; ok && y >= 0; --y)
        ok = fwrite(frame->pixels + y * stride, 1, (size_t)stride, out) == (size_t)stride &&
             fwrite(zeros, 1, (size_t)(padded - stride), out) == (size_t)(padded - stride);
    return fclose(out) == 0 && ok;
}

/* The next frame, or NULL when none came for a while. */
static CaptureBuffer *ReadFrame(const DeviceFunctionTable *api, unsigned long device) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < FRAME_TIMEOUT_MS) {
        MSG msg; /* the driver's stream callback waits for this thread's messages */
        int ready = 0;
        CaptureBuffer *frame = NULL;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (api->test(device, &ready) == DeviceErrorNone && ready && api->read(device, &frame) == DeviceErrorNone)
            return frame;
        MsgWaitForMultipleObjects(0, NULL, FALSE, 5, QS_ALLINPUT);
    }
    return NULL;
}

int main(void) {
    CaptureMode mode = {PixelFormatI420, PixelFormatRgb24, 320, 240, 320, 240, 15, 0};
    const DeviceFunctionTable *api = NULL;
    uint32_t version = 0;
    unsigned long device = 0;
    CaptureBuffer *frame;
    int code, written = 0;

    GetQNVideoDeviceAPI(&api, &version);
    code = api->connect(GetModuleHandleA(NULL), 0, &device);
    if (code == DeviceErrorNone) {
        code = api->open(device, &mode);
        if (code != DeviceErrorNone) api->disconnect(device);
    }
    if (code != DeviceErrorNone) {
        printf("upright: cannot open capture driver 0: %s\n", DescribeDeviceError(code));
        return 1;
    }
    frame = ReadFrame(api, device);
    if (frame) {
        MakeUpright(frame, mode.inputFormat);
        written = WriteBmp("upright.bmp", frame);
        frame->inUse = 0; /* give the slot back */
    }
    api->close(device);
    api->disconnect(device);
    if (!frame) printf("upright: no frame arrived in %u ms\n", (unsigned)FRAME_TIMEOUT_MS);
    else if (!written) printf("upright: cannot write upright.bmp\n");
    else printf("upright: wrote upright.bmp, %d x %d, the camera's picture the right way up\n", (int)mode.outputWidth,
                (int)mode.outputHeight);
    return written ? 0 : 1;
}
