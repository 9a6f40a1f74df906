// The in-place enlargement steps that the composite scalers chain. Each has
// a spacing d (2 or 4) and, called with sizes a and b, works on the
// (d*a) x (d*b) frame at the start of slot->pixels, touching no byte beyond
// it. Spread steps move an a x b frame apart to every d-th row and column;
// columns steps fill between the known pixels of every d-th row, rows steps
// fill the rows between. Positions after the last known column or row get a
// copy of it, so sizes of 1 only copy.
#pragma once

#include <cstdint>

#include "records/records.h"

namespace qnvfw {

// Pixels are copied whole, so both 16-bit formats share these.
void Spread16By2(CaptureBuffer *slot, int32_t a, int32_t b);
void Spread24By2(CaptureBuffer *slot, int32_t a, int32_t b);
void Spread16By4(CaptureBuffer *slot, int32_t a, int32_t b);
void Spread24By4(CaptureBuffer *slot, int32_t a, int32_t b);

void FillColumnsRgb555By2(CaptureBuffer *slot, int32_t a, int32_t b);
void FillRowsRgb555By2(CaptureBuffer *slot, int32_t a, int32_t b);
void FillColumnsRgb555By4(CaptureBuffer *slot, int32_t a, int32_t b);
void FillRowsRgb555By4(CaptureBuffer *slot, int32_t a, int32_t b);

void FillColumnsRgb565By2(CaptureBuffer *slot, int32_t a, int32_t b);
void FillRowsRgb565By2(CaptureBuffer *slot, int32_t a, int32_t b);
void FillColumnsRgb565By4(CaptureBuffer *slot, int32_t a, int32_t b);
void FillRowsRgb565By4(CaptureBuffer *slot, int32_t a, int32_t b);

void FillColumnsRgb24By2(CaptureBuffer *slot, int32_t a, int32_t b);
void FillRowsRgb24By2(CaptureBuffer *slot, int32_t a, int32_t b);
void FillColumnsRgb24By4(CaptureBuffer *slot, int32_t a, int32_t b);
void FillRowsRgb24By4(CaptureBuffer *slot, int32_t a, int32_t b);

}  // namespace qnvfw
