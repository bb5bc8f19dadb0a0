#include "sgm/toolkit/sgmfacearea.h"

#include "sgm/sgmmassprop.h"

namespace {
SgmFaceAreaCachedFn gFaceAreaCached = nullptr;
}  // namespace

void SURFACE_AREA_INTEGRAND(const float* record, float* value) { SRF_INTEGRAND_AREA(record, value); }

void SgmSetFaceAreaCachedHook(SgmFaceAreaCachedFn fn) { gFaceAreaCached = fn; }

int SgmPsSurfaceAreaF(int32_t* blob, int* status, float* area) {
  if (gFaceAreaCached)
    gFaceAreaCached(blob, status, area);
  else
    *status = 1;
  return 0;
}
