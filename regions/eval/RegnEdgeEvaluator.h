// Evaluator of regions whose target is element edges: the element edges along
// the named edges of surfaces (through the association of nodes with each
// edge's curve and its vertices) and the element edges the region names
// directly, made unique per (element, edge).
#pragma once

#include "db/util/dbintlist.h"
#include "regions/eval/RegnEntityEvaluator.h"
#include "regions/util/RegnIntList.h"
#include "regions/util/RegnRefCount.h"

// One element edge: element, edge number, topology, surface and curve (0 for
// edges named directly), its two nodes and their positions in the element.
struct RegnUniqEdgeRecord {
  int elemId;
  int edgeNumber;
  int topology;
  int surfaceId;
  int curveId;
  int firstNode;
  int firstPosition;
  int secondNode;
  int secondPosition;
};

// The element edges of one evaluation made unique per (element, edge): of
// equal ones the lowest surface, then curve, is kept; output order by
// surface, curve, topology, element and edge, or (option set) by element and
// edge.
class RegnUniqElemEdges {
 public:
  RegnUniqElemEdges() = default;
  // Two node entries per edge, at 2k and 2k + 1. RegnMemAllocExcept
  // (67001003) without memory.
  RegnUniqElemEdges(int edgeCount, const int* topologies, const int* elemIds, const int* edgeNumbers,
                    const int* nodeIds, const int* nodePositions, const int* surfaceIds, const int* curveIds,
                    int option);
  RegnUniqElemEdges(const RegnUniqElemEdges& other);
  RegnUniqElemEdges& operator=(const RegnUniqElemEdges&) = delete;
  virtual ~RegnUniqElemEdges();
  virtual void release();

  int getCount() const { return count_; }
  const RegnUniqEdgeRecord* getRecords() const { return records_; }
  int isOrdered() const { return ordered_; }

 private:
  int count_ = 0;
  RegnUniqEdgeRecord* records_ = nullptr;
  int ordered_ = 0;
};

class RegnEdgeEvaluator : public RegnEntityEvaluator {
 public:
  RegnEdgeEvaluator();
  explicit RegnEdgeEvaluator(int keep);
  explicit RegnEdgeEvaluator(const RegnAppRegion& region);
  RegnEdgeEvaluator(const RegnEdgeEvaluator& other);
  RegnEdgeEvaluator& operator=(const RegnEdgeEvaluator& other);
  ~RegnEdgeEvaluator() override;
  // Frees the curve node list and the surface element list.
  void release() override;

  // 4 per element of the surfaces and one per edge named directly.
  int getCount() const override;
  int getMaxNodesPerEntity() const override { return 2; }
  int hasTopologies() const override { return 1; }
  int hasGeometryIds() const override { return 1; }
  int hasSubIds() const override { return 1; }
  int hasExtraData() const override { return 1; }
  void getEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds, int* nodeCounts,
                   int* nodeIds, int* nodePositions, int* geometryIds, int* extraData, int option) override;

  // *count: capacity in (at least getCount), number of edges out. Per edge:
  // topology, element, 1-based edge number, node count 2, surface and curve
  // (0 for edges named directly); its two nodes and their positions at 2k
  // and 2k + 1. unevaluatedOnly leaves out the elements already in the
  // load/BC's FEM region for this region. The edges are merged (and ordered
  // by surface, curve, topology, element and edge) when the region names
  // both kinds, or always with the option set (then by element and edge).
  void getElementEdges(int unevaluatedOnly, int* count, int* topologies, int* elemIds, int* edgeNumbers,
                       int* nodeCounts, int* nodeIds, int* nodePositions, int* surfaceIds, int* curveIds, int option);

 private:
  struct Output;
  void initialise();
  void collectCandidates(const RegnIntList& excluded, RegnIntList& records) const;
  void edgesByAssociation(const RegnIntList& excluded, Output& out) const;
  void explicitEdges(const RegnIntList& excluded, Output& out) const;

  IntList curveNodes_{};
  IntList surfaceElems_{};
  RegnPairedEntityList explicitEdges_;
};
