// Solids lofted through 2 to 25 surfaces (form 2004): the third parameter
// runs from the first surface to the last, each surface standing at a cross
// parameter in [0, 1]. Every argument by reference.
#pragma once

#include <cstdint>

// result 1 when an edge of the surface's unit parameter square is no
// longer than the geometry tolerance, else 0. count is not read.
void SGM_SURFACE_HAS_COLLAPSED_EDGE(const int* count, const int32_t* surface, int* result);

// Words a loft through n surfaces of these total lengths may need, every
// alignment word counted: 29 + 1 + n + lengths + n.
int SgmLoftSolidSize(int n, int surfaceWords);

// n surfaces one after another (orientation words updated by the corner
// alignment); byDistance 1 spaces the cross parameters by the distances
// between the surfaces' centres (0.5, 0.5), else evenly; unused is not
// read; origin, transform flag and matrix go to the header. Body from word
// B = (word 5) - 1: n, the n cross parameters, then a copy of each surface
// (a copy of a form that keeps doubles starts on an 8-byte boundary: for
// the first by raising word 5 to 30, for a later one by counting the
// skipped word into the length of the copy before it). status 0; 1 for n
// outside 2 to 25, a failed alignment or evaluation, or centres that all
// coincide; 2 collapsed edges that do not line up. Nothing is written on
// failure.
void LOFT_SOLID_THROUGH_SURFACES(const int* n, int32_t* surfaces, const int* byDistance, const int* unused,
                                 const int* origin, const int* transformFlag, const float* matrix, int32_t* blob,
                                 int* status);
// The same; align 0 skips the corner alignment.
void LOFT_SOLID_THROUGH_SURFACES_OPT(const int* n, int32_t* surfaces, const int* byDistance, const int* unused,
                                     const int* origin, const int* transformFlag, const float* matrix, const int* align,
                                     int32_t* blob, int* status);
