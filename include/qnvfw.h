/*
 * qnvfw.h: what a host needs to drive qnvfw.dll.
 *
 * Plain C; compiles as C89 and later and as C++98 and later, with MinGW,
 * MSVC (Visual C++ 2008 and later) and clang. The records below cross the
 * DLL boundary and are fixed to the byte on 32-bit Windows: 32-bit
 * little-endian fields, 32-bit pointers.
 *
 * A host loads the DLL, calls GetQNVideoDeviceAPI once and then calls the
 * device through the DeviceFunctionTable it receives.
 */
#ifndef QNVFW_H
#define QNVFW_H

/* qnvfw.dll is a 32-bit DLL: a 64-bit process cannot load it, and the
 * records below are laid out for 32-bit pointers. */
#if defined(_WIN64)
#error "qnvfw.h: qnvfw.dll is a 32-bit DLL and cannot be loaded into a 64-bit program; build your host for 32-bit Windows (x86, -m32, -A Win32)"
#endif

/* Visual C++ before 2010 ships no <stdint.h>: the fixed-width types used
 * here are defined from its integers, whose sizes Windows fixes. */
#if defined(_MSC_VER) && _MSC_VER < 1600
typedef int int32_t;
typedef unsigned char uint8_t;
typedef unsigned short uint16_t;
typedef unsigned int uint32_t;
#else
#include <stdint.h>
#endif
#include <stddef.h>

/* Calling convention of every export: arguments on the stack, removed by the caller. */
#if defined(_WIN32)
#define QNVFW_CALL __cdecl
#else
#define QNVFW_CALL
#endif

/* The compiler's own spelling of inline, which C89 lacks. */
#if defined(_MSC_VER)
#define QNVFW_INLINE __inline
#else
#define QNVFW_INLINE __inline__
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
    DeviceErrorWrongThread = 18,   /* DeviceClose on a thread other than the one that opened the
                                      session; nothing changed */
    DeviceErrorCameraLost = 19     /* DeviceTest, DeviceRead: the capture ended and could not be
                                      started again; close, and open again once the camera is back */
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
/* 1 when the DLL serves the mode (a converter and a scaler for it, sizes
 * that fit), 0 otherwise. It answers from the DLL's own table and never asks
 * the camera, whatever driverIndex says: whether the camera takes the size
 * and format only DeviceOpen finds out (DeviceErrorSetFormat when it does
 * not, DeviceErrorConnectDriver when there is no such driver). */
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
 * ready, DeviceErrorInvalidArgument). On a connected device without an open
 * session it returns DeviceErrorNone with ready 0, as no frame ever comes:
 * a host that polls must check DeviceOpen's result and give up after a
 * while without frames. */
typedef enum DeviceErrorCode (QNVFW_CALL *DeviceTestFn)(unsigned long handle, int *ready);
/* DeviceErrorNoFrame when no frame is pending, also on a connected device
 * without an open session. */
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

/* The name of a result code and what it means, in one line, for logs and
 * messages: "DeviceErrorConnectDriver: no capture driver at this index, or it
 * refused to connect". Compiled into the host; the DLL does not export it. */
