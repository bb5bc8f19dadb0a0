// Surface property records, the nearest point of a surface, the sampled box
// and the classification of parameter pairs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kSrfPrpSteps = 11;

float srfdReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

void srfdPut(int32_t* words, int i, float f) { std::memcpy(words + i, &f, sizeof f); }

float srfdGeoTol() {
  float tol = SGM_GEO_TOL_DEFAULT;
  if (SgmGetGeoTol(&tol) != 0) tol = SGM_GEO_TOL_DEFAULT;
  return tol;
}

bool srfdSwaps(const int32_t* blob) {
  const int code = blob[4];
  return code == 1 || code == 3 || code == 5 || code == 6;
}

// Collapsed boundary edges: direction 1 for an edge u = 0 or 1, 2 for v = 0
// or 1, with the start and end flags; false when an evaluation fails.
bool srfdEdgeScan(const int32_t* blob, float tol, int* direction, int flags[2]) {
  *direction = 0;
  flags[0] = flags[1] = 0;
  // Edges: fixed parameter (0 u, 1 v), its value.
  const struct {
    int fixed;
    float value;
  } edges[4] = {{0, 0.0f}, {0, 1.0f}, {1, 0.0f}, {1, 1.0f}};
  for (int e = 0; e < 4; ++e) {
    float p[3][3];
    for (int k = 0; k < 3; ++k) {
      const float free = 0.5f * static_cast<float>(k);
      const float u = edges[e].fixed == 0 ? edges[e].value : free, v = edges[e].fixed == 0 ? free : edges[e].value;
      int st = 0;
      SgmSurfaceEvaluate(blob, u, v, 0, p[k], &st);
      if (st == 1) return false;
    }
    const auto dist = [](const float* a, const float* b) {
      return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    };
    if (dist(p[0], p[2]) <= tol && dist(p[0], p[1]) + dist(p[1], p[2]) <= tol) {
      *direction = edges[e].fixed + 1;
      flags[e % 2] = 1;
    }
  }
  return true;
}

// Loop count of a trimmed blob's own trimming data; 0 for other forms.
int srfdLoopCount(const int32_t* blob) {
  return blob[0] == SGM_SURFACE_FORM_TRIMMED ? std::max(0, blob[blob[5] - 1]) : 0;
}

// Boundary vertices: 4 for a surface that is not trimmed, the trimming
// segments of a trimmed surface's own loops, 0 where the loops are held
// elsewhere (CAD faces, composite trim surfaces).
int srfdVertexCount(const int32_t* blob) {
  if (!SgmBlobIsTrimmed(blob)) return 4;
  if (blob[0] != SGM_SURFACE_FORM_TRIMMED) return 0;
  SgmTrimData trim;
  if (!SgmTrimDataOf(blob, &trim)) return 0;
  int count = 0;
  for (int l = 0; l < trim.loops; ++l) count += std::max(0, trim.loop[l].count);
  return count;
}

struct SrfdRecordView {
  int nu = 0, nv = 0;
  const int32_t* words = nullptr;  // word 1 of the record
  float u(int i) const { return srfdReal(words, 5 + i); }
  float v(int j) const { return srfdReal(words, 5 + nu + j); }
  const int32_t* grid(int i, int j) const { return words + 5 + nu + nv + 9 * (j * nu + i); }
};

bool srfdRecord(MemWordIndex handle, SrfdRecordView* view) {
  if (handle == 0) return false;
  view->words = MemElementAddress(handle);
  view->nu = view->words[3];
  view->nv = view->words[4];
  return view->nu > 0 && view->nv > 0;
}

