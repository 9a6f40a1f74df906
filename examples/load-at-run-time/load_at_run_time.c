/* load-at-run-time: a host that loads qnvfw.dll only when it needs it and
 * unloads it afterwards, as a plugin or an optional camera feature does. It
 * links no import library: LoadLibraryA finds the DLL, GetProcAddress its
 * one export, GetQNVideoDeviceAPI. It opens capture driver 0 for I420 at
 * 320 x 240 into RGB24, reads 10 frames, and closes and disconnects the
 * device before FreeLibrary.
 *
 * Why close first: an open session keeps the DLL loaded, as its windows
 * and the capture service still call into it, so FreeLibrary does not
 * unload it. The session also stays open, with frames arriving, and holds
 * its window class under this program's instance: after a LoadLibraryA
 * again (the same DLL, still loaded) every DeviceOpen returns 4 until the
 * old device is closed or disconnected. Exit status 0 when all 10 frames
 * arrived and the DLL is gone. */
#include <windows.h>

#include <stdio.h>

#include "qnvfw.h"

#define FRAMES_WANTED 10
#define FRAME_TIMEOUT_MS 10000

static unsigned ReadFrames(const DeviceFunctionTable *api, unsigned long device) {
    unsigned read = 0;
    DWORD lastFrame = GetTickCount();
    while (read < FRAMES_WANTED && GetTickCount() - lastFrame < FRAME_TIMEOUT_MS) {
        MSG msg; /* the driver's stream callback waits for this thread's messages */
        int ready = 0;
        CaptureBuffer *frame = NULL;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (api->test(device, &ready) == DeviceErrorNone && ready && api->read(device, &frame) == DeviceErrorNone) {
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
    CaptureMode mode = {PixelFormatI420, PixelFormatRgb24, 320, 240, 320, 240, 15, 0};
    HMODULE dll = LoadLibraryA("qnvfw.dll");
    GetQNVideoDeviceAPIFn getApi;
    const DeviceFunctionTable *api = NULL;
    uint32_t version = 0;
    unsigned long device = 0;
    unsigned read = 0;
    int code;

    if (!dll) {
        printf("load-at-run-time: qnvfw.dll not found beside the program (error %lu)\n", GetLastError());
        return 1;
    }
    /* Through void (*)(void), which converts to any function type without a warning. */
    getApi = (GetQNVideoDeviceAPIFn)(void (*)(void))GetProcAddress(dll, "GetQNVideoDeviceAPI");
    if (!getApi) {
        printf("load-at-run-time: this qnvfw.dll has no GetQNVideoDeviceAPI\n");
        FreeLibrary(dll);
        return 1;
    }
    getApi(&api, &version);
    if (version >> 16 != QNVFW_API_VERSION >> 16) {
        printf("load-at-run-time: interface version 0x%08lX, this host is built for 0x%08lX\n",
               (unsigned long)version, (unsigned long)QNVFW_API_VERSION);
        FreeLibrary(dll);
        return 1;
    }
    code = api->connect(GetModuleHandleA(NULL), 0, &device);
    if (code == DeviceErrorNone && (code = api->open(device, &mode)) == DeviceErrorNone) {
        read = ReadFrames(api, device);
        api->close(device); /* before FreeLibrary: see above */
    }
    if (code != DeviceErrorNone) printf("load-at-run-time: %s\n", DescribeDeviceError(code));
    if (device) api->disconnect(device);
    FreeLibrary(dll);
    printf("load-at-run-time: read %u of %u frames; qnvfw.dll %s\n", read, (unsigned)FRAMES_WANTED,
           GetModuleHandleA("qnvfw.dll") ? "is still loaded" : "unloaded");
    return read == FRAMES_WANTED && !GetModuleHandleA("qnvfw.dll") ? 0 : 1;
}
