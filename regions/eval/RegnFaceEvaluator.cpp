// Element faces of the faces of solids and of element faces named directly.
#include "regions/eval/RegnFaceEvaluator.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/geometry/geomtopo.h"
#include "db/pref/dbpref.h"
#include "db/util/dbgeom.h"
#include "db/util/dbintlist.h"
#include "regions/eval/RegnCloseNodes.h"
#include "regions/eval/RegnGeomAssoc.h"
#include "regions/eval/RegnNodeOnGeom.h"
#include "regions/eval/RegnUniqElemFaces.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnUtilities.h"
#include "results/util/femconnect.h"
#include "results/util/femindex.h"
#include "utilities/memory/mem.h"

namespace {

// Statuses this code raises itself, through RegnCheckDbStatus, when it finds the failure without a
// failing database call to report.
constexpr int kFaceEvalStatusElemMissing = 13000021;
constexpr int kFaceEvalStatusNoSuchFace = 13000122;

// Words of a candidate record: (solid, surface, topology, element, position,
// node); in the proximity layout (solid, element, topology, surface,
// position, node).
constexpr int kFaceEvalSolid = 0, kFaceEvalSurface = 1, kFaceEvalTopology = 2, kFaceEvalElement = 3,
              kFaceEvalPosition = 4, kFaceEvalNode = 5, kFaceEvalWords = 6;
// The two layouts differ in words 1 and 3, which swap places. Solid, topology, position and node
// keep their index, so both evaluations read those through the shared constants.
constexpr int kFaceEvalProxElement = 1, kFaceEvalProxSurface = 3;

// Settings of the proximity search, read at each call.
struct FaceEvalProximity {
  // A fraction, not a percentage: the preference value 20 is stored as 0.2.
  float fraction = 0.2f;  // of the mean edge length: the probe distance
  float cosine = 0.0f;    // of the largest angle between a face's normal and its offset from the surface
  // Scales the offset length below which a centroid counts as lying on the surface, whatever the
  // direction of the offset.
  float tolerance = 0.005f;
};

// An unreadable or out-of-range percentage falls back to 20 and such an angle to 30 degrees. The
// angle is kept as its cosine, so that facesByProximity can compare it with a dot product: 30
// degrees gives about 0.866, and a larger cosine means a smaller angle.
FaceEvalProximity faceEvalProximity() {
  FaceEvalProximity p;
  float percentage = 0.0f, angle = 0.0f, tolerance = 0.0f;
  if (DbFGetRealPref(1107, &percentage) != 0 || percentage < 0.0f || percentage > 100.0f) percentage = 20.0f;
  if (DbFGetRealPref(1108, &angle) != 0 || angle < 0.0f || angle > 90.0f) angle = 30.0f;
  if (DbFGetRealPref(303, &tolerance) != 0) tolerance = 0.005f;
  p.fraction = percentage / 100.0f;
  p.cosine = static_cast<float>(std::cos(static_cast<double>(angle) * 3.14159265358979323846 / 180.0));
  p.tolerance = tolerance;
  return p;
}

void faceEvalNodeXyz(int node, float xyz[3]) {
  RegnCheckDbStatus(DbFGetNode(node, xyz), "DbFGetNode", __FILE__, __LINE__);
}

// The perimeter of the polygon through the nodes, closed, over their number.
float faceEvalMeanEdge(const int* nodes, int n) {
  float first[3], a[3], b[3];
  faceEvalNodeXyz(nodes[0], first);
  std::copy(first, first + 3, a);
  double perimeter = 0.0;
  for (int k = 0; k < n; ++k) {
    if (k + 1 < n)
      faceEvalNodeXyz(nodes[k + 1], b);
    else
      std::copy(first, first + 3, b);
    perimeter += std::sqrt(double(b[0] - a[0]) * (b[0] - a[0]) + double(b[1] - a[1]) * (b[1] - a[1]) +
                           double(b[2] - a[2]) * (b[2] - a[2]));
    std::copy(b, b + 3, a);
  }
  return static_cast<float>(perimeter / n);
}

// Centroid of the corners and unit normal of the polygon through them (the
// sum of the cross products of its edges); false when the normal has no
// length.
bool faceEvalCentroidNormal(const int* nodes, int n, float centroid[3], float normal[3]) {
  std::vector<std::array<float, 3>> xyz(static_cast<size_t>(n));
  double c[3] = {0, 0, 0}, m[3] = {0, 0, 0};
  for (int k = 0; k < n; ++k) {
    faceEvalNodeXyz(nodes[k], xyz[k].data());
    for (int i = 0; i < 3; ++i) c[i] += xyz[k][i];
  }
  for (int k = 0; k < n; ++k) {
    const std::array<float, 3>& p = xyz[k];
    const std::array<float, 3>& q = xyz[(k + 1) % n];
    // Summing over the closed polygon gives a vector along the normal whose length is twice the
    // enclosed area, also for a slightly warped face. The unit square (0,0), (1,0), (1,1), (0,1)
    // in the xy plane gives m = (0, 0, 2), hence the normal (0, 0, 1); the reverse node order
    // flips the sign.
    m[0] += double(p[1] - q[1]) * (p[2] + q[2]);
    m[1] += double(p[2] - q[2]) * (p[0] + q[0]);
    m[2] += double(p[0] - q[0]) * (p[1] + q[1]);
  }
  const double length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  for (int i = 0; i < 3; ++i) centroid[i] = static_cast<float>(c[i] / n);
  // The centroid is already set at this point, but normal is left untouched, so a caller may read
  // normal only after a true result. Written as a negation, the test also turns away a length that
  // is not a number.
  if (!(length > 0.0)) return false;
  for (int i = 0; i < 3; ++i) normal[i] = static_cast<float>(m[i] / length);
  return true;
}

// The point lies on the surface within the tolerance; its projection into
// nearest. A failing projection counts as off the surface.
bool faceEvalOnSurface(float tolerance, int surfaceId, const float point[3], float nearest[3]) {
  int flag = 0;
  return RegnPointOnSurfaceEntry(tolerance, surfaceId, 1, point, nearest, &flag) == 0 && flag == 1;
}

// A failed lookup answers false, so the element counts as lying on some other geometry.
bool faceEvalSameGeometry(int elemId, int type, int id) {
  int otherType = 0, otherId = 0;
  return mDbGetElementGeometry(elemId, &otherType, &otherId) == 0 && otherType == type && otherId == id;
}

// True when the element across face f (0-based) lies on the given geometry.
// The geometry an existing element is associated with;
// RegnInvalidElemIdExcept for a missing element.
void faceEvalElementGeometry(int elemId, int* geometryType, int* geometryId) {
  const DbElemRecord* element = nullptr;
  if (mDbGetElement(elemId, &element) != 0 || !element) throw RegnInvalidElemIdExcept(elemId, 67001011);
  RegnCheckDbStatus(mDbGetElementGeometry(elemId, geometryType, geometryId), "mDbGetElementGeometry", __FILE__,
                    __LINE__);
}

// face is a face of the element's topology (0-based).
bool faceEvalNeighborOn(int elemIndex, int face, int type, int id) {
  int neighbor = -1;
  const int local = FEMConnectLocalFace(elemIndex, face);
  // A face without a local number or without a neighbour answers false, the same as a neighbour on
  // other geometry. Callers therefore treat both the free faces of the mesh and the interfaces to
  // other solids as boundary faces.
  if (local < 0 || FEMConnectGetFaceNeighbor(elemIndex, local, &neighbor) < 0 || neighbor < 0) return false;
  return faceEvalSameGeometry(neighbor, type, id);
}

// Word 1 of a solid or surface record.
int faceEvalLabel(int (*read)(int32_t, void**), int id, const char* routine) {
  void* address = nullptr;
  // The status has to be checked before the record is read, because address is still null when the
  // read fails.
  RegnCheckDbStatus(read(id, &address), routine, __FILE__, __LINE__);
  return static_cast<const int32_t*>(address)[1];
}

// Makes room for n more items, doubling the list's room when it is full (its
// own growth is a fixed step).
void faceEvalRoomFor(IntList& list, int n) {
  const int need = list.count + n;
  // With count and capacity both 100 and n = 6, need is 106 and the list grows to 200. Doubling
  // keeps the number of reallocations low when many short records are appended; need takes over
  // when the list is empty or very small.
  if (need > list.capacity && listReserve(&list, std::max(need, 2 * list.capacity)) != 0)
    throw RegnBadAllocExcept(__FILE__, __LINE__, 67001002);
}

void faceEvalAppend(RegnIntList& list, std::initializer_list<int> values) {
  // Room is made once for the whole record, so the adds that follow find their space in place.
  // Growing may move the items, so pointers into the list should be fetched after the last append.
  faceEvalRoomFor(list.getIntList(), static_cast<int>(values.size()));
  for (int value : values) list.add(value);
}

bool faceEvalContains(const IntList& sorted, int value) {
  // The list must be ascending. An empty list is answered before its items pointer is used.
  return sorted.count > 0 && std::binary_search(sorted.items, sorted.items + sorted.count, value);
}

bool faceEvalContains(const RegnIntList& sorted, int value) {
  return sorted.getCount() > 0 && sorted.find(value) != nullptr;
}

}  // namespace

