/*
 * qnvfw.h: what a host needs to drive qnvfw.dll.
 *
 * Plain C; compiles as C and as C++ with MinGW and MSVC. The records below
 * cross the DLL boundary and are fixed to the byte on 32-bit Windows:
 * 32-bit little-endian fields, 32-bit pointers.
 *
 * A host loads the DLL, calls GetQNVideoDeviceAPI once and then calls the
 * device through the DeviceFunctionTable it receives.
 */
#ifndef QNVFW_H
#define QNVFW_H

#include <stdint.h>

/* Calling convention of every export: arguments on the stack, removed by the caller. */
#if defined(_WIN32)
#define QNVFW_CALL __cdecl
#else
#define QNVFW_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Version reported by GetQNVideoDeviceAPI. */
#define QNVFW_API_VERSION 0x00010003u

/* Pixel format codes, used in CaptureMode and CaptureBuffer. */
enum PixelFormat {
    PixelFormatPalette8 = 1, /* 8-bit index into the driver's colour table (input only) */
    PixelFormatRgb555 = 2,   /* 16-bit little-endian word, red 14-10, green 9-5, blue 4-0 */
    PixelFormatRgb565 = 3,   /* 16-bit little-endian word, red 15-11, green 10-5, blue 4-0 (output only) */
    PixelFormatRgb24 = 6,    /* three bytes: blue, green, red */
    PixelFormatRgb32 = 7,    /* not served */
    PixelFormatYV12 = 8,     /* planar 4:2:0, Y then Cr then Cb (input only) */
    PixelFormatI420 = 9,     /* planar 4:2:0, Y then Cb then Cr (input only) */
    PixelFormatIYUV = 10,    /* same layout as I420 (input only) */
    PixelFormatGrey4 = 11    /* two inverted 4-bit grey levels per byte (input only) */
};

/* Results of the entry points; 0 is success. */
enum DeviceErrorCode {
    DeviceErrorNone = 0,
    DeviceErrorNoMemory = 1,
    DeviceErrorGetFormat = 2,
    DeviceErrorSetFormat = 3,
    DeviceErrorRegisterClass = 4,
    DeviceErrorCreateFrameWindow = 5,
    DeviceErrorCreateCaptureWindow = 6,
    DeviceErrorConnectDriver = 7,
    DeviceErrorStartCapture = 8,
    DeviceErrorModeNotSupported = 10,
    DeviceErrorSequenceSetup = 11,
    DeviceErrorNoFrame = 13,
    DeviceErrorNotSupported = 14,
    DeviceErrorInvalidHandle = 15, /* not a handle of a connected device */
    DeviceErrorInvalidArgument = 16, /* a null out-argument */
    DeviceErrorBusy = 17,          /* the session is being opened or closed: DeviceClose from code that
                                      its DeviceOpen reached, DeviceOpen or DeviceClose from a window
                                      procedure that its DeviceClose dispatched; nothing changed */
    DeviceErrorWrongThread = 18    /* DeviceClose on a thread other than the one that opened the
                                      session; nothing changed */
};

/* Device properties; this driver serves none of them. */
enum DeviceProperty {
    DevicePropertyNone = 0
};

#ifndef __cplusplus
typedef enum PixelFormat PixelFormat;
typedef enum DeviceErrorCode DeviceErrorCode;
typedef enum DeviceProperty DeviceProperty;
#endif

/* What the host asks for: 28 bytes. */
typedef struct CaptureMode {
    int32_t inputFormat;   /* PixelFormat the capture driver delivers */
    int32_t outputFormat;  /* PixelFormat the host receives */
    int32_t captureWidth;
    int32_t captureHeight;
    int32_t outputWidth;   /* captureWidth times 1, 2 or 4 */
    int32_t outputHeight;  /* captureHeight times the same factor */
    uint16_t frameRate;    /* frames per second asked of the driver */
    uint16_t reserved;
} CaptureMode;

/* One frame slot: 32 bytes on 32-bit Windows. The host returns a slot it
 * read by writing 0 to inUse. */
typedef struct CaptureBuffer {
    int32_t inUse;         /* 0 free, 1 taken */
    int32_t format;        /* the session's outputFormat */
    int32_t width;         /* the session's outputWidth */
    int32_t height;        /* the session's outputHeight */
    uint8_t *pixels;       /* width x height pixels, rows back to back, no padding */
    uint8_t *auxBuffer;    /* width x height bytes, never touched by the driver */
    uint32_t reserved0;
    uint32_t reserved1;
} CaptureBuffer;

/* The device handle is the address of the device object; 0 is never valid.
 * DeviceOpen, DeviceTest, DeviceRead and DeviceClose answer
 * DeviceErrorInvalidHandle for any other value and write nothing;
 * DeviceDisconnect ignores it. */
typedef unsigned long DeviceHandle;

/* The ten entry points, cdecl. */
typedef int (QNVFW_CALL *DeviceQuerySupportFn)(unsigned short driverIndex, CaptureMode *mode);
typedef int (QNVFW_CALL *DeviceQuerySettingSupportFn)(enum DeviceProperty property);
/* instance is the host's module instance (HINSTANCE); the session's window
 * class is registered under it, so one session per instance can be open. */
