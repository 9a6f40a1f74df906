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
 *
 * When a process loads the service, before any VcamReset, it behaves like a
 * real camera: the defaults below except that delivery is free-running and
 * the frames are the moving test pattern (VcamUseTestPattern). That is what
 * a host such as qncap sees, with four drivers: index 0 of
 * VcamProfileAnyFormat, 1 VcamProfileUvcWebcam, 2 VcamProfileNv12Camera and
 * 3 VcamProfileGreyCamera.
 * VcamReset switches to the test defaults: lock-step delivery of an
 * all-zero frame, one driver of VcamProfileAnyFormat.
 *
 * capCreateCaptureWindowA and capGetDriverDescriptionA are the system
 * service's own functions; capGetDriverDescriptionA gives each driver index
 * below the count the name and version of its profile.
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
    VcamFailSecondGetFormat = 1 << 9,
    /* Succeed on the first two, fail on the next ones: for a palettised
     * session, the read of the colour table after the session's two. */
    VcamFailThirdGetFormat = 1 << 10
};

/* Back to the test defaults: one driver at index 0, every index of
 * VcamProfileAnyFormat, no VcamKeepSizeFor; capture windows that
 * start from avicap's documented CAPTUREPARMS (dwRequestMicroSecPerFrame
 * 66667, fMakeUserHitOKToCapture 0, wPercentDropForError 10, fYield 0,
 * dwIndexSize 0, wChunkGranularity 0, wNumVideoRequested 10, fCaptureAudio 1
 * (the service has audio hardware), vKeyAbort VK_ESCAPE, fAbortLeftMouse 1,
 * fAbortRightMouse 1, fLimitEnabled 0, fMCIControl 0, fStepCaptureAt2x 0,
 * wStepCaptureAverageFrames 5, AVStreamMaster AVSTREAMMASTER_AUDIO, the
 * other fields zero; wNumVideoRequested, fStepCaptureAt2x and AVStreamMaster
 * have no documented default and stand in for one); no index limit scaling; the driver's own video format
 * a 40-byte BITMAPINFOHEADER for 320 x 240 RGB24; no failures; lock-step
 * delivery; an empty log; an all-zero frame of the current format's
 * biSizeImage (it follows the format as that changes, until VcamSetFrame,
 * VcamUseTestPattern, VcamUsePicture or VcamUseVideo). No capture may be
 * running. The counters, the frames produced and the callback times
 * restart; the counts of what exists (windowsAlive, connected, capturing,
 * the callbacks set) keep counting the windows that exist. */
VCAM_API void VcamReset(void);

/* Drivers 0 .. count-1 connect; any other index is refused. */
VCAM_API void VcamSetDriverCount(unsigned count);

/* What the driver at an index models; the test camera's page (test-camera.md)
 * lists the sizes and formats each takes. */
enum VcamProfile {
    /* Every format at any size. The drivers of this profile share one
     * format block, VcamSetFormat's. */
    VcamProfileAnyFormat = 0,
    /* A UVC webcam behind the system's WDM bridge. Its own format is YUY2
     * 640 x 480; it takes YUY2 (biBitCount 16) at 160 x 120, 176 x 144,
     * 320 x 240, 352 x 288 and 640 x 480 and MJPG (biBitCount 24) at those
     * sizes and at 1280 x 720 and 1920 x 1080, each with a positive
     * biHeight, and refuses every other format: WM_CAP_SET_VIDEOFORMAT
     * returns FALSE. Its MJPG frames are JPEG pictures as UVC webcams send
     * them (4:2:2, quality 80, an AVI1 APP0 segment and no DHT segment),
     * dwBytesUsed their length. */
    VcamProfileUvcWebcam = 1,
    /* A camera whose own format is NV12 1280 x 720: NV12 (biBitCount 12) at
     * the webcam's YUY2 sizes and 1280 x 720, YUY2 at the webcam's sizes. */
    VcamProfileNv12Camera = 2,
    /* A grey camera, as machine-vision and infrared cameras are: its own
     * format is Y800 640 x 480 (biBitCount 8, a byte of grey a pixel); it
     * takes Y800 at 640 x 480 and 320 x 240 and refuses every other format. */
    VcamProfileGreyCamera = 3
};
/* Gives the driver at `index` a profile; a camera profile starts from its
 * own format, kept apart from every other driver's. Up to 16 indexes. */
VCAM_API void VcamSetDriverProfile(unsigned index, int profile);
/* The current format block of the driver at `index`, as VcamGetFormat.
 * Returns its size. */
VCAM_API uint32_t VcamGetDriverFormat(unsigned index, void *block, uint32_t capacity);
/* A driver that says yes to a size it cannot deliver: from now on
 * WM_CAP_SET_VIDEOFORMAT with this biCompression (0 for none), when the
 * driver takes the format, returns TRUE but keeps the width and height of
 * the driver's current format, which a read back then shows. */
