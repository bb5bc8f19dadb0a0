// Geometry association of curves and surfaces and unassociated boundary nodes.
#include "regions/eval/RegnGeomAssoc.h"

#include <algorithm>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnUtilities.h"
#include "utilities/message/message.h"

namespace {

// Gathers the geometry that belongs to a curve or surface as flat (type, id) pairs, and uses those
// pairs to find mesh nodes tied to something else. RegnUnassocNodes runs the search in its
// constructor: a collecting step fills a list of candidate nodes and a reference list of pairs,
// and evaluate() sorts both and keeps the nodes whose association is absent from the reference.
// For solids the candidates come from element faces that occur once, for surfaces from element
// edges. The element topology helpers supply the face and edge counts that drive those loops.
constexpr int kAssocCurveRelation = 1;
constexpr int kAssocSurfaceRelation = 2;
constexpr int kAssocHardPoint = 0;
constexpr int kAssocHardCurve = 1;
constexpr int kAssocMaxFaceNodes = 64;

// Appends a node, doubling the list's room when it is full.
void assocAddNode(RegnIntList& list, int node) {
  // Growth is by doubling with a floor of 256, so long runs of single adds seldom reserve: an
  // empty list asks for 256, a full one of 300 asks for 600.
  IntList& raw = list.getIntList();
  if (raw.count >= raw.capacity && listReserve(&raw, std::max(256, 2 * raw.capacity)) != 0)
    throw RegnBadAllocExcept(__FILE__, __LINE__, 67001002);
  list.add(node);
}

// The two adds must stay together and in this order, because sortPairs and findPair later read the
// list as consecutive (type, id) pairs.
void assocAdd(IntList* list, int type, int id) {
  listAdd(list, type);
  listAdd(list, id);
}

// Walks the hard geometry of a curve or surface: points always, curves when
// asked (and queued when a queue is given).
void assocHardGeometry(int relation, int id, IntList* list, bool curves, std::vector<int>* queue) {
  int32_t kind = 0, hardId = 0;
  unsigned char data[16];
  // The call for the next record takes neither a cursor nor an id, so the position is held outside
  // this function. Hard curves are therefore queued for the caller to walk afterwards, not walked
  // from inside this loop.
  for (int st = mDbGetFirstEntityHardGeom(relation, id, &kind, &hardId, data); st == 0;
       st = mDbGetNextEntityHardGeom(&kind, &hardId, data)) {
    // Hard geometry kinds are numbered apart from the pair types: a hard point of kind 0 is stored
    // as type 1, a hard curve of kind 1 as type 2.
    if (kind == kAssocHardPoint) {
      assocAdd(list, 1, hardId);
    } else if (kind == kAssocHardCurve && curves) {
      assocAdd(list, 2, hardId);
      if (queue) queue->push_back(hardId);
    }
  }
}

}  // namespace

int RegnGetGeomAssocToCurve(int curveId, IntList* list) {
  assocAdd(list, 2, curveId);
  std::vector<int> queue;
  assocHardGeometry(kAssocCurveRelation, curveId, list, true, &queue);
  // One level deep only: hard curves contribute their hard points, but the hard curves they may
  // carry themselves are not followed.
  for (int hard : queue) assocHardGeometry(kAssocCurveRelation, hard, list, false, nullptr);
  std::vector<int32_t> vertices;
  const int st =
      DbGeomRecordItems(mDbGetCurveReadKeyId, curveId, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 1, &vertices);
  for (int32_t v : vertices) assocAdd(list, 1, v);
  // The status comes back after pairs have already been appended, so on failure the list still
  // holds the curve and its hard geometry.
  return st;
}

