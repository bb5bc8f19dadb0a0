// The region evaluators chosen by the application region itself: the
// cached evaluator of the region's target type, the count and fetch of its
// FEM entities, and the release of every cache. The C entries show an
// exception raised inside and give its status; none leaves them.
#pragma once

#include "regions/eval/RegnEntityEvaluator.h"

// The FEM-entity evaluator for a region of FEM entities only; else the
// node, element, element-face or element-edge evaluator by its target type
// (LbcInvalidFemTypeExcept, 26006025, for another). Throws.
RegnEntityEvaluator& RegnGetTargetEvaluator(int lbcId, int regionId);
// Releases the face, edge, element, node and FEM caches, all five; the
// first failure in the order FEM, node, element, edge, face, or 0.
int RegnResetEvaluators();
// The region's entity count from released caches; the evaluator stays
// built for the fetch. A failure releases the caches again.
int RegnCountTargetEntities(int lbcId, int regionId, int* count);
// The region's entities into the caller's arrays (the evaluator's fetch
// with a final 0); the caches are released after, in every case.
int RegnGetTargetEntities(int lbcId, int regionId, int unevaluatedOnly, int* count, int* topologies, int* ids,
                          int* subIds, int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds,
                          int* extraData);