VCAM_API void VcamKeepSizeFor(uint32_t compression);
/* The format block of the driver whose capture started last, as it was when
 * WM_CAP_SEQUENCE_NOFILE started it: what the camera streams. Returns its
 * size, 0 when no capture has started since load or the last reset. */
VCAM_API uint32_t VcamStreamFormat(void *block, uint32_t capacity);
VCAM_API void VcamSetFailures(uint32_t mask);
/* The camera at `index` goes away, as a USB camera pulled out: a capture
 * running on it ends with the error callback's IDS_CAP_DRIVER_ERROR and
 * then the status callback's IDS_CAP_END, and from now on
 * WM_CAP_DRIVER_CONNECT and WM_CAP_SEQUENCE_NOFILE with it fail, until
 * VcamReset. Every other message answers as before. (The project's
 * tools/vcam/messages.cpp says what a real bridge may do differently.) */
VCAM_API void VcamUnplug(unsigned index);

/* CAPTUREPARMS belong to each capture window, as with the system's service:
 * a window starts from these settings, WM_CAP_SET_SEQUENCE_SETUP changes that
 * window's only, and they go with the window. Set changes what windows
 * created afterwards start from; Get reads it. */
VCAM_API void VcamSetSequence(const CAPTUREPARMS *parms);
VCAM_API void VcamGetSequence(CAPTUREPARMS *parms);
/* A capture ends by itself after dwIndexSize frames (0 meaning 34,952),
 * counted as dwCurrentVideoFrame counts them, dropped ones included. This
 * divides that limit (1 after VcamReset, as is 0), so that a test reaches
 * it: with 8738 the default allows 4 frames and the largest, 324,000, 37. */
VCAM_API void VcamScaleIndexLimit(unsigned divisor);
/* The video format block of the drivers of VcamProfileAnyFormat,
 * process-wide like a real driver's state. Set replaces it;
 * WM_CAP_SET_VIDEOFORMAT, when it succeeds, makes what was sent the
 * current format of the connected driver, with one exception: an 8-bit format
 * keeps the driver's own colour table (that of its current format when that
 * is 8-bit and has one, else the camera's 256 colours), as an 8-bit driver
 * keeps its palette, which has messages of its own. The message refuses a
 * block shorter than its header promises: an uncompressed format of 8 bits
 * or fewer whose colour table (biClrUsed entries, 0 meaning 2^biBitCount)
 * does not fit in wParam; a biSizeImage other than 0 below the frame size
 * (rows padded to 32-bit words for uncompressed formats); and a FOURCC
 * format with a biSizeImage of 0, which only uncompressed ones may leave. */
VCAM_API void VcamSetFormat(const void *block, uint32_t size);
VCAM_API uint32_t VcamGetFormat(void *block, uint32_t capacity); /* returns the size */

/* Frames. The capture thread passes a copy of these bytes as lpData, with
 * dwBufferLength = size and dwBytesUsed = bytesUsed. */
VCAM_API void VcamSetFrame(const void *data, uint32_t size, uint32_t bytesUsed);
/* Picture sources, drawn for every frame in the pixel format of the current
 * video format and laid out as a driver delivers it: palettised (biBitCount
 * 8, the driver's colour table), RGB555 (16), RGB24 (24) and four-bit grey
 * (4) as device-independent bitmaps whose first row is the bottom row of
 * the picture (the top row for a negative biHeight); YV12, I420 and IYUV
 * (biCompression FOURCC) as top-down BT.601 video-range planes, YUY2, UYVY
 * and NV12 as top-down BT.601 video-range pixel pairs and planes, Y800
 * (also named GREY or "Y8  ") as top-down rows of a byte of full-range grey
 * a pixel. The
 * bitmaps' rows are padded to whole 32-bit words, the padding holding 0xA5
 * (for four-bit grey at an odd width also the low half of each row's last
 * byte); the planes are tightly packed. MJPG frames are JPEG pictures at
 * the start of the frame, dwBytesUsed their length (VcamSetMjpgDamage
 * breaks them). The frame is biSizeImage bytes, or the padded frame size
 * when that is 0; other formats get a frame of zeros. */
/* Colour bars, a grey ramp, a box that moves and the frame number (the
 * count of frames produced). */
VCAM_API void VcamUseTestPattern(void);
/* A PNG or JPEG file, resized to the capture size; the same picture in
 * every frame. Returns 0, and changes nothing, when the file cannot be
 * read. */
VCAM_API int VcamUsePicture(const char *path);
/* A YUV4MPEG2 file (4:2:0, 8 bits a sample, any frame size): its frames in
 * turn, one per frame produced, from the first again after the last,
 * resized to the capture size. The file is checked whole first: returns 0,
 * and changes nothing, when its header, chroma format or any frame is not
 * right. */
VCAM_API int VcamUseVideo(const char *path);
/* Why the last VcamUsePicture or VcamUseVideo returned 0, for a person: "not
 * found", "not a PNG or JPEG file (...)", "too large (...)", what is wrong
 * with a video's header, chroma format or frames; empty after one that
 * succeeded. Copies up to capacity - 1 bytes and a terminating zero;
 * returns the full length. */
