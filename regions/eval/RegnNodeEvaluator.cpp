// Node evaluator of application regions.
#include "regions/eval/RegnNodeEvaluator.h"

#include <cstring>
#include <vector>

#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomtopo.h"
#include "db/pref/dbpref.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "pref/env/env_pref.h"
#include "regions/eval/RegnCloseNodes.h"
#include "regions/eval/RegnGeomAssoc.h"
#include "regions/eval/RegnGeomTopo.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnUtilities.h"
#include "utilities/memory/mem.h"

namespace {

// Collects the mesh nodes that belong to the geometry, elements or nodes of an application region,
// then hands them out on request. evaluate() runs at construction, sends each region item to the
// method for its kind, and gathers ids in one work list that is made unique and moved into nodes_.
// For geometry, ids pass through a RegnGeoNodeIdList, which may reject nodes that belong to a
// neighbour. When the adjacency check is on, boundary nodes associated with other geometry are
// added if they lie close enough. getNodes() only reads the stored result.
constexpr int kNodeEvalPoint = 1;
constexpr int kNodeEvalCurve = 2;
constexpr int kNodeEvalSurface = 3;
constexpr int kNodeEvalSolid = 4;
constexpr int kNodeEvalNode = 123;
constexpr int kNodeEvalElement = 124;
// Lower than the kind of any geometry, so a node found by closeness never counts as coming from
// the collected entity itself and is always put to the element test for surfaces and solids.
constexpr int kNodeEvalProximity = 0;
// Hard geometry records number their kinds from 0, one below the entity kinds above; the two sets
// must not be mixed in comparisons.
constexpr int kNodeEvalHardPoint = 0;
constexpr int kNodeEvalHardCurve = 1;
// The owner's kind in hard geometry reads is a third numbering: a curve is 1 here but 2 as an
// entity.
constexpr int kNodeEvalHardOfCurve = 1;
constexpr int kNodeEvalHardOfSurface = 2;
constexpr int kNodeEvalNoRecord = 13000213;
constexpr int kNodeEvalMaxElems = 100;
constexpr float kNodeEvalSearchFactor = 20.0f;
constexpr int kNodeEvalFoundMsg = 67001008;

// Gives a default-built collector a real list, so that target_ can be used without a null test.
RegnIntList* nodeEvalEmptyTarget() {
  static RegnIntList empty;
  return &empty;
}

// The nodes associated with geometric entity (kind, id), in their order.
void nodeEvalAddGeomNodes(int kind, int id, int sourceKind, RegnGeoNodeIdList& collector) {
  DbNodeCursor cursor;
  // An entity whose node walk cannot be started contributes no nodes, and the evaluation goes on.
  if (mDbInitNodeGeomIter(&cursor, kind, id) != 0) return;
  while (const DbNodeRecord* node = mDbNextNodeGeom(&cursor)) collector.addNode(node->id, sourceKind);
}

// The hard points and hard curves of a curve (index kind 1) or surface (2);
// hard curve ids go to curves when given.
void nodeEvalAddHardGeometry(int indexKind, int id, RegnGeoNodeIdList& collector, std::vector<int>* curves) {
  if (indexKind != kNodeEvalHardOfCurve && indexKind != kNodeEvalHardOfSurface) return;
  int32_t hardKind = 0, hardId = 0;
  unsigned char data[16];
  int st = mDbGetFirstEntityHardGeom(indexKind, id, &hardKind, &hardId, data);
  for (; st == 0; st = mDbGetNextEntityHardGeom(&hardKind, &hardId, data)) {
    if (hardKind == kNodeEvalHardCurve) {
      nodeEvalAddGeomNodes(kNodeEvalCurve, hardId, kNodeEvalCurve, collector);
      // Hard curves are noted for a walk after this one ends, because the next-record call has no
      // cursor of its own to keep two walks apart.
      if (curves) curves->push_back(hardId);
    } else if (hardKind == kNodeEvalHardPoint) {
      nodeEvalAddGeomNodes(kNodeEvalPoint, hardId, kNodeEvalPoint, collector);
    }
  }
  // Running out of records is the normal end of the walk and the one non-zero status let through;
  // any other goes to the status check.
  if (st != kNodeEvalNoRecord) RegnCheckDbStatus(st, "mDbGetNextEntityHardGeom", __FILE__, __LINE__);
}

void nodeEvalAddHardGeometryNodes(int indexKind, int id, RegnGeoNodeIdList& collector) {
  nodeEvalAddHardGeometry(indexKind, id, collector, nullptr);
}

// Words of a list of a geometry record, failures reported naming the read.
std::vector<int32_t> nodeEvalRecordItems(DbGeomReadById read, const char* readName, int id, int32_t countOffset,
                                         int32_t keyOffset, int stride) {
  std::vector<int32_t> items;
  RegnCheckDbStatus(DbGeomRecordItems(read, id, countOffset, keyOffset, stride, &items), readName, __FILE__, __LINE__);
  return items;
}

}  // namespace

