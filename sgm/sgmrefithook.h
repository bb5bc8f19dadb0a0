// The smart refit of the geometry toolkit, reached from the geometry
// services through a hook the program fills at start-up: a blob given new,
// self-contained geometry (mode, tolerance and the caller-owned answer as
// SgmDbSmartRefit of sgm/toolkit/sgmsmartrefit.h).
#pragma once

#include <cstdint>

using SgmSmartRefitFn = int (*)(int32_t* blob, int mode, double tolerance, int32_t** out);

void SgmSetSmartRefitHook(SgmSmartRefitFn fn);
// The installed refit, or null.
SgmSmartRefitFn SgmSmartRefitHook();
