// A CAD face blob (form 1010) turned into a trimmed-surface blob (form 1002)
// that the evaluators use without the kernel: exactly where the kernel's
// trimming allows, by fitting otherwise, the result held in the toolkit's
// general-surface image (sgm/toolkit/sgmfaceimage.h).
#pragma once

#include <cstdint>

#include "solidtools/pstools/psexact.h"

// Releases the buffer of the previous call and empties the image; then,
// unless release is non-zero (0 at once), converts the face: exactly, else
// by fitting, the result with the face's area in word 26 and its own
// closure flags in words 22 and 23 stored in the image (read it with
// SgmGenSurfaceSize and SgmGenSurfaceCopy). 0 when the image holds the
// conversion; 1 for another form or when both conversions fail (image
// empty). With the environment variable PS2TS set, the outcome is traced
// on standard output.
int PSFace2TrimSf(int release, const int32_t* face);
