// Elements of an application region: the elements associated with its
// geometric items and its element items that exist, ascending and without
// repeats; handed out with topology, corner nodes and associated geometry.
#pragma once

#include "db/util/dbintlist.h"
#include "regions/eval/RegnEntityEvaluator.h"
#include "regions/util/RegnIntList.h"

class RegnElemEvaluator : public RegnEntityEvaluator {
 public:
  RegnElemEvaluator();
  explicit RegnElemEvaluator(int keep);
  explicit RegnElemEvaluator(const RegnAppRegion& region);
  RegnElemEvaluator(const RegnElemEvaluator& other);
  RegnElemEvaluator& operator=(const RegnElemEvaluator& other);
  ~RegnElemEvaluator() override;
  void release() override;

  int getCount() const override { return elements_.count; }
  int getMaxNodesPerEntity() const override { return 8; }
  int hasTopologies() const override { return 1; }
  int hasGeometryIds() const override { return 1; }
  int hasSubIds() const override { return 0; }
  int hasExtraData() const override { return 0; }
  void getEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds, int* nodeCounts,
                   int* nodeIds, int* nodePositions, int* geometryIds, int* extraData, int option) override;

  void evaluate();
  // *count: capacity in, number written out. Per element: topology code,
  // id, corner count, corner node ids and their 1-based positions (packed),
  // and the id of the associated geometry. unevaluatedOnly 1 leaves out the
  // elements the load/BC's stored FEM region holds for this region.
  // RegnArrayTooSmallExcept (67001014) when the capacity is below the
  // count; RegnInvalidElemIdExcept (67001011) for an element that is gone.
  void getElements(int unevaluatedOnly, int* count, int* topologies, int* ids, int* nodeCounts, int* nodeIds,
                   int* nodePositions, int* geometryIds);
  int getElementCount() const { return elements_.count; }
  const int* getElementIds() const { return elements_.items; }
  void appendElements(RegnIntList& list) const;
  void appendElementNodes(RegnIntList& list) const;
  // The stored element ids of this region, ascending without repeats.
  void collectStoredElements(RegnIntList& list) const;

 private:
  IntList elements_{};
};