void RegnCollectEvaluatedElems(const RegnAppRegion& region, int entityType, int otherType, RegnIntList& elems) {
  // Emptied first, so a region without a load/BC gives an empty list and not what the caller's
  // list held before.
  elems.free();
  if (region.getLbcId() == 0) return;
  RegnCheckDbStatus(DbInitLbcFemRegionByLbc(region.getLbcId()), "DbInitLbcFemRegionByLbc", __FILE__, __LINE__);
  while (const DbLbcFemRegionRecord* row = DbGetNextLbcFemRegion()) {
    if (row->appRegionId != region.getRegionId()) continue;
    // Just the element id is kept, not the face, so one evaluated face is enough to leave out the
    // whole element.
    if (row->entityType == entityType || row->entityType == otherType) faceEvalAppend(elems, {row->entityId});
  }
  // An element with several rows was appended several times. Callers need the ids single and
  // ascending: collectCandidates looks them up as a sorted list, and explicitFaces walks them with
  // a cursor that moves forward only.
  elems.unique();
}

// Faces gathered by the evaluations, as parallel arrays with one entry per face. The node arrays
// run on across faces without start offsets: the nodes of face k begin after the sum of the node
// counts before it. Each addFace must therefore be followed by exactly nodeCount calls of addNode.
struct RegnFaceEvaluator::Output {
  std::vector<int> topologies, elemIds, faceNumbers, nodeCounts, solidIds, surfaceIds, nodeIds, nodePositions;

