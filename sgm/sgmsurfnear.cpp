// Nearest points on surfaces: the single-precision entries over the
// minimum-distance kernel, with the trimming step of the MDPTSG entries.

#include "sgm/sgmsurfnear.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geopsderiv.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmrefentries.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "sgm/sgmtopo.h"
#include "utilities/memory/mempool.h"

namespace {

// Finds nearest points on surfaces in two ways. The single-precision entries all pass through
// srfnNearest, which widens the input, runs the kernel entry chosen by this enum, can move a
// result outside the trimming onto its boundary, and narrows the answer to 12 or 3 floats. The
// trimmed-surface entries work in double precision: vertices are counted, collected as rows of
// five doubles (x, y, z, u, v) and searched for the nearest row, and only a surface with no
// vertices goes to the kernel.
enum class SrfnKernel { E3, E4, E9, E10 };

// handle is passed on only for E3 and E9, so callers choosing the other two give null. u and v
// hold the start on entry and the found parameters on return; values says how many leading reals
// of the result are copied out.
void srfnNearest(const float* point, const int32_t* blob, const MemWordIndex* handle, SrfnKernel kernel, bool trim,
                 int values, float* u, float* v, float* result) {
  // A blob that is no surface, or whose data reach past it, gives no point: zero results, the
  // start left as it was.
  if (blob[0] < SGM_SURFACE_FORM_FIRST || blob[0] > SGM_SURFACE_FORM_LAST || !SgmSurfaceFormDataFits(blob)) {
    std::fill(result, result + values, 0.0f);
    return;
  }
  const double p[3] = {point[0], point[1], point[2]};
  // The kernel changes these double copies, so the caller's u and v are written only after the
  // trimming step.
  double du = *u, dv = *v, r[SGM_SURFACE_RESULT_DOUBLES] = {};
  switch (kernel) {
    case SrfnKernel::E3:
      MDPTSF_KERNEL_E3(p, blob, handle, &du, &dv, r);
      break;
    case SrfnKernel::E4:
      MDPTSF_KERNEL_E4(p, blob, &du, &dv, r);
      break;
    case SrfnKernel::E9:
      MDPTSF_KERNEL_E9(p, blob, handle, &du, &dv, r);
      break;
    case SrfnKernel::E10:
      MDPTSF_KERNEL_E10(p, blob, &du, &dv, r);
      break;
  }
  if (trim && blob[0] == SGM_SURFACE_FORM_TRIMMED) {
    const float fu = static_cast<float>(du), fv = static_cast<float>(dv);
    // IN_OUT_ON can return without writing a code; the preset 0 then counts as inside and leaves
    // the point alone.
    int code = 0;
    IN_OUT_ON(blob, &fu, &fv, &code);
    // The codes are 0 inside, -10 on the boundary, -20 outside and 1 without trimming data, so
    // this test picks the outside points alone. They move to the nearest boundary point, and r is
    // evaluated afresh because the kernel's values belong to the old (u, v).
    if (code < -10) {
      double uo = du, vo = dv, t = 0.0;
      int loop = 0, segment = 0, status = 0;
      const int order = 1;
      CLOSEST_POINT_TO_BOUNDARY_DBL(blob, &du, &dv, &uo, &vo, &t, &loop, &segment);
      SRFEVL_DBL(blob, &uo, &vo, &order, r, &status);
      du = uo, dv = vo;
    }
  }
  for (int k = 0; k < values; ++k) result[k] = static_cast<float>(r[k]);
  *u = static_cast<float>(du), *v = static_cast<float>(dv);
}

}  // namespace

void SGM_NEAREST_POINT_ON_SURFACE(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E10, false, 12, u, v, result);
}
void SGM_MDPTSFX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                 float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E9, false, 12, u, v, result);
}
void SGM_MDPTSFQ(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E4, false, 12, u, v, result);
}
void SGM_MDPTSFQX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                  float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E3, false, 12, u, v, result);
}
// Runs with the trimming step on. For a blob of a form other than SGM_SURFACE_FORM_TRIMMED the
// step is skipped, and the call does the same as SGM_NEAREST_POINT_ON_SURFACE.
void SGM_NEAREST_POINT_ON_SURFACE1(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E10, true, 12, u, v, result);
}
void SGM_MDPTSGX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                 float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E9, true, 12, u, v, result);
}
void SGM_MDPTSGQ(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E4, true, 12, u, v, result);
}
void SGM_MDPTSGQX(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                  float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E3, true, 12, u, v, result);
}
// The _PT entries do the same kernel and trimming work as the twelve-real ones and differ only in
// how much they copy, so result needs room for just three floats.
void SGM_MDPTSF_PT(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E10, false, 3, u, v, result);
}
void SGM_MDPTSFX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                    float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E9, false, 3, u, v, result);
}
void SGM_MDPTSFQ_PT(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E4, false, 3, u, v, result);
}
void SGM_MDPTSFQX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                     float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E3, false, 3, u, v, result);
}
void SGM_MDPTSG_PT(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E10, true, 3, u, v, result);
}
void SGM_MDPTSGX_PT(const float* point, const int32_t* blob, const MemWordIndex* handle, float* u, float* v,
                    float* result) {
  srfnNearest(point, blob, handle, SrfnKernel::E9, true, 3, u, v, result);
}
void SGM_MDPTSGQ_PT(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  srfnNearest(point, blob, nullptr, SrfnKernel::E4, true, 3, u, v, result);
}

