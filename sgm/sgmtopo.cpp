// Topology queries of the geometry records and their list records.
#include "sgm/sgmtopo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbgeom.h"
#include "sgm/sgmstatus.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kListApp = 7;
// Blocks handed out by SgmDbCurvesJoiningVertices carry this id and must be freed with it;
// AsmDbFreeMemory frees under kListApp and does not fit them.
constexpr int kBlockApp = 15;

// A record with `arrays` arrays of n ints; per-array failure codes (0: the
// record's own 1000025).
AsmTopoList* topoAlloc(int n, int arrays, const int failCodes[3], int* status) {
  *status = 0;
  auto* list = static_cast<AsmTopoList*>(MEM_ALLOC(kListApp, sizeof(AsmTopoList)));
  if (!list) {
    *status = SGM_STS_NO_MEMORY;
    return nullptr;
  }
  *list = AsmTopoList{0, n, nullptr, nullptr, nullptr};
  int** slots[3] = {&list->a, &list->b, &list->c};
  for (int i = 0; i < arrays && n > 0; ++i) {
    *slots[i] = static_cast<int*>(MEM_ALLOC(kListApp, static_cast<unsigned>(n) * sizeof(int)));
    if (!*slots[i]) {
      *status = failCodes[i];
      // Array i failed, so just the arrays before it exist; they go back first, then the record
      // that holds their pointers.
      for (int j = 0; j < i; ++j) MEM_FREE(kListApp, *slots[j]);
      MEM_FREE(kListApp, list);
      return nullptr;
    }
  }
  return list;
}

int topoFree(AsmTopoList* list) {
  if (!list) return 0;
  MEM_FREE(kListApp, list->a);
  MEM_FREE(kListApp, list->b);
  MEM_FREE(kListApp, list->c);
  MEM_FREE(kListApp, list);
  return 0;
}

constexpr int kNoMemory3[3] = {SGM_STS_NO_MEMORY, SGM_STS_NO_MEMORY, SGM_STS_NO_MEMORY};

// The vertex list of a curve record.
int curveVertices(int curve, std::vector<int32_t>* vertices) {
  return DbGeomRecordItems(mDbGetCurveReadKeyId, curve, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 1, vertices);
}

// A label query that fails counts as no positive label, so such an entity is passed over and the
// caller sees no error.
bool labelPositive(int (*label)(int, int*), int id) {
  int l = 0;
  return label(id, &l) == 0 && l > 0;
}

// The distinct solids above a surface (at most 15 kept locally, else a
// vector: the count is not bounded).
int solidsOfSurface(int surface, std::vector<int>* solids) {
  int n = 0;
  if (int st = DbCountSolidsForSurface(surface, &n)) return st;
  solids->assign(static_cast<size_t>(n), 0);
  if (n > 0)
    if (int st = DbGetSolidsForSurface(surface, n, solids->data())) return st;
  return 0;
}

// Keeps a surface whose own label is positive; for the others it asks whether a solid with a
// positive label lies above. A failure of that second question drops the surface instead of
// failing the call, while a failure to list the surfaces is returned.
int surfacesOfEdge(int curve, std::vector<int>* counted) {
  int n = 0;
  if (int st = DbCountSurfacesForEdge(curve, &n)) return st;
  std::vector<int> surfaces(static_cast<size_t>(n), 0);
  if (n > 0)
    if (int st = DbGetSurfacesForEdge(curve, n, surfaces.data())) return st;
  counted->clear();
  for (int s : surfaces) {
    int above = 0;
    if (labelPositive(DbGetSurfaceLabelFromId, s) || (SgmDbCountUpperTopology(s, &above) == 0 && above > 0))
      counted->push_back(s);
  }
  return 0;
}

}  // namespace

AsmTopoList* AsmDbAllocFaceEdges(int count, int* status) { return topoAlloc(count, 3, kNoMemory3, status); }

