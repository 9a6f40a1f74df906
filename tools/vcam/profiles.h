// What the driver at each index models: the formats it offers, its own
// format and the name and version capGetDriverDescriptionA reports.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "vcam.h"

namespace vcam {

// The driver's format when a profile is given to an index.
std::vector<uint8_t> OwnFormat(int profile);

// True when a driver of the profile takes the format: any format for
// VcamProfileAnyFormat (its block checked elsewhere), one of its offers for
// the cameras.
bool Offers(int profile, const BITMAPINFOHEADER &header);

// The name and version of a driver of the profile.
const char *ProfileName(int profile);
const char *ProfileVersion(int profile);

}  // namespace vcam