  void addFace(int topology, int elemId, int face, int nodeCount, int solidId, int surfaceId) {
    topologies.push_back(topology);
    elemIds.push_back(elemId);
    faceNumbers.push_back(face);
    nodeCounts.push_back(nodeCount);
    solidIds.push_back(solidId);
    surfaceIds.push_back(surfaceId);
  }
  void addNode(int id, int position) {
    nodeIds.push_back(id);
    nodePositions.push_back(position);
  }
  int faceCount() const { return static_cast<int>(elemIds.size()); }
  int nodeEntryCount() const { return static_cast<int>(nodeIds.size()); }
};

RegnFaceEvaluator::RegnFaceEvaluator() = default;

RegnFaceEvaluator::RegnFaceEvaluator(int keep) : RegnEntityEvaluator(keep) {}

RegnFaceEvaluator::RegnFaceEvaluator(const RegnAppRegion& region) : RegnEntityEvaluator(region) {
  // A region without entities leaves the evaluator empty, and getCount answers 0 without the
  // connectivity being built.
  if (region.getCount() == 0) return;
  try {
    initialise();
  } catch (...) {
    // The destructor of this class does not run when its constructor throws, so the reference has
    // to be given up here before the exception goes on.
    removeRef();
    throw;
  }
}

RegnFaceEvaluator::RegnFaceEvaluator(const RegnFaceEvaluator& other)
    : RegnEntityEvaluator(other),
      boundaryFaceCount_(other.boundaryFaceCount_),
      solidElems_(other.solidElems_),
      surfaceNodes_(other.surfaceNodes_),
      explicitFaces_(other.explicitFaces_),
      cachedTopology_(other.cachedTopology_),
      cachedFaceCount_(other.cachedFaceCount_) {}

RegnFaceEvaluator& RegnFaceEvaluator::operator=(const RegnFaceEvaluator& other) {
  if (this == &other) return *this;
  // Asked before the base part is assigned, since that assignment may change the counter the
  // answer depends on. Objects that share a counter already hold the same two lists, so these are
  // left alone.
  const bool shared = sharesCounterWith(other);
  RegnEntityEvaluator::operator=(other);
  if (!shared) {
    solidElems_ = other.solidElems_;
    surfaceNodes_ = other.surfaceNodes_;
  }
  // Set after the base part, so that a release during the base assignment cannot wipe the new
  // values.
  boundaryFaceCount_ = other.boundaryFaceCount_;
  explicitFaces_ = other.explicitFaces_;
  cachedTopology_ = other.cachedTopology_;
  cachedFaceCount_ = other.cachedFaceCount_;
  return *this;
}

RegnFaceEvaluator::~RegnFaceEvaluator() {
  // Done in this destructor because a virtual release would no longer reach this class from the
  // base destructor. With keep set, the reference is left in place.
  if (!keep()) removeRef();
}

void RegnFaceEvaluator::release() {
  listFree(&solidElems_);
  listFree(&surfaceNodes_);
  // Reset together with the lists, so that getCount stops asking for room for solid faces. The
  // faces named directly are held separately and still count.
  boundaryFaceCount_ = 0;
}

// With 10 boundary faces and 3 faces named directly this gives 63. evaluateFaces refuses a smaller
// capacity.
int RegnFaceEvaluator::getCount() const { return 6 * boundaryFaceCount_ + explicitFaces_.getCount(); }

void RegnFaceEvaluator::getEntities(int unevaluatedOnly, int* count, int* topologies, int* ids, int* subIds,
                                    int* nodeCounts, int* nodeIds, int* nodePositions, int* geometryIds, int* extraData,
                                    int option) {
  // In the general interface the solid ids go out as geometryIds, the surface ids as extraData and
  // the face numbers as subIds.
  getElementFaces(unevaluatedOnly, count, topologies, ids, subIds, nodeCounts, nodeIds, nodePositions, geometryIds,
                  extraData, option);
}

int RegnFaceEvaluator::faceCountOf(int topology) {
  // Remembers the last topology only, which is enough for the long runs of equal topology usual in
  // a mesh. The table is fetched again when the topology changes.
  if (topology != cachedTopology_) {
    int corners[6][8], cornerCounts[6], faces = 0;
    RegnGetElemFaceCornerNodes(topology, corners, cornerCounts, &faces);
    cachedTopology_ = topology;
    cachedFaceCount_ = faces;
  }
  return cachedFaceCount_;
}

