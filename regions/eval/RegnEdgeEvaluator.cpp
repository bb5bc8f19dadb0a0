// Element edges of the edges of surfaces and of edges named directly.
#include "regions/eval/RegnEdgeEvaluator.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbgeom.h"
#include "db/util/dbintlist.h"
#include "regions/eval/RegnCloseNodes.h"
#include "regions/eval/RegnFaceEvaluator.h"
#include "regions/eval/RegnGeomAssoc.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnUtilities.h"
#include "utilities/memory/mem.h"

namespace {

// Raised in explicitEdges both when the element lookup fails and when it succeeds but hands back
// no record.
constexpr int kEdgeEvalStatusElemMissing = 13000041;
// Raised in initialise when the region names an edge number that the surface's curve table does
// not hold.
constexpr int kEdgeEvalStatusNoSuchEdge = 13000097;

// Words of a candidate record: (surface, curve, topology, element, position,
// node).
constexpr int kEdgeEvalSurface = 0, kEdgeEvalCurve = 1, kEdgeEvalTopology = 2, kEdgeEvalElement = 3,
              kEdgeEvalPosition = 4, kEdgeEvalNode = 5, kEdgeEvalWords = 6;

// Appends, doubling the list's room when it is full (its own growth is a
// fixed step).
void edgeEvalAppend(RegnIntList& list, std::initializer_list<int> values) {
  // Room for the whole group is reserved before the first value is added, so a failed reservation
  // throws with the list unchanged and no partial triple or sextet is left in it. With capacity
  // 10, count 9 and 6 values, need is 15 and max(15, 20) reserves 20.
  IntList& raw = list.getIntList();
  const int need = raw.count + static_cast<int>(values.size());
  if (need > raw.capacity && listReserve(&raw, std::max(need, 2 * raw.capacity)) != 0)
    throw RegnBadAllocExcept(__FILE__, __LINE__, 67001002);
  for (int value : values) list.add(value);
}

// The list must be ascending, as initialise leaves surfaceElems_. The count is tested first so
// that an empty list's items pointer is not used.
bool edgeEvalContains(const IntList& sorted, int value) {
  return sorted.count > 0 && std::binary_search(sorted.items, sorted.items + sorted.count, value);
}

}  // namespace

// Builds the records in three steps: copy the parallel arrays, sort by element and edge to drop
// repeats, then sort again by geometry unless option asks for element order.
RegnUniqElemEdges::RegnUniqElemEdges(int edgeCount, const int* topologies, const int* elemIds, const int* edgeNumbers,
                                     const int* nodeIds, const int* nodePositions, const int* surfaceIds,
                                     const int* curveIds, int option)
    : ordered_(option) {
  // With no edges nothing is allocated, and ordered_ keeps the value of option instead of becoming
  // 1.
  if (edgeCount <= 0) return;
  const unsigned bytes = static_cast<unsigned>(edgeCount) * sizeof(RegnUniqEdgeRecord);
  records_ = static_cast<RegnUniqEdgeRecord*>(MEM_ALLOC(REGN_MEM_APPL, bytes));
  if (!records_) throw RegnMemAllocExcept(static_cast<int>(bytes), 67001003);
  // The node arrays are interleaved, so edge 3 takes its first node from index 6 and its second
  // from index 7.
  for (int k = 0; k < edgeCount; ++k)
    records_[k] = {elemIds[k],     edgeNumbers[k],       topologies[k],      surfaceIds[k],           curveIds[k],
                   nodeIds[2 * k], nodePositions[2 * k], nodeIds[2 * k + 1], nodePositions[2 * k + 1]};
  count_ = edgeCount;
  if (count_ > 1) {
    // Surface and curve take part only to decide which of several equal (element, edge) records
    // comes first and is therefore kept. An edge named directly has surface 0, so it wins over the
    // same edge found through surface 5.
    const auto byElementEdge = [](const RegnUniqEdgeRecord& a, const RegnUniqEdgeRecord& b) {
      return std::tie(a.elemId, a.edgeNumber, a.surfaceId, a.curveId) <
             std::tie(b.elemId, b.edgeNumber, b.surfaceId, b.curveId);
    };
    // The sort is stable so that records equal in all four keys stay in input order and the
    // survivor is predictable.
    std::stable_sort(records_, records_ + count_, byElementEdge);
    int kept = 1;
    // Compacts in place. Because equal pairs are now adjacent, comparing with the last kept record
    // is enough: (7,1), (7,2), (7,2), (8,1) becomes (7,1), (7,2), (8,1) with kept = 3.
    for (int k = 1; k < count_; ++k) {
      const RegnUniqEdgeRecord& last = records_[kept - 1];
      if (records_[k].elemId == last.elemId && records_[k].edgeNumber == last.edgeNumber) continue;
      records_[kept++] = records_[k];
    }
    count_ = kept;
  }
  // The element order was needed for removing repeats; without the option the survivors go back to
  // geometry order.
  if (option == 0 && count_ > 1) {
    const auto byGeometry = [](const RegnUniqEdgeRecord& a, const RegnUniqEdgeRecord& b) {
      return std::tie(a.surfaceId, a.curveId, a.topology, a.elemId, a.edgeNumber) <
             std::tie(b.surfaceId, b.curveId, b.topology, b.elemId, b.edgeNumber);
    };
    std::sort(records_, records_ + count_, byGeometry);
  }
  ordered_ = 1;
}

