// Face and body topology getters over the surface and solid records' lists.
#include "sgm/sgmfacebody.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmface.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmtopo.h"

namespace {

// The face's edge uses in list order.
int faceUses(int face, std::vector<int>* edges, std::vector<int>* loops, std::vector<int>* senses) {
  // The count sizes the three vectors, and the same number is passed as their room, so the second
  // read cannot write past them.
  int n = 0;
  if (int st = SgmDbGetNumEdgesFace(face, &n)) return st;
  edges->assign(static_cast<size_t>(n), 0);
  loops->assign(static_cast<size_t>(n), 0);
  senses->assign(static_cast<size_t>(n), 0);
  if (n == 0) return 0;
  SgmFaceEdgeUses q{face, n, edges->data(), loops->data(), senses->data()};
  return SgmDbGetFaceEdgeUses(&q);
}

// Closed edges shorter than the geometry tolerance become id 0.
int dropDegenerate(int* edges, int n) {
  // Works in place on the caller's array. A failure part way returns with earlier edges possibly
  // already set to 0.
  float tol = 0.0f;
  if (int st = SgmGetGeoTol(&tol)) return SGM_REPORT("status", st);
  for (int i = 0; i < n; ++i) {
    if (!edges[i]) continue;
    int start = 0, end = 0;
    if (int st = SgmDbGetEdgeVertexIds(edges[i], &start, &end)) return SGM_REPORT("status", st);
    // Only an edge that starts and ends at the same vertex can be dropped; a short open edge keeps
    // its id.
    if (start != end) continue;
    float length = 0.0f;
    const int32_t* blob = nullptr;
    if (int st = DbGetCurveBlob(edges[i], &blob)) return SGM_REPORT("status", st);
    // The length is a float stored in word 20 of the curve blob, so its bits are copied rather
    // than the integer converted.
    std::memcpy(&length, blob + 20, sizeof length);
    // The comparison is strict: with a tolerance of 0.005 a length of 0.004 gives id 0, a length
    // of 0.005 keeps the edge.
    if (tol > length) edges[i] = 0;
  }
  return 0;
}

// False has two meanings, a failed lookup or a solid of another form; callers must look at *status
// to tell them apart.
bool parametricSolid(int body, int* status) {
  int company = 0, form = 0;
  SgmDbGetCompanyOfOrigin(4, body, &company, &form, status);
  return *status == 0 && DbIsSolidFormWithDefn(form);
}

}  // namespace

