/* libjpeg's system-dependent memory layer (jmemsys.h) over a JpegArena.
 * libjpeg's own manager asks for a few large chunks per pool and frees a
 * pool's chunks together; a first-fit list with neighbours merged on every
 * give-back keeps the arena whole across frames. */
#include "decode/jpeg_arena.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "jpeglib.h"
#include "jerror.h"
#include "jmemsys.h"

/* Every block starts with its header and is a whole number of units long,
 * so the memory after a header is aligned for any object libjpeg keeps. */
enum { ArenaUnit = 16 };

typedef struct ArenaBlock {
    size_t bytes; /* the whole block, header included */
    size_t inUse;
} ArenaBlock;

static ArenaBlock *BlockAt(const JpegArena *arena, size_t offset) {
    return (ArenaBlock *)(arena->memory + offset);
}

void InitJpegArena(JpegArena *arena, void *memory, size_t bytes) {
    size_t skip = (ArenaUnit - (uintptr_t)memory % ArenaUnit) % ArenaUnit;
    arena->memory = (unsigned char *)memory + skip;
    arena->bytes = bytes > skip ? (bytes - skip) / ArenaUnit * ArenaUnit : 0;
    if (arena->bytes < ArenaUnit) {
        arena->bytes = 0;
        return;
    }
    BlockAt(arena, 0)->bytes = arena->bytes;
    BlockAt(arena, 0)->inUse = 0;
}

static void *TakeBlock(JpegArena *arena, size_t bytes) {
    size_t need, offset;
    if (bytes > arena->bytes) return NULL;
    need = (bytes + 2 * ArenaUnit - 1) / ArenaUnit * ArenaUnit;
    for (offset = 0; offset < arena->bytes; offset += BlockAt(arena, offset)->bytes) {
        ArenaBlock *block = BlockAt(arena, offset);
        if (block->inUse || block->bytes < need) continue;
        if (block->bytes - need >= 2 * ArenaUnit) {
            ArenaBlock *rest = BlockAt(arena, offset + need);
            rest->bytes = block->bytes - need;
            rest->inUse = 0;
            block->bytes = need;
        }
        block->inUse = 1;
        return (unsigned char *)block + ArenaUnit;
    }
    return NULL;
}

static void GiveBlockBack(JpegArena *arena, void *object) {
    size_t offset;
    if (!object) return;
    ((ArenaBlock *)((unsigned char *)object - ArenaUnit))->inUse = 0;
    for (offset = 0; offset < arena->bytes; offset += BlockAt(arena, offset)->bytes) {
        ArenaBlock *block = BlockAt(arena, offset);
        if (block->inUse) continue;
        while (offset + block->bytes < arena->bytes && !BlockAt(arena, offset + block->bytes)->inUse)
            block->bytes += BlockAt(arena, offset + block->bytes)->bytes;
    }
}

/* A compressor or decompressor without an arena (a test's encoder or
 * reference decoder, or another library's use of the same symbols in a
 * program that links this one) gets heap memory, as with libjpeg's own
 * layer. */
static void *Take(j_common_ptr cinfo, size_t bytes) {
    JpegArena *arena = (JpegArena *)cinfo->client_data;
    return arena ? TakeBlock(arena, bytes) : malloc(bytes);
}

static void GiveBack(j_common_ptr cinfo, void *object) {
    JpegArena *arena = (JpegArena *)cinfo->client_data;
    if (arena)
        GiveBlockBack(arena, object);
    else
        free(object);
}

GLOBAL(void *) jpeg_get_small(j_common_ptr cinfo, size_t sizeofobject) { return Take(cinfo, sizeofobject); }

GLOBAL(void) jpeg_free_small(j_common_ptr cinfo, void *object, size_t sizeofobject) {
    (void)sizeofobject;
    GiveBack(cinfo, object);
}

GLOBAL(void *) jpeg_get_large(j_common_ptr cinfo, size_t sizeofobject) { return Take(cinfo, sizeofobject); }

GLOBAL(void) jpeg_free_large(j_common_ptr cinfo, void *object, size_t sizeofobject) {
    (void)sizeofobject;
    GiveBack(cinfo, object);
}

/* Everything is to be kept in memory: a whole-image buffer (progressive or
 * multi-scan frames) that does not fit the arena fails as it is allocated,
 * and libjpeg never asks for backing store. */
GLOBAL(size_t) jpeg_mem_available(j_common_ptr cinfo, size_t min_bytes_needed, size_t max_bytes_needed,
                                  size_t already_allocated) {
    (void)cinfo;
    (void)min_bytes_needed;
    (void)already_allocated;
    return max_bytes_needed;
}

GLOBAL(void) jpeg_open_backing_store(j_common_ptr cinfo, backing_store_ptr info, long total_bytes_needed) {
    (void)info;
    (void)total_bytes_needed;
    ERREXIT(cinfo, JERR_NO_BACKING_STORE);
}

GLOBAL(long) jpeg_mem_init(j_common_ptr cinfo) {
    (void)cinfo;
    return 0;
}

GLOBAL(void) jpeg_mem_term(j_common_ptr cinfo) { (void)cinfo; }