// Makes a deep copy, since each object frees its own records. An empty source leaves records_
// null.
RegnUniqElemEdges::RegnUniqElemEdges(const RegnUniqElemEdges& other) : ordered_(other.ordered_) {
  if (other.count_ == 0) return;
  const unsigned bytes = static_cast<unsigned>(other.count_) * sizeof(RegnUniqEdgeRecord);
  records_ = static_cast<RegnUniqEdgeRecord*>(MEM_ALLOC(REGN_MEM_APPL, bytes));
  if (!records_) throw RegnMemAllocExcept(static_cast<int>(bytes), 67001003);
  std::memcpy(records_, other.records_, bytes);
  count_ = other.count_;
}

RegnUniqElemEdges::~RegnUniqElemEdges() { release(); }

// Resets the pointer and the count, so that a later call, such as the one from the destructor,
// finds nothing to free.
void RegnUniqElemEdges::release() {
  if (records_) MEM_FREE(REGN_MEM_APPL, records_);
  records_ = nullptr;
  count_ = 0;
}

// Collects the edges as parallel arrays in the layout getElementEdges hands out. The k-th edge has
// one entry in the first five vectors and two, at 2k and 2k + 1, in the node vectors, so entries
// must go in through addEdge to stay in step.
struct RegnEdgeEvaluator::Output {
  std::vector<int> topologies, elemIds, edgeNumbers, surfaceIds, curveIds, nodeIds, nodePositions;

  void addEdge(int topology, int elemId, int edge, int surfaceId, int curveId, int firstNode, int firstPosition,
               int secondNode, int secondPosition) {
    topologies.push_back(topology);
    elemIds.push_back(elemId);
    edgeNumbers.push_back(edge);
    surfaceIds.push_back(surfaceId);
    curveIds.push_back(curveId);
    nodeIds.insert(nodeIds.end(), {firstNode, secondNode});
    nodePositions.insert(nodePositions.end(), {firstPosition, secondPosition});
  }
  int edgeCount() const { return static_cast<int>(elemIds.size()); }
};

RegnEdgeEvaluator::RegnEdgeEvaluator() = default;

RegnEdgeEvaluator::RegnEdgeEvaluator(int keep) : RegnEntityEvaluator(keep) {}

RegnEdgeEvaluator::RegnEdgeEvaluator(const RegnAppRegion& region) : RegnEntityEvaluator(region) {
  if (region.getCount() == 0) return;
  // The destructor does not run when a constructor throws, so the reference is dropped here. This
  // also covers a failure after the lists were already detached into the members.
  try {
    initialise();
  } catch (...) {
    removeRef();
    throw;
  }
}