// *loops is input and output: on entry the room of edgesPerLoop, on return the loop count. The
// input matters only when withLoopEdges is set.
void SgmDbGetNumLoopsFace(int face, int withLoopEdges, int* loops, int* edges, int* edgesPerLoop, int* status) {
  std::vector<int> e, l, s;
  if ((*status = faceUses(face, &e, &l, &s)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  // Loop numbers 1, 1, 2, 2, 2 give 2 loops and 5 edge uses, and edgesPerLoop receives 2 and 3.
  const int highest = l.empty() ? 0 : *std::max_element(l.begin(), l.end());
  *edges = static_cast<int>(e.size());
  // A refused call still tells the caller how many entries its array needs.
  const int room = *loops;
  *loops = highest;
  if (!withLoopEdges) return;
  if (room != highest || !edgesPerLoop) {
    *status = SGM_REPORT("(*status=( 1000000 + 25 ))", SGM_STS_NO_MEMORY);
    return;
  }
  std::fill(edgesPerLoop, edgesPerLoop + highest, 0);
  // Loop numbers start at 1, array entries at 0. A use with a number below 1 is part of *edges but
  // of no loop's entry.
  for (int loop : l)
    if (loop >= 1 && loop <= highest) ++edgesPerLoop[loop - 1];
}

int SgmDbGetGFaceEdgeIds(int face, int, int n, int* loops, int* edges, int* senses) {
  if (n <= 0) return 0;
  int status = 0;
  // The uses are read into a temporary list, so the caller's arrays change only after a successful
  // read. The list is freed on both paths below.
  AsmTopoList* list = AsmDbAllocFaceEdges(n, &status);
  if (!list) return SGM_REPORT("status", status);
  list->id = face;
  // The query wants edges before loops, hence list->b ahead of list->a; the copies below follow
  // the same assignment.
  SgmFaceEdgeUses q{face, n, list->b, list->a, list->c};
  status = SgmDbGetFaceEdgeUses(&q);
  if (status) {
    status = SGM_REPORT("status", status);
  } else {
    std::copy(list->a, list->a + n, loops);
    std::copy(list->b, list->b + n, edges);
    std::copy(list->c, list->c + n, senses);
  }
  (void)AsmDbFreeFaceEdges(list);
  return status;
}

int SgmDbGetFaceEdgeIds(int face, int edges[4], int senses[4]) {
  int company = 0, form = 0, status = 0;
  SgmDbGetCompanyOfOrigin(3, face, &company, &form, &status);
  if (status) return SGM_REPORT("status", status);
  int loops = 0, count = 0;
  SgmDbGetNumLoopsFace(face, 0, &loops, &count, nullptr, &status);
  if (status) return SGM_REPORT("status", status);
  const int32_t* blob = nullptr;
  // A face of another shape is an expected answer, so the status is returned without being
  // reported.
  if (loops > 1 || count != 4) return SGM_STS_BAD_FACE;
  if (DbGetSurfaceBlob(face, &blob) == 0 && SgmBlobIsTrimmed(blob)) return SGM_STS_BAD_FACE;
  // Local arrays keep the caller's edges and senses untouched until every check and the read have
  // succeeded.
  int loopIds[4], e[4], s[4];
  if ((status = SgmDbGetGFaceEdgeIds(face, 0, 4, loopIds, e, s))) return SGM_REPORT("status", status);
  std::copy(e, e + 4, edges);
  std::copy(s, s + 4, senses);
  // Runs on the output array after the copy; senses keeps its value even where an edge becomes 0.
  return dropDegenerate(edges, 4);
}

int SgmDbGetFaceVertexIds(int face, int vertices[4]) {
  int loops = 0, count = 0, status = 0;
  SgmDbGetNumLoopsFace(face, 0, &loops, &count, nullptr, &status);
  if (status) return SGM_REPORT("status", status);
  // The shape is checked first because vertices has room for just four ids.
  if (loops != 1 || count != 4) return SGM_STS_BAD_FACE;
  if ((status = SgmDbGetGFaceVertexIds(face, 4, vertices))) return SGM_REPORT("status", status);
  return 0;
}

void SgmDbGetNumFacesBody(int body, int* count, int* status) {
  *status = DbGetSolidFaceCount(body, count);
  if (*status) *status = SGM_REPORT("*status", *status);
}

void SgmDbGetNumEdgesBody(int body, int* count, int* status) { *status = DbGetNumberEdgesOnSolid(body, count); }

void SgmDbGetGBdyFaceIds(int body, int n, int* faces, int* orientations, int* senses, int* status) {
  AsmTopoList* list = AsmDbAllocBodyFaces(n, status);
  if (!list) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  list->id = body;
  // The form lookup sets *status, and the face read runs only if it succeeded. Both failures meet
  // in the one exit below, which frees the list.
  const bool parametric = parametricSolid(body, status);
  if (*status == 0) {
    DbSolidFaceList record{body, n, list->a, list->c, list->b};
    *status = DbGetSolidFaceIds(&record);
  }
  if (*status) {
    *status = SGM_REPORT("*status", *status);
    (void)AsmDbFreeBodyFaces(list);
    return;
  }
  for (int i = 0; i < n; ++i) {
    faces[i] = list->a[i];
    orientations[i] = list->c[i];
    // senses may be null; SgmDbGetBodyFaceIds passes null because it has no use for them.
    if (senses) {
      const int code = list->c[i];
      const bool natural = code == 0 || code == 3 || code == 5 || code == 6;
      const bool even = i == 0 || i == 2 || i == 4;
      // For a parametric solid the sense is 1 when both tests agree: code 3 at index 0 gives 1,
      // code 3 at index 1 gives 0, and code 1 at index 1 gives 1 again.
      senses[i] = parametric ? ((even == natural) ? 1 : 0) : code;
    }
  }
  (void)AsmDbFreeBodyFaces(list);
}

int SgmDbGetBodyFaceIds(int body, int faces[6], int orientations[6]) {
  int count = 0, status = 0;
  SgmDbGetNumFacesBody(body, &count, &status);
  if (status) return SGM_REPORT("status", status);
  // Must precede the read, since both arrays hold exactly six entries.
  if (count != 6) return SGM_STS_BAD_BODY;
  SgmDbGetGBdyFaceIds(body, 6, faces, orientations, nullptr, &status);
  return status ? SGM_REPORT("status", status) : 0;
}

void SgmDbGetGBdyEdgeIds(int body, int n, int* edges, int* seconds, int* status) {
  *status = 0;
  if (n <= 0) return;
  int all = 0;
  if ((*status = DbGetBodyEdgeCount(body, &all)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  // The lister writes every edge of the body: room for all of them.
  AsmTopoList* list = AsmDbAllocBodyEdges(std::max(n, all), status);
  if (!list) {
    *status = SGM_REPORT("*status", *status ? *status : SGM_STS_NO_MEMORY);
    return;
  }
  list->id = body;
  DbBodyEdgeList record{body, list->count, list->a, list->b};
  if ((*status = DbGetBodyEdge(&record)) != 0) {
    *status = SGM_REPORT("*status", *status);
  } else {
    // record.count is read again after the call, so no more entries are copied than the record
    // reports or the caller asked for.
    const int m = std::min(n, record.count);
    std::copy(list->a, list->a + m, edges);
    std::copy(list->b, list->b + m, seconds);
  }
  (void)AsmDbFreeBodyEdges(list);
}

int SgmDbGetBodyEdgeIds(int body, int edges[12], int seconds[12]) {
  int status = 0;
  // A false result with status 0 means a solid of another form, which has no fixed set of twelve
  // edges.
  if (!parametricSolid(body, &status)) return status ? SGM_REPORT("status", status) : SGM_STS_BAD_BODY;
  SgmDbGetGBdyEdgeIds(body, 12, edges, seconds, &status);
  if (status) return SGM_REPORT("status", status);
  return dropDegenerate(edges, 12);
}

int SgmDbGetBodyVertexIds(int body, int vertices[8]) {
  int status = 0;
  if (!parametricSolid(body, &status)) return status ? SGM_REPORT("status", status) : SGM_STS_BAD_BODY;
  // The parametric test comes first because the array holds eight vertices, the number such a
  // solid has.
  SgmDbGetGBdyVertexIds(body, 8, vertices, &status);
  return status ? SGM_REPORT("status", status) : 0;
}
