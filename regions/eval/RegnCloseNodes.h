// The candidate nodes of a RegnUnassocNodes that lie on one curve (type 2)
// or surface (type 3) within a tolerance, with the number of candidates
// within a wider search distance and the largest deviation of an accepted
// node. Evaluated once, at construction; copies share the accepted ids.
#pragma once

#include "regions/util/RegnRefCount.h"

class RegnUnassocNodes;

class RegnCloseNodes : public RegnRefCount {
 public:
  RegnCloseNodes() = default;
  // RegnUnassocNodesGeoExcept (67001009) for another geometry type;
  // RegnNodeOnCurveExcept / RegnNodeOnSurfExcept with the search's status.
  RegnCloseNodes(const RegnUnassocNodes& candidates, int geometryType, int geometryId, float tolerance,
                 float searchDistance);
  RegnCloseNodes(const RegnCloseNodes& other);
  RegnCloseNodes& operator=(const RegnCloseNodes& other);
  ~RegnCloseNodes() override;
  void release() override;

  int getCount() const { return count_; }
  // Null when the count is 0.
  const int* getIds() const { return ids_; }
  int getGeometryType() const { return geometryType_; }
  int getGeometryId() const { return geometryId_; }
  float getTolerance() const { return tolerance_; }
  float getSearchDistance() const { return searchDistance_; }
  int getSearchCount() const { return searchCount_; }
  float getMaxDeviation() const { return maxDeviation_; }

 private:
  void evaluate(const RegnUnassocNodes& candidates);

  int count_ = 0;
  int* ids_ = nullptr;
  int geometryType_ = 0;
  int geometryId_ = 0;
  float tolerance_ = 0.0f;
  float searchDistance_ = 0.0f;
  int searchCount_ = 0;
  float maxDeviation_ = 0.0f;
};