// The two lists are copied as plain structs, so both objects point at the same arrays. The counter
// shared through the base class decides when they are freed.
RegnEdgeEvaluator::RegnEdgeEvaluator(const RegnEdgeEvaluator& other)
    : RegnEntityEvaluator(other),
      curveNodes_(other.curveNodes_),
      surfaceElems_(other.surfaceElems_),
      explicitEdges_(other.explicitEdges_) {}

RegnEdgeEvaluator& RegnEdgeEvaluator::operator=(const RegnEdgeEvaluator& other) {
  if (this == &other) return *this;
  // Must be asked before the base assignment, which changes the counter this object refers to. If
  // the counter was already shared, the two lists are the same arrays and need no copying.
  const bool shared = sharesCounterWith(other);
  RegnEntityEvaluator::operator=(other);
  if (!shared) {
    curveNodes_ = other.curveNodes_;
    surfaceElems_ = other.surfaceElems_;
  }
  explicitEdges_ = other.explicitEdges_;
  return *this;
}

RegnEdgeEvaluator::~RegnEdgeEvaluator() {
  // The reference is dropped here rather than in a base destructor, because a virtual call made
  // from a base destructor would no longer reach this class's release.
  if (!keep()) removeRef();
}

// explicitEdges_ is not touched here: it is an object with its own storage, not part of the shared
// lists.
void RegnEdgeEvaluator::release() {
  listFree(&curveNodes_);
  listFree(&surfaceElems_);
}

// This is the capacity getElementEdges demands, not the number of edges it will write. 10 surface
// elements and 3 named edges give 43, however few of them lie on the named curves.
int RegnEdgeEvaluator::getCount() const { return 4 * surfaceElems_.count + explicitEdges_.getCount(); }

void RegnEdgeEvaluator::getEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds,
                                    int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds, int* extraData,
                                    int option) {
  getElementEdges(unevaluatedOnly, count, topologies, ids, subIds, nodeCounts, nodeIds, nodePositions, geometryIds,
                  extraData, option);
}

