// By-reference entry of the bicubic grid fit of a face.
#pragma once

#include <cstdint>

// SgmGridSurfaceFit with its four integers read through their addresses:
// constraints flag, frame code, grid sizes nu and nv; the points, the blob,
// the tangents and the flags passed through. Returns the fit's result.
int SGM_GRID_FACE_FIT_F(const int* constraintsOn, const int* frame, const int* nu, const int* nv, const double* points,
                        int32_t* blob, const double* tangents, int16_t* flags);