AsmTopoList* AsmDbAllocBodyFaces(int count, int* status) {
  if (count < 1) {
    *status = 1001006;
    return nullptr;
  }
  static const int kCodes[3] = {1001007, 1001008, 1001009};
  return topoAlloc(count, 3, kCodes, status);
}

AsmTopoList* AsmDbAllocBodyEdges(int count, int* status) {
  *status = 0;
  return count < 1 ? nullptr : topoAlloc(count, 2, kNoMemory3, status);
}
AsmTopoList* AsmDbAllocBodyVertices(int count, int* status) {
  *status = 0;
  return count < 1 ? nullptr : topoAlloc(count, 1, kNoMemory3, status);
}
AsmTopoList* AsmDbAllocFaceVertices(int count, int* status) {
  *status = 0;
  return count < 1 ? nullptr : topoAlloc(count, 1, kNoMemory3, status);
}
void* AsmDbAllocMemory(int size, int* status) {
  *status = 0;
  void* block = size > 0 ? MEM_ALLOC(kListApp, static_cast<unsigned>(size)) : nullptr;
  if (size > 0 && !block) *status = SGM_STS_NO_MEMORY;
  return block;
}
int AsmDbFreeFaceEdges(AsmTopoList* list) { return topoFree(list); }
int AsmDbFreeBodyFaces(AsmTopoList* list) { return topoFree(list); }
int AsmDbFreeBodyEdges(AsmTopoList* list) { return topoFree(list); }
int AsmDbFreeBodyVertices(AsmTopoList* list) { return topoFree(list); }
int AsmDbFreeFaceVertices(AsmTopoList* list) { return topoFree(list); }
void AsmDbFreeMemory(void* block) { MEM_FREE(kListApp, block); }

// The vertex getters write every vertex of the body or face: the record
// gets room for all of them and the caller's n are copied.
void SgmDbGetGBdyVertexIds(int body, int n, int* ids, int* status) {
  *status = 0;
  if (n <= 0) return;
  int all = 0;
  if (int st = DbGetNumberVerticesOnBody(body, &all)) {
    *status = SGM_REPORT("(*status)", st);
    return;
  }
  // The larger of the two counts gives room for what the getter writes and for what the caller
  // asked: n 3 on a body of 8 vertices allocates 8, and so does n 8 on a body of 3.
  AsmTopoList* list = AsmDbAllocBodyVertices(std::max(n, all), status);
  if (!list) {
    *status = SGM_REPORT("(*status)", *status ? *status : SGM_STS_NO_MEMORY);
    return;
  }
  list->id = body;
  DbBodyVertexList record{body, list->count, list->a};
  if (int st = DbGetBodyVertex(&record)) {
    *status = SGM_REPORT("(*status)", st);
  } else {
    // Slots past the ids found become 0. With n 5 and a record count of 3, three ids are copied
    // and two zeros follow; with n 2 and a count of 8, two are copied and nothing is filled.
    const int copied = std::min(n, record.count);
    std::copy(list->a, list->a + copied, ids);
    std::fill(ids + copied, ids + n, 0);
  }
  (void)AsmDbFreeBodyVertices(list);
}

int SgmDbGetNumVerticesBody(int body, int* count, int* status) {
  *status = DbGetNumberVerticesOnBody(body, count);
  if (*status) *status = SGM_REPORT("(*status)", *status);
  return *status;
}

// Takes the same steps as SgmDbGetGBdyVertexIds, but hands the status back as its result. For n <=
// 0 and on failure ids is left untouched.
int SgmDbGetGFaceVertexIds(int face, int n, int* ids) {
  if (n <= 0) return 0;
  int all = 0;
  if (int st = DbGetNumFaceVertices(face, &all)) return SGM_REPORT("status", st);
  int status = 0;
  AsmTopoList* list = AsmDbAllocFaceVertices(std::max(n, all), &status);
  if (!list) return SGM_REPORT("status", status ? status : SGM_STS_NO_MEMORY);
  list->id = face;
  DbFaceVertexList record{face, list->count, list->a};
  status = DbGetFaceVertices(&record);
  if (status) {
    status = SGM_REPORT("status", status);
  } else {
    const int copied = std::min(n, record.count);
    std::copy(list->a, list->a + copied, ids);
    std::fill(ids + copied, ids + n, 0);
  }
  (void)AsmDbFreeFaceVertices(list);
  return status;
}

