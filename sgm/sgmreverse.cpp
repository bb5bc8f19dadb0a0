// Reversing and mirroring stored curves and surfaces.
#include "sgm/sgmreverse.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "db/fa/lbc/lbcgeomref.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/geometry/meshinfo.h"
#include "db/geometry/meshseed.h"
#include "db/util/dbgeom.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmplanevec.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmwrite.h"
#include "utilities/message/message.h"

namespace {

constexpr int kRevNoNodes = 13000086;
constexpr int kRevNoElements = 13000041;
constexpr int kRevNoSolids = 13000098;
constexpr int kRevNoSurfaces = 13000122;
constexpr int kRevQuestion = 2821;
constexpr int kRevLoadsQuestion = 3333;
constexpr int kRevClass = 38000000;
// Tested against the geometry's mesh flags: flags of 12 contain the bit, flags of 4 do not.
constexpr int kRevNodeMovedBit = 8;

SgmReverseEntryFn revEntryHook = nullptr;
SgmReverseElementsFn revElementsHook = nullptr;

// The nodes attached to (type, id) with their first `dims` parameters.
int revGetNodeParams(int type, int id, int dims, int* count, int* nodeIds, float* params, int* flag) {
  // The count works both ways: on entry the room in the caller's arrays, on return the number of
  // nodes stored.
  const int room = *count;
  *count = 0;
  int node = 0;
  RecordKey key{0, 0};
  // Any failure of this first search, not just an empty result, is reported as no attached nodes.
  int st = mDbFindNodeByGeometry(type, id, &node, &key);
  if (st) return SGM_STS_NO_ATTACHED_NODES;
  int found = 0;
  for (; st == 0; st = mDbNextNodeByGeometry(&node, &key)) {
    // One node more than the room ends with an error; the entries already stored and their count
    // stay valid.
    if (found == room) return SGM_STS_NODES_OVER_COUNT;
    int t = 0, e = 0;
    float p[3] = {0, 0, 0};
    if (int s = mDbGetNodeGeometry(node, &t, &e, p)) return s;
    nodeIds[found] = node;
    // Parameters are packed with a stride of dims: with dims 2, the node at index 3 fills
    // params[6] and params[7].
    std::copy(p, p + dims, params + static_cast<std::ptrdiff_t>(found) * dims);
    *count = ++found;
  }
  int meshFlags = 0;
  // The flag is a by-product: when the mesh flags cannot be read it becomes 0 and the call still
  // succeeds.
  if (flag) *flag = DbGetGeometryMeshFlags(type, id, &meshFlags) == 0 && (meshFlags & kRevNodeMovedBit) ? 1 : 0;
  return 0;
}

// Replaces the node attachments of (type, id). The old ones are deleted first, so ids and
// parameters must have been read out before this call, as revRemapNodeParams does.
int revSetNodeParams(int type, int id, int dims, int count, const int* nodeIds, const float* params) {
  if (int st = mDbDeleteNodeGeometry(type, id)) return st;
  for (int i = 0; i < count; ++i) {
    RecordKey key{0, 0};
    // A node id that cannot be found is passed over, and the remaining nodes are still attached.
    if (mDbFindNode(nodeIds[i], &key) != 0) continue;
    // Parameters beyond dims are stored as 0, so a curve node gets (p, 0, 0).
    float p[3] = {0, 0, 0};
    std::copy(params + static_cast<std::ptrdiff_t>(i) * dims, params + static_cast<std::ptrdiff_t>(i + 1) * dims, p);
    if (int st = mDbSetNodeGeometry(nodeIds[i], type, id, p, key)) return st;
  }
  return 0;
}

// Rewrites the parameters of every node attached to (type, id).
template <class Map>
int revRemapNodeParams(int type, int id, int dims, Map map) {
  int count = 0;
  int st = mDbCountNodesForGeometry(type, id, &count);
  // Geometry without nodes has nothing to remap, so both ways of saying so count as success.
  if (st == kRevNoNodes || (st == 0 && count == 0)) return 0;
  if (st) return st;
  std::vector<int> nodes(static_cast<std::size_t>(count));
  std::vector<float> params(static_cast<std::size_t>(count) * dims);
  int flag = 0;
  // Here count goes in as the array room and comes back as the number of nodes read, which bounds
  // the loop and the write below.
  if ((st = revGetNodeParams(type, id, dims, &count, nodes.data(), params.data(), &flag)) != 0) return st;
  // The map gets a pointer to one node's dims values and changes them in place.
  for (int i = 0; i < count; ++i) map(params.data() + static_cast<std::ptrdiff_t>(i) * dims);
  return revSetNodeParams(type, id, dims, count, nodes.data(), params.data());
}

// The edge uses of a face: loop numbers, curve ids, senses.
int revFaceEdges(int face, std::vector<int>* loops, std::vector<int>* curves, std::vector<int>* senses) {
  int nLoops = 0, nEdges = 0, st = 0;
  // The first call only supplies the sizes; the edges per loop are not needed, hence the null
  // pointer.
  SgmDbGetNumLoopsFace(face, 0, &nLoops, &nEdges, nullptr, &st);
  if (st) return st;
  // The three arrays run in parallel: index i gives the loop, curve and sense of one edge use.
  loops->assign(static_cast<std::size_t>(nEdges), 0);
  curves->assign(static_cast<std::size_t>(nEdges), 0);
  senses->assign(static_cast<std::size_t>(nEdges), 0);
  if (nEdges == 0) return 0;
  return SgmDbGetGFaceEdgeIds(face, 0, nEdges, loops->data(), curves->data(), senses->data());
}

// The elements on (kind, id) that the user agrees to reverse: their ids and
// shapes; none when there are none or reverseElements ends 0. 0, 4 or a
// failure.
int revElementsToReverse(int kind, int id, int* reverseElements, int* acceptAll, int* refuseAll, std::vector<int>* ids,
                         std::vector<int>* shapes) {
  ids->clear();
  shapes->clear();
  // A caller that has already ruled out reversing elements gets empty lists and no question.
  if (!*reverseElements) return 0;
  int count = 0;
  int st = DbFCountElemsForGeometry(kind, id, &count);
  if (st == kRevNoElements || (st == 0 && count == 0)) {
    *reverseElements = 0;
    return 0;
  }
  if (st) return st;
  ids->assign(static_cast<std::size_t>(count), 0);
  shapes->assign(static_cast<std::size_t>(count), 0);
  // Ids and shapes are filled before the user is asked, so after a refusal the lists still hold
  // elements and have to be emptied below.
  st = SgmDbAskReverseElements(kind, id, 1, count, reverseElements, acceptAll, refuseAll, ids->data(), shapes->data());
  if (st == kRevNoElements) *reverseElements = 0, st = 0;
  // Callers take an empty list to mean there are no elements to reverse, so a refusal or failure
  // must not leave ids behind.
  if (st || !*reverseElements) {
    ids->clear();
    shapes->clear();
  }
  return st;
}

// Each face entry of the solids that use the surface gets the reversed
// orientation code.
int revSolidsOfSurface(int surfaceId) {
  int n = 0;
  int st = DbCountSolidsForSurface(surfaceId, &n);
  if (st == kRevNoSolids || n == 0) return 0;
  if (st) return st;
  std::vector<int> solids(static_cast<std::size_t>(n), 0);
  if ((st = DbGetSolidsForSurface(surfaceId, n, solids.data())) != 0) return st;
  for (int solid : solids) {
    int faces = 0;
    SgmDbGetNumFacesBody(solid, &faces, &st);
    if (st) return st;
    std::vector<int> ids(static_cast<std::size_t>(faces)), codes(ids.size()), shells(ids.size());
    DbSolidFaceList list{solid, faces, ids.data(), codes.data(), shells.data()};
    if ((st = DbGetSolidFaceIds(&list)) != 0) return st;
    // The scan does not stop at the first match, so a surface listed twice in a solid has both of
    // its codes changed.
    for (int i = 0; i < faces; ++i)
      if (ids[static_cast<std::size_t>(i)] == surfaceId)
        codes[static_cast<std::size_t>(i)] = SgmSurfaceOrientationReversed(codes[static_cast<std::size_t>(i)]);
    // The complete face lists are written back even though only the matching codes differ; the
    // null blob goes with the topology-only request.
    if ((st = SgmDbModifySolid(SGM_MODIFY_TOPOLOGY, solid, 0, nullptr, faces, ids.data(), codes.data(),
                               shells.data())) != 0)
      return st;
  }
  return 0;
}

// Message 38000304: the reversed elements as pick-list text.
void revReportElements(const std::vector<int>& ids) {
  const int count = static_cast<int>(ids.size());
  std::string text = count == 1 ? "Element " : "Elements ";
  if (SgmPicklistTextFn build = SgmGetPicklistTextBuilder()) {
    // The builder is called twice: with no buffer to learn the length, then with a buffer of that
    // length.
    const int length = build("", count, ids.data(), 0, nullptr);
    // At least one character is allocated, so the buffer passed on is never empty even for a
    // length of 0.
    std::string list(static_cast<std::size_t>(std::max(length, 1)), '\0');
    (void)build("", count, ids.data(), length, list.data());
    // Appending through c_str() stops at the first null character, so unused buffer space does not
    // get into the message.
    text += list.c_str();
  } else {
    // Without a builder the ids are listed one by one: 12 and 15 give "Elements 12 15 ".
    for (int id : ids) text += std::to_string(id) + " ";
  }
  const int ints[1] = {count};
  const char* strings[1] = {text.c_str()};
  (void)MsgToFormC(SGM_MSG_ELEMENTS_REVERSED, 1, kRevClass, ints, nullptr, 1, strings);
}

}  // namespace