// Prepares what getElementEdges later works from: (surface, curve, node) triples for the named
// surface edges, the ids of the elements on those surfaces, and the edges named directly. No
// element edges are formed yet.
void RegnEdgeEvaluator::initialise() {
  const float tolerance = RegnGetModelTolerance();
  const RegnPairedEntityList surfaceEdges(getAppRegion(), REGN_ITEM_SURFACE_EDGE);
  RegnIntList nodes, elems;
  std::vector<int32_t> edgeTable;
  RegnUnassocNodes unassociated;
  int previousSurface = 0, surfaceLabel = 0;
  for (int k = 0; k < surfaceEdges.getCount(); ++k) {
    const int surfaceId = surfaceEdges.getPairs()[2 * k], edgeNumber = surfaceEdges.getPairs()[2 * k + 1];
    // The curve table, elements, label and unassociated nodes belong to the surface and are loaded
    // once for consecutive pairs with the same surface id.
    if (k == 0 || surfaceId != previousSurface) {
      previousSurface = surfaceId;
      edgeTable.clear();
      RegnCheckDbStatus(DbGeomRecordItems(mDbGetSurfaceReadKeyId, surfaceId, DB_SURFACE_CURVES_COUNT,
                                          DB_SURFACE_CURVES_KEY, 3, &edgeTable),
                        "mDbGetSurfaceReadKeyId", __FILE__, __LINE__);
      DbElemCursor cursor;
      RegnCheckDbStatus(mDbInitElemGeomIter(&cursor, REGN_ITEM_SURFACE, surfaceId), "mDbInitElemGeomIter", __FILE__,
                        __LINE__);
      while (const DbElemRecord* rec = mDbNextElemGeom(&cursor)) edgeEvalAppend(elems, {rec->id});
      void* record = nullptr;
      RegnCheckDbStatus(mDbGetSurfaceReadKeyId(surfaceId, &record), "mDbGetSurfaceReadKeyId", __FILE__, __LINE__);
      surfaceLabel = static_cast<const int32_t*>(record)[1];
      unassociated = RegnUnassocNodes(REGN_ITEM_SURFACE, surfaceId);
    }
    // The table has three words per edge. With 12 words, edge 4 passes and edge 5 needs 15 and is
    // refused. The test for less than 1 is needed because edge 0 would pass the size test and then
    // index before the start.
    if (edgeNumber < 1 || static_cast<size_t>(3 * edgeNumber) > edgeTable.size())
      RegnCheckDbStatus(kEdgeEvalStatusNoSuchEdge, "dbAddressForRead", __FILE__, __LINE__);
    const int curveId = edgeTable[3 * static_cast<size_t>(edgeNumber - 1)];
    // Holds (type, id) pairs of the geometry belonging to the curve. Its vertices matter because a
    // node associated with an end point is not found through the curve itself, and the element
    // edge at that end would be lost.
    RegnIntList geometry;
    RegnCheckDbStatus(LbcGetGeomAssocToCurve(curveId, &geometry.getIntList()), "LbcGetGeomAssocToCurve", __FILE__,
                      __LINE__);
    for (int g = 0; g + 1 < geometry.getCount(); g += 2) {
      DbNodeCursor cursor;
      // Geometry whose node iteration cannot be started is passed over and does not stop the
      // evaluation.
      if (mDbInitNodeGeomIter(&cursor, geometry.getItems()[g], geometry.getItems()[g + 1]) != 0) continue;
      while (const DbNodeRecord* node = mDbNextNodeGeom(&cursor)) edgeEvalAppend(nodes, {surfaceId, curveId, node->id});
    }
    // From here on, nodes without an association are matched by distance; without such nodes the
    // curve is finished.
    if (unassociated.RegnListCount() == 0) continue;
    // A tolerance of 0.01 accepts nodes up to 0.01 from the curve and counts candidates up to 0.2.
    const RegnCloseNodes close(unassociated, REGN_ITEM_CURVE, curveId, tolerance, 20.0f * tolerance);
    // Warns when some nodes near the curve were not accepted, or when an accepted one is off by
    // more than a hundredth of the tolerance. The accepted nodes are added below in either case.
    if (close.getCount() < close.getSearchCount() || close.getMaxDeviation() > tolerance / 100.0f)
      RegnIncongSurfCurveMsg(getAppRegion(), surfaceLabel, edgeNumber, close.getCount(), tolerance, 67001006)
          .display(0, 67000000);
    for (int c = 0; c < close.getCount(); ++c) edgeEvalAppend(nodes, {surfaceId, curveId, close.getIds()[c]});
  }
  // Sorting brings equal triples together for collectCandidates, and the ascending element list is
  // what edgeEvalContains needs for its binary search.
  nodes.sortTriples();
  elems.sort();
  // Ownership passes to the members here, and from then on release frees the arrays.
  nodes.detach(&curveNodes_);
  elems.detach(&surfaceElems_);
  RegnPairedEntityList direct(getAppRegion(), REGN_TARGET_EDGE);
  if (direct.getCount() > 0) explicitEdges_ = direct;
}

// Turns each curve node into one record for every element that uses it, lies on the same surface
// and is not excluded. edgesByAssociation then pairs these records into edges.
void RegnEdgeEvaluator::collectCandidates(const RegnIntList& excluded, RegnIntList& records) const {
  const int* triples = curveNodes_.items;
  for (int i = 0; i + 2 < curveNodes_.count; i += 3) {
    const int surfaceId = triples[i], curveId = triples[i + 1], nodeId = triples[i + 2];
    if (i > 0 && nodeId == triples[i - 1] && curveId == triples[i - 2]) continue;
    DbNodeElemWalk walk{};
    if (mDbInitNodeElemIter(&walk, nodeId) != 0) continue;
    int elemId = 0, position = 0, topology = 0;
    while (mDbNextNodeElem(&walk, &elemId, &position, &topology) == 0) {
      // The cheap lookup in the sorted list comes before the geometry query, so elements away from
      // the named surfaces cost no further database call.
      if (!edgeEvalContains(surfaceElems_, elemId)) continue;
      if (excluded.getCount() > 0 && excluded.find(elemId)) continue;
      int type = 0, geometryId = 0;
      // Where two named surfaces share a curve, its nodes lead to elements of both. Comparing with
      // the triple's surface keeps an element of surface 2 from being recorded under surface 1.
      if (mDbGetElementGeometry(elemId, &type, &geometryId) != 0 || geometryId != surfaceId) continue;
      edgeEvalAppend(records, {surfaceId, curveId, topology, elemId, position, nodeId});
    }
  }
  // The order is surface, curve, topology, element, position, node, so the nodes of one element on
  // one curve become neighbours with the lowest position first.
  records.sortSextets();
}