int SgmDbGetNumVerticesSurface(int surface, int* count, int* status) {
  *status = DbGetNumFaceVertices(surface, count);
  return *status;
}

int SgmDbGetEdgeVertexCount(int curve, int* count, int* start, int* end) {
  *start = *end = 0;
  *count = 0;
  std::vector<int32_t> vertices;
  if (int st = curveVertices(curve, &vertices)) return SGM_REPORT("status", st);
  *count = static_cast<int>(vertices.size());
  switch (vertices.size()) {
    case 0:
      return 0;
    case 1:
      *start = *end = vertices[0];
      return 0;
    case 2:
      *start = vertices[0];
      *end = vertices[1];
      return 0;
    default:
      // *count already holds the true number here, while start and end are still 0.
      return SGM_REPORT("status", -1);
  }
}

int SgmDbGetEdgeVertexIds(int curve, int* start, int* end) {
  int count = 0;
  return SgmDbGetEdgeVertexCount(curve, &count, start, end);
}

int SgmDbCountUpperTopology(int surface, int* count) {
  *count = 0;
  std::vector<int> solids;
  if (int st = solidsOfSurface(surface, &solids)) return st;
  for (int s : solids)
    if (labelPositive(DbGetSolidLabelFromId, s)) ++*count;
  return 0;
}

int SgmDbGetUpperTopology(int surface, int max, int* solids, int* senses) {
  std::vector<int> all;
  if (int st = solidsOfSurface(surface, &all)) return st;
  int found = 0;
  for (int s : all) {
    if (!labelPositive(DbGetSolidLabelFromId, s)) continue;
    // The test stands before the store, so exactly max visible solids succeed. With max 2 a third
    // visible solid fails the call, and the first two entries are already written.
    if (found == max) return SGM_STS_TOPO_TOO_MANY_SOLIDS;
    solids[found] = s;
    int faces = 0;
    if (int st = DbGetSolidFaceCount(s, &faces)) return st;
    int status = 0;
    AsmTopoList* list = AsmDbAllocBodyFaces(faces, &status);
    // A solid without faces makes the allocator fail with its own count code; it cannot list the
    // surface, so the caller gets the not-listed code instead.
    if (!list) return faces < 1 ? SGM_STS_TOPO_FACE_NOT_LISTED : status;
    list->id = s;
    // The record takes c ahead of b, and the sense is read from c below; swapping the two would
    // return the other array's values as orientations.
    DbSolidFaceList record{s, faces, list->a, list->c, list->b};
    status = DbGetSolidFaceIds(&record);
    int sense = -1;
    bool listed = false;
    // The search runs from the last entry down and stops at the first match, so for a solid
    // listing faces 7, 9, 7 and surface 7 the sense comes from index 2.
    for (int i = faces - 1; status == 0 && i >= 0 && !listed; --i)
      if (list->a[i] == surface) {
        sense = list->c[i];
        listed = true;
      }
    (void)AsmDbFreeBodyFaces(list);
    if (status) return status;
    if (!listed) return SGM_STS_TOPO_FACE_NOT_LISTED;
    // found moves on only once the sense is known. After an earlier exit, solids[found] may hold
    // an id that has no sense beside it.
    senses[found++] = sense;
  }
  return 0;
}

int SgmDbCountSurfacesOfEdge(int curve, int* count) {
  *count = 0;
  std::vector<int> counted;
  if (int st = surfacesOfEdge(curve, &counted)) return st;
  *count = static_cast<int>(counted.size());
  return 0;
}