// Both hooks are replaced together; a null argument removes the one it stands for.
void SgmSetReverseHooks(SgmReverseEntryFn entry, SgmReverseElementsFn elements) {
  revEntryHook = entry;
  revElementsHook = elements;
}

// A nonzero result makes SgmDbReverseCurve stop before it has changed anything; with no hook the
// reversal goes ahead.
int SgmDbReverseEntryHook(int curveId) { return revEntryHook ? revEntryHook(curveId) : 0; }

void SgmDbReverseElementsHook(int count, const int* elementIds, const int* shapes, int flag, int* status) {
  *status = 0;
  // The status is cleared first, so a missing hook counts as success.
  if (revElementsHook) revElementsHook(count, elementIds, shapes, flag, status);
}

// The three getters differ in type and parameters per node: curves are type 2 with one, surfaces
// type 3 with two, solids type 4 with three. The caller sets count to its room in nodes, and
// params needs that many times the parameters per node.
int SgmDbGetCurveNodeParams(int curveId, int* count, int* nodeIds, float* params, int* flag) {
  return revGetNodeParams(2, curveId, 1, count, nodeIds, params, flag);
}
int SgmDbGetSurfaceNodeParams(int surfaceId, int* count, int* nodeIds, float* params, int* flag) {
  return revGetNodeParams(3, surfaceId, 2, count, nodeIds, params, flag);
}
int SgmDbGetSolidNodeParams(int solidId, int* count, int* nodeIds, float* params, int* flag) {
  return revGetNodeParams(4, solidId, 3, count, nodeIds, params, flag);
}
// The setters expect the same packing as the getters deliver and replace the attachments of the
// entity as a whole.
int SgmDbSetCurveNodeParams(int curveId, int count, const int* nodeIds, const float* params) {
  return revSetNodeParams(2, curveId, 1, count, nodeIds, params);
}
int SgmDbSetSurfaceNodeParams(int surfaceId, int count, const int* nodeIds, const float* params) {
  return revSetNodeParams(3, surfaceId, 2, count, nodeIds, params);
}
int SgmDbSetSolidNodeParams(int solidId, int count, const int* nodeIds, const float* params) {
  return revSetNodeParams(4, solidId, 3, count, nodeIds, params);
}

