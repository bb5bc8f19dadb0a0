// The general-surface image of a surface held by the solid modeller: a CAD
// face (form 1010) as a trimmed surface (form 1002) whose parent is the
// face's own blob, evaluated through the modeller, and whose trimming loops
// follow the face's loops fin by fin in Hermite segments of the face's
// parameter box. One image exists at a time; the routines are not
// re-entrant.
#pragma once

#include <cstdint>

constexpr int SGM_GEN_SURFACE_FAILED = 21011004;
// Hermite segments per fin of an image.
constexpr int SGM_GEN_SURFACE_FIN_SEGMENTS = 64;

// mode 0 builds the image of the blob (replacing any image held), 1 only
// releases the image (0), 2 builds it as 0 does. 0, 1000025 when memory
// fails, 21011004 for another form or a face whose loops cannot be read.
int SgmGenSurfaceBuild(int mode, const int32_t* blob);
// The words of the image held; 0 when none.
int SgmGenSurfaceSize();
// Copies the image into buffer when it fits in available words (status 0,
// the image released), else status 1.
void SgmGenSurfaceCopy(int available, int32_t* buffer, int* status);
