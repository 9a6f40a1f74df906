/* The calls into libjpeg that can fail, each behind its own setjmp: a fatal
 * error, or a warning that means the picture is not whole, jumps back to the
 * call and makes it return 0, with libjpeg's state for the image abandoned.
 * Only libjpeg's frames and this file's lie between the setjmp and the
 * jump. Plain C for that reason. */
#pragma once

#include <setjmp.h>
#include <stdio.h>

#include "decode/jpeg_arena.h"
#include "jpeglib.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct JpegGuard {
    struct jpeg_error_mgr manager; /* first, so libjpeg's err pointer is the guard's */
    jmp_buf jump;
    /* The standard DC and AC tables of slots 0 and 1, which a frame without
     * a DHT segment is coded with. libjpeg keeps the tables of one image
     * for the next, so each frame starts from these instead of the tables
     * of an earlier frame that had its own. */
    JHUFF_TBL standardTables[4];
} JpegGuard;

/* Creates the decompressor with its error manager `guard` and its memory in
 * `arena`, and loads the standard Huffman tables; 0 when the arena is too
 * small for libjpeg's own records. */
int CreateGuardedDecompressor(struct jpeg_decompress_struct *decompressor, JpegGuard *guard, JpegArena *arena);

/* Decodes the `bytes` bytes at `frame`, a baseline or extended sequential
 * JPEG of exactly `width` x `height` pixels in one or three components,
 * into `bgr`: top row first, rows back to back, three bytes blue, green, red
 * a pixel, as libjpeg's accurate integer IDCT and default upsampling give
 * them. 1 when the whole picture is there; 0 with `bgr` in any state when
 * the frame is not such a picture, or its data is cut short or corrupt. */
int DecodeGuardedFrame(struct jpeg_decompress_struct *decompressor, const unsigned char *frame, unsigned long bytes,
                       unsigned width, unsigned height, unsigned char *bgr);

#ifdef __cplusplus
}
#endif
