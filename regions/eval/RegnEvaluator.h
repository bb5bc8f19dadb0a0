// One object for the region of any kind: it builds the evaluator of the
// region's target type on the heap and owns it (shared by its copies); for a
// region of FEM items it also keeps the items of the target type.
#pragma once

#include "regions/eval/RegnAppRegion.h"
#include "regions/eval/RegnEntityEvaluator.h"
#include "regions/util/RegnRefCount.h"

class RegnEvaluator : public RegnRefCount {
 public:
  RegnEvaluator();
  explicit RegnEvaluator(int keep);
  explicit RegnEvaluator(const RegnAppRegion& region);
  RegnEvaluator(const RegnEvaluator& other);
  RegnEvaluator& operator=(const RegnEvaluator& other);
  ~RegnEvaluator() override;

  // Deletes the evaluator and empties the FEM entity list.
  void release() override;
  virtual int hasSubIds() const;

  const RegnAppRegion& getAppRegion() const { return region_; }
  int getTargetType() const { return region_.getTargetType(); }
  int getCount() const;
  // Node (target type 123) and element (124) ids: from the evaluator for a
  // geometric region, else from the FEM entity list; null and 0 otherwise.
  const int* getNodeIds() const;
  int getNodeCount() const;
  const int* getElementIds() const;
  int getElementCount() const;
  // Ids and sub-ids of the entities; *count: capacity in, number written out.
  void getEntities(int* count, int* ids, int* subIds, int option) const;
  const RegnEntityEvaluator* getEntityEvaluator() const { return evaluator_; }

 private:
  void evaluate();

  RegnAppRegion region_;
  RegnEntityEvaluator* evaluator_ = nullptr;
  RegnEntityList femEntities_;
  int keep_ = 0;
};