// ---- RegnGeoNodeIdList ---------------------------------------------------------------

RegnGeoNodeIdList::RegnGeoNodeIdList() : target_(nodeEvalEmptyTarget()) {}

RegnGeoNodeIdList::RegnGeoNodeIdList(int kind, int geoId, RegnIntList* target)
    : kind_(kind), geoId_(geoId), target_(target) {}

// Keeps its own target and appends the other's nodes to it, so the target is never switched. With
// a common target there is nothing to copy, and adding to a list while reading it could move the
// items being read.
RegnGeoNodeIdList& RegnGeoNodeIdList::operator=(const RegnGeoNodeIdList& other) {
  if (this == &other) return *this;
  kind_ = other.kind_;
  geoId_ = other.geoId_;
  if (target_ != other.target_) {
    const int n = other.target_->getCount();
    const int* values = other.target_->getItems();
    for (int i = 0; i < n; ++i) target_->add(values[i]);
  }
  return *this;
}

void RegnGeoNodeIdList::addNode(int nodeId, int sourceKind) {
  if (acceptNode(nodeId, sourceKind)) target_->add(nodeId);
}

// Decides whether a node reached through lower geometry, or by closeness, belongs to the collected
// surface or solid. Collectors of other kinds take every node. For surface 10, a node from an edge
// curve whose elements all lie on surface 11 is refused; one element on surface 10, or on geometry
// of another type, is enough to accept it.
int RegnGeoNodeIdList::acceptNode(int nodeId, int sourceKind) const {
  if (sourceKind >= kind_ || (kind_ != kNodeEvalSurface && kind_ != kNodeEvalSolid)) return 1;
  int count = 0;
  int elements[kNodeEvalMaxElems];
  // A node that no element uses, or whose elements cannot be read, is accepted, since nothing ties
  // it to a neighbour.
  if (DbFGetElemsUsingNodes(1, &nodeId, kNodeEvalMaxElems, &count, elements) != 0 || count <= 0) return 1;
  // The reported count may exceed the buffer, so the loop is bounded by both.
  for (int i = 0; i < count && i < kNodeEvalMaxElems; ++i) {
    int type = 0, geoId = 0;
    // Elements without readable geometry have no say; if that is true of all of them, the node is
    // refused below.
    if (mDbGetElementGeometry(elements[i], &type, &geoId) != 0) continue;
    if (type != kind_ || geoId == geoId_) return 1;
  }
  return 0;
}

// ---- RegnNodeEvaluator -----------------------------------------------------------------

RegnNodeEvaluator::RegnNodeEvaluator() { evaluate(); }

RegnNodeEvaluator::RegnNodeEvaluator(int keep) : RegnEntityEvaluator(keep) { evaluate(); }

RegnNodeEvaluator::RegnNodeEvaluator(const RegnAppRegion& region) : RegnEntityEvaluator(region) {
  try {
    evaluate();
  } catch (...) {
    removeRef();
    throw;
  }
}

// Takes over the evaluated list without evaluating again; both objects then point to the same
// items.
RegnNodeEvaluator::RegnNodeEvaluator(const RegnNodeEvaluator& other)
    : RegnEntityEvaluator(other), nodes_(other.nodes_), adjacencyCheck_(other.adjacencyCheck_) {}

RegnNodeEvaluator& RegnNodeEvaluator::operator=(const RegnNodeEvaluator& other) {
  if (this == &other) return *this;
  // Done before nodes_ is replaced, so that if the base drops the old reference and calls
  // release(), it is the old items that are freed.
  RegnEntityEvaluator::operator=(other);
  adjacencyCheck_ = other.adjacencyCheck_;
  nodes_ = other.nodes_;
  return *this;
}

RegnNodeEvaluator::~RegnNodeEvaluator() {
  if (!keep()) removeRef();
}

void RegnNodeEvaluator::release() {
  MemFree(MEM_APPL_DB, nodes_.items, __FILE__, __LINE__);
  nodes_.items = nullptr;
}

void RegnNodeEvaluator::getEntities(int unevaluatedOnly, int* count, int*, int* ids, int*, int*, int*, int*, int*, int*,
                                    int) {
  getNodes(unevaluatedOnly, count, ids);
}

