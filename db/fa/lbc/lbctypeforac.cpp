// The walk over the LBC types valid under an analysis code given per step.
#include "db/fa/lbc/lbctypeforac.h"

#include "db/fa/lbc/lbcdefn.h"
#include "db/fa/lbc/lbcstatus.h"

namespace {

// Walks the LBC types of an analysis code that the caller names at each step, on top of the
// by-code walk of DbFGetAllLbcTypesByAC and DbFGetNextLbcTypeByAC. DbGetAllLbcTypesForAC only
// marks the walk open; the underlying walk starts at the first step. The state is a single static
// object, so there is one walk at a time for all callers.
struct LbcTypeForAcWalk {
  bool open = false;
  bool coded = false;  // the by-code walk runs on `code`
  int code = 0;
};

LbcTypeForAcWalk& lbcTypeForAcWalk() {
  static LbcTypeForAcWalk walk;
  return walk;
}

}  // namespace

int DbGetAllLbcTypesForAC() {
  LbcTypeForAcWalk& w = lbcTypeForAcWalk();
  w.open = true;
  w.coded = false;
  return 0;
}

int DbGetNextLbcTypeForAC(int analysisCodeId, int* lbcTypeId, char* name, int* lbcClass, int* lbcForm,
                          int* globalBcFlag, int* cidFlag, int* graphSymbol, int* scalarOrVector, int* nullVectorFlag,
                          int* defaultColor, int* colorboxId, int* anchorStyle) {
  LbcTypeForAcWalk& w = lbcTypeForAcWalk();
  if (!w.open) return LBC_STS_NO_WALK;
  // Switching codes restarts: steps with codes 3, 3, 8, 3 give the first and second type of 3, the
  // first of 8, then the first of 3 again.
  if (!w.coded || w.code != analysisCodeId) {
    if (int st = DbFGetAllLbcTypesByAC(analysisCodeId)) return st;
    w.coded = true;
    w.code = analysisCodeId;
  }
  const int st = DbFGetNextLbcTypeByAC(lbcTypeId, name, lbcClass, lbcForm, globalBcFlag, cidFlag, graphSymbol,
                                       scalarOrVector, nullVectorFlag, defaultColor, colorboxId, anchorStyle);
  if (st == LBC_STS_END || st == LBC_STS_NO_WALK) {
    w.open = false;
    w.coded = false;
    return LBC_STS_END;
  }
  return st;
}