// Turns the seed round by editing the stored record in place through its write address; there is
// no separate store step. A curve with a mesh count of 0 is left alone.
int SgmDbReverseCurveMeshSeed(int curveId) {
  int meshCount = 0, seedFlag = 0;
  if (int st = DbGetCurveMeshInfo(curveId, &meshCount, &seedFlag)) return st;
  if (meshCount == 0) return 0;
  void* address = nullptr;
  if (int st = DbGetCurveMeshSeedForWrite(curveId, &address)) return st;
  char* record = static_cast<char*>(address);
  int32_t type = 0;
  // Fields sit at byte offsets in a raw record, so they are copied out and in with memcpy, which
  // needs no particular alignment.
  std::memcpy(&type, record + DB_MESH_SEED_KIND, 4);
  switch (type) {
    case 1:
    case 3:
      return 0;
    case 2: {
      float v = 0;
      std::memcpy(&v, record + DB_MESH_SEED_REAL, 4);
      // The value becomes its reciprocal, so 4 turns into 0.25 and a second reversal brings back
      // 4. Zero is kept to avoid the division.
      if (v != 0) v = 1 / v;
      std::memcpy(record + DB_MESH_SEED_REAL, &v, 4);
      return 0;
    }
    case 4: {
      int32_t n = 0;
      std::memcpy(&n, record + DB_MESH_SEED_FIRST, 4);
      if (n < 0) return DB_STS_SEED_BAD_KIND;
      // The record holds n + 1 positions, so n = 3 means four values are read and written back.
      std::vector<float> positions(static_cast<std::size_t>(n) + 1);
      std::memcpy(positions.data(), record + DB_MESH_SEED_DATA, positions.size() * 4);
      // Reversing the order and then taking 1 - p keeps ascending positions ascending: 0, 0.2,
      // 0.7, 1 becomes 0, 0.3, 0.8, 1.
      std::reverse(positions.begin(), positions.end());
      for (float& p : positions) p = 1 - p;
      std::memcpy(record + DB_MESH_SEED_DATA, positions.data(), positions.size() * 4);
      return 0;
    }
    default:
      return DB_STS_SEED_BAD_KIND;
  }
}

