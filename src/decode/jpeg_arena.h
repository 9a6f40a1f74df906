/* The memory libjpeg works in: one block the decoder allocates at open,
 * handed out first fit and given back as libjpeg frees its pools, so that no
 * frame allocates from the heap. jpeg_arena.c replaces libjpeg's jmemsys
 * layer; it finds a compressor's or decompressor's arena through its
 * client_data, which must point to an initialised JpegArena before
 * jpeg_create_*; one whose client_data is null gets heap memory. Plain C,
 * as libjpeg's own error exits jump through it. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct JpegArena {
    unsigned char *memory; /* aligned start of the blocks */
    size_t bytes;          /* whole blocks from `memory` on */
} JpegArena;

/* Lays one free block over `bytes` bytes at `memory`. */
void InitJpegArena(JpegArena *arena, void *memory, size_t bytes);

#ifdef __cplusplus
}
#endif