void RegnFaceEvaluator::addSolidElements(int solidId) {
  // Ids and topologies are copied out first, so that neither the cursor nor a record pointer is in
  // use while the connectivity is queried. The connectivity must have been built before this call.
  std::vector<std::pair<int, int>> elems;
  DbElemCursor cursor;
  RegnCheckDbStatus(mDbInitElemGeomIter(&cursor, REGN_ITEM_SOLID, solidId), "mDbInitElemGeomIter", __FILE__, __LINE__);
  while (const DbElemRecord* rec = mDbNextElemGeom(&cursor)) elems.emplace_back(rec->id, rec->topology);
  for (const auto& [elemId, topology] : elems) {
    faceEvalRoomFor(solidElems_, 1);
    if (listAdd(&solidElems_, elemId) != 0) throw RegnBadAllocExcept(__FILE__, __LINE__, 67001002);
    // Faces whose neighbour is not in the same solid are counted. Two hexahedra sharing one face
    // give 5 + 5 = 10 boundary faces, which adds 60 to getCount. If the two lie in different
    // solids, the shared face counts once for each solid.
    const int faces = faceCountOf(topology);
    const int index = FEMConnectGetElemIndex(elemId);
    for (int f = 0; f < faces; ++f)
      if (!faceEvalNeighborOn(index, f, REGN_ITEM_SOLID, solidId)) ++boundaryFaceCount_;
  }
}

void RegnFaceEvaluator::initialise() {
  const float tolerance = RegnGetModelTolerance();
  // The mesh may have changed since the entity index was last built.
  FEMIndexMarkModified(0);
  // Has to precede addSolidElements, which asks for the neighbours of element faces.
  FEMConnectBuild();
  const RegnPairedEntityList solidFaces(getAppRegion(), REGN_ITEM_SOLID_FACE);
  RegnIntList nodes;
  std::vector<int32_t> faceTable;
  RegnUnassocNodes unassociated;
  int previousSolid = 0;
  for (int k = 0; k < solidFaces.getCount(); ++k) {
    const int solidId = solidFaces.getPairs()[2 * k], faceNumber = solidFaces.getPairs()[2 * k + 1];
    // Reading the face table, collecting the elements and finding the unassociated nodes are done
    // once per run of equal solid ids. This relies on the pairs of one solid following each other;
    // otherwise its elements and boundary faces would be added again.
    if (k == 0 || solidId != previousSolid) {
      previousSolid = solidId;
      faceTable.clear();
      RegnCheckDbStatus(DbGeomRecordItems(mDbGetSolidReadKeyId, solidId, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY,
                                          3, &faceTable),
                        "mDbGetSolidReadKeyId", __FILE__, __LINE__);
      addSolidElements(solidId);
      unassociated = RegnUnassocNodes(REGN_ITEM_SOLID, solidId);
    }
    // Face numbers start at 1 and the table holds three words per face, the first being the
    // surface id. Face 2 needs at least 6 words and its surface is at index 3. The check keeps the
    // next read inside the table.
    if (faceNumber < 1 || static_cast<size_t>(3 * faceNumber) > faceTable.size())
      RegnCheckDbStatus(kFaceEvalStatusNoSuchFace, "dbAddressForRead", __FILE__, __LINE__);
    const int surfaceId = faceTable[3 * static_cast<size_t>(faceNumber - 1)];
    RegnIntList geometry;
    RegnCheckDbStatus(RegnGetGeomAssocToSurface(surfaceId, &geometry.getIntList()), "RegnGetGeomAssocToSurface",
                      __FILE__, __LINE__);
    // The list holds (type, id) pairs of the geometry that belongs to the surface. A node found
    // through several of them is appended several times. Geometry whose iterator cannot be started
    // is passed over.
    for (int g = 0; g + 1 < geometry.getCount(); g += 2) {
      DbNodeCursor cursor;
      if (mDbInitNodeGeomIter(&cursor, geometry.getItems()[g], geometry.getItems()[g + 1]) != 0) continue;
      while (const DbNodeRecord* node = mDbNextNodeGeom(&cursor)) faceEvalAppend(nodes, {solidId, surfaceId, node->id});
    }
    // Nodes without a usable association are matched to the surface by distance instead; with none
    // in this solid the search is not needed.
    if (unassociated.RegnListCount() == 0) continue;
    const RegnCloseNodes close(unassociated, REGN_ITEM_SURFACE, surfaceId, tolerance, 20.0f * tolerance);
    // The message appears when fewer nodes were found than searched for, or when one deviates by
    // more than a hundredth of the tolerance, such as 0.00005 for 0.005. It does not change the
    // result: the nodes found are added below either way.
    if (close.getCount() < close.getSearchCount() || close.getMaxDeviation() > tolerance / 100.0f) {
      const int label = faceEvalLabel(mDbGetSolidReadKeyId, solidId, "mDbGetSolidReadKeyId");
      RegnIncongSolidSurfMsg(getAppRegion(), label, faceNumber, close.getCount(), tolerance, 67001006)
          .display(0, 67000000);
    }
    for (int c = 0; c < close.getCount(); ++c) faceEvalAppend(nodes, {solidId, surfaceId, close.getIds()[c]});
  }
  // Sorting brings repeated triples side by side. detach then hands the list to the member, which
  // release frees.
  nodes.sortTriples();
  nodes.detach(&surfaceNodes_);
  // collectCandidates finds elements in this list by binary search, so it must be ascending.
  // Repeated ids would do no harm there.
  if (solidElems_.count > 1) std::sort(solidElems_.items, solidElems_.items + solidElems_.count);
  RegnPairedEntityList direct(getAppRegion(), REGN_TARGET_FACE);
  if (direct.getCount() > 0) explicitFaces_ = direct;
}

