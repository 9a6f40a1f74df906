/*
 * Defines the averaging-mask constants that scaler_constants.h declares, from the same list.
 */
#include "scale/scaler_constants.h"

#include "simd/word_splat_definition.h"

namespace qnvfw {
QNVFW_SCALER_WORD_SPLATS(QNVFW_DEFINE_WORD_SPLAT)
}  // namespace qnvfw
