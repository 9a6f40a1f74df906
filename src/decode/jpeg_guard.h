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

/* Reads the header of the `bytes` bytes at `frame`, a baseline or extended
 * sequential JPEG of exactly `width` x `height` pixels in one or three
 * components. The frame decodes from its own tables only: every component's
 * quantisation table must come from a DQT segment of this frame, and the
 * Huffman tables are the frame's own DHT segments' or, in slots 0 and 1,
 * the standard ones; a slot 2 or 3 the frame does not define stops the
 * decode where it is used. 1 when the header is read and fits; 0, with the
 * image abandoned, when it does not. */
int ReadGuardedHeader(struct jpeg_decompress_struct *decompressor, const unsigned char *frame, unsigned long bytes,
                      unsigned width, unsigned height);

/* libjpeg's steps of one image after the header, each 1 when it went
 * through and 0, with the image abandoned, on a fatal error or on data that
 * ended early or is corrupt. */
int StartGuardedDecompress(struct jpeg_decompress_struct *decompressor);
int ReadGuardedRawData(struct jpeg_decompress_struct *decompressor, JSAMPIMAGE planes, unsigned lines);
/* `read` gets the number of scanlines read; 0 read is a failure. */
int ReadGuardedScanlines(struct jpeg_decompress_struct *decompressor, JSAMPARRAY rows, unsigned lines,
                         unsigned *read);
int FinishGuardedDecompress(struct jpeg_decompress_struct *decompressor);

#ifdef __cplusplus
}
#endif