void RegnFaceEvaluator::collectCandidates(const RegnIntList& excluded, bool proximity, RegnIntList& records) const {
  const int* triples = surfaceNodes_.items;
  for (int i = 0; i + 2 < surfaceNodes_.count; i += 3) {
    const int solidId = triples[i], surfaceId = triples[i + 1], nodeId = triples[i + 2];
    if (i > 0 && nodeId == triples[i - 1] && surfaceId == triples[i - 2]) continue;
    DbNodeElemWalk walk{};
    // A node whose elements cannot be iterated adds no candidates and does not stop the
    // evaluation.
    if (mDbInitNodeElemIter(&walk, nodeId) != 0) continue;
    int elemId = 0, position = 0, topology = 0;
    while (mDbNextNodeElem(&walk, &elemId, &position, &topology) == 0) {
      if (!faceEvalContains(solidElems_, elemId) || faceEvalContains(excluded, elemId)) continue;
      int type = 0, geometryId = 0;
      // solidElems_ holds the elements of every solid in the region, so the element must also
      // belong to the solid of this triple. A node on the interface of two solids thus brings in
      // the elements of its own solid only. The type needs no test, because the list was filled
      // from solids.
      if (mDbGetElementGeometry(elemId, &type, &geometryId) != 0 || geometryId != solidId) continue;
      // The layout decides what the sort below puts together. Association needs the records of one
      // element on one surface side by side; proximity needs all records of one element, whatever
      // the surface. Topology stands ahead of the element in the first layout, so the corner table
      // changes rarely.
      if (proximity)
        faceEvalAppend(records, {solidId, elemId, topology, surfaceId, position, nodeId});
      else
        faceEvalAppend(records, {solidId, surfaceId, topology, elemId, position, nodeId});
    }
  }
  records.sortSextets();
}

void RegnFaceEvaluator::facesByAssociation(const RegnIntList& excluded, Output& out) {
  FEMConnectBuild();
  RegnIntList records;
  collectCandidates(excluded, false, records);
  const int n = records.getCount() / kFaceEvalWords;
  // Fetched after the candidates are complete, because appending may move the items.
  const int* words = records.getItems();
  const auto rec = [words](int i, int word) { return words[kFaceEvalWords * i + word]; };
  int lastTopology = 0, faces = 0;
  int corners[6][8], cornerCounts[6];
  for (int first = 0, end = 0; first < n; first = end) {
    const int elemId = rec(first, kFaceEvalElement), surfaceId = rec(first, kFaceEvalSurface);
    // One group is one element on one surface. An element that touches two of the surfaces is
    // handled twice, so the same face can be added once per surface and is left to writeFaces to
    // merge.
    for (end = first + 1; end < n && rec(end, kFaceEvalElement) == elemId && rec(end, kFaceEvalSurface) == surfaceId;)
      ++end;
    int geometryType = 0, geometryId = 0;
    faceEvalElementGeometry(elemId, &geometryType, &geometryId);
    if (rec(first, kFaceEvalTopology) != lastTopology) {
      lastTopology = rec(first, kFaceEvalTopology);
      RegnGetElemFaceCornerNodes(lastTopology, corners, cornerCounts, &faces);
    }
    const int index = FEMConnectGetElemIndex(elemId);
    for (int f = 0; f < faces; ++f) {
      // A neighbour on the same geometry makes this an inner face of the solid, which cannot cover
      // one of its surfaces.
      if (faceEvalNeighborOn(index, f, geometryType, geometryId)) continue;
      int found[8];
      int matched = 0;
      // Every corner must be among the group's nodes. For corners at positions 1, 4, 3, 2 and
      // records for positions 1, 2 and 3, the search stops at position 4 with matched = 1 and the
      // face is dropped. found keeps the record of each corner, so the nodes go out in the face's
      // corner order.
      for (; matched < cornerCounts[f]; ++matched) {
        int at = first;
        while (at < end && rec(at, kFaceEvalPosition) != corners[f][matched]) ++at;
        if (at == end) break;
        found[matched] = at;
      }
      // The test for zero also keeps out a face without corners, for which the two counts would be
      // equal.
      if (matched == 0 || matched < cornerCounts[f]) continue;
      out.addFace(lastTopology, elemId, f + 1, matched, rec(first, kFaceEvalSolid), surfaceId);
      for (int c = 0; c < matched; ++c) out.addNode(rec(found[c], kFaceEvalNode), rec(found[c], kFaceEvalPosition));
    }
  }
}

