// The surface refit hook and the copying refit.
#include "sgm/toolkit/sgmsurfrefit.h"

#include <algorithm>
#include <cstdint>

namespace {

// Null until SgmSetSurfaceRefitHook stores a function; every refit and release goes through this
// one pointer.
SgmSurfaceRefitFn g_surfaceRefit = nullptr;

// Runs the refit in mode 2, copies result[1] words out, then calls mode 1 on success and failure
// alike so that the refit can let go of its block. The status returned is that of the refit or of
// the size check; the release's own status is dropped. A negative capacity switches the size check
// off.
int srRefitCopy(const int32_t* blob, int option1, int option2, float tolerance, int32_t* buffer, int capacity) {
  int32_t* result = nullptr;
  int st = SgmSurfaceRefit(2, blob, option1, option2, static_cast<double>(tolerance), &result);
  if (st == 0) {
    if (!result || result[1] <= 0 || (capacity >= 0 && result[1] > capacity) || !buffer)
      st = SGM_STS_NO_SURFACE_REFIT;
    else
      std::copy(result, result + result[1], buffer);
  }
  (void)SgmSurfaceRefit(1, blob, option1, option2, static_cast<double>(tolerance), &result);
  return st;
}

}  // namespace

void SgmSetSurfaceRefitHook(SgmSurfaceRefitFn fn) { g_surfaceRefit = fn; }

int SgmSurfaceRefit(int mode, const int32_t* blob, int entityId, int nurbs, double tolerance, int32_t** result) {
  // A release without a hook has nothing to free and succeeds, so srRefitCopy may release even
  // after a refused refit.
  if (!g_surfaceRefit) return mode == 1 ? 0 : SGM_STS_NO_SURFACE_REFIT;
  return g_surfaceRefit(mode, blob, entityId, nurbs, tolerance, result);
}

// Passes capacity -1, so buffer must already have room for the whole refitted blob.
int SgmRefitSurfaceBlob(const int32_t* blob, int option1, int option2, float tolerance, int32_t* buffer) {
  return srRefitCopy(blob, option1, option2, tolerance, buffer, -1);
}

int SgmRefitSurfaceBlobInto(const int32_t* blob, int option1, int option2, float tolerance, int32_t* buffer,
                            int capacity) {
  return srRefitCopy(blob, option1, option2, tolerance, buffer, capacity);
}