// Settles the flag from the first source that answers: the environment preference, then the
// database preference, then on by default. A source that answers 0 also ends the search, so the
// check can be switched off.
void RegnNodeEvaluator::readAdjacencyCheck() {
  adjacencyCheck_ = 0;
  int value = 0;
  if (EnvPrefGetLogical("fem_geo_lbc_adj_geo_check", &value) == 0) {
    adjacencyCheck_ = value;
    return;
  }
  if (DbFGetLogicalPref(1109, &value) == 0) {
    adjacencyCheck_ = value;
    return;
  }
  adjacencyCheck_ = 1;
}

void RegnNodeEvaluator::evaluate() {
  // Cleared ahead of the early return, so an evaluator of an empty region reports no nodes and
  // release() is handed a null pointer.
  std::memset(&nodes_, 0, sizeof nodes_);
  const RegnAppRegion& region = getAppRegion();
  if (region.getCount() == 0) return;
  const float tolerance = RegnGetModelTolerance();
  // The search distance is much wider than the tolerance: a model tolerance of 0.005 gives 0.1.
  const float search = kNodeEvalSearchFactor * tolerance;
  // Must come before the loop, because the curve, surface and solid methods read the flag.
  readAdjacencyCheck();
  const RegnEntityList items(region, RegnEntityList::kAllEntities, nullptr, 0);
  RegnIntList work;
  for (int i = 0; i < items.getCount(); ++i) {
    const int id = items.getIds()[i];
    switch (items.getTypes()[i]) {
      case kNodeEvalPoint:
        addPointNodes(id, work);
        break;
      case kNodeEvalCurve:
        addCurveNodes(id, tolerance, search, work);
        break;
      case kNodeEvalSurface:
        addSurfaceNodes(id, tolerance, search, work);
        break;
      case kNodeEvalSolid:
        addSolidNodes(id, tolerance, search, work);
        break;
      case kNodeEvalNode:
        work.add(id);
        break;
      case kNodeEvalElement:
        addElementNodes(id, work);
        break;
      default:
        break;
    }
  }
  // Neighbouring items and overlapping sources add the same node more than once, such as the nodes
  // of an edge between two selected surfaces, so repeats are removed once at the end.
  work.unique();
  // Moves the items out of the local list, which is about to go out of scope; from here on they
  // are release()'s to free.
  work.detach(&nodes_);
}

void RegnNodeEvaluator::addPointNodes(int pointId, RegnIntList& work) {
  RegnGeoNodeIdList collector(kNodeEvalPoint, pointId, &work);
  nodeEvalAddGeomNodes(kNodeEvalPoint, pointId, kNodeEvalPoint, collector);
}

// Source and collector have the same kind, so acceptNode lets every node through.
void RegnNodeEvaluator::addElementNodes(int elementId, RegnIntList& work) {
  RegnGeoNodeIdList collector(kNodeEvalElement, elementId, &work);
  DbElemCursor cursor;
  RegnCheckDbStatus(mDbInitElemNodeIter(&cursor, elementId), "mDbInitElemNodeIter", __FILE__, __LINE__);
  int node = 0, slot = 0, topology = 0;
  while (mDbNextElemNode(&cursor, &node, &slot, &topology) == 0) collector.addNode(node, kNodeEvalElement);
}

void RegnNodeEvaluator::addCurveNodes(int curveId, float tolerance, float search, RegnIntList& work) {
  RegnGeoNodeIdList collector(kNodeEvalCurve, curveId, &work);
  nodeEvalAddGeomNodes(kNodeEvalCurve, curveId, kNodeEvalCurve, collector);
  nodeEvalAddHardGeometryNodes(kNodeEvalHardOfCurve, curveId, collector);
  for (int32_t vertex : nodeEvalRecordItems(mDbGetCurveReadKeyId, "mDbGetCurveReadKeyId", curveId,
                                            DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 1))
    nodeEvalAddGeomNodes(kNodeEvalPoint, vertex, kNodeEvalPoint, collector);
  // The nodes tied to the curve, its hard geometry and its end points are taken in any case; only
  // the search for nearby nodes depends on the flag.
  if (adjacencyCheck_) addCurveNeighbourNodes(curveId, tolerance, search, collector);
}