void RegnFaceEvaluator::facesByProximity(const RegnIntList& excluded, Output& out) {
  const FaceEvalProximity settings = faceEvalProximity();
  FEMConnectBuild();
  RegnIntList records;
  collectCandidates(excluded, true, records);
  const int n = records.getCount() / kFaceEvalWords;
  const int* words = records.getItems();
  const auto rec = [words](int i, int word) { return words[kFaceEvalWords * i + word]; };
  int lastTopology = 0, faces = 0, byProximity = 0;
  int corners[6][8], cornerCounts[6];
  std::vector<std::pair<int, int>> pairs;
  std::vector<int> surfaces, elemNodes;
  for (int first = 0, end = 0; first < n; first = end) {
    const int elemId = rec(first, kFaceEvalProxElement);
    for (end = first + 1; end < n && rec(end, kFaceEvalProxElement) == elemId;) ++end;
    int geometryType = 0, geometryId = 0;
    faceEvalElementGeometry(elemId, &geometryType, &geometryId);
    if (rec(first, kFaceEvalTopology) != lastTopology) {
      lastTopology = rec(first, kFaceEvalTopology);
      RegnGetElemFaceCornerNodes(lastTopology, corners, cornerCounts, &faces);
    }
    const int index = FEMConnectGetElemIndex(elemId);
    // Empty marks the element's node list as not yet read. It is fetched at most once per element,
    // and only if a face has an unmatched corner.
    elemNodes.clear();
    for (int f = 0; f < faces; ++f) {
      if (faceEvalNeighborOn(index, f, geometryType, geometryId)) continue;
      const int cornerCount = cornerCounts[f];
      int nodes[8] = {}, matched = 0;
      bool isMatched[8] = {};
      pairs.clear();
      for (int k = 0; k < cornerCount; ++k) {
        for (int r = first; r < end; ++r) {
          if (rec(r, kFaceEvalPosition) != corners[f][k]) continue;
          // A corner on an edge between two surfaces has a record for each, so it gives several
          // pairs but counts once in matched. Its node is the same in each of them, and the first
          // is kept.
          pairs.emplace_back(rec(r, kFaceEvalProxSurface), k);
          if (!isMatched[k]) nodes[k] = rec(r, kFaceEvalNode);
          isMatched[k] = true;
        }
        matched += isMatched[k];
      }
      // Without an associated corner there is no surface to test the face against.
      if (matched == 0) continue;
      std::sort(pairs.begin(), pairs.end());
      surfaces.clear();
      for (const auto& pair : pairs)
        if (surfaces.empty() || surfaces.back() != pair.first) surfaces.push_back(pair.first);
      int chosen = 0;
      // Looks for one surface holding all corners by association. The pairs are sorted by surface
      // and corner, so next moves on when the expected corner appears and ignores repeats. With
      // four corners, surface 7 with 0, 1, 1, 2 ends at 3 and fails, while surface 9 with 0, 1, 2,
      // 3 reaches 4 and is chosen. Among several, the lowest id wins.
      if (matched == cornerCount) {
        for (size_t at = 0; at < pairs.size() && chosen == 0;) {
          const int surfaceId = pairs[at].first;
          int next = 0;
          for (; at < pairs.size() && pairs[at].first == surfaceId; ++at)
            if (pairs[at].second == next) ++next;
          if (next == cornerCount) chosen = surfaceId;
        }
      }
      // Negative means not computed yet; a fully matched face needs the distance only when no
      // single surface holds all its corners.
      float probe = -1.0f;
      if (matched < cornerCount) {
        if (elemNodes.empty()) {
          int count = 0;
          elemNodes.assign(DB_ELEM_MAX_NODES, 0);
          RegnCheckDbStatus(DbFGetElemNodes(elemId, &count, elemNodes.data()), "DbFGetElemNodes", __FILE__, __LINE__);
        }
        // Corner positions start at 1, hence the subtraction. The gaps must be filled before the
        // mean edge is taken, since that reads all corner nodes.
        for (int k = 0; k < cornerCount; ++k)
          if (!isMatched[k]) nodes[k] = elemNodes[static_cast<size_t>(corners[f][k] - 1)];
        probe = faceEvalMeanEdge(nodes, cornerCount) * settings.fraction;
        bool rejected = false;
        for (int k = 0; k < cornerCount && !rejected; ++k) {
          if (isMatched[k]) continue;
          float xyz[3], nearest[3];
          faceEvalNodeXyz(nodes[k], xyz);
          // An unmatched corner needs just one of the surfaces within the probe distance, and
          // different corners may use different ones. The first corner near none of them rejects
          // the face.
          rejected = std::none_of(surfaces.begin(), surfaces.end(),
                                  [&](int surfaceId) { return faceEvalOnSurface(probe, surfaceId, xyz, nearest); });
        }
        if (rejected) continue;
      }
      if (chosen == 0) {
        if (probe < 0.0f) probe = faceEvalMeanEdge(nodes, cornerCount) * settings.fraction;
        float centroid[3], normal[3];
        // A face collapsed to a line or a point has no normal to compare with and is dropped.
        if (!faceEvalCentroidNormal(nodes, cornerCount, centroid, normal)) continue;
        // Tried in ascending id order; the first surface that passes is taken, even if a later one
        // is closer.
        for (int surfaceId : surfaces) {
          float projection[3];
          if (!faceEvalOnSurface(probe, surfaceId, centroid, projection)) continue;
          const double v[3] = {projection[0] - centroid[0], projection[1] - centroid[1], projection[2] - centroid[2]};
          const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
          // An offset below half of fraction times tolerance, 0.0005 for 0.2 and 0.005, is
          // accepted without a look at its direction, which also keeps such lengths out of the
          // division. Otherwise the offset must run along the normal, to either side: with a limit
          // of 0.866 an offset 45 degrees off gives 0.707 and fails.
          if (length < 0.5 * settings.fraction * settings.tolerance ||
              std::fabs((v[0] * normal[0] + v[1] * normal[1] + v[2] * normal[2]) / length) > settings.cosine) {
            chosen = surfaceId;
            break;
          }
        }
        if (chosen == 0) continue;
        ++byProximity;
      }
      // Unlike the evaluation by association, a face gets one surface here, even if its corners
      // touch several.
      out.addFace(lastTopology, elemId, f + 1, cornerCount, rec(first, kFaceEvalSolid), chosen);
      for (int k = 0; k < cornerCount; ++k) out.addNode(nodes[k], corners[f][k]);
    }
  }
  if (byProximity > 0) RegnFaceByProximityMsg(getAppRegion(), byProximity, 67001007).display(2, 67000000);
}

