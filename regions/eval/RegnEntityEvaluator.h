// Base of the per-kind region evaluators (nodes, elements, faces, edges, FEM
// items as they stand). Copies share one counter and one result; the result's
// arrays are freed by release when the last reference goes. The keep flag
// marks the process-wide cached evaluators, whose destructors leave their
// reference alone.
#pragma once

#include "regions/eval/RegnAppRegion.h"
#include "regions/util/RegnRefCount.h"

class RegnEntityEvaluator : public RegnRefCount {
 public:
  RegnEntityEvaluator();
  explicit RegnEntityEvaluator(int keep);
  explicit RegnEntityEvaluator(const RegnAppRegion& region);
  RegnEntityEvaluator(const RegnEntityEvaluator& other);
  RegnEntityEvaluator& operator=(const RegnEntityEvaluator& other);
  ~RegnEntityEvaluator() override = default;

  virtual int getCount() const = 0;
  virtual int getMaxNodesPerEntity() const = 0;
  virtual int hasTopologies() const = 0;
  virtual int hasGeometryIds() const = 0;
  virtual int hasSubIds() const = 0;
  virtual int hasExtraData() const = 0;
  // Fills the arrays the evaluator announces; *count: capacity in, number
  // written out. The node arrays hold count times getMaxNodesPerEntity().
  virtual void getEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds, int* nodeCounts,
                           int* nodeIds, int* nodePositions, int* geometryIds, int* extraData, int option) = 0;

  const RegnAppRegion& getAppRegion() const { return region_; }
  int getLbcId() const { return region_.getLbcId(); }
  int getRegionId() const { return region_.getRegionId(); }
  const char* getRegionName() const { return region_.getName(); }

 protected:
  int keep() const { return keep_; }

 private:
  RegnAppRegion region_;
  int keep_ = 0;
};
