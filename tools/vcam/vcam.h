/*
 * vcam.h: control interface of the virtual capture service.
 *
 * The virtual service is a DLL named avicap32.dll that stands in for the
 * Video for Windows capture service (Wine's own is a stub). Besides
 * capCreateCaptureWindowA it exports the functions below, through which a
 * test program or a demo host sets up the "driver" behind the capture
 * windows, injects failures, feeds frames and reads back what the capture
 * windows were sent. All functions are cdecl and may be called from the
 * host's thread at any time; state is process-wide.
 */
#ifndef QNVFW_VCAM_H
#define QNVFW_VCAM_H

#include <stdint.h>
#include <windows.h>
#include <vfw.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef QNVFW_BUILDING_VCAM
#define VCAM_API __declspec(dllexport)
#else
#define VCAM_API __declspec(dllimport)
#endif

/* Operations that can be told to fail (bit mask for VcamSetFailures). A
 * failing operation returns 0 (or null) and changes nothing. */
enum VcamFailure {
    VcamFailCreateWindow = 1 << 0,   /* capCreateCaptureWindowA returns null */
    VcamFailConnect = 1 << 1,        /* WM_CAP_DRIVER_CONNECT returns 0 */
    VcamFailGetSequence = 1 << 2,    /* WM_CAP_GET_SEQUENCE_SETUP returns 0 */
    VcamFailSetSequence = 1 << 3,    /* WM_CAP_SET_SEQUENCE_SETUP refuses */
    VcamFailFormatSize = 1 << 4,     /* WM_CAP_GET_VIDEOFORMAT with no block returns 0 */
    VcamFailGetFormat = 1 << 5,      /* WM_CAP_GET_VIDEOFORMAT with a block returns 0 */
    VcamFailSetFormat = 1 << 6,      /* WM_CAP_SET_VIDEOFORMAT refuses */
    VcamFailStartCapture = 1 << 7,   /* WM_CAP_SEQUENCE_NOFILE returns 0 */
    VcamFailGetStatus = 1 << 8,      /* WM_CAP_GET_STATUS returns 0 */
    /* Succeed on the first WM_CAP_GET_VIDEOFORMAT with a block, fail on the
     * next ones: the session's second read, or the palette read. Reads are
     * counted from the last VcamSetFailures. */
    VcamFailSecondGetFormat = 1 << 9
};

/* Back to defaults: one driver at index 0; its own CAPTUREPARMS with
 * dwRequestMicroSecPerFrame 66667, wPercentDropForError 10, fYield 0,
 * wNumVideoRequested 4, fCaptureAudio 1, vKeyAbort VK_ESCAPE,
 * fAbortLeftMouse 1, fAbortRightMouse 1, fLimitEnabled 0, fMCIControl 0,
 * fStepCaptureAt2x 0, fMakeUserHitOKToCapture 1, the other fields as
 * zero; its own video format a 40-byte BITMAPINFOHEADER for 320 x 240
 * RGB24; no failures; lock-step delivery; an empty log; an all-zero frame
 * of the current format's biSizeImage (it follows the format as that
 * changes, until VcamSetFrame). No capture may be running. The counters
 * restart; the counts of what exists (windowsAlive, connected, capturing,
 * the callbacks set) keep counting the windows that exist. */
VCAM_API void VcamReset(void);

/* Drivers 0 .. count-1 connect; any other index is refused. */
VCAM_API void VcamSetDriverCount(unsigned count);
VCAM_API void VcamSetFailures(uint32_t mask);

/* The driver's current settings and video format block. Set replaces them;
 * the capture windows' messages then report and adopt them like a real
 * driver: WM_CAP_SET_SEQUENCE_SETUP and WM_CAP_SET_VIDEOFORMAT, when they
 * succeed, make what was sent the driver's current state. */
VCAM_API void VcamSetSequence(const CAPTUREPARMS *parms);
VCAM_API void VcamGetSequence(CAPTUREPARMS *parms);
VCAM_API void VcamSetFormat(const void *block, uint32_t size);
VCAM_API uint32_t VcamGetFormat(void *block, uint32_t capacity); /* returns the size */

/* Frames. The capture thread passes a copy of these bytes as lpData, with
 * dwBufferLength = size and dwBytesUsed = bytesUsed. */
VCAM_API void VcamSetFrame(const void *data, uint32_t size, uint32_t bytesUsed);
/* Deliver lpData pointing at an inaccessible page, so that reading the
 * frame faults (dwBytesUsed stays as set by VcamSetFrame). */
VCAM_API void VcamSetFaultingFrame(int on);

/* Lock-step delivery (the default): the capture thread waits until asked
 * and then delivers frames one after another. VcamDeliver asks for n
 * frames and returns when all n stream callbacks have returned, pumping
 * the calling thread's message queue while it waits (the stream callback
 * asks the capture window, which belongs to that thread, for its user
 * data). Returns the number delivered: less than n when capture is not
 * running or stops, or after timeoutMs without progress. */
VCAM_API unsigned VcamDeliver(unsigned n, unsigned timeoutMs);
/* Free-running delivery: one frame every dwRequestMicroSecPerFrame of the
 * settings in force when capture started. */
VCAM_API void VcamSetFreeRunning(int on);

/* Counters since the last VcamReset. */
typedef struct VcamStats {
    uint32_t windowsCreated;     /* capture windows created */
    uint32_t windowsAlive;       /* capture windows not yet destroyed */
    uint32_t connected;          /* 1 while a driver is connected */
    uint32_t capturing;          /* 1 while the capture thread runs */
    uint32_t framesDelivered;    /* stream callbacks made */
    uint32_t yieldCalls;         /* yield callbacks made */
    uint32_t streamCallbackSet;  /* 1 while a stream callback is set */
    uint32_t yieldCallbackSet;   /* 1 while a yield callback is set */
} VcamStats;
VCAM_API void VcamGetStats(VcamStats *stats);

/* Every capture-window message received since the last VcamReset, in
 * order. For WM_CAP_SET_SEQUENCE_SETUP, WM_CAP_SET_VIDEOFORMAT and
 * WM_CAP_SET_USER_DATA the entry keeps a copy of what was sent (up to
 * sizeof data bytes; dataSize is the full size). */
typedef struct VcamLogEntry {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    uint32_t dataSize;
    uint8_t data[1100];
} VcamLogEntry;
VCAM_API unsigned VcamLogCount(void);
VCAM_API int VcamLogAt(unsigned index, VcamLogEntry *entry); /* 0 when out of range */

#ifdef __cplusplus
}
#endif

#endif /* QNVFW_VCAM_H */