// Fills the ids and shapes of the elements, then settles whether they are to be reversed. The
// lists are filled even when no question is put.
int SgmDbAskReverseElements(int kind, int id, int ask, int count, int* reverseElements, int* acceptAll, int* refuseAll,
                            int* elementIds, int* shapes) {
  if (int st = DbFGetElemsOnGeometry(kind, id, count, elementIds)) return st;
  if (int st = DbFGetElemShapeForId(count, elementIds, shapes)) return st;
  // With a standing answer reverseElements keeps the value passed in, so a caller with refuseAll
  // set has to clear it beforehand, as the reversal functions do.
  if (ask == 0 || *acceptAll || *refuseAll) return 0;
  const int ints[1] = {count};
  // Answers 3 and 5 are remembered through acceptAll and refuseAll; 1, and any answer not listed,
  // holds for this entity alone; 4 ends with the cancel status.
  switch (MsgToFormC(SGM_ASK_REVERSE_ELEMENTS, kRevQuestion, kRevClass, ints, nullptr, 0, nullptr)) {
    case 3:
      *acceptAll = 1;
      *reverseElements = 1;
      return 0;
    case 1:
      *reverseElements = 1;
      return 0;
    case 4:
      return SGM_STS_USER_CANCEL;
    case 5:
      *refuseAll = 1;
      *reverseElements = 0;
      return 0;
    default:
      *reverseElements = 0;
      return 0;
  }
}

// Returns 0 to go on, 2 to leave the entity as it is, or a status to hand to the caller. Callers
// must test for 2 before treating a nonzero result as a failure.
int SgmDbAskReverseWithLoads(int kind, int id, int* acceptAll, int* refuseAll) {
  // The reversal functions pass the same two flags to the element question, so an accept-all given
  // there also silences this one.
  if (*acceptAll) return 0;
  int referenced = 0;
  if (int st = DbLbcGeometryIsReferenced(kind, id, &referenced)) return st;
  if (!referenced) return 0;
  // A standing refusal blocks only geometry that is referenced; the rest has already returned 0.
  if (*refuseAll) return 2;
  switch (MsgToFormC(SGM_ASK_REVERSE_WITH_LOADS, kRevLoadsQuestion, kRevClass, nullptr, nullptr, 0, nullptr)) {
    case 2:
      return 2;
    case 3:
      *acceptAll = 1;
      return 0;
    case 4:
      return SGM_STS_USER_CANCEL;
    case 5:
      *refuseAll = 1;
      return 2;
    default:
      // An unlisted answer lets the reversal proceed, whereas in the element question it declines.
      return 0;
  }
}