void RegnFaceEvaluator::explicitFaces(const RegnIntList& excluded, Output& out) const {
  const int* pairs = explicitFaces_.getPairs();
  const int* skip = excluded.getItems();
  const int skipCount = excluded.getCount();
  int at = 0, topology = 0, previousFace = 0;
  bool skipped = false;
  int nodes[DB_ELEM_MAX_NODES], positions[DB_ELEM_MAX_NODES];
  float natural[3 * DB_ELEM_MAX_NODES];
  for (int k = 0; k < explicitFaces_.getCount(); ++k) {
    const int elemId = pairs[2 * k], face = pairs[2 * k + 1];
    // Both lists must ascend by element id, so one forward pass is enough. With skip = 5, 9 and
    // faces (5,1), (5,2), (7,1), both faces of element 5 are left out; at 7 the cursor moves to 9
    // and the face is taken. An element left out is not looked up.
    if (k == 0 || elemId != pairs[2 * k - 2]) {
      while (at < skipCount && skip[at] < elemId) ++at;
      skipped = at < skipCount && skip[at] == elemId;
      if (skipped) continue;
      const DbElemRecord* element = nullptr;
      if (mDbGetElement(elemId, &element) != 0 || !element)
        RegnCheckDbStatus(kFaceEvalStatusElemMissing, "mDbGetElement", __FILE__, __LINE__);
      topology = element->topology;
    } else if (skipped || face == previousFace) {
      continue;
    }
    // Compared only within one element, because a new element takes the first branch. The same
    // face number on the next element is therefore kept, while a repeated pair is dropped.
    previousFace = face;
    int n = 0;
    RegnCheckDbStatus(DbFGetAllFaceNodes(1, &elemId, &face, &n, nodes, natural, positions), "DbFGetAllFaceNodes",
                      __FILE__, __LINE__);
    out.addFace(topology, elemId, face, n, 0, 0);
    for (int c = 0; c < n; ++c) out.addNode(nodes[c], positions[c]);
  }
}

