/*
 * Fronts the cached region evaluators with a two-step protocol: a count builds the evaluator from
 * cleared caches, and the fetch that follows reuses it and clears them again.
 */
#include "regions/eval/RegnTargetDispatch.h"

#include "regions/eval/RegnEntryPoints.h"
#include "regions/util/AppException.h"

RegnEntityEvaluator& RegnGetTargetEvaluator(int lbcId, int regionId) { return RegnGetEvaluatorByType(lbcId, regionId); }

int RegnResetEvaluators() {
  const int face = RegnResetFaceEvaluator();
  const int edge = RegnResetEdgeEvaluator();
  const int elem = RegnResetElemEvaluator();
  const int node = RegnResetNodeEvaluator();
  const int fem = RegnResetFemEvaluator();
  // All five resets have already run, so one failure does not stop the others. If edge gives 5 and
  // node gives 7, the result is 7.
  for (int st : {fem, node, elem, edge, face})
    if (st != 0) return st;
  return 0;
}

int RegnCountTargetEntities(int lbcId, int regionId, int* count) {
  *count = 0;
  const int status = AppRunCatching([&] {
    (void)RegnResetEvaluators();
    *count = RegnGetTargetEvaluator(lbcId, regionId).getCount();
  });
  if (status != 0) (void)RegnResetEvaluators();
  return status;
}

int RegnGetTargetEntities(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids,
                          int* subIds, int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds,
                          int* extraData) {
  const int status = AppRunCatching([&] {
    RegnGetTargetEvaluator(lbcId, regionId)
        .getEntities(unevaluatedOnly, count, topologies, ids, subIds, nodeCounts, nodeIds, nodePositions, geometryIds,
                     extraData, 0);
  });
  (void)RegnResetEvaluators();
  // The status is the fetch's own; the reset's result is dropped so that it cannot hide it.
  return status;
}
