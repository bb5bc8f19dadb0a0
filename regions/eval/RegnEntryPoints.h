// Plain functions through which status-returning code reaches the region
// evaluators: one cached evaluator per kind (nodes, elements, element faces,
// element edges, FEM items) kept between calls, and the evaluator factory.
// A caller counts first (the count evaluates into the cache), allocates from
// the count and fetches second (the get copies the result out and empties
// the cache). Every status-returning function turns a region exception into
// its status after showing it.
#pragma once

#include "regions/eval/RegnAppRegion.h"
#include "regions/eval/RegnEdgeEvaluator.h"
#include "regions/eval/RegnElemEvaluator.h"
#include "regions/eval/RegnEvalCollection.h"
#include "regions/eval/RegnEvaluator.h"
#include "regions/eval/RegnFaceEvaluator.h"
#include "regions/eval/RegnFemEvaluator.h"
#include "regions/eval/RegnGeomAssoc.h"
#include "regions/eval/RegnNodeEvaluator.h"

// Builds evaluators in storage the caller provides (and destroys), or
// empties them.
class RegnEvaluatorFactory {
 public:
  RegnAppRegion* makeAppRegion(void* storage, int lbcId, int regionId) const;
  RegnAppRegion* makeNamedAppRegion(void* storage, const char* name) const;
  RegnNodeEvaluator* makeNodeEvaluator(void* storage, const RegnAppRegion& region) const;
  RegnElemEvaluator* makeElemEvaluator(void* storage, const RegnAppRegion& region) const;
  RegnFaceEvaluator* makeFaceEvaluator(void* storage, const RegnAppRegion& region) const;
  RegnEdgeEvaluator* makeEdgeEvaluator(void* storage, const RegnAppRegion& region) const;
  RegnFemEvaluator* makeFemEvaluator(void* storage, const RegnAppRegion& region) const;
  void resetNodeEvaluator(RegnNodeEvaluator& evaluator) const;
  void resetElemEvaluator(RegnElemEvaluator& evaluator) const;
  void resetFaceEvaluator(RegnFaceEvaluator& evaluator) const;
  void resetEdgeEvaluator(RegnEdgeEvaluator& evaluator) const;
  void resetFemEvaluator(RegnFemEvaluator& evaluator) const;
  // Empties an evaluator of the kind its region names; RegnInvalidFemTypeExcept
  // (67001012) for a geometric region of another target type.
  void resetEvaluator(RegnEntityEvaluator& evaluator) const;
  RegnEvaluator* makeRegionEvaluator(void* storage, const char* name) const;
  RegnEvaluator* makeRegionEvaluatorFor(void* storage, const RegnAppRegion& region) const;
  void resetRegionEvaluator(RegnEvaluator& evaluator) const;
  RegnNodeCollection* makeNodeCollection(void* storage, int count, const char* const* names) const;
  RegnElemCollection* makeElemCollection(void* storage, int count, const char* const* names) const;
  void resetNodeCollection(RegnNodeCollection& collection) const;
  void resetElemCollection(RegnElemCollection& collection) const;
};

RegnEvaluatorFactory& RegnEvaluatorFactoryInstance();
RegnAppRegion* RegnMakeAppRegion(void* storage, int lbcId, int regionId);
RegnUnassocNodes* RegnMakeUnassocNodes(void* storage, int kind, int geometryId);

// The cached evaluator of the kind for the region, evaluated when the ids
// differ from the cache's (exceptions pass to the caller).
RegnNodeEvaluator& RegnGetNodeEvaluator(int lbcId, int regionId);
RegnElemEvaluator& RegnGetElemEvaluator(int lbcId, int regionId);
RegnFaceEvaluator& RegnGetFaceEvaluator(int lbcId, int regionId);
RegnEdgeEvaluator& RegnGetEdgeEvaluator(int lbcId, int regionId);
RegnFemEvaluator& RegnGetFemEvaluator(int lbcId, int regionId);
// The region's cached evaluator by its kind; LbcInvalidFemTypeExcept
// (26006025) for a geometric region of another target type.
RegnEntityEvaluator& RegnGetEvaluatorByType(int lbcId, int regionId);

int RegnResetNodeEvaluator();
int RegnResetElemEvaluator();
int RegnResetFaceEvaluator();
int RegnResetEdgeEvaluator();
int RegnResetFemEvaluator();
// The first failure of emptying the face, edge, element, node and FEM caches.
int RegnResetAllEvaluators();

int RegnCountNodes(int lbcId, int regionId, int* count);
int RegnGetNodes(int lbcId, int regionId, int unevaluatedOnly, int* count, int* nodeIds);
int RegnCountElements(int lbcId, int regionId, int* count);
int RegnGetElements(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids,
                    int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds);
int RegnCountElementFaces(int lbcId, int regionId, int* count);
int RegnGetElementFaces(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids,
                        int* subIds, int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds,
                        int* extraData);
int RegnCountElementEdges(int lbcId, int regionId, int* count);
int RegnGetElementEdges(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids,
                        int* subIds, int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds,
                        int* extraData);
int RegnCountFemEntities(int lbcId, int regionId, int* count);
int RegnGetFemEntities(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids,
                       int* subIds);

// Nodes of a geometric nodal region only (others count 0), and the nodes of
// the region the node cache holds.
int RegnCountNodesIfNodal(int lbcId, int regionId, int* count);
int RegnGetCachedRegionNodes(int* count, int* nodeIds);

// Entities of the region's evaluator of its kind, with the caches released
// before the count and after the get.
int RegnCountEntitiesC(int lbcId, int regionId, int* count);
int RegnGetEntitiesC(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds,
                     int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds, int* extraData, int option);

// Values of the application region of a load/BC (0 first).
int RegnAppRegionTargetTypeC(int lbcId, int regionId, int* value);
int RegnAppRegionGeoTypeC(int lbcId, int regionId, int* value);
int RegnAppRegionCountC(int lbcId, int regionId, int* value);