double srfdDist2(const double* a, const double* b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

// Parameter bounds of the search: a direction in which the surface closes
// is not bounded.
struct SrfdBounds {
  bool open[2];
};

SrfdBounds srfdBoundsOf(const int32_t* blob) {
  const bool swap = srfdSwaps(blob);
  const int closedU = swap ? blob[23] : blob[22], closedV = swap ? blob[22] : blob[23];
  return {{closedU == 0, closedV == 0}};
}

// Squared distance and derivatives at x; false when the surface cannot be
// evaluated there.
bool srfdEval(const int32_t* blob, const double* point, const double x[2], double* work, double* f) {
  int st = 0;
  SrfevlDbl(blob, x[0], x[1], 3, work, &st);
  if (st == 1) return false;
  *f = 0.5 * srfdDist2(work, point);
  return true;
}

// Newton iteration on half the squared distance, damped when a step does
// not reduce it, with the bounded parameters held on [0, 1].
void srfdNewton(const int32_t* blob, const double* point, double tol, double x[2]) {
  const SrfdBounds bounds = srfdBoundsOf(blob);
  double w[SGM_SURFACE_RESULT_DOUBLES] = {};
  double f = 0.0;
  if (!srfdEval(blob, point, x, w, &f)) return;
  double mu = 0.0;
  for (int iter = 0; iter < 100; ++iter) {
    const double d[3] = {w[0] - point[0], w[1] - point[1], w[2] - point[2]};
    const double *pu = w + 6, *pv = w + 9, *puu = w + 12, *pvv = w + 15, *puv = w + 18;
    const auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double g[2] = {dot(pu, d), dot(pv, d)};
    const double gn[3] = {dot(pu, pu), dot(pu, pv), dot(pv, pv)};
    double h[3] = {gn[0] + dot(puu, d), gn[1] + dot(puv, d), gn[2] + dot(pvv, d)};
    if (!(h[0] > 0.0 && h[0] * h[2] - h[1] * h[1] > 0.0)) std::copy(gn, gn + 3, h);
    bool fixed[2];
    for (int i = 0; i < 2; ++i)
      fixed[i] = bounds.open[i] && ((x[i] <= 0.0 && g[i] > 0.0) || (x[i] >= 1.0 && g[i] < 0.0));
    if (fixed[0] && fixed[1]) break;
    const double scale = gn[0] + gn[2] + 1e-300;
    double step[2] = {0.0, 0.0};
    const double a = h[0] + mu * scale, b = h[1], c = h[2] + mu * scale;
    if (fixed[0] || fixed[1]) {
      const int i = fixed[0] ? 1 : 0;
      const double hii = i == 0 ? a : c;
      if (hii > 0.0) step[i] = -g[i] / hii;
    } else {
      const double det = a * c - b * b;
      if (det > 0.0) {
        step[0] = (-g[0] * c + g[1] * b) / det;
        step[1] = (-g[1] * a + g[0] * b) / det;
      } else if (scale > 1e-300) {
        step[0] = -g[0] / scale, step[1] = -g[1] / scale;
      }
    }
    double y[2] = {x[0] + step[0], x[1] + step[1]};
    for (int i = 0; i < 2; ++i)
      if (bounds.open[i]) y[i] = std::clamp(y[i], 0.0, 1.0);
    if (std::fabs(y[0] - x[0]) + std::fabs(y[1] - x[1]) < 1e-15) break;
    double wy[SGM_SURFACE_RESULT_DOUBLES] = {};
    double fy = 0.0;
    if (srfdEval(blob, point, y, wy, &fy) && fy <= f) {
      const double moved = std::sqrt(srfdDist2(wy, w));
      x[0] = y[0], x[1] = y[1], f = fy;
      std::copy(wy, wy + SGM_SURFACE_RESULT_DOUBLES, w);
      mu = mu > 1e-12 ? mu * 0.1 : 0.0;
      if (moved < 1e-3 * tol) break;
    } else {
      mu = mu == 0.0 ? 1e-6 : mu * 10.0;
      if (mu > 1e12) break;
    }
  }
}

// A closed direction is searched without bounds. A result beyond [0, 1]
// is brought back by the period of the unit range and refined there, since
// the stored range need not be an exact period of the geometry.
void srfdSolve(const int32_t* blob, const double* point, double tol, double x[2]) {
  srfdNewton(blob, point, tol, x);
  bool wrapped = false;
  for (int i = 0; i < 2; ++i)
    if (x[i] < 0.0 || x[i] > 1.0) x[i] -= std::floor(x[i]), wrapped = true;
  if (!wrapped) return;
  srfdNewton(blob, point, tol, x);
  for (int i = 0; i < 2; ++i) x[i] = std::clamp(x[i], 0.0, 1.0);
}

// Start of the search: the caller's pair when usable, else the nearest
// sample of the record or of an 11 x 11 grid.
void srfdStart(const double* point, const int32_t* blob, MemWordIndex handle, double x[2]) {
  const bool usable =
      blob[24] == 1 ? (x[0] != -1.0 && x[1] != -1.0) : (x[0] >= -0.1 && x[0] <= 1.1 && x[1] >= -0.1 && x[1] <= 1.1);
  if (usable) return;
  double best = HUGE_VAL;
  x[0] = x[1] = 0.5;
  SrfdRecordView rec;
  if (srfdRecord(handle, &rec)) {
    for (int j = 0; j < rec.nv; ++j)
      for (int i = 0; i < rec.nu; ++i) {
        const int32_t* g = rec.grid(i, j);
        const double p[3] = {srfdReal(g, 0), srfdReal(g, 1), srfdReal(g, 2)};
        const double d = srfdDist2(p, point);
        if (d < best) best = d, x[0] = rec.u(i), x[1] = rec.v(j);
      }
    return;
  }
  for (int j = 0; j < kSrfPrpSteps; ++j)
    for (int i = 0; i < kSrfPrpSteps; ++i) {
      const double uv[2] = {i / 10.0, j / 10.0};
      double p[SGM_SURFACE_RESULT_DOUBLES];
      int st = 0;
      SrfevlDbl(blob, uv[0], uv[1], 0, p, &st);
      if (st == 1) continue;
      const double d = srfdDist2(p, point);
      if (d < best) best = d, x[0] = uv[0], x[1] = uv[1];
    }
}

void srfdKernel(const double* point, const int32_t* blob, MemWordIndex handle, double tol, double* u, double* v,
                double* result) {
  double x[2] = {*u, *v};
  srfdStart(point, blob, handle, x);
  srfdSolve(blob, point, tol, x);
  double w[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  SrfevlDbl(blob, x[0], x[1], 1, w, &st);
  std::copy(w, w + 12, result);
  *u = x[0], *v = x[1];
}

}  // namespace

void SgmGenSrfPrp(const int32_t* blob, MemWordIndex* handle, int* status) {
  *handle = 0;
  *status = 0;
  const float tol = srfdGeoTol();
  int direction = 0, flags[2] = {0, 0};
  const bool scanned = srfdEdgeScan(blob, tol, &direction, flags);
  if (!scanned) direction = 0, flags[0] = flags[1] = 0;
  std::vector<float> lists[2];
  for (std::vector<float>& list : lists)
    for (int k = 0; k < kSrfPrpSteps; ++k) list.push_back(static_cast<float>(k) * 0.1f);
  if (direction == 1 || direction == 2) {
    std::vector<float>& list = lists[direction - 1];
    if (flags[0]) list.front() = list[1] * 0.5f;
    if (flags[1]) list.back() = (list[list.size() - 2] + 1.0f) * 0.5f;
  }
  for (std::vector<float>& list : lists) {
    const size_t n = list.size();
    for (size_t k = 0; k < n; ++k) {
      if (list[k] == 0.0f && k + 1 < n) list[k] = std::min(0.01f, list[k + 1] * 0.5f);
      if (list[k] == 1.0f && k > 0) list[k] = std::max(0.99f, (list[k - 1] + 1.0f) * 0.5f);
    }
  }
  const int nu = static_cast<int>(lists[0].size()), nv = static_cast<int>(lists[1].size());
  const int loops = srfdLoopCount(blob);
  const int vertices = srfdVertexCount(blob);
  const int words = 6 + nu + nv + 9 * nu * nv + 4 * loops;
  const int zero = 1;
  MemWordIndex index = 0;
  if (MEM_ALLOC_REAL(&words, &zero, &index) != 0) {
    *status = 1;
    return;
  }
  int32_t* rec = MemElementAddress(index);
  rec[0] = direction, rec[1] = flags[0], rec[2] = flags[1], rec[3] = nu, rec[4] = nv;
  for (int i = 0; i < nu; ++i) srfdPut(rec, 5 + i, lists[0][i]);
  for (int j = 0; j < nv; ++j) srfdPut(rec, 5 + nu + j, lists[1][j]);
  int32_t* grid = rec + 5 + nu + nv;
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      float r[12];
      int st = 0;
      SgmSurfaceEvaluate(blob, lists[0][i], lists[1][j], 1, r, &st);
      if (st == 1) {
        MEM_FREE_REAL(&index);
        *status = 1;
        return;
      }
      int32_t* g = grid + 9 * (j * nu + i);
      for (int k = 0; k < 3; ++k) srfdPut(g, k, r[k]), srfdPut(g, 3 + k, r[6 + k]), srfdPut(g, 6 + k, r[9 + k]);
    }
  int32_t* boxes = grid + 9 * nu * nv;
  if (loops > 0) {
    SgmTrimData trim;
    const bool have = SgmTrimDataOf(blob, &trim);
    for (int l = 0; l < loops; ++l) {
      float box[4] = {10000.0f, -10000.0f, 10000.0f, -10000.0f};
      if (have && l < trim.loops)
        for (int s = 0; s < trim.loop[l].count; ++s) {
          const int32_t* seg = trim.loop[l].segments + 12 * s;
          box[0] = std::min(box[0], srfdReal(seg, 8)), box[1] = std::max(box[1], srfdReal(seg, 9));
          box[2] = std::min(box[2], srfdReal(seg, 10)), box[3] = std::max(box[3], srfdReal(seg, 11));
        }
      for (int k = 0; k < 4; ++k) srfdPut(boxes, 4 * l + k, box[k]);
    }
  }
  boxes[4 * loops] = vertices;
  *handle = index;
}

