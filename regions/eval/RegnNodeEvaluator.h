// Nodes of an application region: node items as they stand, the nodes of
// element items, and for geometric items the nodes associated with the
// item, its boundary and its hard geometry, plus, with the adjacent-geometry
// check on, unassociated mesh-boundary nodes that lie on the item within
// the model tolerance. The result is ascending and without repeats.
#pragma once

#include "db/util/dbintlist.h"
#include "regions/eval/RegnEntityEvaluator.h"
#include "regions/util/RegnIntList.h"

class RegnCloseNodes;
class RegnUnassocNodes;

// Collects the nodes found for one geometric item (kind 1 point, 2 curve,
// 3 surface, 4 solid, 124 element) into a target list, keeping a boundary
// node of a surface or solid only when one of its elements lies on the
// item itself or on an entity of another kind.
class RegnGeoNodeIdList {
 public:
  RegnGeoNodeIdList();
  RegnGeoNodeIdList(int kind, int geoId, RegnIntList* target);
  RegnGeoNodeIdList(const RegnGeoNodeIdList& other) = default;
  // Copies kind and id; the other's values are appended to this target.
  RegnGeoNodeIdList& operator=(const RegnGeoNodeIdList& other);
  virtual ~RegnGeoNodeIdList() = default;

  int getKind() const { return kind_; }
  int getGeoId() const { return geoId_; }
  // sourceKind: the kind of the entity the node was found on; 0 for a node
  // found by proximity.
  void addNode(int nodeId, int sourceKind);
  int acceptNode(int nodeId, int sourceKind) const;

 private:
  int kind_ = 0;
  int geoId_ = 0;
  RegnIntList* target_;
};

class RegnNodeEvaluator : public RegnEntityEvaluator {
 public:
  RegnNodeEvaluator();
  explicit RegnNodeEvaluator(int keep);
  explicit RegnNodeEvaluator(const RegnAppRegion& region);
  RegnNodeEvaluator(const RegnNodeEvaluator& other);
  RegnNodeEvaluator& operator=(const RegnNodeEvaluator& other);
  ~RegnNodeEvaluator() override;
  void release() override;

  int getCount() const override { return nodes_.count; }
  int getMaxNodesPerEntity() const override { return 0; }
  int hasTopologies() const override { return 0; }
  int hasGeometryIds() const override { return 0; }
  int hasSubIds() const override { return 0; }
  int hasExtraData() const override { return 0; }
  void getEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds, int* nodeCounts,
                   int* nodeIds, int* nodePositions, int* geometryIds, int* extraData, int option) override;

  void evaluate();
  // *count: capacity in, number written out; unevaluatedOnly 1 leaves out
  // the nodes the load/BC's stored FEM region holds for this region.
  // RegnArrayTooSmallExcept (67001014) when the capacity is below the count.
  void getNodes(int unevaluatedOnly, int* count, int* nodeIds);
  int getNodeCount() const { return nodes_.count; }
  const int* getNodeIds() const { return nodes_.items; }
  void appendNodes(RegnIntList& list) const;
  int getAdjacencyCheck() const { return adjacencyCheck_; }

 private:
  void readAdjacencyCheck();
  void addPointNodes(int pointId, RegnIntList& work);
  void addCurveNodes(int curveId, float tolerance, float search, RegnIntList& work);
  void addCurveNeighbourNodes(int curveId, float tolerance, float search, RegnGeoNodeIdList& collector);
  void addSurfaceNodes(int surfaceId, float tolerance, float search, RegnIntList& work);
  void addSolidNodes(int solidId, float tolerance, float search, RegnIntList& work);
  void addElementNodes(int elementId, RegnIntList& work);
  void addCloseNodes(const RegnUnassocNodes& candidates, int geoKind, int geoId, float tolerance, float search,
                     RegnGeoNodeIdList& collector);
  void warnUnassociatedNodes(const RegnCloseNodes& found) const;
  void collectStoredNodes(RegnIntList& list) const;

  IntList nodes_{};
  int adjacencyCheck_ = 0;
};
