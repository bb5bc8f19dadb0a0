// The general surface refit of the solid-modeller tools, reached from the
// toolkit through a hook those tools fill at start-up.
#pragma once

#include <cstdint>

// The refit's signature: mode 2 refits the blob within the tolerance and
// sets *result to the new blob (held by the refit until its next call);
// mode 1 releases that result. entityId and nurbs are handed on.
using SgmSurfaceRefitFn = int (*)(int mode, const int32_t* blob, int entityId, int nurbs, double tolerance,
                                  int32_t** result);
// Status of a refit asked for while no refit is installed.
constexpr int SGM_STS_NO_SURFACE_REFIT = 1;

void SgmSetSurfaceRefitHook(SgmSurfaceRefitFn fn);
// The installed refit; without one, 1 and *result untouched (mode 1: 0).
int SgmSurfaceRefit(int mode, const int32_t* blob, int entityId, int nurbs, double tolerance, int32_t** result);

// Refits the surface (the two options handed on as entity id and nurbs)
// and copies the refitted blob, its word 1 words, into buffer; the refit's
// own result is released in every case. The refit's status.
int SgmRefitSurfaceBlob(const int32_t* blob, int option1, int option2, float tolerance, int32_t* buffer);
// The same, copying only when the refitted blob fits capacity words (1
// otherwise).
int SgmRefitSurfaceBlobInto(const int32_t* blob, int option1, int option2, float tolerance, int32_t* buffer,
                            int capacity);
