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

int DecodeGuardedFrame(struct jpeg_decompress_struct *decompressor, const unsigned char *frame, unsigned long bytes,
                       unsigned width, unsigned height, unsigned char *bgr) {
    if (setjmp(((JpegGuard *)decompressor->err)->jump)) {
        jpeg_abort_decompress(decompressor);
        return 0;
    }
    /* A frame cut off by a fault (the capture driver's buffer unreadable
     * half way) left libjpeg mid-image: start from a clean state. */
    jpeg_abort_decompress(decompressor);
    LoadStandardTables(decompressor);
    jpeg_mem_src(decompressor, frame, bytes);
    jpeg_read_header(decompressor, TRUE);
    if (decompressor->image_width != width || decompressor->image_height != height ||
        (decompressor->num_components != 1 && decompressor->num_components != 3)) {
        jpeg_abort_decompress(decompressor);
        return 0;
    }
    decompressor->out_color_space = JCS_EXT_BGR;
    decompressor->dct_method = JDCT_ISLOW;
    jpeg_start_decompress(decompressor);
    while (decompressor->output_scanline < height) {
        JSAMPROW row = bgr + (size_t)decompressor->output_scanline * width * 3;
        jpeg_read_scanlines(decompressor, &row, 1);
    }
    jpeg_finish_decompress(decompressor);
    return 1;
}
