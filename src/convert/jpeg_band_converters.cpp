/*
 * Chooses the row routines for an output format and SIMD tier from a constant table, and writes
 * decoded bands with them. The chosen set travels in a JpegBandTarget together with the pixel
 * pointer and width, and ConvertJpegBand reads it from there for each band. A band's place in the
 * output comes from its own first row, so nothing carries over from one call to the next.
 */
#include "jpeg_band_converters.h"

#include <cstddef>

#include "packed_runs.h"
#include "records/records.h"

namespace qnvfw {

namespace {

struct JpegRowEntries {
    int32_t output;
    uint32_t pixelBytes;
    RoutineEntry<YccMirrorColumns> ycc444, ycc422, ycc420, grey;
    RoutineEntry<ReverseRun> bgr;
};

constexpr JpegRowEntries kJpegRowEntries[] = {
    {PixelFormatRgb555, 2, QNVFW_EVERY_TIER(Ycc444ToRgb555MirrorColumns), QNVFW_EVERY_TIER(Ycc422ToRgb555MirrorColumns),
     QNVFW_EVERY_TIER(Ycc420ToRgb555MirrorColumns), QNVFW_EVERY_TIER(GreyToRgb555MirrorColumns),
     QNVFW_EVERY_TIER(Rgb24ToRgb555ReverseRun)},
    {PixelFormatRgb565, 2, QNVFW_EVERY_TIER(Ycc444ToRgb565MirrorColumns), QNVFW_EVERY_TIER(Ycc422ToRgb565MirrorColumns),
     QNVFW_EVERY_TIER(Ycc420ToRgb565MirrorColumns), QNVFW_EVERY_TIER(GreyToRgb565MirrorColumns),
     QNVFW_EVERY_TIER(Rgb24ToRgb565ReverseRun)},
    {PixelFormatRgb24, 3, QNVFW_EVERY_TIER(Ycc444ToRgb24MirrorColumns), QNVFW_EVERY_TIER(Ycc422ToRgb24MirrorColumns),
     QNVFW_EVERY_TIER(Ycc420ToRgb24MirrorColumns), QNVFW_EVERY_TIER(GreyToRgb24MirrorColumns),
     QNVFW_EVERY_TIER(Rgb24ToRgb24ReverseRun)},
};

}  // namespace

JpegRowRoutines JpegRowRoutinesAt(int32_t outputFormat, SimdTier tier) {
    for (const JpegRowEntries &e : kJpegRowEntries)
        if (e.output == outputFormat)
            return {TierVersion(e.ycc444, tier), TierVersion(e.ycc422, tier), TierVersion(e.ycc420, tier),
                    TierVersion(e.grey, tier),   TierVersion(e.bgr, tier),    e.pixelBytes};
    // Null routines and a pixel size of 0. ConvertJpegBand calls its routines unchecked, so such a
    // set must not reach it.
    return {};
}

JpegRowRoutines FindJpegRowRoutines(int32_t outputFormat) {
    return JpegRowRoutinesAt(outputFormat, RunnableSimdTier());
}

void ConvertJpegBand(void *target, const JpegBand &band) {
    const JpegBandTarget &t = *static_cast<const JpegBandTarget *>(target);
    const size_t rowBytes = size_t(t.width) * t.routines.pixelBytes;
    // At 640 pixels of RGB24 a row is 1920 bytes, so a band from row 16 starts at byte 30720.
    uint8_t *out = t.pixels + size_t(band.firstRow) * rowBytes;
    if (band.layout == JpegBandLayout::Bgr) {
        for (uint32_t r = 0; r < band.rowCount; ++r, out += rowBytes) t.routines.bgr(band.rows[r].luma, out, t.width);
        return;
    }
    // Indexed by the layout's value, so the order must follow JpegBandLayout. Bgr, value 4, would
    // index past the end and has to return above.
    const YccMirrorColumns routines[] = {t.routines.ycc444, t.routines.ycc422, t.routines.ycc420, t.routines.grey};
    const YccMirrorColumns row = routines[size_t(band.layout)];
    for (uint32_t r = 0; r < band.rowCount; ++r, out += rowBytes) row(band.rows[r], out, t.width, 0, t.width);
}

}  // namespace qnvfw
