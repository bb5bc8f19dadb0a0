// Areas of surfaces held as blobs, answered from the stored surface the
// blob names when there is one.
#pragma once

#include <cstdint>

// The area of a surface blob: word 26 when it is 0 or more; otherwise the
// area of the stored surface whose id is the blob's first word after its
// header (SgmGetSurfaceArea, its status returned); when no surface has that
// id, the area of the blob itself (computed and kept in word 26) and 0.
int SgmGetSurfaceAreaCached(int32_t* blob, float* area);
// The area of a surface blob: word 26 when it is 0 or more, else computed
// and kept in word 26; -1 when it cannot be computed. Always 0.
int SgmGetSurfaceAreaOfBlob(int32_t* blob, float* area);
