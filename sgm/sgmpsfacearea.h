// The areas of faces held by the solid modeller, as the modeller tools give
// them; they fill the hook at start-up.
#pragma once

#include <cstdint>

// The cached area of a solid-modeller face blob (blob, status, area), as the
// modeller tools give it (PsFaceAreaCached).
using SgmFaceAreaCachedFn = void (*)(int32_t* blob, int* status, float* area);
void SgmSetFaceAreaCachedHook(SgmFaceAreaCachedFn fn);
// By-reference entry of the face area: passes its arguments to the hook
// above and returns 0; without the hook, status 1 and nothing else written.
int SgmPsSurfaceAreaF(int32_t* blob, int* status, float* area);
