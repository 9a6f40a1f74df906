#include "decode/jpeg_guard.h"

#include <string.h>

#include "jerror.h"
/* libjpeg-turbo's own standard Huffman tables and their loader, a file it
 * makes to be included. */
#include "jstdhuff.c"

static void JumpToCall(j_common_ptr cinfo) { longjmp(((JpegGuard *)cinfo->err)->jump, 1); }

/* Warnings (level -1) that libjpeg gives for data that ended early or is
 * corrupt: it fills the rest of the picture with grey or garbage and goes
 * on, so the frame is dropped at once. Others, such as bytes between
 * segments that some cameras send on every frame, leave the picture whole.
 * Trace messages (level 0 and up) are not looked at. */
static void DropDamagedPicture(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        JumpToCall(cinfo);
    default:
        return;
    }
}

/* Nothing is printed or kept: a frame that fails is dropped, and the
 * messages' texts are for a person. */
static void OutputNothing(j_common_ptr cinfo) { (void)cinfo; }

static void FormatNothing(j_common_ptr cinfo, char *buffer) {
    (void)cinfo;
    buffer[0] = '\0';
}

static void ResetCounts(j_common_ptr cinfo) {
    cinfo->err->num_warnings = 0;
    cinfo->err->msg_code = 0;
}

int CreateGuardedDecompressor(struct jpeg_decompress_struct *decompressor, JpegGuard *guard, JpegArena *arena) {
    /* Set up here rather than by jpeg_std_error, whose printing, message
     * table and exit the DLL then does not carry. */
    memset(&guard->manager, 0, sizeof guard->manager);
    guard->manager.error_exit = JumpToCall;
    guard->manager.emit_message = DropDamagedPicture;
    guard->manager.output_message = OutputNothing;
    guard->manager.format_message = FormatNothing;
    guard->manager.reset_error_mgr = ResetCounts;
    decompressor->err = &guard->manager;
    decompressor->client_data = arena;
    if (setjmp(guard->jump)) return 0;
    jpeg_create_decompress(decompressor);
    std_huff_tables((j_common_ptr)decompressor);
    guard->standardTables[0] = *decompressor->dc_huff_tbl_ptrs[0];
    guard->standardTables[1] = *decompressor->ac_huff_tbl_ptrs[0];
    guard->standardTables[2] = *decompressor->dc_huff_tbl_ptrs[1];
    guard->standardTables[3] = *decompressor->ac_huff_tbl_ptrs[1];
    return 1;
}

static void LoadStandardTables(struct jpeg_decompress_struct *decompressor) {
    const JHUFF_TBL *standard = ((JpegGuard *)decompressor->err)->standardTables;
    *decompressor->dc_huff_tbl_ptrs[0] = standard[0];
    *decompressor->ac_huff_tbl_ptrs[0] = standard[1];
    *decompressor->dc_huff_tbl_ptrs[1] = standard[2];
    *decompressor->ac_huff_tbl_ptrs[1] = standard[3];
}

/* Marks the tables an earlier frame left: quantisation tables all 0, which
 * a DQT segment overwrites whole (and which no sound frame sends), and
 * Huffman slots 2 and 3 with counts libjpeg refuses when it builds the
 * decoding tables, which a DHT segment overwrites whole. Both in place:
 * libjpeg allocates a table only where the pointer is null, from memory
 * that lasts as long as the decompressor. */
static void MarkEarlierTables(struct jpeg_decompress_struct *decompressor) {
    int n;
    for (n = 0; n < NUM_QUANT_TBLS; ++n)
        if (decompressor->quant_tbl_ptrs[n])
            memset(decompressor->quant_tbl_ptrs[n]->quantval, 0, sizeof decompressor->quant_tbl_ptrs[n]->quantval);
    for (n = 2; n < NUM_HUFF_TBLS; ++n) {
        JHUFF_TBL *tables[2] = {decompressor->dc_huff_tbl_ptrs[n], decompressor->ac_huff_tbl_ptrs[n]};
        int t;
        for (t = 0; t < 2; ++t)
            if (tables[t]) tables[t]->bits[1] = tables[t]->bits[2] = 255;
    }
}

static int OwnQuantisationTable(const struct jpeg_decompress_struct *decompressor, int slot) {
    const JQUANT_TBL *table;
    int i;
    if (slot < 0 || slot >= NUM_QUANT_TBLS || !(table = decompressor->quant_tbl_ptrs[slot])) return 0;
    for (i = 0; i < DCTSIZE2; ++i)
        if (table->quantval[i]) return 1;
    return 0;
}

static int FitsTheFrame(const struct jpeg_decompress_struct *decompressor, unsigned width, unsigned height) {
    int c;
    if (decompressor->image_width != width || decompressor->image_height != height ||
        (decompressor->num_components != 1 && decompressor->num_components != 3))
        return 0;
    for (c = 0; c < decompressor->num_components; ++c)
        if (!OwnQuantisationTable(decompressor, decompressor->comp_info[c].quant_tbl_no)) return 0;
    return 1;
}

/* Each step's own jump point: a step that fails comes back here. */
#define GUARD_STEP(decompressor)                                    \
    if (setjmp(((JpegGuard *)(decompressor)->err)->jump)) {         \
        jpeg_abort_decompress(decompressor);                        \
        return 0;                                                   \
    }

int ReadGuardedHeader(struct jpeg_decompress_struct *decompressor, const unsigned char *frame, unsigned long bytes,
                      unsigned width, unsigned height) {
    GUARD_STEP(decompressor)
    /* A frame cut off by a fault (the capture driver's buffer unreadable
     * half way) left libjpeg mid-image: start from a clean state. */
    jpeg_abort_decompress(decompressor);
    LoadStandardTables(decompressor);
    MarkEarlierTables(decompressor);
    jpeg_mem_src(decompressor, frame, bytes);
    jpeg_read_header(decompressor, TRUE);
    if (!FitsTheFrame(decompressor, width, height)) {
        jpeg_abort_decompress(decompressor);
        return 0;
    }
    return 1;
}

int StartGuardedDecompress(struct jpeg_decompress_struct *decompressor) {
    GUARD_STEP(decompressor)
    jpeg_start_decompress(decompressor);
    return 1;
}

int ReadGuardedRawData(struct jpeg_decompress_struct *decompressor, JSAMPIMAGE planes, unsigned lines) {
    GUARD_STEP(decompressor)
    if (jpeg_read_raw_data(decompressor, planes, lines) == 0) {
        jpeg_abort_decompress(decompressor);
        return 0;
    }
    return 1;
}

int ReadGuardedScanlines(struct jpeg_decompress_struct *decompressor, JSAMPARRAY rows, unsigned lines,
                         unsigned *read) {
    GUARD_STEP(decompressor)
    *read = jpeg_read_scanlines(decompressor, rows, lines);
    if (*read == 0) {
        jpeg_abort_decompress(decompressor);
        return 0;
    }
    return 1;
}

int FinishGuardedDecompress(struct jpeg_decompress_struct *decompressor) {
    GUARD_STEP(decompressor)
    jpeg_finish_decompress(decompressor);
    return 1;
}
