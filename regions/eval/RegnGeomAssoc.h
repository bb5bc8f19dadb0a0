// Geometry that belongs to a curve or a surface (its hard geometry, edges and
// vertices), the mesh-boundary nodes of a surface or solid that are not
// associated with its own geometry, and element topology tables.
#pragma once

#include "db/util/dbintlist.h"
#include "regions/util/RegnIntList.h"
#include "regions/util/RegnRefCount.h"

// Append (type, id) pairs to the list: the curve, its hard curves and points,
// the hard points of those hard curves, its vertices. 0 or the status of the
// record read.
int RegnGetGeomAssocToCurve(int curveId, IntList* list);
// The surface, its hard geometry, its edge curves with their hard geometry,
// and its vertices. 0, the first failing read's status, or -1 when the vertex
// block cannot be allocated.
int RegnGetGeomAssocToSurface(int surfaceId, IntList* list);
int LbcGetGeomAssocToCurve(int curveId, IntList* list);
int LbcGetGeomAssocToSurface(int surfaceId, IntList* list);

// Corner positions of each face (8 per face, 6 faces) and their counts; the
// face count.
int RegnGetElemFaceCornerNodes(int topology, int cornerPositions[6][8], int cornerCounts[6], int* faceCount);
// First and last position of each edge (12 edges at most); the edge count.
void RegnGetElemEdgeEndNodes(int topology, int endPositions[12][2], int* edgeCount);
int RegnIntArrayContains(int value, int n, const int* array);

// The nodes on the boundary of the mesh of a surface (type 3) or solid
// (type 4) whose association is not one of its own entities, ascending.
class RegnUnassocNodes : public RegnRefCount {
 public:
  RegnUnassocNodes() = default;
  RegnUnassocNodes(int geometryType, int geometryId);
  RegnUnassocNodes(const RegnUnassocNodes& other) = default;
  RegnUnassocNodes& operator=(const RegnUnassocNodes& other);
  ~RegnUnassocNodes() override;
  void release() override;

  int RegnListCount() const { return count_; }
  const int* getIds() const { return ids_; }
  int getGeometryType() const { return geometryType_; }
  int getGeometryId() const { return geometryId_; }
  // The ids to the caller (who frees them with the region allocator); the
  // object is left empty.
  int* RegnListDetach();

 private:
  void evaluate();
  void collectSolidCandidates(RegnIntList& candidates, RegnIntList& reference);
  void collectSurfaceCandidates(RegnIntList& candidates, RegnIntList& reference);

  int count_ = 0;
  int* ids_ = nullptr;
  int geometryType_ = 0;
  int geometryId_ = 0;
};