void RegnEdgeEvaluator::edgesByAssociation(const RegnIntList& excluded, Output& out) const {
  RegnIntList records;
  collectCandidates(excluded, records);
  const int n = records.getCount() / kEdgeEvalWords;
  const int* words = records.getItems();
  const auto rec = [words](int i, int word) { return words[kEdgeEvalWords * i + word]; };
  int lastTopology = 0, edges = 0;
  int ends[12][2];
  // Each pass handles the run of records that share an element and a curve. The first record is
  // the anchor, and end becomes the start of the next run.
  for (int anchor = 0, end = 0; anchor < n; anchor = end) {
    const int elemId = rec(anchor, kEdgeEvalElement), curveId = rec(anchor, kEdgeEvalCurve);
    for (end = anchor + 1; end < n && rec(end, kEdgeEvalElement) == elemId && rec(end, kEdgeEvalCurve) == curveId;)
      ++end;
    // Runs with the same topology follow one another within a curve, so the end node table is
    // fetched again only when the topology changes.
    if (rec(anchor, kEdgeEvalTopology) != lastTopology) {
      lastTopology = rec(anchor, kEdgeEvalTopology);
      RegnGetElemEdgeEndNodes(lastTopology, ends, &edges);
    }
    const int position = rec(anchor, kEdgeEvalPosition);
    // An element edge is taken when the anchor is one of its ends and the other end is also in the
    // run. With positions 1 and 2 in the run, an edge with ends 1 and 2 is added, while one with
    // ends 4 and 1 is not because position 4 is absent.
    for (int e = 0; e < edges; ++e) {
      int other = 0;
      if (position == ends[e][0])
        other = ends[e][1];
      else if (position == ends[e][1])
        other = ends[e][0];
      else
        continue;
      int at = anchor + 1;
      while (at < end && rec(at, kEdgeEvalPosition) != other) ++at;
      if (at == end) continue;
      // The loop index is 0-based and edge numbers are 1-based, hence e + 1.
      out.addEdge(lastTopology, elemId, e + 1, rec(anchor, kEdgeEvalSurface), curveId, rec(anchor, kEdgeEvalNode),
                  position, rec(at, kEdgeEvalNode), other);
    }
  }
}

// Walks the named pairs and the excluded ids side by side. Both must be ascending by element,
// since the position in the excluded list only moves forward.
void RegnEdgeEvaluator::explicitEdges(const RegnIntList& excluded, Output& out) const {
  const int* pairs = explicitEdges_.getPairs();
  const int* skip = excluded.getItems();
  const int skipCount = excluded.getCount();
  int at = 0, topology = 0, previousEdge = 0;
  bool skipped = false;
  int nodes[DB_ELEM_MAX_NODES], positions[DB_ELEM_MAX_NODES];
  float natural[3 * DB_ELEM_MAX_NODES];
  for (int k = 0; k < explicitEdges_.getCount(); ++k) {
    const int elemId = pairs[2 * k], edge = pairs[2 * k + 1];
    // The lookup and the exclusion test are done once per element; skipped and topology then hold
    // for its further edges.
    if (k == 0 || elemId != pairs[2 * k - 2]) {
      while (at < skipCount && skip[at] < elemId) ++at;
      skipped = at < skipCount && skip[at] == elemId;
      if (skipped) continue;
      const DbElemRecord* element = nullptr;
      if (mDbGetElement(elemId, &element) != 0 || !element)
        RegnCheckDbStatus(kEdgeEvalStatusElemMissing, "mDbGetElement", __FILE__, __LINE__);
      topology = element->topology;
    } else if (skipped || edge == previousEdge) {
      continue;
    }
    previousEdge = edge;
    int n = 0;
    RegnCheckDbStatus(DbFGetAllElemEdgeNodes(1, &elemId, &edge, &n, nodes, natural, positions),
                      "DbFGetAllElemEdgeNodes", __FILE__, __LINE__);
    // An edge that yields fewer than two nodes cannot fill a record and is left out.
    if (n < 2) continue;
    out.addEdge(topology, elemId, edge, 0, 0, nodes[0], positions[0], nodes[1], positions[1]);
  }
}