namespace {

// SgmBlobSurfaceVertexCount gives this form four vertices whatever SgmBlobIsTrimmed says of it.
constexpr int32_t kSrfnFormCadSheet = 1035;

// Some blob words hold the bits of a float; memcpy reads them without breaking the aliasing rules.
double srfnReal(const int32_t* w, long long i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

float srfnGeoTol() {
  float g = SGM_GEO_TOL_DEFAULT;
  // The default is set again after a failed query, in case the query changed g.
  if (SgmGetGeoTol(&g) != 0) g = SGM_GEO_TOL_DEFAULT;
  return g;
}

// Appends (x, y, z, u, v) unless `distinct` asks to drop a point within the
// tolerance of an earlier one.
void srfnAppend(std::vector<double>* out, const double* p, double u, double v, bool distinct, double tol) {
  // Rows are five doubles wide, hence the step. A new point is compared with all rows kept so far,
  // so a vertex shared by two loops is dropped too; one exactly tol away is kept.
  if (distinct)
    for (size_t k = 0; k < out->size(); k += 5)
      if (std::hypot((*out)[k] - p[0], (*out)[k + 1] - p[1], (*out)[k + 2] - p[2]) < tol) return;
  out->insert(out->end(), {p[0], p[1], p[2], u, v});
}

// Candidates of a trimmed (1002) or untrimmed surface; loop 0 for all
// loops. False when the trimming data cannot be read.
bool srfnCandidates(const int32_t* blob, int loop, bool distinct, std::vector<double>* out) {
  out->clear();
  const double tol = srfnGeoTol();
  const int32_t* base = blob;
  if (GeomEvalBaseSurface(blob, &base) != 0) return false;
  if (!SgmBlobIsTrimmed(base)) {
    // An untrimmed surface has no edges, so the corners of its unit parameter square serve as
    // vertices, and loop plays no part. Status 1 at one corner fails the whole list.
    const double corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& c : corners) {
      double r[SGM_SURFACE_RESULT_DOUBLES];
      int st = 0;
      SrfevlDbl(base, c[0], c[1], 0, r, &st);
      if (st == 1) return false;
      srfnAppend(out, r, c[0], c[1], distinct, tol);
    }
    return true;
  }
  SgmTrimData trim;
  if (!SgmTrimDataOf(base, &trim) || trim.edges == nullptr) return false;
  // data[1] is a word offset that counts from 1 at the start of the trimming data, hence the - 1.
  const int32_t* parent = trim.data + trim.data[1] - 1;
  const int32_t* end = base + base[1];
  const double du = trim.umax - trim.umin, dv = trim.vmax - trim.vmin;
  // The box sides are divisors below. Written as a negated comparison, the test also turns away a
  // NaN side.
  if (!(std::fabs(du) > 1e-20) || !(std::fabs(dv) > 1e-20)) return false;
  const int32_t* e = trim.edges;
  for (int l = 0; l < trim.loops; ++l) {
    if (e >= end) return false;
    // The edge table holds each loop's edge count, then one word per edge with that edge's number
    // of segments. Loops not asked for are still stepped over, or the next count would be read
    // from the wrong word.
    const int edges = *e++;
    if (edges < 0 || end - e < edges) return false;
    int first = 0;
    for (int k = 0; k < edges && (loop == 0 || loop == l + 1); ++k) {
      // Stops before the segment pointer can pass the loop's segments when the edge table claims
      // more than the loop has.
      if (first >= trim.loop[static_cast<size_t>(l)].count) break;
      // first sums the segment counts of the earlier edges: edges of 2, 3 and 1 segments start at
      // segments 0, 2 and 5. A segment takes 12 words, with its start u in word 0 and its start v
      // in word 4.
      const int32_t* seg = trim.loop[static_cast<size_t>(l)].segments + 12 * first;
      double pu = srfnReal(seg, 0), pv = srfnReal(seg, 4);
      // A flag word of 1 brings the parameter back by one period, as 1.25 to 0.25 or -0.1 to 0.9;
      // exactly 0 or 1 stays.
      if (parent[22] == 1) {
        if (pu > 1.0) pu -= 1.0;
        if (pu < 0.0) pu += 1.0;
      }
      if (parent[23] == 1) {
        if (pv > 1.0) pv -= 1.0;
        if (pv < 0.0) pv += 1.0;
      }
      double r[SGM_SURFACE_RESULT_DOUBLES];
      int st = 0;
      SrfevlDbl(parent, pu, pv, 0, r, &st);
      // An edge whose start gives status 1 is left out without failing the list, so there may be
      // fewer candidates than SgmBlobSurfaceVertexCount counts.
      if (st != 1) {
        if (base[3] != 0) {
          // Words 6 to 17 hold a 3 by 4 matrix by rows, with the shift last in each row. The
          // separate y is needed because every row reads all three untransformed values of r.
          double y[3];
          for (int row = 0; row < 3; ++row)
            y[row] = srfnReal(base, 6 + 4 * row) * r[0] + srfnReal(base, 7 + 4 * row) * r[1] +
                     srfnReal(base, 8 + 4 * row) * r[2] + srfnReal(base, 9 + 4 * row);
          std::copy(y, y + 3, r);
        }
        // Parent parameters become box fractions: with umin 0.2, umax 0.6 and pu 0.3, cu is 0.1 /
        // 0.4 = 0.25.
        double cu = (pu - trim.umin) / du, cv = (pv - trim.vmin) / dv;
        if (base[4] == 1) std::swap(cu, cv);
        srfnAppend(out, r, cu, cv, distinct, tol);
      }
      first += std::max(0, e[k]);
    }
    e += edges;
  }
  return true;
}

// count receives rows, not doubles, so 20 doubles give 4. candidates must have room for all of
// them.
void srfnWriteCandidates(const std::vector<double>& c, int* count, double* candidates) {
  std::copy(c.begin(), c.end(), candidates);
  *count = static_cast<int>(c.size() / 5);
}

// Candidates of a CAD face: the grid's stored ones, else the stored face's
// vertex points projected onto the surface, else (no face id) the count
// vertices the modeller tools give; a vertex they leave unwritten lies too
// far away to be chosen.
int srfnCadCandidates(int face, const int32_t* blob, MemWordIndex grid, int count, std::vector<double>* out) {
  out->clear();
  if (grid != 0) {
    const int32_t* rec = MemElementAddress(grid);
    const long long nu = rec[3], nv = rec[4];
    // The candidate count follows 5 header words, nu + nv words and 9 words per grid node: with nu
    // 4 and nv 3 it is word 5 + 7 + 108 = 120.
    const long long at = 5 + nu + nv + 9 * nu * nv;
    const int n = rec[at];
    MemWordIndex first = grid + at + 1;
    // The record is indexed in 32-bit words but the rows are doubles, so the index is aligned
    // before the cast below.
    MEM_ALIGN_DOUBLE_INDEX(MEM_BASE_ADDRESS(), &first);
    const double* c = reinterpret_cast<const double*>(MemElementAddress(first));
    out->assign(c, c + 5 * std::max(0, n));
    return 0;
  }
  if (face == 0) {
    const auto surfaceVertices = SgmPsGetDerivHooks().surfaceVertices;
    if (surfaceVertices == nullptr || count <= 0) return 0;
    // A row left at 1e30 lies far beyond the 1e10 that FIND_CLOSEST_CANDIDATE_POINT_DBL starts
    // from, so it cannot win.
    out->assign(5 * static_cast<size_t>(count), 1e30);
    surfaceVertices(blob, &count, out->data());
    return 0;
  }
  int n = 0, status = 0;
  SgmBlobSurfaceVertexCount(blob, &n);
  std::vector<int> ids(static_cast<size_t>(std::max(0, n)));
  if (n > 0 && SGM_DB_GET_GFACE_VERTEX_IDS(&face, &n, ids.data()) != 0) return 2;
  for (int id : ids) {
    float xyz[3];
    SGM_DB_GET_POINT(&id, xyz, &status);
    if (status != 0) return status;
    const double p[3] = {xyz[0], xyz[1], xyz[2]};
    // Each vertex starts from (-1, -1), outside the unit square, and not from the result of the
    // vertex before it.
    double u = -1, v = -1, r[12], uo, vo, t;
    int loop = 0, segment = 0, st = 0;
    if (grid != 0)
      MDPTSF_KERNEL_E9(p, blob, &grid, &u, &v, r);
    else
      MDPTSF_KERNEL_E10(p, blob, &u, &v, r);
    // The projected point moves onto the trimming boundary and is evaluated there, so the
    // candidate's position and parameters belong together; the stored vertex itself is not
    // returned.
    CLOSEST_POINT_TO_BOUNDARY_DBL(blob, &u, &v, &uo, &vo, &t, &loop, &segment);
    double s[SGM_SURFACE_RESULT_DOUBLES];
    SrfevlDbl(blob, uo, vo, 0, s, &st);
    out->insert(out->end(), {s[0], s[1], s[2], uo, vo});
  }
  return 0;
}

// The vertex count of a CAD face, 0 when it cannot be had.
int srfnCadVertexCount(const int32_t* blob) {
  int n = 0;
  return SgmBlobSurfaceVertexCount(blob, &n) == 0 ? n : 0;
}

// The vertex count picks the method: zero sends the point to the kernel, a positive count to the
// candidate search, which answers with a vertex even when the face's interior comes closer. u and
// v serve as a start only for the kernel. first lets a CAD face use face and grid; without it the
// modeller tools supply the vertices.
void srfnNearestTrimmed(int face, const int32_t* blob, MemWordIndex grid, bool first, const double* point,
                        double tolerance, double* u, double* v, double* distance, int* status) {
  int count = 0;
  if (blob[0] == SGM_SURFACE_FORM_CAD_FACE && grid != 0) {
    const int32_t* rec = MemElementAddress(grid);
    // This is the same count word that srfnCadCandidates finds behind the grid's nodes.
    count = rec[5 + static_cast<long long>(rec[3]) + rec[4] + 9LL * rec[3] * rec[4]];
  } else if (SgmBlobSurfaceVertexCount(blob, &count) != 0) {
    *status = 3;
    return;
  }
  if (count <= 0) {
    double r[12];
    if (grid != 0)
      MDPTSF_KERNEL_E9(point, blob, &grid, u, v, r);
    else
      MDPTSF_KERNEL_E10(point, blob, u, v, r);
    // Only a result outside the trimmed region moves onto its boundary.
    double uo = *u, vo = *v, t = 0.0;
    // code is preset because IN_OUT_ON_DBL may leave it unwritten, and 0 keeps the kernel's point.
    int loop = 0, segment = 0, st = 0, code = 0;
    IN_OUT_ON_DBL(blob, u, v, &code);
    if (code == -20) CLOSEST_POINT_TO_BOUNDARY_DBL(blob, u, v, &uo, &vo, &t, &loop, &segment);
    double s[SGM_SURFACE_RESULT_DOUBLES];
    // The distance must belong to the final point: a move onto the boundary can take it past the
    // tolerance.
    SrfevlDbl(blob, uo, vo, 0, s, &st);
    if (st == 1) {
      *status = st;
      return;
    }
    *distance = std::hypot(point[0] - s[0], point[1] - s[1], point[2] - s[2]);
    *status = *distance > tolerance ? 1 : 0;
    *u = uo, *v = vo;
    return;
  }
  std::vector<double> c;
  if (blob[0] == SGM_SURFACE_FORM_CAD_FACE) {
    const int st = first ? srfnCadCandidates(face, blob, grid, count, &c) : srfnCadCandidates(0, blob, 0, count, &c);
    if (st != 0) {
      *status = st;
      return;
    }
  } else if (!srfnCandidates(blob, 0, false, &c)) {
    *status = 3;
    return;
  }
  const int n = static_cast<int>(c.size() / 5);
  // The list can be empty although count was positive, for instance when the tool that supplies
  // vertices is absent. The search then gives distance 1e10 and leaves u and v alone.
  FIND_CLOSEST_CANDIDATE_POINT_DBL(&n, point, c.data(), &tolerance, u, v, distance, status);
}

}  // namespace

