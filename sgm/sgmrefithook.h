// The smart refit of the geometry toolkit, reached from the geometry
// services through a hook the program fills at start-up: a blob given new,
// self-contained geometry (mode, tolerance and the caller-owned answer as
// SgmDbSmartRefit of sgm/toolkit/sgmsmartrefit.h).
#pragma once

#include <cstdint>
#include <vector>

using SgmSmartRefitFn = int (*)(int32_t* blob, int mode, double tolerance, int32_t** out);

void SgmSetSmartRefitHook(SgmSmartRefitFn fn);
// The installed refit, or null.
SgmSmartRefitFn SgmSmartRefitHook();

// The refit of a blob whose sub-geometry holds a surface kept by the solid
// modeller (form 1035): fills *copy with a self-contained blob within the
// tolerance; 0 or the refit's status.
using SgmCadParentRefitFn = int (*)(const int32_t* blob, float tolerance, std::vector<int32_t>* copy);
void SgmSetCadParentRefitHook(SgmCadParentRefitFn fn);

// Status of a blob with a form-1035 sub-blob while no refit is installed.
constexpr int SGM_STS_NO_CAD_PARENT_REFIT = 38000451;

// The blob a geometry writer stores: *toWrite = blob when none of its
// sub-blobs has form 1035 (the blob's own form does not count); otherwise the copy refitted within half the
// tolerance, held in *copy for as long as the writer needs it. 0, the
// refit's status, or 38000451 without a refit (*toWrite null then).
int SgmRefitCadFaceSurface(int32_t* blob, float tolerance, std::vector<int32_t>* copy, int32_t** toWrite);