int RegnGetGeomAssocToSurface(int surfaceId, IntList* list) {
  assocAdd(list, 3, surfaceId);
  std::vector<int> queue;
  assocHardGeometry(kAssocSurfaceRelation, surfaceId, list, true, &queue);
  for (int hard : queue) assocHardGeometry(kAssocCurveRelation, hard, list, false, nullptr);
  std::vector<int32_t> edges;
  int st =
      DbGeomRecordItems(mDbGetSurfaceReadKeyId, surfaceId, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 3, &edges);
  if (st != 0) return st;
  // Edge records are three words with the curve id first, so 4 edges make 12 words read at 0, 3, 6
  // and 9. The bound also drops an incomplete last record.
  for (size_t i = 0; i + 2 < edges.size(); i += 3) {
    assocAdd(list, 2, edges[i]);
    // Without a queue, the hard curves of an edge are listed but their own hard points are not
    // gathered.
    assocHardGeometry(kAssocCurveRelation, edges[i], list, true, nullptr);
  }
  int n = 0;
  if ((st = DbGetNumFaceVertices(surfaceId, &n)) != 0) return st;
  // A surface without vertices is a success, and the pairs gathered so far stand.
  if (n <= 0) return 0;
  std::vector<int> vertices;
  try {
    vertices.assign(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    // Running out of memory is turned into a message and -1, so this failure reaches callers as a
    // status like the others.
    MsgToFormC(67001003, 4, 67000000, nullptr, nullptr, 0, nullptr);
    return -1;
  }
  DbFaceVertexList request{surfaceId, n, vertices.data()};
  if ((st = DbGetFaceVertices(&request)) != 0) return st;
  for (int v : vertices) assocAdd(list, 1, v);
  return 0;
}

int LbcGetGeomAssocToCurve(int curveId, IntList* list) { return RegnGetGeomAssocToCurve(curveId, list); }
int LbcGetGeomAssocToSurface(int surfaceId, IntList* list) { return RegnGetGeomAssocToSurface(surfaceId, list); }

// A linear search, meant for short arrays; with n of 0 the array is not read, so unset entries do
// no harm.
int RegnIntArrayContains(int value, int n, const int* array) {
  for (int i = 0; i < n; ++i)
    if (array[i] == value) return 1;
  return 0;
}

namespace {

// Edge rows of a topology: stride words per edge, node positions first.
struct AssocEdgeDef {
  int order = 0;
  int count = 0;
  int stride = 4;
  int table[12 * 16] = {};
};

void assocEdgeDef(int topology, AssocEdgeDef* def) {
  int code = topology;
  RegnCheckDbStatus(DbFGetElemEdgeDef(&code, nullptr, &def->order, &def->count, def->table), "DbFGetElemEdgeDef",
                    __FILE__, __LINE__);
  // Rows are at least four words wide even for short edges: order 1 and order 2 both give stride
  // 4, order 4 gives 5. Indexing by order + 1 alone would drift off the rows.
  def->stride = std::max(4, def->order + 1);
}

}  // namespace

// Finds the corners of a face as the end positions of its edges, in the order the edges name them.
// Entries past cornerCounts[f] are left unset, so callers must go by the counts.
int RegnGetElemFaceCornerNodes(int topology, int cornerPositions[6][8], int cornerCounts[6], int* faceCount) {
  *faceCount = 0;
  for (int f = 0; f < 6; ++f) cornerCounts[f] = 0;
  AssocEdgeDef edges;
  assocEdgeDef(topology, &edges);
  int code = topology, faces = 0, edgesPerFace = 0, nodesPerFace = 0;
  int faceEdges[6 * 16] = {};
  RegnCheckDbStatus(
      DbFGetElemFaceDef(&code, nullptr, &faces, &edgesPerFace, &nodesPerFace, nullptr, faceEdges, nullptr),
      "DbFGetElemFaceDef", __FILE__, __LINE__);
  faces = std::min(faces, 6);
  const int stride = std::max(4, edgesPerFace);
  for (int f = 0; f < faces; ++f) {
    for (int k = 0; k < std::min(edgesPerFace, 4); ++k) {
      // Face entries are signed edge numbers counted from 1; the sign is dropped and 0 marks an
      // unused slot. Entry -3 selects edge row 2, which starts at word 8 when the stride is 4.
      const int e = std::abs(faceEdges[f * stride + k]);
      if (e == 0 || e > edges.count) continue;
      const int* row = edges.table + (e - 1) * edges.stride;
      for (int node : {row[0], row[edges.order]}) {
        // Neighbouring edges share a corner, so the four edges of a quadrilateral offer 8 ends and
        // leave 4 corners once repeats are dropped.
        if (cornerCounts[f] < 8 && !RegnIntArrayContains(node, cornerCounts[f], cornerPositions[f]))
          cornerPositions[f][cornerCounts[f]++] = node;
      }
    }
  }
  *faceCount = faces;
  return faces;
}

// Only the ends are kept, so mid-edge positions are left out; edges past the twelfth do not fit
// the caller's array and are cut off.
void RegnGetElemEdgeEndNodes(int topology, int endPositions[12][2], int* edgeCount) {
  AssocEdgeDef edges;
  assocEdgeDef(topology, &edges);
  *edgeCount = std::min(edges.count, 12);
  for (int e = 0; e < *edgeCount; ++e) {
    endPositions[e][0] = edges.table[e * edges.stride];
    endPositions[e][1] = edges.table[e * edges.stride + edges.order];
  }
}

RegnUnassocNodes::RegnUnassocNodes(int geometryType, int geometryId)
    : geometryType_(geometryType), geometryId_(geometryId) {
  try {
    evaluate();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the reference has to
    // be dropped here.
    removeRef();
    throw;
  }
}

RegnUnassocNodes& RegnUnassocNodes::operator=(const RegnUnassocNodes& other) {
  if (this == &other || sharesCounterWith(other)) return *this;
  // The base assignment runs while ids_ still names the old array; if dropping the old reference
  // leads to release(), copying the fields first would free the incoming array instead.
  RegnRefCount::operator=(other);
  count_ = other.count_;
  ids_ = other.ids_;
  geometryType_ = other.geometryType_;
  geometryId_ = other.geometryId_;
  return *this;
}

RegnUnassocNodes::~RegnUnassocNodes() { removeRef(); }

void RegnUnassocNodes::release() {
  count_ = 0;
  RegnFreeArray(&ids_);
}

// Clears both fields before returning, so that a later release() of this object finds nothing of
// the caller's to free.
int* RegnUnassocNodes::RegnListDetach() {
  int* ids = ids_;
  ids_ = nullptr;
  count_ = 0;
  return ids;
}

void RegnUnassocNodes::collectSolidCandidates(RegnIntList& candidates, RegnIntList& reference) {
  // The faces of the solid's elements by their node sets: a face that two
  // elements of the solid share is interior to it. Each face keeps its nodes
  // and, beside them, the same nodes sorted as its key.
  std::vector<int> faceNodes, faceKeys;
  // Offsets are stored, not iterators, because both node vectors reallocate as they grow. The same
  // offset serves both, since each face is appended to them in step.
  std::vector<std::pair<int, int>> faces;  // (first node entry, node count)
  DbElemCursor cursor;
  RegnCheckDbStatus(mDbInitElemGeomIter(&cursor, 4, geometryId_), "mDbInitElemGeomIter", __FILE__, __LINE__);
  int lastTopology = -1, faceCount = 0;
  int corners[6][8], cornerCounts[6];
  int nodes[kAssocMaxFaceNodes];
  float natural[3 * kAssocMaxFaceNodes];
  int positions[kAssocMaxFaceNodes];
  while (const DbElemRecord* rec = mDbNextElemGeom(&cursor)) {
    const int element = rec->id;
    // The face table is read again only when the topology changes from one element to the next.
    if (rec->topology != lastTopology) {
      lastTopology = rec->topology;
      RegnGetElemFaceCornerNodes(lastTopology, corners, cornerCounts, &faceCount);
    }
    for (int f = 1; f <= faceCount; ++f) {
      int n = 0;
      RegnCheckDbStatus(DbFGetAllFaceNodes(1, &element, &f, &n, nodes, natural, positions), "DbFGetAllFaceNodes",
                        __FILE__, __LINE__);
      const int first = static_cast<int>(faceNodes.size());
      faceNodes.insert(faceNodes.end(), nodes, nodes + n);
      faceKeys.insert(faceKeys.end(), nodes, nodes + n);
      // Sorting only the part just appended makes the key independent of the direction in which an
      // element lists the face: 2, 3, 7, 6 and 3, 2, 6, 7 both become 2, 3, 6, 7.
      std::sort(faceKeys.begin() + first, faceKeys.end());
      faces.emplace_back(first, n);
    }
  }
  const auto keyLess = [&faceKeys](const std::pair<int, int>& a, const std::pair<int, int>& b) {
    // The node count is compared first, so faces of different size never match and the comparison
    // stays a strict ordering, as std::sort needs.
    if (a.second != b.second) return a.second < b.second;
    return std::lexicographical_compare(faceKeys.begin() + a.first, faceKeys.begin() + a.first + a.second,
                                        faceKeys.begin() + b.first, faceKeys.begin() + b.first + b.second);
  };
  const auto keyEqual = [&keyLess](const std::pair<int, int>& a, const std::pair<int, int>& b) {
    return !keyLess(a, b) && !keyLess(b, a);
  };
  std::vector<std::pair<int, int>> byKey(faces);
  std::sort(byKey.begin(), byKey.end(), keyLess);
  std::vector<int> boundary;
  for (size_t i = 0, end = 0; i < byKey.size(); i = end) {
    // Equal keys are adjacent after the sort, so the run from i to end is one face and all its
    // repeats. A run of length 1 belongs to one element and is on the boundary; longer runs are
    // dropped whole.
    for (end = i + 1; end < byKey.size() && keyEqual(byKey[i], byKey[end]);) ++end;
    if (end - i > 1) continue;
    const auto from = faceNodes.begin() + byKey[i].first;
    boundary.insert(boundary.end(), from, from + byKey[i].second);
  }
  if (!boundary.empty() && listReserve(&candidates.getIntList(), static_cast<int32_t>(boundary.size())) != 0)
    throw RegnBadAllocExcept(__FILE__, __LINE__, 67001002);
  for (int node : boundary) candidates.add(node);
  if (candidates.getCount() == 0) return;
  std::vector<int32_t> solidFaces;
  const int st = DbGeomRecordItems(mDbGetSolidReadKeyId, geometryId_, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 3,
                                   &solidFaces);
  RegnCheckDbStatus(st, "mDbGetSolidReadKeyId", __FILE__, __LINE__);
  // Only the solid's surfaces and what belongs to them enter the reference, not the solid itself.
  // A boundary node associated with the solid, as type 4, is therefore still reported.
  for (size_t i = 0; i + 2 < solidFaces.size(); i += 3)
    RegnCheckDbStatus(RegnGetGeomAssocToSurface(solidFaces[i], &reference.getIntList()), "RegnGetGeomAssocToSurface",
                      __FILE__, __LINE__);
}

// Takes the nodes of all edges of each element, including edges that two elements share. Interior
// nodes drop out later through their association, since the reference includes the surface itself.
void RegnUnassocNodes::collectSurfaceCandidates(RegnIntList& candidates, RegnIntList& reference) {
  DbElemCursor cursor;
  RegnCheckDbStatus(mDbInitElemGeomIter(&cursor, 3, geometryId_), "mDbInitElemGeomIter", __FILE__, __LINE__);
  int lastTopology = -1, edgeCount = 0;
  int ends[12][2];
  int nodes[kAssocMaxFaceNodes];
  float natural[3 * kAssocMaxFaceNodes];
  int positions[kAssocMaxFaceNodes];
  while (const DbElemRecord* rec = mDbNextElemGeom(&cursor)) {
    const int element = rec->id;
    if (rec->topology != lastTopology) {
      lastTopology = rec->topology;
      RegnGetElemEdgeEndNodes(lastTopology, ends, &edgeCount);
    }
    for (int e = 1; e <= edgeCount; ++e) {
      int n = 0;
      RegnCheckDbStatus(DbFGetAllElemEdgeNodes(1, &element, &e, &n, nodes, natural, positions),
                        "DbFGetAllElemEdgeNodes", __FILE__, __LINE__);
      for (int k = 0; k < std::min(n, kAssocMaxFaceNodes); ++k) assocAddNode(candidates, nodes[k]);
    }
  }
  if (candidates.getCount() == 0) return;
  RegnCheckDbStatus(RegnGetGeomAssocToSurface(geometryId_, &reference.getIntList()), "RegnGetGeomAssocToSurface",
                    __FILE__, __LINE__);
}

void RegnUnassocNodes::evaluate() {
  if (geometryType_ != 3 && geometryType_ != 4) return;
  RegnIntList candidates, reference;
  if (geometryType_ == 4)
    collectSolidCandidates(candidates, reference);
  else
    collectSurfaceCandidates(candidates, reference);
  if (candidates.getCount() == 0) return;
  // Both orders are needed: findPair relies on sorted pairs, and the loop removes repeated nodes
  // by comparing neighbours, which also gives ascending ids.
  reference.sortPairs();
  candidates.sort();
  release();
  // Sized for the worst case, in which each candidate is distinct and unassociated; count_ later
  // tells how much of it is in use.
  ids_ = RegnAllocIntArray(candidates.getCount(), 1);
  int found = 0, previous = 0;
  const int* values = candidates.getItems();
  for (int i = 0; i < candidates.getCount(); ++i) {
    const int node = values[i];
    // The test on i keeps a first node from being compared with the initial value of previous.
    if (i > 0 && node == previous) continue;
    previous = node;
    int type = 0, entity = 0;
    float position[3];
    if (mDbGetNodeGeometry(node, &type, &entity, position) != 0) continue;
    // With sorted candidates 5, 5, 8 and reference pairs (2,12), (3,40), node 5 on curve 12 is
    // dropped, its repeat is skipped, and node 8 on surface 41 becomes ids_[0].
    if (reference.getCount() > 0 && reference.findPair(type, entity)) continue;
    ids_[found++] = node;
  }
  if (found > 0)
    count_ = found;
  else
    release();
}