// Any nonzero direction counts as reversed and becomes 0.
int SgmCurveDirectionReversed(int direction) { return direction == 0 ? 1 : 0; }

// The table pairs the codes 0-1, 2-6, 3-7 and 4-5, so reversing twice gives the first code again.
// Codes outside 0 to 7 come back unchanged.
int SgmSurfaceOrientationReversed(int code) {
  static const int kMap[8] = {1, 0, 6, 7, 5, 4, 2, 3};
  return code >= 0 && code < 8 ? kMap[code] : code;
}

// Reverses a curve and all that depends on its direction. Both questions are settled before the
// first change, so a refusal or cancel leaves the stored curve and the blob untouched. Then follow
// the seed, the curve with its vertices, the faces using it, the node parameters and finally the
// elements.
void SgmDbReverseCurve(int curveId, int32_t* blob, int reverseElements, int* acceptAll, int* refuseAll, int* status) {
  *status = 0;
  if ((*status = SgmDbReverseEntryHook(curveId)) != 0) return;
  if (!blob) {
    *status = SGM_REPORT("*status", SGM_STS_BAD_INPUT);
    return;
  }
  try {
    // A refusal given for an earlier entity is applied here, because the element question does not
    // clear the request itself.
    if (*refuseAll) reverseElements = 0;
    int meshCount = 0, seedFlag = 0;
    if ((*status = DbGetCurveMeshInfo(curveId, &meshCount, &seedFlag)) != 0) {
      *status = SGM_REPORT("*status", *status);
      return;
    }
    // A curve meshed only through its own seed has no elements to reverse.
    if (meshCount == 0 || (meshCount == 1 && seedFlag)) reverseElements = 0;
    std::vector<int> elements, shapes;
    if ((*status = revElementsToReverse(2, curveId, &reverseElements, acceptAll, refuseAll, &elements, &shapes)) != 0) {
      *status = SGM_REPORT("*status", *status);
      return;
    }
    const int loads = SgmDbAskReverseWithLoads(2, curveId, acceptAll, refuseAll);
    // A refusal is not an error: the status stays 0, so it does not tell the caller that the curve
    // was left unreversed.
    if (loads == 2) return;
    if (loads) {
      *status = loads;
      return;
    }
    blob[4] = SgmCurveDirectionReversed(blob[4]);
    int pair[2] = {0, 0};
    if ((*status = SgmDbGetEdgeVertexIds(curveId, &pair[0], &pair[1])) != 0) {
      *status = SGM_REPORT("*status", *status);
      return;
    }
    // Start and end vertex trade places to agree with the direction word changed above; blob and
    // vertices are stored by the same call.
    std::swap(pair[0], pair[1]);
    if (meshCount > 0) (void)SgmDbReverseCurveMeshSeed(curveId);
    if ((*status = SgmDbModifyCrv(SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY, curveId, 0, blob, pair)) != 0) {
      *status = SGM_REPORT("*status", *status);
      return;
    }
    int n = 0;
    int st = DbCountSurfacesForEdge(curveId, &n);
    // A curve that bounds no surface is an ordinary case, so these two codes become an empty list.
    if (st == DB_STS_SURFACE_NOT_FOUND || st == kRevNoSurfaces) n = 0, st = 0;
    if (st) {
      *status = SGM_REPORT("*status", st);
      return;
    }
    std::vector<int> surfaces(static_cast<std::size_t>(n), 0);
    if (n > 0) DbGetSurfacesForEdge(curveId, n, surfaces.data());
    for (int s : surfaces) {
      std::vector<int> loops, curves, senses;
      if ((*status = revFaceEdges(s, &loops, &curves, &senses)) != 0) {
        *status = SGM_REPORT("*status", *status);
        return;
      }
      // The curve now runs the other way, so its sense in the face is flipped to keep the loop's
      // own direction. Every use is changed, which covers a curve occurring twice in one face; the
      // order of edges stays.
      for (std::size_t i = 0; i < curves.size(); ++i)
        if (curves[i] == curveId) senses[i] = senses[i] == 0 ? 1 : 0;
      if ((*status = SgmDbModifySurface(SGM_MODIFY_TOPOLOGY, s, 0, nullptr, static_cast<int>(curves.size()),
                                        curves.data(), loops.data(), senses.data())) != 0) {
        *status = SGM_REPORT("*status", *status);
        return;
      }
    }
    // The same point now lies at the mirrored parameter: a node at 0.25 moves to 0.75.
    if ((*status = revRemapNodeParams(2, curveId, 1, [](float* p) { p[0] = 1 - p[0]; })) != 0) {
      *status = SGM_REPORT("*status", *status);
      return;
    }
    if (!elements.empty()) {
      SgmDbReverseElementsHook(static_cast<int>(elements.size()), elements.data(), shapes.data(), 0, status);
      if (*status) *status = SGM_REPORT("*status", *status);
    }
  } catch (const std::bad_alloc&) {
    *status = SGM_REPORT("*status", SGM_STS_NO_MEMORY);
  }
}

