/*
 * Holds one replaceable function pointer and sends face-area requests through it; the outcome is
 * in status, not in the return value.
 */
#include "sgm/sgmpsfacearea.h"

namespace {
SgmFaceAreaCachedFn gFaceAreaCached = nullptr;
}  // namespace

void SgmSetFaceAreaCachedHook(SgmFaceAreaCachedFn fn) { gFaceAreaCached = fn; }

int SgmPsSurfaceAreaF(int32_t* blob, int* status, float* area) {
  if (gFaceAreaCached)
    gFaceAreaCached(blob, status, area);
  else
    *status = 1;
  return 0;
}