int SgmBlobSurfaceVertexCount(const int32_t* blob, int* count) {
  if (blob == nullptr || count == nullptr) return 1;
  *count = 0;
  if (blob[0] == SGM_SURFACE_FORM_CAD_FACE) {
    // The stored surface tied to the face's model tag, else the modeller's
    // face by its tag.
    int entity = 0;
    if (SgmBlobGetModelTagEntity(blob, &entity) == 0) {
      int status = 0;
      const int rc = SgmDbGetNumVerticesSurface(entity, count, &status);
      // rc goes before status, so a failure shown by either one reaches the caller.
      return rc != 0 ? rc : status;
    }
    int tag = 0;
    if (const int st = SgmBlobGetCadTag(blob, &tag)) return st;
    const auto faceVertexCount = SgmPsGetDerivHooks().faceVertexCount;
    if (faceVertexCount == nullptr) return 1;
    const int st = faceVertexCount(tag, count);
    if (st != 0) *count = 0;
    return st;
  }
  const int32_t* base = blob;
  if (GeomEvalBaseSurface(blob, &base) != 0) return 1;
  if (base[0] == kSrfnFormCadSheet || !SgmBlobIsTrimmed(base)) {
    *count = 4;
    return 0;
  }
  SgmTrimData trim;
  if (!SgmTrimDataOf(base, &trim) || trim.edges == nullptr) return 1;
  const int32_t* end = base + base[1];
  const int32_t* e = trim.edges;
  // The sum is kept apart and stored only at the end, so a table that breaks off halfway leaves
  // count at 0.
  int total = 0;
  for (int l = 0; l < trim.loops; ++l) {
    if (e >= end) return 1;
    const int edges = *e++;
    if (edges > 0) {
      if (end - e < edges) return 1;
      // Edges are counted, not segments: loops of 4 and 3 edges give 7 even when an edge has
      // several segments.
      total += edges;
      e += edges;
    } else {
      ++e;
    }
  }
  *count = total;
  return 0;
}