typedef enum DeviceErrorCode (QNVFW_CALL *DeviceConnectFn)(void *instance, unsigned short driverIndex,
                                                        unsigned long *handle);
typedef enum DeviceErrorCode (QNVFW_CALL *DevicePropertyFn)(unsigned long handle, enum DeviceProperty property,
                                                         unsigned long value);
typedef enum DeviceErrorCode (QNVFW_CALL *DeviceOpenFn)(unsigned long handle, CaptureMode *mode);
/* A fault caught while a frame was processed is raised again here, on the
 * calling thread, as a continuable structured exception with its code; a
 * host that resumes execution then gets the ready flag (or, for a null
 * ready, DeviceErrorInvalidArgument). */
typedef enum DeviceErrorCode (QNVFW_CALL *DeviceTestFn)(unsigned long handle, int *ready);
typedef enum DeviceErrorCode (QNVFW_CALL *DeviceReadFn)(unsigned long handle, CaptureBuffer **frame);
/* The session belongs to the thread that opened it, which must dispatch its
 * messages while the session is open and close it before it exits. */
typedef enum DeviceErrorCode (QNVFW_CALL *DeviceCloseFn)(unsigned long handle);
/* Any thread: a session of another thread is closed there, the next time
 * that thread dispatches its messages; the device is released after that. */
typedef void (QNVFW_CALL *DeviceDisconnectFn)(unsigned long handle);

/* Slots 4 and 5 hold the same routine: it serves as setter and getter and
 * always answers DeviceErrorNotSupported. As a getter its third argument is
 * an unsigned long * that is never written. */
typedef struct DeviceFunctionTable {
    DeviceQuerySupportFn querySupport;
    DeviceQuerySettingSupportFn querySettingSupport;
    DeviceConnectFn connect;
    DevicePropertyFn set;
    DevicePropertyFn get;
    DeviceOpenFn open;
    DeviceTestFn test;
    DeviceReadFn read;
    DeviceCloseFn close;
    DeviceDisconnectFn disconnect;
} DeviceFunctionTable;

typedef void (QNVFW_CALL *GetQNVideoDeviceAPIFn)(const DeviceFunctionTable **table, uint32_t *version);

#if defined(_WIN32) && !defined(QNVFW_BUILDING_DLL)
__declspec(dllimport)
#endif
void QNVFW_CALL GetQNVideoDeviceAPI(const DeviceFunctionTable **table, uint32_t *version);

#ifdef __cplusplus
}
#endif

/* The layouts are a wire format toward hosts built separately. */
#if defined(__cplusplus)
#define QNVFW_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define QNVFW_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
#include <stddef.h>
QNVFW_STATIC_ASSERT(sizeof(CaptureMode) == 28, "CaptureMode is 28 bytes");
QNVFW_STATIC_ASSERT(offsetof(CaptureMode, outputFormat) == 4, "CaptureMode.outputFormat at 4");
QNVFW_STATIC_ASSERT(offsetof(CaptureMode, captureWidth) == 8, "CaptureMode.captureWidth at 8");
QNVFW_STATIC_ASSERT(offsetof(CaptureMode, captureHeight) == 12, "CaptureMode.captureHeight at 12");
QNVFW_STATIC_ASSERT(offsetof(CaptureMode, outputWidth) == 16, "CaptureMode.outputWidth at 16");
QNVFW_STATIC_ASSERT(offsetof(CaptureMode, outputHeight) == 20, "CaptureMode.outputHeight at 20");
QNVFW_STATIC_ASSERT(offsetof(CaptureMode, frameRate) == 24, "CaptureMode.frameRate at 24");
QNVFW_STATIC_ASSERT(sizeof(enum DeviceErrorCode) == 4, "DeviceErrorCode is 32 bits");
QNVFW_STATIC_ASSERT(sizeof(enum DeviceProperty) == 4, "DeviceProperty is 32 bits");
#if defined(_WIN32) && !defined(_WIN64)
QNVFW_STATIC_ASSERT(sizeof(CaptureBuffer) == 32, "CaptureBuffer is 32 bytes");
QNVFW_STATIC_ASSERT(offsetof(CaptureBuffer, format) == 4, "CaptureBuffer.format at 4");
QNVFW_STATIC_ASSERT(offsetof(CaptureBuffer, width) == 8, "CaptureBuffer.width at 8");
QNVFW_STATIC_ASSERT(offsetof(CaptureBuffer, height) == 12, "CaptureBuffer.height at 12");
QNVFW_STATIC_ASSERT(offsetof(CaptureBuffer, pixels) == 16, "CaptureBuffer.pixels at 16");
QNVFW_STATIC_ASSERT(offsetof(CaptureBuffer, auxBuffer) == 20, "CaptureBuffer.auxBuffer at 20");
QNVFW_STATIC_ASSERT(sizeof(DeviceFunctionTable) == 40, "DeviceFunctionTable is ten addresses");
QNVFW_STATIC_ASSERT(sizeof(unsigned long) == 4, "handles are 32 bits");
#endif
#undef QNVFW_STATIC_ASSERT

#endif /* QNVFW_H */