void RegnEdgeEvaluator::getElementEdges(int unevaluatedOnly, int* count, int* topologies, int* elemIds,
                                        int* edgeNumbers, int* nodeCounts, int* nodeIds, int* nodePositions,
                                        int* surfaceIds, int* curveIds, int option) {
  const int capacity = *count;
  // Checked against the upper count before anything is written, so on this exception the caller's
  // *count still holds the capacity.
  if (capacity < getCount())
    throw RegnArrayTooSmallExcept("RegnEdgeEvaluator::getElementEdges", capacity, getCount(), 67001014);
  *count = 0;
  if (getCount() == 0) return;
  RegnIntList excluded;
  if (unevaluatedOnly) RegnCollectEvaluatedElems(getAppRegion(), REGN_TARGET_EDGE, 157, excluded);
  Output out;
  edgesByAssociation(excluded, out);
  const int fromSurfaces = out.edgeCount();
  explicitEdges(excluded, out);
  const int written = out.edgeCount();
  // Repeats between the two kinds are possible only when both delivered edges. 10 from surfaces
  // and 12 in total lead to a merge; 10 and 10 do not unless the option is set.
  const bool merge = (option != 0 && written > 0) || (fromSurfaces > 0 && written > fromSurfaces);
  if (merge) {
    const RegnUniqElemEdges unique(written, out.topologies.data(), out.elemIds.data(), out.edgeNumbers.data(),
                                   out.nodeIds.data(), out.nodePositions.data(), out.surfaceIds.data(),
                                   out.curveIds.data(), option);
    // With option 0 the merged records are used only if a repeat was dropped.
    if (unique.getCount() != written || option != 0) {
      for (int k = 0; k < unique.getCount(); ++k) {
        const RegnUniqEdgeRecord& r = unique.getRecords()[k];
        topologies[k] = r.topology;
        elemIds[k] = r.elemId;
        edgeNumbers[k] = r.edgeNumber;
        nodeCounts[k] = 2;
        surfaceIds[k] = r.surfaceId;
        curveIds[k] = r.curveId;
        nodeIds[2 * k] = r.firstNode;
        nodePositions[2 * k] = r.firstPosition;
        nodeIds[2 * k + 1] = r.secondNode;
        nodePositions[2 * k + 1] = r.secondPosition;
      }
      *count = unique.getCount();
      return;
    }
  }
  // Without merged records the edges go out as collected: those from surfaces first, then those
  // named directly.
  std::copy(out.topologies.begin(), out.topologies.end(), topologies);
  std::copy(out.elemIds.begin(), out.elemIds.end(), elemIds);
  std::copy(out.edgeNumbers.begin(), out.edgeNumbers.end(), edgeNumbers);
  std::fill(nodeCounts, nodeCounts + written, 2);
  std::copy(out.surfaceIds.begin(), out.surfaceIds.end(), surfaceIds);
  std::copy(out.curveIds.begin(), out.curveIds.end(), curveIds);
  std::copy(out.nodeIds.begin(), out.nodeIds.end(), nodeIds);
  std::copy(out.nodePositions.begin(), out.nodePositions.end(), nodePositions);
  *count = written;
}
