// Evaluator of regions whose target is element faces: the element faces that
// cover the named faces of solids (through the association of nodes with each
// face's surface, its edges and vertices, or also by geometric closeness when
// the proximity check is on) and the element faces the region names
// directly, made unique per (element, face).
#pragma once

#include "db/util/dbintlist.h"
#include "regions/eval/RegnEntityEvaluator.h"
#include "regions/util/RegnIntList.h"
#include "regions/util/RegnRefCount.h"

// Ids, ascending, of the elements that have FEM region rows of either entity
// type for the region in its load/BC's stored FEM region; empty for a region
// without a load/BC.
void RegnCollectEvaluatedElems(const RegnAppRegion& region, int entityType, int otherType, RegnIntList& elems);

class RegnFaceEvaluator : public RegnEntityEvaluator {
 public:
  RegnFaceEvaluator();
  explicit RegnFaceEvaluator(int keep);
  explicit RegnFaceEvaluator(const RegnAppRegion& region);
  RegnFaceEvaluator(const RegnFaceEvaluator& other);
  RegnFaceEvaluator& operator=(const RegnFaceEvaluator& other);
  ~RegnFaceEvaluator() override;
  // Frees the solid element list and the surface node list.
  void release() override;

  // Room the caller gives for faces: 6 per boundary face of the solids'
  // meshes and one per face named directly.
  int getCount() const override;
  int getMaxNodesPerEntity() const override { return 4; }
  int hasTopologies() const override { return 1; }
  int hasGeometryIds() const override { return 1; }
  int hasSubIds() const override { return 1; }
  int hasExtraData() const override { return 1; }
  void getEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds, int* nodeCounts,
                   int* nodeIds, int* nodePositions, int* geometryIds, int* extraData, int option) override;

  // *count: capacity in (at least getCount), number of faces out. Per face:
  // topology, element, 1-based face number, node count, solid and surface (0
  // for faces named directly); the node ids and their positions in the
  // element follow each other in face order. unevaluatedOnly leaves out the
  // elements already in the load/BC's FEM region for this region; option 0
  // orders by solid, surface, topology, element and face when duplicates were
  // merged, a set option by element and face.
  // With the proximity check on, getElementFacesByProx answers.
  void getElementFaces(int unevaluatedOnly, int* count, int* topologies, int* elemIds, int* faceNumbers,
                       int* nodeCounts, int* nodeIds, int* nodePositions, int* solidIds, int* surfaceIds, int option);
  // As getElementFaces; a face of a solid's element is also taken when some
  // of its corners are associated with the solid's face and the others lie
  // on one of those corners' surfaces within the probe distance (a fraction,
  // preference 1107, of the face's mean edge length), its surface being one
  // that holds all its corners or else one near its centroid along its
  // normal (preference 1108 the largest angle).
  void getElementFacesByProx(int unevaluatedOnly, int* count, int* topologies, int* elemIds, int* faceNumbers,
                             int* nodeCounts, int* nodeIds, int* nodePositions, int* solidIds, int* surfaceIds,
                             int option);

  int getBoundaryFaceCount() const { return boundaryFaceCount_; }

 private:
  struct Output;
  void initialise();
  void addSolidElements(int solidId);
  int faceCountOf(int topology);
  void collectCandidates(const RegnIntList& excluded, bool proximity, RegnIntList& records) const;
  void facesByAssociation(const RegnIntList& excluded, Output& out);
  void facesByProximity(const RegnIntList& excluded, Output& out);
  void evaluateFaces(const char* routine, bool proximity, int unevaluatedOnly, int* count, int* topologies,
                     int* elemIds, int* faceNumbers, int* nodeCounts, int* nodeIds, int* nodePositions, int* solidIds,
                     int* surfaceIds, int option);
  void explicitFaces(const RegnIntList& excluded, Output& out) const;
  void writeFaces(const char* routine, int capacity, int option, Output& out, int* count, int* topologies, int* elemIds,
                  int* faceNumbers, int* nodeCounts, int* nodeIds, int* nodePositions, int* solidIds,
                  int* surfaceIds) const;

  int boundaryFaceCount_ = 0;
  IntList solidElems_{};
  IntList surfaceNodes_{};
  RegnPairedEntityList explicitFaces_;
  int cachedTopology_ = 0;
  int cachedFaceCount_ = 0;
};
