/*
 * Decides which blob a writer stores: the original, or a refitted copy when a form-1035 blob is
 * nested inside it. The refits are installable functions.
 */
#include "sgm/sgmrefithook.h"

#include "sgm/sgmblob.h"
#include "sgm/sgmdb.h"

namespace {
SgmSmartRefitFn g_smartRefit = nullptr;
SgmCadParentRefitFn g_cadParentRefit = nullptr;

// 1 at a sub-blob (not the walked blob itself) of form 1035.
int rhFindForm1035(int32_t* blob, int32_t /*words*/, int depth, void* /*context*/) {
  return depth > 0 && blob[0] == 1035 ? 1 : 0;
}
}  // namespace

void SgmSetSmartRefitHook(SgmSmartRefitFn fn) { g_smartRefit = fn; }

SgmSmartRefitFn SgmSmartRefitHook() { return g_smartRefit; }

void SgmSetCadParentRefitHook(SgmCadParentRefitFn fn) { g_cadParentRefit = fn; }

int SgmRefitCadFaceSurface(int32_t* blob, float tolerance, std::vector<int32_t>* copy, int32_t** toWrite) {
  *toWrite = nullptr;
  if (!blob || !copy) return 38000003;
  // The walk depth is shared state, so it is saved, zeroed for this walk and put back before any
  // return.
  const int depth = SgmDbWalkDepth();
  SgmDbSetWalkDepth(0);
  const int found = SgmDbWalkGeometry(blob, blob[1], rhFindForm1035, nullptr);
  SgmDbSetWalkDepth(depth);
  if (found != 1) {
    *toWrite = blob;
    return 0;
  }
  if (!g_cadParentRefit) return SGM_STS_NO_CAD_PARENT_REFIT;
  copy->clear();
  const int st = g_cadParentRefit(blob, 0.5f * tolerance, copy);
  if (st != 0) return st;
  // Word 1 is the length in words: a 40-word copy claiming 50 is rejected.
  if (copy->size() < 2 || (*copy)[1] <= 0 || static_cast<std::size_t>((*copy)[1]) > copy->size())
    return SGM_STS_NO_CAD_PARENT_REFIT;
  *toWrite = copy->data();
  return 0;
}