// Passes neither face nor grid, so the vertices of a CAD face come from the modeller tools.
void TRIM_VERTEX_CANDIDATES_B(const int32_t* blob, int* count, double* candidates) {
  std::vector<double> c;
  if (blob[0] == SGM_SURFACE_FORM_CAD_FACE)
    srfnCadCandidates(0, blob, 0, srfnCadVertexCount(blob), &c);
  else
    srfnCandidates(blob, 0, false, &c);
  srfnWriteCandidates(c, count, candidates);
}

void TRIM_VERTEX_CANDIDATES_C(const int32_t* blob, const int* loop, int* count, double* candidates) {
  std::vector<double> c;
  // Loop 0 would mean all loops to srfnCandidates, so 0 and negative numbers are raised to 1. A
  // number above the loop count of a trimmed surface selects nothing.
  srfnCandidates(blob, std::max(1, *loop), true, &c);
  srfnWriteCandidates(c, count, candidates);
}

void TRIM_VERTEX_CANDIDATES_D(const int32_t* blob, int* count, double* candidates) {
  std::vector<double> c;
  srfnCandidates(blob, 0, true, &c);
  srfnWriteCandidates(c, count, candidates);
}

void TRIM_VERTEX_CANDIDATES(const int* face, const int32_t* blob, const MemWordIndex* grid, int* count,
                            double* candidates, int* status) {
  std::vector<double> c;
  *status = 0;
  if (blob[0] == SGM_SURFACE_FORM_CAD_FACE) {
    *status = srfnCadCandidates(*face, blob, *grid, srfnCadVertexCount(blob), &c);
    // A failure returns before count and candidates are written.
    if (*status != 0) return;
  } else {
    srfnCandidates(blob, 0, false, &c);
  }
  srfnWriteCandidates(c, count, candidates);
}

