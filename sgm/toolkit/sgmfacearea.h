// The area element of a surface for the area integration, and the areas of
// faces held by the solid modeller.
#pragma once

#include <cstdint>

// value = |S_u x S_v| of the order-1 evaluation record (point, normal,
// S_u, S_v: twelve reals). Every argument by reference.
void SURFACE_AREA_INTEGRAND(const float* record, float* value);

// The cached area of a solid-modeller face blob (blob, status, area), as the
// modeller tools give it (PsFaceAreaCached); they fill it at start-up.
using SgmFaceAreaCachedFn = void (*)(int32_t* blob, int* status, float* area);
void SgmSetFaceAreaCachedHook(SgmFaceAreaCachedFn fn);
// By-reference entry of the face area: passes its arguments to the hook
// above and returns 0; without the hook, status 1 and nothing else written.
int SgmPsSurfaceAreaF(int32_t* blob, int* status, float* area);