static QNVFW_INLINE const char *DescribeDeviceError(int code) {
    switch (code) {
    case DeviceErrorNone: return "DeviceErrorNone: success";
    case DeviceErrorNoMemory:
        return "DeviceErrorNoMemory: out of memory while setting up the capture session (its 20 frame slots take "
               "20 times the output frame's size)";
    case DeviceErrorGetFormat: return "DeviceErrorGetFormat: the capture driver reported no usable video format";
    case DeviceErrorSetFormat:
        return "DeviceErrorSetFormat: the capture driver refused the requested input format and size";
    case DeviceErrorRegisterClass:
        return "DeviceErrorRegisterClass: a capture session of this program is still open: close or "
               "disconnect it first (its handle stays valid, also after the DLL was unloaded and loaded again)";
    case DeviceErrorCreateFrameWindow:
        return "DeviceErrorCreateFrameWindow: the hidden frame window could not be created";
    case DeviceErrorCreateCaptureWindow:
        return "DeviceErrorCreateCaptureWindow: the capture window could not be created: is a Video for Windows "
               "capture service installed?";
    case DeviceErrorConnectDriver:
        return "DeviceErrorConnectDriver: no capture driver at this index, or it refused to connect";
    case DeviceErrorStartCapture: return "DeviceErrorStartCapture: the capture driver failed to start streaming";
    case DeviceErrorModeNotSupported: return "DeviceErrorModeNotSupported: the driver does not serve this mode";
    case DeviceErrorSequenceSetup:
        return "DeviceErrorSequenceSetup: the capture driver refused the capture settings (frame rate)";
    case DeviceErrorNoFrame: return "DeviceErrorNoFrame: no frame was ready (or the device is not open)";
    case DeviceErrorNotSupported: return "DeviceErrorNotSupported: device properties are not supported";
    case DeviceErrorInvalidHandle: return "DeviceErrorInvalidHandle: the device handle is not valid";
    case DeviceErrorInvalidArgument: return "DeviceErrorInvalidArgument: an out-argument was null";
    case DeviceErrorBusy: return "DeviceErrorBusy: the capture session is being opened or closed";
    case DeviceErrorWrongThread:
        return "DeviceErrorWrongThread: the capture session belongs to another thread";
    case DeviceErrorCameraLost:
        return "DeviceErrorCameraLost: the camera stopped delivering frames and could not be restarted";
    default: return "unknown result code";
    }
}

#ifdef __cplusplus
}
#endif

/* The layouts are a wire format toward hosts built separately. Each check
 * is an array type whose size is negative when the layout is wrong, which
 * every C and C++ compiler refuses. */
#define QNVFW_CHECK(name, cond) typedef char qnvfw_check_##name[(cond) ? 1 : -1]
QNVFW_CHECK(CaptureMode_size, sizeof(CaptureMode) == 28);
QNVFW_CHECK(CaptureMode_outputFormat_offset, offsetof(CaptureMode, outputFormat) == 4);
QNVFW_CHECK(CaptureMode_captureWidth_offset, offsetof(CaptureMode, captureWidth) == 8);
QNVFW_CHECK(CaptureMode_captureHeight_offset, offsetof(CaptureMode, captureHeight) == 12);
QNVFW_CHECK(CaptureMode_outputWidth_offset, offsetof(CaptureMode, outputWidth) == 16);
QNVFW_CHECK(CaptureMode_outputHeight_offset, offsetof(CaptureMode, outputHeight) == 20);
QNVFW_CHECK(CaptureMode_frameRate_offset, offsetof(CaptureMode, frameRate) == 24);
QNVFW_CHECK(DeviceErrorCode_size, sizeof(enum DeviceErrorCode) == 4);
QNVFW_CHECK(DeviceProperty_size, sizeof(enum DeviceProperty) == 4);
#if defined(_WIN32) && !defined(_WIN64)
QNVFW_CHECK(CaptureBuffer_size, sizeof(CaptureBuffer) == 32);
QNVFW_CHECK(CaptureBuffer_format_offset, offsetof(CaptureBuffer, format) == 4);
QNVFW_CHECK(CaptureBuffer_width_offset, offsetof(CaptureBuffer, width) == 8);
QNVFW_CHECK(CaptureBuffer_height_offset, offsetof(CaptureBuffer, height) == 12);
QNVFW_CHECK(CaptureBuffer_pixels_offset, offsetof(CaptureBuffer, pixels) == 16);
QNVFW_CHECK(CaptureBuffer_auxBuffer_offset, offsetof(CaptureBuffer, auxBuffer) == 20);
QNVFW_CHECK(DeviceFunctionTable_size, sizeof(DeviceFunctionTable) == 40);
QNVFW_CHECK(handle_size, sizeof(unsigned long) == 4);
#endif
#undef QNVFW_CHECK

#endif /* QNVFW_H */