void SGM_GEN_SRF_PRP(const int32_t* blob, MemWordIndex* handle, int* status) { SgmGenSrfPrp(blob, handle, status); }

void MDPTSF_KERNEL_E9(const double* point, const int32_t* blob, const MemWordIndex* handle, double* u, double* v,
                      double* result) {
  srfdKernel(point, blob, *handle, 1e-6, u, v, result);
}

void MDPTSF_KERNEL_E10(const double* point, const int32_t* blob, double* u, double* v, double* result) {
  srfdKernel(point, blob, 0, 1e-6, u, v, result);
}

int MDPTSF_KERNEL_E10_SHIM(const double* point, const int32_t* blob, double* u, double* v, double* result) {
  MDPTSF_KERNEL_E10(point, blob, u, v, result);
  return 0;
}

void SgmPointProjectToSurface(const double* point, const int32_t* blob, MemWordIndex genSrf, double* u, double* v,
                              double* result) {
  MDPTSF_KERNEL_E9(point, blob, &genSrf, u, v, result);
}

void SgmBoxsrf2(const int32_t* blob, int nu, int nv, float* box) {
  const float tol = srfdGeoTol();
  for (int k = 0; k < 3; ++k) box[k] = 1e10f, box[3 + k] = -1e10f;
  const float du = 1.0f / static_cast<float>(nu - 1), dv = 1.0f / static_cast<float>(nv - 1);
  const bool trimmed = blob[0] == SGM_SURFACE_FORM_TRIMMED;
  const auto fold = [box](const float* p) {
    for (int k = 0; k < 3; ++k) {
      if (!(box[k] <= p[k])) box[k] = p[k];
      if (!(box[3 + k] >= p[k])) box[3 + k] = p[k];
    }
  };
  bool any = false;
  for (int j = 1; j <= nv; ++j)
    for (int i = 1; i <= nu; ++i) {
      double u = static_cast<float>(i - 1) * du, v = static_cast<float>(j - 1) * dv;
      if (trimmed) SgmTrimOuterLoopPoint(blob, &u, &v);
      float p[3];
      int st = 0;
      SgmSurfaceEvaluate(blob, static_cast<float>(u), static_cast<float>(v), 0, p, &st);
      if (st > 0) continue;
      fold(p);
      any = true;
    }
  if (trimmed) {
    std::vector<float> vertices;
    SgmTrimLoopVertices(blob, &vertices);
    for (size_t k = 0; k + 5 <= vertices.size(); k += 5) fold(vertices.data() + k);
  }
  if (!any) {
    for (int k = 0; k < 6; ++k) box[k] = 0.0f;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    const float m = std::max(0.05f * (box[3 + k] - box[k]), tol);
    box[k] -= m, box[3 + k] += m;
  }
}

void SGM_BOXSRF2(const int32_t* blob, const int* nu, const int* nv, float* box) { SgmBoxsrf2(blob, *nu, *nv, box); }

void SgmClassifyUvOnSurface(const int32_t* blob, double u, double v, int* result) {
  if (SgmBlobIsTrimmed(blob)) {
    if (blob[0] == SGM_SURFACE_FORM_CAD_FACE) {
      *result = -1;
      return;
    }
    int code = 1;
    IN_OUT_ON_DBL_SHIM(blob, u, v, &code);
    *result = code == 0 ? 0 : (code == -10 ? 1 : -1);
    return;
  }
  if (u < -0.0001 || u > 1.0001 || v < -0.0001 || v > 1.0001)
    *result = -1;
  else if (u > 0.0001 && u < 0.9999 && v > 0.0001 && v < 0.9999)
    *result = 0;
  else
    *result = 1;
}