void RegnFaceEvaluator::writeFaces(const char* routine, int capacity, int option, Output& out, int* count,
                                   int* topologies, int* elemIds, int* faceNumbers, int* nodeCounts, int* nodeIds,
                                   int* nodePositions, int* solidIds, int* surfaceIds) const {
  const int written = out.faceCount();
  // Leaves *count at the 0 that evaluateFaces has set.
  if (written == 0) return;
  const RegnUniqElemFaces unique(written, out.nodeEntryCount(), out.topologies.data(), out.elemIds.data(),
                                 out.faceNumbers.data(), out.nodeCounts.data(), out.nodeIds.data(),
                                 out.nodePositions.data(), out.solidIds.data(), out.surfaceIds.data(), option);
  // Without duplicates and with option 0 the gathered arrays go out in the order they were found.
  // If 12 faces merge to 10, or an option is set, the output follows the order of the unique
  // records.
  const bool fromRecords = unique.getCount() != written || option != 0;
  int entries = out.nodeEntryCount();
  if (fromRecords) {
    entries = 0;
    // Merging also removes the node entries of the duplicates, so the room needed is counted again
    // from the records.
    for (int k = 0; k < unique.getCount(); ++k) entries += unique.getRecords()[k].nodeCount;
  }
  const int nodeRoom = capacity * getMaxNodesPerEntity();
  // Checked before the first write, so the caller's arrays are untouched when this throws. The
  // limit applies to the total over all faces, not to each one: a capacity of 63 gives room for
  // 252 entries.
  if (entries > nodeRoom) throw RegnArrayTooSmallExcept(routine, nodeRoom, entries, 67001014);
  if (!fromRecords) {
    std::copy(out.topologies.begin(), out.topologies.end(), topologies);
    std::copy(out.elemIds.begin(), out.elemIds.end(), elemIds);
    std::copy(out.faceNumbers.begin(), out.faceNumbers.end(), faceNumbers);
    std::copy(out.nodeCounts.begin(), out.nodeCounts.end(), nodeCounts);
    std::copy(out.solidIds.begin(), out.solidIds.end(), solidIds);
    std::copy(out.surfaceIds.begin(), out.surfaceIds.end(), surfaceIds);
    std::copy(out.nodeIds.begin(), out.nodeIds.end(), nodeIds);
    std::copy(out.nodePositions.begin(), out.nodePositions.end(), nodePositions);
    *count = written;
    return;
  }
  int node = 0;
  for (int k = 0; k < unique.getCount(); ++k) {
    const RegnUniqFaceRecord& r = unique.getRecords()[k];
    topologies[k] = r.topology;
    elemIds[k] = r.elemId;
    faceNumbers[k] = r.faceNumber;
    nodeCounts[k] = r.nodeCount;
    solidIds[k] = r.solidId;
    surfaceIds[k] = r.surfaceId;
    for (int c = 0; c < r.nodeCount; ++c, ++node) {
      // nodeStart points into the node arrays of the unique list, while node runs on through the
      // output, so the nodes are packed closely in the new face order.
      nodeIds[node] = unique.getNodeIds()[r.nodeStart + c];
      nodePositions[node] = unique.getNodePositions()[r.nodeStart + c];
    }
  }
  *count = unique.getCount();
}

void RegnFaceEvaluator::getElementFaces(int unevaluatedOnly, int* count, int* topologies, int* elemIds,
                                        int* faceNumbers, int* nodeCounts, int* nodeIds, int* nodePositions,
                                        int* solidIds, int* surfaceIds, int option) {
  int proximity = 0;
  RegnGetProxCheckFlag(&proximity);
  if (proximity) {
    getElementFacesByProx(unevaluatedOnly, count, topologies, elemIds, faceNumbers, nodeCounts, nodeIds, nodePositions,
                          solidIds, surfaceIds, option);
    return;
  }
  evaluateFaces("RegnFaceEvaluator::getElementFaces", false, unevaluatedOnly, count, topologies, elemIds, faceNumbers,
                nodeCounts, nodeIds, nodePositions, solidIds, surfaceIds, option);
}

void RegnFaceEvaluator::getElementFacesByProx(int unevaluatedOnly, int* count, int* topologies, int* elemIds,
                                              int* faceNumbers, int* nodeCounts, int* nodeIds, int* nodePositions,
                                              int* solidIds, int* surfaceIds, int option) {
  evaluateFaces("RegnFaceEvaluator::getElementFacesByProx", true, unevaluatedOnly, count, topologies, elemIds,
                faceNumbers, nodeCounts, nodeIds, nodePositions, solidIds, surfaceIds, option);
}

void RegnFaceEvaluator::evaluateFaces(const char* routine, bool proximity, int unevaluatedOnly, int* count,
                                      int* topologies, int* elemIds, int* faceNumbers, int* nodeCounts, int* nodeIds,
                                      int* nodePositions, int* solidIds, int* surfaceIds, int option) {
  // *count is both input and output, so the capacity must be read before it is zeroed. When the
  // capacity is too small, the exception leaves the caller's value as it was.
  const int capacity = *count;
  if (capacity < getCount()) throw RegnArrayTooSmallExcept(routine, capacity, getCount(), 67001014);
  *count = 0;
  if (getCount() == 0) return;
  RegnIntList excluded;
  // Otherwise excluded stays empty and no element is left out.
  if (unevaluatedOnly) RegnCollectEvaluatedElems(getAppRegion(), REGN_TARGET_FACE, 156, excluded);
  Output out;
  if (proximity)
    facesByProximity(excluded, out);
  else
    facesByAssociation(excluded, out);
  // Goes into the same Output as the faces of the solids, so that writeFaces can merge a face that
  // was found both ways.
  explicitFaces(excluded, out);
  writeFaces(routine, capacity, option, out, count, topologies, elemIds, faceNumbers, nodeCounts, nodeIds,
             nodePositions, solidIds, surfaceIds);
}