// Reverses a surface by exchanging its two parameter directions, which turns the normal round. As
// with curves, the questions come before the changes; afterwards the edge lists, the solids using
// the surface, the node parameters and the elements are brought into line.
void SgmDbReverseSurface(int surfaceId, int32_t* blob, int reverseElements, int* acceptAll, int* refuseAll,
                         int* status) {
  *status = 0;
  if (!blob) {
    *status = SGM_STS_BAD_INPUT;
    return;
  }
  try {
    int company = 0, form = 0;
    // Company and form are not used further; the call matters for its status, which ends the
    // reversal before any question is asked.
    SgmDbGetCompanyOfOrigin(3, surfaceId, &company, &form, status);
    if (*status) return;
    if (*refuseAll) reverseElements = 0;
    std::vector<int> elements, shapes;
    if ((*status = revElementsToReverse(3, surfaceId, &reverseElements, acceptAll, refuseAll, &elements, &shapes)) != 0)
      return;
    const int loads = SgmDbAskReverseWithLoads(3, surfaceId, acceptAll, refuseAll);
    if (loads == 2) return;
    if (loads) {
      *status = loads;
      return;
    }
    // The caller's blob is edited in place before it is stored; an orientation code of 2, for
    // example, becomes 6.
    blob[4] = SgmSurfaceOrientationReversed(blob[4]);
    std::swap(blob[22], blob[23]);
    std::vector<int> loops, curves, senses;
    if ((*status = revFaceEdges(surfaceId, &loops, &curves, &senses)) != 0) return;
    const std::size_t n = curves.size();
    std::vector<int> newLoops(loops), newCurves(n), newSenses(n);
    // For a trimmed surface each loop is turned round by itself: curves 11, 12, 13 with senses 0,
    // 0, 1 become 13, 12, 11 with senses 0, 1, 1. Loop numbers keep their places, and the edges of
    // a loop must stand next to each other.
    if (SgmTrmSfTrueById(surfaceId)) {
      for (std::size_t start = 0; start < n;) {
        std::size_t end = start;
        while (end < n && loops[end] == loops[start]) ++end;
        for (std::size_t i = start; i < end; ++i) {
          // Mirrors the index within the loop: for entries 3 to 5, index 3 takes from 5, 4 from
          // itself and 5 from 3.
          const std::size_t from = start + (end - 1 - i);
          newCurves[i] = curves[from];
          newSenses[i] = senses[from] == 0 ? 1 : 0;
        }
        start = end;
      }
    } else {
      // Otherwise the whole list is reversed and each sense travels with its curve unflipped,
      // unlike in the trimmed case.
      for (std::size_t i = 0; i < n; ++i) {
        newCurves[i] = curves[n - 1 - i];
        newSenses[i] = senses[n - 1 - i];
      }
    }
    if ((*status = SgmDbModifySurfaceRecord(SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY | SGM_MODIFY_KEEP_SHARED, surfaceId,
                                            0, blob, static_cast<int>(n), newCurves.data(), newLoops.data(),
                                            newSenses.data())) != 0)
      return;
    // Solids keep an orientation code of their own for each face, which has to follow the
    // surface's new orientation.
    if ((*status = revSolidsOfSurface(surfaceId)) != 0) return;
    // Nodes keep their position because u and v are exchanged as well: (0.2, 0.7) becomes (0.7,
    // 0.2).
    int st = revRemapNodeParams(3, surfaceId, 2, [](float* p) { std::swap(p[0], p[1]); });
    if (st) {
      *status = SGM_REPORT("*status", st);
      return;
    }
    if (!elements.empty()) {
      SgmDbReverseElementsHook(static_cast<int>(elements.size()), elements.data(), shapes.data(), 0, status);
      if (*status) return;
      // The message comes only after the element step has ended with status 0.
      revReportElements(elements);
    }
  } catch (const std::bad_alloc&) {
    *status = SGM_STS_NO_MEMORY;
  }
}