void FIND_CLOSEST_CANDIDATE_POINT_DBL(const int* count, const double* point, const double* candidates,
                                      const double* tolerance, double* u, double* v, double* distance, int* status) {
  *distance = 1e10;
  for (int k = 0; k < *count; ++k) {
    const double* c = candidates + 5 * k;
    const double d = std::hypot(point[0] - c[0], point[1] - c[1], point[2] - c[2]);
    // The strict comparison lets the earlier row win a tie: of distances 5, 3 and 3 the second row
    // is taken.
    if (d < *distance) *distance = d, *u = c[3], *v = c[4];
  }
  *status = *tolerance < *distance ? 1 : 0;
}

void NEAREST_POINT_ON_TRIMMED_SURFACE(const int* face, const int32_t* blob, const MemWordIndex* grid,
                                      const double* point, const double* tolerance, double* u, double* v,
                                      double* distance, int* status) {
  srfnNearestTrimmed(*face, blob, *grid, true, point, *tolerance, u, v, distance, status);
}

void NEAREST_POINT_ON_TRIMMED_SURFACE_B(const int32_t* blob, const double* point, const double* tolerance, double* u,
                                        double* v, double* distance, int* status) {
  // With no face or grid to use, the vertices of a CAD face come from the modeller tools; other
  // surfaces are treated as in the entry above.
  srfnNearestTrimmed(0, blob, 0, false, point, *tolerance, u, v, distance, status);
}