void RegnNodeEvaluator::addCurveNeighbourNodes(int curveId, float tolerance, float search,
                                               RegnGeoNodeIdList& collector) {
  const RegnSurfsForEdge surfaces(curveId);
  if (surfaces.getCount() == 0) return;
  RegnIntList solidsMet;
  for (int s = 0; s < surfaces.getCount(); ++s) {
    const int surface = surfaces.getIds()[s];
    addCloseNodes(RegnUnassocNodes(kNodeEvalSurface, surface), kNodeEvalCurve, curveId, tolerance, search, collector);
    const RegnSolidsForSurf solids(surface);
    for (int k = 0; k < solids.getCount(); ++k) {
      const int solid = solids.getIds()[k];
      // Two surfaces that meet at the curve often bound the same solid. If surfaces 10 and 11 both
      // give solid 2, the second is skipped, which saves another pass over all its elements.
      if (!solidsMet.addSorted(solid)) continue;
      addCloseNodes(RegnUnassocNodes(kNodeEvalSolid, solid), kNodeEvalCurve, curveId, tolerance, search, collector);
    }
  }
}

void RegnNodeEvaluator::addSurfaceNodes(int surfaceId, float tolerance, float search, RegnIntList& work) {
  RegnGeoNodeIdList collector(kNodeEvalSurface, surfaceId, &work);
  nodeEvalAddGeomNodes(kNodeEvalSurface, surfaceId, kNodeEvalSurface, collector);
  std::vector<int> hardCurves;
  nodeEvalAddHardGeometry(kNodeEvalHardOfSurface, surfaceId, collector, &hardCurves);
  // Runs after the surface's own walk has finished; no further hard curves are collected, so this
  // goes one level deep.
  for (int curve : hardCurves) nodeEvalAddHardGeometryNodes(kNodeEvalHardOfCurve, curve, collector);
  const std::vector<int32_t> edges = nodeEvalRecordItems(mDbGetSurfaceReadKeyId, "mDbGetSurfaceReadKeyId", surfaceId,
                                                         DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 3);
  // Three words per edge, the curve id first; the other two are not used here.
  for (size_t e = 0; e + 2 < edges.size(); e += 3) {
    nodeEvalAddGeomNodes(kNodeEvalCurve, edges[e], kNodeEvalCurve, collector);
    nodeEvalAddHardGeometryNodes(kNodeEvalHardOfCurve, edges[e], collector);
  }
  const RegnFaceVertices vertices(surfaceId);
  for (int v = 0; v < vertices.getCount(); ++v)
    nodeEvalAddGeomNodes(kNodeEvalPoint, vertices.getIds()[v], kNodeEvalPoint, collector);
  if (!adjacencyCheck_) return;
  // Two sources of candidates: the surface's own mesh and, below, the mesh of each solid it
  // bounds, where boundary nodes may be tied to something other than this surface.
  addCloseNodes(RegnUnassocNodes(kNodeEvalSurface, surfaceId), kNodeEvalSurface, surfaceId, tolerance, search,
                collector);
  const RegnSolidsForSurf solids(surfaceId);
  for (int k = 0; k < solids.getCount(); ++k)
    addCloseNodes(RegnUnassocNodes(kNodeEvalSolid, solids.getIds()[k]), kNodeEvalSurface, surfaceId, tolerance, search,
                  collector);
}

void RegnNodeEvaluator::addSolidNodes(int solidId, float tolerance, float search, RegnIntList& work) {
  RegnGeoNodeIdList collector(kNodeEvalSolid, solidId, &work);
  nodeEvalAddGeomNodes(kNodeEvalSolid, solidId, kNodeEvalSolid, collector);
  const std::vector<int32_t> faces = nodeEvalRecordItems(mDbGetSolidReadKeyId, "mDbGetSolidReadKeyId", solidId,
                                                         DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 3);
  // Built once before the loop, since it depends on the solid alone and walks all its elements;
  // each face then searches the same candidates. With the check off it stays empty.
  const RegnUnassocNodes solidCandidates =
      adjacencyCheck_ ? RegnUnassocNodes(kNodeEvalSolid, solidId) : RegnUnassocNodes();
  std::vector<int> hardCurves;
  for (size_t f = 0; f + 2 < faces.size(); f += 3) {
    const int surface = faces[f];
    nodeEvalAddGeomNodes(kNodeEvalSurface, surface, kNodeEvalSurface, collector);
    if (adjacencyCheck_) {
      addCloseNodes(solidCandidates, kNodeEvalSurface, surface, tolerance, search, collector);
      addCloseNodes(RegnUnassocNodes(kNodeEvalSurface, surface), kNodeEvalSurface, surface, tolerance, search,
                    collector);
    }
    // Hard curves of all faces pile up in one vector and are walked after the loop.
    nodeEvalAddHardGeometry(kNodeEvalHardOfSurface, surface, collector, &hardCurves);
  }
  for (int curve : hardCurves) nodeEvalAddHardGeometryNodes(kNodeEvalHardOfCurve, curve, collector);
  // Edges and vertices are asked of the solid as a whole and not face by face, unlike in
  // addSurfaceNodes.
  const RegnBodyEdges edges(solidId);
  for (int e = 0; e < edges.getCount(); ++e) {
    nodeEvalAddGeomNodes(kNodeEvalCurve, edges.getIds()[e], kNodeEvalCurve, collector);
    nodeEvalAddHardGeometryNodes(kNodeEvalHardOfCurve, edges.getIds()[e], collector);
  }
  const RegnBodyVertices vertices(solidId);
  for (int v = 0; v < vertices.getCount(); ++v)
    nodeEvalAddGeomNodes(kNodeEvalPoint, vertices.getIds()[v], kNodeEvalPoint, collector);
}

