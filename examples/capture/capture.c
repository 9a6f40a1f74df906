/* capture: the smallest host of qnvfw.dll. It links the import library,
 * opens capture driver 0 for YV12 at 160 x 120, enlarged 4 times into
 * RGB565, reads 30 frames and prints what it got. Exit status 0 when all
 * 30 arrived, 1 otherwise.
 *
 * It uses only kernel32 and user32 (wsprintfA for text), so it builds with
 * or without a C runtime. */
#include <windows.h>

#include "qnvfw.h"

#define FRAMES_WANTED 30
#define FRAME_TIMEOUT_MS 10000

static void Say(const char *text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)lstrlenA(text), &written, NULL);
}

/* Dispatches what the thread's queue holds: the driver's stream callback
 * waits for this thread to answer its capture window. */
static void PumpMessages(void) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

/* Reads frames until enough have arrived or none came for a while;
 * returns how many were read. */
static unsigned ReadFrames(const DeviceFunctionTable *api, unsigned long device) {
    unsigned read = 0;
    DWORD lastFrame = GetTickCount();
    while (read < FRAMES_WANTED && GetTickCount() - lastFrame < FRAME_TIMEOUT_MS) {
        int ready = 0;
        CaptureBuffer *frame = NULL;
        PumpMessages();
        if (api->test(device, &ready) == DeviceErrorNone && ready &&
            api->read(device, &frame) == DeviceErrorNone) {
            /* frame->pixels: frame->width x frame->height pixels of
             * frame->format, rows back to back. Use them here. */
            frame->inUse = 0; /* give the slot back */
            ++read;
            lastFrame = GetTickCount();
        } else {
            MsgWaitForMultipleObjects(0, NULL, FALSE, 5, QS_ALLINPUT);
        }
    }
    return read;
}

int main(void) {
    const DeviceFunctionTable *api = NULL;
    uint32_t version = 0;
    CaptureMode mode;
    unsigned long device = 0;
    int code;
    unsigned read;
    char text[160];

    /* Field by field: an initialised record would be copied with memcpy,
     * which a build without a C runtime does not have. */
    mode.inputFormat = PixelFormatYV12;
    mode.outputFormat = PixelFormatRgb565;
    mode.captureWidth = 160;
    mode.captureHeight = 120;
    mode.outputWidth = 640;
    mode.outputHeight = 480;
    mode.frameRate = 15;
    mode.reserved = 0;

    GetQNVideoDeviceAPI(&api, &version);
    if (!api->querySupport(0, &mode)) {
        Say("capture: the driver does not serve this mode\n");
        return 1;
    }
    code = api->connect(GetModuleHandleA(NULL), 0, &device);
    if (code == DeviceErrorNone) {
        code = api->open(device, &mode);
        if (code != DeviceErrorNone) api->disconnect(device);
    }
    if (code != DeviceErrorNone) {
        wsprintfA(text, "capture: cannot open capture driver 0: %s\n", DescribeDeviceError(code));
        Say(text);
        return 1;
    }
    read = ReadFrames(api, device);
    api->close(device);
    api->disconnect(device);
    wsprintfA(text, "capture: read %u of %u frames, %d x %d (interface version 0x%08lX)\n", read,
              (unsigned)FRAMES_WANTED, (int)mode.outputWidth, (int)mode.outputHeight, (unsigned long)version);
    Say(text);
    return read == FRAMES_WANTED ? 0 : 1;
}
