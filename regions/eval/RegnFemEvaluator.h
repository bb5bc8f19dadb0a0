// Evaluator of a region that names its FEM entities directly: the region's
// items as they stand, with the topology codes of their elements, optionally
// without those the load/BC's stored FEM region already holds.
#pragma once

#include "regions/eval/RegnEntityEvaluator.h"
#include "regions/util/RegnIntList.h"

class RegnFemEvaluator : public RegnEntityEvaluator {
 public:
  RegnFemEvaluator() = default;
  explicit RegnFemEvaluator(int keep) : RegnEntityEvaluator(keep) {}
  explicit RegnFemEvaluator(const RegnAppRegion& region);
  RegnFemEvaluator(const RegnFemEvaluator& other) = default;
  RegnFemEvaluator& operator=(const RegnFemEvaluator& other);
  ~RegnFemEvaluator() override;
  void release() override {}

  int getCount() const override { return count_; }
  int getMaxNodesPerEntity() const override { return 0; }
  int hasTopologies() const override { return 1; }
  int hasGeometryIds() const override { return 0; }
  int hasSubIds() const override { return 1; }
  int hasExtraData() const override { return 0; }
  void getEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds, int* nodeCounts,
                   int* nodeIds, int* nodePositions, int* geometryIds, int* extraData, int option) override;

  // *count: capacity in, number written out; topologies are left alone for
  // a node region.
  void getFemEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds);
  // (id, sub-id) pairs of the load/BC's stored FEM region for this region.
  void collectStoredEntities(RegnIntList& list) const;
  void appendElementIds(RegnIntList& list) const;
  void appendElementNodes(RegnIntList& list) const;
  void appendNodeIds(RegnIntList& list) const;

 private:
  int count_ = 0;
};