int SgmDbGetSurfacesOfEdge(int curve, int max, int* surfaces) {
  std::vector<int> counted;
  if (int st = surfacesOfEdge(curve, &counted)) return st;
  // Surfaces past max are dropped without an error, unlike in SgmDbGetUpperTopology; a negative
  // max counts as 0.
  const size_t n = std::min(counted.size(), static_cast<size_t>(std::max(max, 0)));
  std::copy(counted.begin(), counted.begin() + static_cast<long>(n), surfaces);
  return 0;
}

// Gathers the distinct vertices, reads the curves of each, and for two vertices keeps the curves
// found in both lists. The outputs are cleared first and set again only at the end, so an error
// leaves count 0 and a null list.
int SgmDbCurvesJoiningVertices(int n, const int* ids, int* count, int** list) {
  *count = 0;
  *list = nullptr;
  if (n <= 0) return 0;
  std::vector<int> vertices;
  for (int i = 0; i < n; ++i) {
    // A repeat is accepted for n 2 alone: ids 5, 5 ask for the curves at vertex 5, while 5, 5, 6
    // fail as repeated. Ids 5, 6, 7 pass this loop and fail at the size test after it.
    const bool seen = std::find(vertices.begin(), vertices.end(), ids[i]) != vertices.end();
    if (!seen) {
      vertices.push_back(ids[i]);
    } else if (n != 2) {
      return SGM_STS_TOPO_VERTEX_REPEATED;
    }
  }
  if (vertices.size() > 2) return SGM_STS_TOO_MANY_OWNERS;
  std::vector<std::vector<int>> curves(vertices.size());
  for (size_t v = 0; v < vertices.size(); ++v) {
    int c = 0;
    if (int st = DbCountCurvesForVertex(vertices[v], &c)) return st;
    if (c == 0) return 0;
    curves[v].assign(static_cast<size_t>(c), 0);
    if (int st = DbGetCurvesForVertex(vertices[v], c, curves[v].data())) return st;
  }
  std::vector<int> result;
  if (curves.size() == 1) {
    result = curves[0];
  } else {
    // Both lists are sorted because binary_search needs the second in order and the walk over the
    // first then gives ascending ids: 12, 4, 9 and 15, 9 leave 9. With one vertex the database
    // order is kept.
    std::sort(curves[0].begin(), curves[0].end());
    std::sort(curves[1].begin(), curves[1].end());
    for (int c : curves[0])
      if (std::binary_search(curves[1].begin(), curves[1].end(), c)) result.push_back(c);
  }
  if (result.empty()) return 0;
  // The block is allocated last, so none of the exits above has anything to free.
  auto* block = static_cast<int*>(MEM_ALLOC(kBlockApp, static_cast<unsigned>(result.size() * sizeof(int))));
  if (!block) return SGM_STS_NO_MEMORY;
  std::copy(result.begin(), result.end(), block);
  *count = static_cast<int>(result.size());
  *list = block;
  return 0;
}

// Builds the whole list just to count it, then frees it, so the count follows the same rules as
// the list.
int SgmDbCountCurvesJoiningVertices(int n, const int* ids, int* count) {
  int* list = nullptr;
  const int st = SgmDbCurvesJoiningVertices(n, ids, count, &list);
  MEM_FREE(kBlockApp, list);
  return st;
}

int SgmDbGetCurvesJoiningVertices(int n, const int* ids, int* count, int* out) {
  if (*count == 0) return 0;
  // The expected number must be saved now, since the call below resets *count. Comparing the two
  // before the copy keeps a longer list from running past the end of out.
  const int wanted = *count;
  int* list = nullptr;
  int st = SgmDbCurvesJoiningVertices(n, ids, count, &list);
  if (st == 0) {
    if (*count != wanted)
      st = SGM_STS_TOPO_COUNT_DIFFERS;
    else if (!list)
      st = SGM_STS_TOO_MANY_OWNERS;
    else
      std::copy(list, list + *count, out);
  }
  MEM_FREE(kBlockApp, list);
  return st;
}
