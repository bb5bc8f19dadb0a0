// Hook tables of the database access layer filled by the loads and boundary
// conditions evaluation.
#include "loadsbcs/main/LbcDbHooks.h"

#include "db/fa/lbc/lbcequiv.h"
#include "db/util/dbhooks.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "loadsbcs/graphics/LbcGroupDisplay.h"
#include "loadsbcs/util/LbcUtilities.h"
#include "loadsbcs/util/lbcAreNodesInAppRgn.h"

int LbcEvalFemLbcGraphicsById(int lbcId) { return LbcEvalFemLbcDefault(lbcId); }

void LbcRegisterDbHooks() {
  DbLbcEvalHooks eval{};
  eval.rebuildGroupMarkers = LbcGm;
  eval.evaluateForGraphics = LbcEvalFemLbcGraphicsById;
  DbSetLbcEvalHooks(eval);
  DbLbcEquivHooks equiv{};
  equiv.displayType = lbcDisplTypeCheck;
  equiv.nodesInAppRegion = lbcAreNodesInAppRgn;
  DbSetLbcEquivHooks(equiv);
}