// Narrows the candidates to those near the given entity and offers them to the collector, which
// may still refuse some. The warning goes by what the search found, not by what the collector
// accepted.
void RegnNodeEvaluator::addCloseNodes(const RegnUnassocNodes& candidates, int geoKind, int geoId, float tolerance,
                                      float search, RegnGeoNodeIdList& collector) {
  if (candidates.RegnListCount() == 0) return;
  const RegnCloseNodes found(candidates, geoKind, geoId, tolerance, search);
  for (int i = 0; i < found.getCount(); ++i) collector.addNode(found.getIds()[i], kNodeEvalProximity);
  warnUnassociatedNodes(found);
}

void RegnNodeEvaluator::warnUnassociatedNodes(const RegnCloseNodes& found) const {
  // Stays silent only if the search found every node it looked for and none is off by more than a
  // hundredth of the tolerance. At 0.005 the limit is 0.00005: 40 of 40 within 0.00004 is quiet,
  // while 38 of 40, or a deviation of 0.0001, brings up the message.
  if (found.getCount() >= found.getSearchCount() && found.getMaxDeviation() <= found.getTolerance() / 100.0f) return;
  const RegnUnassocNodesFndMsg message(getAppRegion(), found, kNodeEvalFoundMsg);
  message.display(0, REGN_APPL_CODE);
}

void RegnNodeEvaluator::getNodes(int unevaluatedOnly, int* count, int* nodeIds) {
  const int capacity = *count;
  // Checked against the full list even when stored nodes are to be left out, so room for all nodes
  // is always enough. On a throw *count still holds the capacity.
  if (capacity < nodes_.count)
    throw RegnArrayTooSmallExcept("RegnNodeEvaluator::getNodes", capacity, nodes_.count, 67001014);
  *count = 0;
  if (nodes_.count == 0) return;
  RegnIntList stored;
  if (unevaluatedOnly == 1) collectStoredNodes(stored);
  // The read position lives in the list itself, so without this reset a second call would start at
  // the end and return nothing.
  nodes_.position = 0;
  int written = 0;
  int32_t node = 0;
  while (listNext(&nodes_, &node)) {
    // Only the value 1 filters; any other returns all nodes. If every node is stored already, the
    // call succeeds with a count of 0.
    if (unevaluatedOnly == 1 && stored.getCount() > 0 && stored.find(node)) continue;
    nodeIds[written++] = node;
  }
  *count = written;
}

void RegnNodeEvaluator::collectStoredNodes(RegnIntList& list) const {
  list.free();
  const RegnAppRegion& region = getAppRegion();
  // A region with no load/BC has no stored rows, so the list stays empty and nothing is filtered.
  if (region.getLbcId() == 0) return;
  RegnCheckDbStatus(DbInitLbcFemRegionByLbc(region.getLbcId()), "DbInitLbcFemRegionByLbc", __FILE__, __LINE__);
  while (const DbLbcFemRegionRecord* row = DbGetNextLbcFemRegion()) {
    // Rows of other regions of the load/BC, and rows for entities other than nodes, are passed
    // over.
    if (row->entityType == kNodeEvalNode && row->appRegionId == region.getRegionId()) list.add(row->entityId);
  }
  // Puts the ids in order for the find() calls in getNodes().
  list.sort();
}

void RegnNodeEvaluator::appendNodes(RegnIntList& list) const {
  // Goes by index and not through listNext, which leaves the list's read position untouched in
  // this const method.
  for (int i = 0; i < nodes_.count; ++i) list.add(nodes_.items[i]);
}