VCAM_API unsigned VcamRefusal(char *text, unsigned capacity);
/* Broken MJPG frames, from now on every MJPG frame until set back to
 * VcamMjpgWhole (which VcamReset also does). */
enum VcamMjpgDamage {
    VcamMjpgWhole = 0,
    VcamMjpgTruncated = 1,    /* the first half only, as a short USB transfer leaves it */
    VcamMjpgWrongSize = 2,    /* the frame header says 16 pixels wider than the format */
    VcamMjpgBytesFlipped = 3, /* every byte of the second half of the coded data inverted */
    VcamMjpgEmpty = 4         /* dwBytesUsed 0 */
};
VCAM_API void VcamSetMjpgDamage(int damage);
/* Deliver lpData pointing at an inaccessible page, so that reading the
 * frame faults (dwBytesUsed stays as set by VcamSetFrame). */
VCAM_API void VcamSetFaultingFrame(int on);
/* Deliver lpData as a copy of the frame that ends where an inaccessible
 * page begins, so that reading past the frame's dwBufferLength bytes
 * faults. */
VCAM_API void VcamSetFencedFrame(int on);
/* Deliver lpData as a copy of the frame on guard pages, armed again for
 * every frame, so that reading the frame raises
 * STATUS_GUARD_PAGE_VIOLATION: a fault with another code than
 * VcamSetFaultingFrame's access violation, which wins when both are on. */
VCAM_API void VcamSetGuardedFrame(int on);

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

/* Host stress controls. Numbered frames: each frame's bytes are overwritten
 * with its number (the count of frames produced before it) as repeated
 * 3-byte little-endian groups of its low 24 bits, so that every RGB24 pixel
 * holds it; dwBytesUsed stays as the source sets it. Stop delay: after a
 * request to stop (WM_CAP_ABORT, disconnect, destruction) the capture thread
 * delivers no more frames but keeps running, and reported as capturing, for
 * that many milliseconds, as a driver that is slow to return its buffers. */
VCAM_API void VcamSetNumberedFrames(int on);
VCAM_API void VcamSetStopDelay(unsigned ms);

/* Frames the capture threads have produced since the service was loaded or
 * last reset, whether or not a stream callback took them. */
VCAM_API uint32_t VcamFramesProduced(void);
/* Time spent in the stream callbacks since load or reset, measured around
 * each call only: the mean and the 99th percentile in microseconds (the
 * percentile to a quarter of a microsecond). Returns 0 when no callback has
 * been made. */
VCAM_API int VcamCallbackTimes(double *meanMicros, double *p99Micros);
/* The same callbacks in two parts, each as VcamCallbackTimes: the wait for
 * the host's thread, from entering the callback to the capture window's
 * answer to the first WM_CAP_GET_USER_DATA the callback sends (none when it
 * sends none), and the rest, the callback's own work. Returns 0 when no
 * callback has been made. */
typedef struct VcamCallbackParts {
    double hostWaitMeanMicros;
    double hostWaitP99Micros;
    double workMeanMicros;
    double workP99Micros;
} VcamCallbackParts;
VCAM_API int VcamCallbackSplit(VcamCallbackParts *parts);

/* Counters since the last VcamReset. */
typedef struct VcamStats {
    uint32_t windowsCreated;     /* capture windows created */
    uint32_t windowsAlive;       /* capture windows not yet destroyed */
    uint32_t connected;          /* 1 while a driver is connected */
    uint32_t capturing;          /* 1 while a capture runs: until its IDS_CAP_END has been sent */
    uint32_t framesDelivered;    /* stream callbacks made */
    uint32_t yieldCalls;         /* yield callbacks made */
    uint32_t streamCallbackSet;  /* 1 while a stream callback is set */
    uint32_t yieldCallbackSet;   /* 1 while a yield callback is set */
    uint32_t statusCallbackSet;  /* 1 while a status callback is set */
    uint32_t errorCallbackSet;   /* 1 while an error callback is set */
} VcamStats;
VCAM_API void VcamGetStats(VcamStats *stats);

/* The capture-window messages received since the last VcamReset, in
 * order: all of them, or the most recent 16384 when there were more (one
 * arrives per frame delivered), so that a long run keeps a fixed amount of
 * memory. Index 0 is the oldest kept. For WM_CAP_SET_SEQUENCE_SETUP, WM_CAP_SET_VIDEOFORMAT and
 * WM_CAP_SET_USER_DATA the entry keeps a copy of what was sent (up to
 * sizeof data bytes; dataSize is the full size). */
typedef struct VcamLogEntry {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    uint32_t dataSize;
    uint8_t data[1100];
    uint32_t framesProduced; /* VcamFramesProduced() as the message arrived */
} VcamLogEntry;
VCAM_API unsigned VcamLogCount(void);
VCAM_API int VcamLogAt(unsigned index, VcamLogEntry *entry); /* 0 when out of range */

#ifdef __cplusplus
}
#endif

#endif /* QNVFW_VCAM_H */