// Pairs 0 with 24 and 1 with 25, so a second reversal restores the code; other codes pass through.
int SgmSolidParamCodeReversed(int code) {
  switch (code) {
    case 0:
      return 24;
    case 24:
      return 0;
    case 1:
      return 25;
    case 25:
      return 1;
    default:
      return code;
  }
}

// The column depends on the face's place: 0 and 1 use the first, 2 and 3 the second, 4 and 5 the
// third. The second column undoes the first and the third undoes itself, which fits the way
// SgmDbReverseSolid moves the faces.
int SgmSolidFaceOrientationReversed(int code, int place) {
  static const int kMap[8][3] = {{6, 3, 1}, {2, 7, 0}, {4, 1, 3}, {0, 5, 2},
                                 {7, 2, 5}, {3, 6, 4}, {5, 0, 7}, {1, 4, 6}};
  // The place is checked before the code, so a bad place gives -1 whatever the code is.
  if (place < 0 || place > 5) return -1;
  if (code < 0 || code > 7) return code;
  return kMap[code][place / 2];
}

// Reverses a solid described by six faces: blob, face order, face codes and node parameters change
// together. There is no element step here, so only the loads question can be asked.
void SgmDbReverseSolid(int solidId, int32_t* blob, int* acceptAll, int* refuseAll, int* status) {
  *status = 0;
  if (!blob) {
    *status = SGM_REPORT("*status", SGM_STS_BAD_INPUT);
    return;
  }
  int company = 0, form = 0;
  SgmDbGetCompanyOfOrigin(4, solidId, &company, &form, status);
  if (*status) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  // Solids of other forms are left unchanged with status 0.
  if (DbIsSolidFormWithDefn(form) <= 0) return;
  const int loads = SgmDbAskReverseWithLoads(4, solidId, acceptAll, refuseAll);
  if (loads == 2) return;
  if (loads) {
    *status = loads;
    return;
  }
  blob[4] = SgmSolidParamCodeReversed(blob[4]);
  std::swap(blob[24], blob[25]);
  int faces[6], codes[6];
  if ((*status = SgmDbGetBodyFaceIds(solidId, faces, codes)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  // Exchanges the faces at places 0 and 2, 1 and 3, and 4 and 5, each together with its code.
  for (int a : {0, 1, 4}) {
    const int b = a == 4 ? 5 : a + 2;
    std::swap(faces[a], faces[b]);
    std::swap(codes[a], codes[b]);
  }
  // This has to follow the exchange, since the code is mapped by the new place. A face with code 0
  // moving from place 0 to 2 gets 3; a second reversal takes it back to place 0 and code 0.
  for (int i = 0; i < 6; ++i) codes[i] = SgmSolidFaceOrientationReversed(codes[i], i);
  // All six faces are given shell number 1.
  const int ones[6] = {1, 1, 1, 1, 1, 1};
  if ((*status = SgmDbModifySolid(SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY, solidId, 0, blob, 6, faces, codes, ones)) !=
      0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  try {
    // Exchanging two parameters and mirroring the third keeps the handedness of the system: (0.2,
    // 0.7, 0.1) becomes (0.7, 0.2, 0.9).
    const int st = revRemapNodeParams(4, solidId, 3, [](float* p) {
      std::swap(p[0], p[1]);
      p[2] = 1 - p[2];
    });
    if (st) *status = SGM_REPORT("*status", st);
  } catch (const std::bad_alloc&) {
    *status = SGM_REPORT("*status", SGM_STS_NO_MEMORY);
  }
}

// Looks up the id behind the label, then takes one of two ways: planes and vectors are written
// again under the label with their direction negated, while curves, surfaces and solids are read
// into a blob and go through the reversal functions above.
int SgmDbMirrorReverse(int type, int* label) {
  int id = 0;
  int st = 0;
  switch (type) {
    case 2:
      st = DbGetCurveIdFromLabel(*label, &id);
      break;
    case 3:
      st = DbGetSurfaceIdFromLabel(*label, &id);
      break;
    case 4:
      st = DbGetSolidIdFromLabel(*label, &id);
      break;
    case 174:
      st = DbGetPlaneIdFromLabel(*label, &id);
      break;
    case 175:
      st = DbGetVectorIdFromLabel(*label, &id);
      break;
    default:
      return SGM_REPORT("MSG_ASM_ENTITY_NOT_AN_ASM_ENTITY", SGM_STS_NOT_ASM_ENTITY);
  }
  if (st) return SGM_REPORT("status", st);
  if (type == 174 || type == 175) {
    float values[6];
    st = type == 174 ? BsBDbGetPlane(id, values) : SgmDbGetVector(id, values);
    if (st) return SGM_REPORT("status", st);
    // Only the last three values, the direction, change sign; (0, 0, 1) becomes (0, 0, -1) and the
    // first three stay.
    for (int i = 3; i < 6; ++i) values[i] = -values[i];
    const int32_t* data = nullptr;
    st = type == 174 ? DbGetPlaneBlob(id, &data) : DbGetVectorBlob(id, &data);
    if (st) return SGM_REPORT("status", st);
    // Taken from the stored blob so that the entity written again keeps its company of origin.
    const int company = data[2];
    int acceptAll = 1, refuseAll = 0, newId = 0;
    if (type == 174)
      SgmDbWritePlane(values, values + 3, label, &acceptAll, &refuseAll, company, &newId, &st);
    else
      SgmDbWriteVector(values, values + 3, label, &acceptAll, &refuseAll, company, &newId, &st);
    return st ? SGM_REPORT("status", st) : 0;
  }
  try {
    int size = 0;
    SgmDbGetBlobSize(type, id, &size, &st);
    if (st) return SGM_REPORT("status", st);
    // The buffer is sized from the stored blob, and the reversal functions edit this copy before
    // storing it.
    std::vector<int32_t> blob(static_cast<std::size_t>(size), 0);
    if (type == 2)
      SgmDbGetCurve(id, size, blob.data(), &st);
    else if (type == 3)
      SgmDbGetSurface(id, size, blob.data(), &st);
    else
      SgmDbGetSolid(id, size, blob.data(), &st);
    if (st) return SGM_REPORT("status", st);
    // Both flags start at 0 and are local, so an answer to the loads question is not carried over
    // to the next label. Elements are not reversed on this path, as the request passed below is 0.
    int acceptAll = 0, refuseAll = 0;
    if (type == 2)
      SgmDbReverseCurve(id, blob.data(), 0, &acceptAll, &refuseAll, &st);
    else if (type == 3)
      SgmDbReverseSurface(id, blob.data(), 0, &acceptAll, &refuseAll, &st);
    else
      SgmDbReverseSolid(id, blob.data(), &acceptAll, &refuseAll, &st);
    return st ? SGM_REPORT("status", st) : 0;
  } catch (const std::bad_alloc&) {
    return SGM_REPORT("status", SGM_STS_NO_MEMORY);
  }
}
