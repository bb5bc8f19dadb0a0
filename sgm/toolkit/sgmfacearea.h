// The area element of a surface for the area integration, and the areas of
// faces held by the solid modeller, kept in the blob's area word.
#pragma once

#include <cstdint>

// value = |S_u x S_v| of the order-1 evaluation record (point, normal,
// S_u, S_v: twelve reals). Every argument by reference.
void SURFACE_AREA_INTEGRAND(const float* record, float* value);

// The area of a solid-modeller face blob (forms 1010 and 1035, whose kernel
// tag names a face): when the area word (26) is not negative nothing is
// written; otherwise the modeller's area is stored there and given with
// status 0. status: 13000022 for a blob of another form, the modeller's
// failure code when it cannot measure the tag (area word untouched).
void PsFaceAreaCached(int32_t* blob, int* status, float* area);
// By-reference entry of PsFaceAreaCached; returns 0.
int SgmPsSurfaceAreaF(int32_t* blob, int* status, float* area);
