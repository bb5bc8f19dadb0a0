// Geometric topology converter: vertex -> curve -> face -> body, each level
// adding the position of the entity on its parent.
#include "lp/main/lptopoconv.h"

#include <cstring>
#include <new>
#include <vector>

#include "db/geometry/geomtopo.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/main/lpgeomrec.h"
#include "lp/main/lppick.h"
#include "sgm/sgmface.h"

namespace {

// Turns a pick record holding a negated database id into one that names a labelled entity,
// climbing to parents until a label is found. At each level the entity's own label is tried first;
// otherwise its parents are listed, its place on a parent is added to the record, and the parent
// is converted in the same way. The climb ends at the solid, so a vertex gains at most three
// positions, which is what context holds. The record is edited in place and put back whenever a
// branch fails.
constexpr int lpTopoNoLabel = -1;

// Moves the positions one place outward and puts the new one first.
void lpTopoPush(LpPickRecord* r, int position, int parentId, int subclass) {
  // Shifted from the back so that no word is overwritten before it is copied. End 2 of edge 3 on
  // face 1 of a solid builds up as 2,0,0, then 3,2,0, then 1,3,2.
  r->context[2] = r->context[1];
  r->context[1] = r->context[0];
  r->context[0] = position;
  // Stored negated because lpTopoConvert negates it again to get the database id.
  r->parseSubclassId = -parentId;
  r->parseSubclass = subclass;
}

// Label of a curve named by the hard-geometry index entry of (kind, id):
// 0 and the label (-1 for none), or a status.
int lpTopoHardCurveLabel(int kind, int id, int* label) {
  *label = lpTopoNoLabel;
  int32_t first = 0, second = 0;
  // A failed index lookup counts as having no label, not as an error, so the climb through the
  // parents can still go on.
  if (mDbGetFirstHardGeomEntity(kind, id, &first, &second) != 0 || first != 1) return 0;
  void* address = nullptr;
  if (const int st = mDbGetCurveReadKeyId(second, &address)) return st;
  // The label is the four bytes at offset 4 of the curve's stored data; memcpy reads them without
  // relying on the address being aligned for int.
  std::memcpy(label, static_cast<const char*>(address) + 4, 4);
  return 0;
}

// Last 1-based place of id in ids, 0 when absent.
int lpTopoLastPlace(const std::vector<int>& ids, int n, int id) {
  // The vector may be longer than n, since callers keep the query's other arrays in the same
  // block; n keeps those out of the search.
  int place = 0;
  for (int i = 0; i < n; ++i)
    if (ids[static_cast<size_t>(i)] == id) place = i + 1;
  return place;
}

// Declared ahead because the climb is recursive: each level goes through lpTopoThroughParents back
// to this dispatcher.
int lpTopoConvert(LpPickRecord* r);

// Tries each parent in turn: position(parent) gives the place of the entity
// on it (or a status); a failed conversion restores the record.
template <class Position>
int lpTopoThroughParents(LpPickRecord* r, const std::vector<int>& parents, int subclass, Position position) {
  // A failed branch may have added several levels, so the whole record is kept rather than undoing
  // one step.
  const LpPickRecord kept = *r;
  int last = 0;
  for (int parent : parents) {
    int place = 0;
    // A failure to find the place ends the search at once, whereas a parent that cannot be
    // converted only leads to the next one. If none succeeds, the last parent's status is
    // returned.
    if (const int st = position(parent, &place)) return st;
    lpTopoPush(r, place, parent, subclass);
    last = lpTopoConvert(r);
    if (last == 0) return 0;
    *r = kept;
  }
  return last;
}

// Word 0 of the record passes the id in and word 1 brings the label back, with -1 for none.
int lpTopoVertex(LpPickRecord* r, int t) {
  int record[LP_POINT_RECORD_WORDS] = {t};
  if (const int st = LpGetPointRecord(record)) return st;
  if (record[1] != lpTopoNoLabel) {
    r->parseSubclassId = record[1];
    return 0;
  }
  int label = 0;
  if (const int st = lpTopoHardCurveLabel(0, t, &label)) return st;
  if (label != lpTopoNoLabel) {
    // The record now names the curve itself, so the class changes too and no position is added.
    r->parseSubclassId = label;
    r->parseSubclass = LP_GEO_CURVE;
    return 0;
  }
  int count = 0;
  if (const int st = DbCountCurvesForVertex(t, &count)) return st;
  // Must be refused here: with an empty list lpTopoThroughParents would return 0 and leave the
  // negated id in the record.
  if (count <= 0) return LP_STS_TOPO_VERTEX_UNUSED;
  std::vector<int> curves;
  try {
    curves.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return LP_STS_TOPO_VERTEX_NO_MEMORY;
  }
  if (const int st = DbGetCurvesForVertex(t, count, curves.data())) return st;
  // The second end is tested first, so a closed curve with t at both ends gives place 2.
  return lpTopoThroughParents(r, curves, LP_GEO_CURVE, [t](int curve, int* place) {
    int words[3] = {curve, 0, 0};
    if (const int st = LpGetCurveVertexIds(words)) return st;
    *place = words[2] == t ? 2 : words[1] == t ? 1 : 0;
    return *place == 0 ? LP_STS_TOPO_VERTEX_NOT_ON_CURVE : 0;
  });
}

int lpTopoEdge(LpPickRecord* r, int t) {
  int record[LP_CURVE_RECORD_WORDS] = {t};
  if (const int st = LpGetCurveRecord(record)) return st;
  if (record[1] != lpTopoNoLabel) {
    r->parseSubclassId = record[1];
    return 0;
  }
  int label = 0;
  if (const int st = lpTopoHardCurveLabel(1, t, &label)) return st;
  if (label != lpTopoNoLabel) {
    // Unlike the vertex case, the class stays as it is because the record already names a curve.
    r->parseSubclassId = label;
    return 0;
  }
  int count = 0;
  if (const int st = DbCountSurfacesForEdge(t, &count)) return st;
  if (count <= 0) return LP_STS_TOPO_EDGE_UNUSED;
  std::vector<int> surfaces;
  try {
    surfaces.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return LP_STS_TOPO_EDGE_NO_MEMORY;
  }
  if (const int st = DbGetSurfacesForEdge(t, count, surfaces.data())) return st;
  return lpTopoThroughParents(r, surfaces, LP_GEO_SURFACE, [t](int surface, int* place) {
    int edges = 0;
    if (const int st = SgmDbGetNumEdgesFace(surface, &edges)) return st;
    std::vector<int> words;
    try {
      // A face without edges gets an empty block and no query; the place is then 0 and the
      // not-on-face status follows.
      words.resize(3 * static_cast<size_t>(edges > 0 ? edges : 0));
    } catch (const std::bad_alloc&) {
      return LP_STS_TOPO_EDGE_NO_MEMORY;
    }
    SgmFaceEdgeUses uses{surface, edges, words.data(), words.data() + edges, words.data() + 2 * edges};
    if (edges > 0)
      if (const int st = SgmDbGetFaceEdgeUses(&uses)) return st;
    *place = lpTopoLastPlace(words, edges, t);
    return *place == 0 ? LP_STS_TOPO_EDGE_NOT_ON_FACE : 0;
  });
}

int lpTopoFace(LpPickRecord* r, int t) {
  int record[LP_SURFACE_RECORD_WORDS] = {t};
  if (const int st = LpGetSurfaceRecord(record)) return st;
  if (record[1] != lpTopoNoLabel) {
    r->parseSubclassId = record[1];
    return 0;
  }
  int count = 0;
  if (const int st = DbCountSolidsForSurface(t, &count)) return st;
  if (count <= 0) return LP_STS_TOPO_FACE_UNUSED;
  std::vector<int> solids;
  try {
    solids.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return LP_STS_TOPO_FACE_NO_MEMORY;
  }
  if (const int st = DbGetSolidsForSurface(t, count, solids.data())) return st;
  // Same scheme as for edges, with the place counted in the solid's face list.
  return lpTopoThroughParents(r, solids, LP_GEO_SOLID, [t](int solid, int* place) {
    int faces = 0;
    if (const int st = DbGetSolidFaceCount(solid, &faces)) return st;
    std::vector<int> words;
    try {
      words.resize(2 * static_cast<size_t>(faces > 0 ? faces : 0));
    } catch (const std::bad_alloc&) {
      return LP_STS_TOPO_FACE_NO_MEMORY;
    }
    DbSolidFaceList list{solid, faces, words.data(), words.data() + faces, nullptr};
    if (faces > 0)
      if (const int st = DbGetSolidFaceIds(&list)) return st;
    *place = lpTopoLastPlace(words, faces, t);
    return *place == 0 ? LP_STS_TOPO_FACE_NOT_ON_SOLID : 0;
  });
}

int lpTopoBody(LpPickRecord* r, int t) {
  int record[LP_SOLID_RECORD_WORDS] = {t};
  if (const int st = LpGetSolidRecord(record)) return st;
  // The top of the climb: there is no parent to try, so a solid whose label is not positive makes
  // this branch fail.
  if (record[1] <= 0) return LP_STS_TOPO_BODY_UNLABELLED;
  r->parseSubclassId = record[1];
  return 0;
}

int lpTopoConvert(LpPickRecord* r) {
  // Expects a negated database id; a record already holding a positive label would have that label
  // turned into a meaningless negative id.
  const int t = -r->parseSubclassId;
  switch (r->parseSubclass) {
    case LP_GEO_POINT:
    case LP_GEO_GRID:
      return lpTopoVertex(r, t);
    case LP_GEO_CURVE:
    case LP_GEO_LINE:
      return lpTopoEdge(r, t);
    case LP_GEO_SURFACE:
    case LP_GEO_PATCH:
      return lpTopoFace(r, t);
    case LP_GEO_SOLID:
    case LP_GEO_HYPERPATCH:
      return lpTopoBody(r, t);
    // Other classes pass through unchanged and count as success.
    default:
      return 0;
  }
}

}  // namespace

// On a non-zero status the record still has its original contents, since each level restores it
// after a failed parent and the other failures come before any change.
int LpGeometricTopologyConverter(LpPickRecord* record) { return lpTopoConvert(record); }
