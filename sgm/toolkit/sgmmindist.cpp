/*
 * Finds where on a surface a nearest-point search should begin and supplies steps that refine such
 * a position. MDPTSF_START_POINTS takes the prepared grid when the cache lookup yields one, and
 * otherwise lays out its own grid, using the collapse scan to decide where more values are needed.
 * Both ways end in mdGridSearch, which differs between them in its grid reader and acceptance
 * rules. The two Newton routines work in double precision, do not call the grid search, and start
 * from the (u, v) their caller passes.
 */
#include "sgm/toolkit/sgmmindist.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/numerics/prepsurf.h"
#include "geom/eval/geotol.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfutil.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmlsqplane.h"

namespace {

// Limits nu + nv together, because the u and v lists share one array.
constexpr int kMdRoom = 1000;
constexpr float kMdDefaultTol = 0.005f;

// Record words hold the bits of floats; copying the bytes avoids reading an int32_t through a
// float pointer.
float mdReal(const int32_t* w, int i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

float mdDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float mdGeoTol() {
  float tol = kMdDefaultTol;
  const int report = 0;
  // The default is set again on failure, so a value the call may have left in tol is not used.
  if (APP_DB_GET_GEO_TOL(&report, &tol) != 0) tol = kMdDefaultTol;
  return tol;
}

// The grid search shared by both start routines. The grid point's surface
// point and derivatives come from `at` (false: the evaluation failed).
// withRecord: the rules of the prepared record (a grid point is taken only
// when it lies on the point; the search stops at d* <= 1e-12), else those
// of the evaluated grid (every better grid point is taken; stop below
// 1e-12).
template <class At>
void mdGridSearch(const float* point, const int32_t* surface, int nu, int nv, const float* us, const float* vs,
                  bool withRecord, At at, float* u, float* v, float* distance) {
  // best holds a squared distance throughout; the root is taken on the way out.
  float best = 1e36f;
  *u = *v = 0.5f;
  // The cell of a grid value reaches halfway to its neighbours, and the outermost cells extend to
  // 0 and 1. For the list 0, 0.5, 1 the middle cell is 0.25 to 0.75.
  const auto cell = [](const float* list, int n, int k, float* lo, float* hi) {
    *lo = k == 0 ? 0.0f : 0.5f * (list[k - 1] + list[k]);
    *hi = k == n - 1 ? 1.0f : 0.5f * (list[k] + list[k + 1]);
  };
  // Measures the true distance on the surface and keeps the parameters only if it improves, so a
  // linear prediction by itself does not become the result.
  const auto tryAt = [&](float su, float sv) {
    float e[3];
    int st = 0;
    SgmSurfaceEvaluate(surface, su, sv, 0, e, &st);
    const float d[3] = {point[0] - e[0], point[1] - e[1], point[2] - e[2]};
    const float d2 = mdDot(d, d);
    if (best > d2) {
      *u = std::clamp(su, 0.0f, 1.0f), *v = std::clamp(sv, 0.0f, 1.0f), best = d2;
      return true;
    }
    return false;
  };
  for (int i = 0; i < nv; ++i)
    for (int j = 0; j < nu; ++j) {
      const float uj = us[j], vi = vs[i];
      float E[3], Su[3], Sv[3];
      if (!at(j, i, E, Su, Sv)) {
        *u = *v = 0.5f;
        *distance = std::sqrt(1000.0f);
        return;
      }
      const float D[3] = {point[0] - E[0], point[1] - E[1], point[2] - E[2]};
      const float D2 = mdDot(D, D);
      if (withRecord) {
        if (D2 < 1e-12f) {
          *u = uj, *v = vi, best = D2;
          *distance = std::sqrt(best);
          return;
        }
      } else if (best > D2) {
        *u = uj, *v = vi, best = D2;
        if (D2 < 1e-12f) {
          *distance = std::sqrt(best);
          return;
        }
      }
      float lu = std::sqrt(mdDot(Su, Su)), lv = std::sqrt(mdDot(Sv, Sv));
      float f, g;
      if (lu < 1e-6f && lv < 1e-6f) {
        *u = *v = 0.5f;
        *distance = std::sqrt(D2);
        return;
      } else if (lu < 1e-6f) {
        // A vanished tangent contributes no movement; its length is raised to keep the divisions
        // below finite.
        f = 0.0f, g = mdDot(D, Sv) / lv, lu = 1e-6f;
      } else if (lv < 1e-6f) {
        f = mdDot(D, Su) / lu, g = 0.0f, lv = 1e-6f;
      } else {
        // f and g are the components of the offset D along the unit tangents.
        f = mdDot(D, Su) / lu, g = mdDot(D, Sv) / lv;
      }
      // q is the cosine between the tangents. The foot on the tangent plane solves s + q t = f and
      // q s + t = g, with s and t as lengths; dividing by lu and lv turns them into parameter
      // steps. With q = 0.5 and f = g = 1, r is 0.75 and s and t are both 2/3. The floor on r
      // covers nearly parallel tangents.
      const float q = mdDot(Su, Sv) / (lu * lv);
      const float r = std::max(1.0f - q * q, 1e-6f);
      float s = (f - g * q) / r;
      if (std::fabs(s) < 1e-6f) s = 1e-6f;
      float dv = (g - q * s) / lv, du = s / lu;
      float ulo, uhi, vlo, vhi;
      cell(us, nu, j, &ulo, &uhi);
      cell(vs, nv, i, &vlo, &vhi);
      // Keeps the step inside the grid point's own cell; the neighbouring grid points explore the
      // rest.
      dv = std::clamp(dv, vlo - vi, vhi - vi);
      du = std::clamp(du, ulo - uj, uhi - uj);
      float R[3];
      // The distance left on the tangent plane is cheap to predict, and it decides whether a
      // surface evaluation is worth its cost.
      for (int c = 0; c < 3; ++c) R[c] = point[c] - (E[c] + du * Su[c] + dv * Sv[c]);
      const float r2 = mdDot(R, R);
      bool accepted = false;
      if (best > r2)
        accepted = tryAt(uj + du, vi + dv);
      else if (std::fabs(du) > 0.4f * (uhi - ulo) || std::fabs(dv) > 0.4f * (vhi - vlo))
        accepted = tryAt(uj + 0.5f * du, vi + 0.5f * dv);
      if (accepted && (withRecord ? best <= 1e-12f : best < 1e-12f)) {
        *distance = std::sqrt(best);
        return;
      }
    }
  *distance = std::sqrt(best);
}

void mdUniform(float* list, int n) {
  // A single value becomes 0, which avoids dividing by n - 1 = 0.
  for (int k = 0; k < n; ++k) list[k] = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
}

}  // namespace

void SURFACE_UV_BOX_SCAN(const int32_t* surface, int* direction, int* atZero, int* atOne, int* status) {
  *direction = *atZero = *atOne = 0;
  *status = 0;
  const float tol = mdGeoTol();
  bool collapsed[4] = {};  // u = 0, u = 1, v = 0, v = 1
  // Sides 0 and 1 hold u at 0 and 1 while v runs; sides 2 and 3 hold v while u runs.
  for (int side = 0; side < 4; ++side) {
    const float fixed = side % 2 == 0 ? 0.0f : 1.0f;
    float first[3] = {}, far = 0.0f;
    for (int k = 0; k <= 10; ++k) {
      const float t = 0.1f * static_cast<float>(k);
      float p[3];
      int st = 0;
      SgmSurfaceEvaluate(surface, side < 2 ? fixed : t, side < 2 ? t : fixed, 0, p, &st);
      if (st == 1) {
        *status = 1;
        return;
      }
      if (k == 0) std::copy(p, p + 3, first);
      const float d[3] = {p[0] - first[0], p[1] - first[1], p[2] - first[2]};
      // The largest distance from the first sample counts, not that of the end, so a closed side
      // whose ends meet is not taken for a collapsed one.
      far = std::max(far, std::sqrt(mdDot(d, d)));
    }
    collapsed[side] = far <= tol;
  }
  // A collapse in u takes precedence: a collapsed v side is not reported alongside it.
  if (collapsed[0] || collapsed[1])
    *direction = 1, *atZero = collapsed[0], *atOne = collapsed[1];
  else if (collapsed[2] || collapsed[3])
    *direction = 2, *atZero = collapsed[2], *atOne = collapsed[3];
}

void MDPTSF_INITIAL_GUESS(const float* point, const int32_t* surface, const MemWordIndex* m, float* u, float* v,
                          float* distance) {
  const int32_t* rec = MemElementAddress(*m);
  // Negative counts are treated as an empty list, which keeps the vector size valid.
  const int nu = std::max(0, rec[3]), nv = std::max(0, rec[4]);
  std::vector<float> lists(static_cast<size_t>(nu + nv));
  for (int k = 0; k < nu + nv; ++k) lists[k] = mdReal(rec, 5 + k);
  const int32_t* grid = rec + 5 + nu + nv;
  const auto at = [grid, nu](int j, int i, float* E, float* Su, float* Sv) {
    // Nine reals per grid point with u running fastest: for nu = 4, i = 2, j = 1 the entry starts
    // 81 words into the grid.
    const int32_t* g = grid + 9 * (i * nu + j);
    for (int c = 0; c < 3; ++c) E[c] = mdReal(g, c), Su[c] = mdReal(g, 3 + c), Sv[c] = mdReal(g, 6 + c);
    return true;
  };
  mdGridSearch(point, surface, nu, nv, lists.data(), lists.data() + nu, true, at, u, v, distance);
}

void MDPTSF_START_POINTS(const float* point, const int32_t* surface, float* u, float* v, float* distance) {
  const MemWordIndex m = SgmSurfaceCacheLookup(surface);
  if (m != 0) {
    MDPTSF_INITIAL_GUESS(point, surface, &m, u, v, distance);
    return;
  }
  float lists[kMdRoom];
  int nu = 11, nv = 11;
  // Fills both lists back to back, so the v list starts at lists + nu as in the split result.
  const auto defaults = [&]() {
    nu = nv = 11;
    for (int k = 0; k < 11; ++k) lists[k] = lists[11 + k] = 0.1f * static_cast<float>(k);
  };
  const float tol = mdGeoTol();
  const double area = SgmBlobSurfaceArea(surface);
  // The split tolerance grows with the size of the surface, so that a large one is not cut too
  // finely: tolerance 0.005 and area 100 give 0.025 + 0.1 = 0.125.
  const float split = 5.0f * tol + (area > 0.0 ? 0.01f * static_cast<float>(std::sqrt(area)) : 0.0f);
  int direction = 0, atZero = 0, atOne = 0, st = 0;
  SURFACE_UV_BOX_SCAN(surface, &direction, &atZero, &atOne, &st);
  if (st != 0) {
    defaults();
  } else {
    const int room = kMdRoom;
    SURFACE_SPLIT_UV(surface, &split, &room, &nu, &nv, lists, &st);
    if (st != 0 || nu < 0 || nv < 0 || nu + nv > kMdRoom) defaults();
    if (direction == 1 && nu < 11) {
      // Lengthening the u list would overwrite the v list, so the v values move up first, with
      // memmove because the ranges can overlap. With nu = 3 and nv = 5 they go from slots 3-7 to
      // 11-15. The limit on n keeps both lists within the array.
      const int n = std::min(kMdRoom - nv, 11);
      std::memmove(lists + n, lists + nu, sizeof(float) * static_cast<size_t>(nv));
      mdUniform(lists, n);
      nu = n;
    } else if (direction == 2 && nv < 11) {
      // The v list comes last, so it can grow without moving anything.
      nv = std::min(kMdRoom - nu, 11);
      mdUniform(lists + nu, nv);
    }
  }
  // Taken after the lists are final, since the start of the v list depends on nu.
  const float* us = lists;
  const float* vs = lists + nu;
  const auto at = [surface, us, vs](int j, int i, float* E, float* Su, float* Sv) {
    float r[12];
    int status = 0;
    SgmSurfaceEvaluate(surface, us[j], vs[i], 1, r, &status);
    // A point without a normal (2) or outside the trimming loops still has
    // its point and derivatives; only a failed evaluation stops the search.
    if (status == 1) return false;
    for (int c = 0; c < 3; ++c) E[c] = r[c], Su[c] = r[6 + c], Sv[c] = r[9 + c];
    return true;
  };
  mdGridSearch(point, surface, nu, nv, us, vs, false, at, u, v, distance);
}

namespace {

double mdDotD(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void mdCross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1], c[1] = a[2] * b[0] - a[0] * b[2], c[2] = a[0] * b[1] - a[1] * b[0];
}

double mdLength(const double* a) { return std::sqrt(mdDotD(a, a)); }

}  // namespace

void MDPTSF_NEWTON_STEP(const double* point, const int32_t* surface, const double* u, const double* v, const double* h,
                        const int* direction, double* step) {
  // The offset is applied to one parameter; the other stays fixed in both evaluations.
  const double ou = *direction == 1 ? *h : 0.0, ov = *direction == 2 ? *h : 0.0;
  // Tangent along the direction: the u derivative (words 6-8) or the v
  // derivative (9-11) of the record.
  const int tangent = *direction == 2 ? 9 : 6;
  double lo[SGM_SURFACE_RESULT_DOUBLES], hi[SGM_SURFACE_RESULT_DOUBLES];
  int st = 0;
  SrfevlDbl(surface, *u - ou, *v - ov, 1, lo, &st);
  if (st == 1) return;
  SrfevlDbl(surface, *u + ou, *v + ov, 1, hi, &st);
  if (st == 1) return;
  const double* Em = lo;
  const double* Ep = hi;
  const double* Tm = lo + tangent;
  const double* Tp = hi + tangent;
  double c[3] = {Ep[0] - Em[0], Ep[1] - Em[1], Ep[2] - Em[2]};
  const double l = std::max(mdLength(c), 1e-6);
  for (double& x : c) x /= l;
  // Positions of the two ends and of the point measured along the unit chord.
  const double a = mdDotD(c, Em), b = mdDotD(c, Ep), p = mdDotD(c, point);
  double den = a - b;
  if (std::fabs(den) < 1e-6) den = 1e-6;
  // Maps the chord position linearly to a parameter offset, zero at the middle. For a = 0, b = 4,
  // p = 3 and h = 0.1 it is (2 - 3) * 0.2 / -4 = 0.05, halfway from the middle to the upper end.
  double s = ((a + b) / 2.0 - p) * 2.0 * *h / den;
  // Circle through the chord's ends tangent to Tm and Tp: its centre X on
  // the planes normal to the tangents at the ends, in the plane of both.
  double N[3];
  mdCross(Tm, Tp, N);
  const double* rows[3] = {Tm, Tp, N};
  const double rhs[3] = {mdDotD(Tm, Em), mdDotD(Tp, Ep), mdDotD(N, Ep)};
  double cof[3];
  mdCross(Tp, N, cof);
  const double det = mdDotD(Tm, cof);
  // Parallel end tangents, as on a straight piece, define no circle, and the chord offset then
  // stands uncorrected.
  if (std::fabs(det) >= 1e-8) {
    double X[3];
    // Cramer's rule: column k is replaced by the right-hand side, and the determinant is taken as
    // a triple product of the rows.
    for (int k = 0; k < 3; ++k) {
      double col[3][3];
      for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q) col[r][q] = q == k ? rhs[r] : rows[r][q];
      double x[3];
      mdCross(col[1], col[2], x);
      X[k] = mdDotD(col[0], x) / det;
    }
    const double dm[3] = {X[0] - Em[0], X[1] - Em[1], X[2] - Em[2]};
    const double dp[3] = {X[0] - Ep[0], X[1] - Ep[1], X[2] - Ep[2]};
    const double dq[3] = {X[0] - point[0], X[1] - point[1], X[2] - point[2]};
    const double R = (mdLength(dm) + mdLength(dp)) / 2.0, V = mdLength(dq);
    // Scales the offset from the point's distance V to the centre down or up to the radius R: a
    // point at twice the radius halves the step. Skipped for a nearly straight arc, and for a
    // point at the centre, where the direction to the arc is undefined.
    if (!(R > 1000.0) && !(V < 1e-6)) s *= R / V;
  }
  *step = s;
}

void MDPTSF_NEWTON_STEP_B(const double* point, const int32_t* surface, double* u, double* v, const int* edge,
                          double* plane, double* distance, const int* order, double* record, int* status) {
  *status = 1;
  const int e = *edge;
  const bool alongV = e == 1 || e == -1;  // the free parameter is v
  const double fixed = e > 0 ? 0.0 : 1.0;
  const auto put = [&](double t) {
    if (alongV)
      *u = fixed, *v = t;
    else
      *u = t, *v = fixed;
  };
  // A start more than 0.1 outside the square is not used; the best of eleven edge samples replaces
  // it. On an exact tie the larger parameter wins because of the <= below.
  if (*u < -0.1 || *u > 1.1 || *v < -0.1 || *v > 1.1) {
    double best = 9e31, bestT = 0.0;
    for (int k = 0; k <= 10; ++k) {
      const double t = 0.1 * k;
      double r[SGM_SURFACE_RESULT_DOUBLES];
      int st = 0;
      SrfevlDbl(surface, alongV ? fixed : t, alongV ? t : fixed, 0, r, &st);
      if (st == 1) return;
      const double d[3] = {point[0] - r[0], point[1] - r[1], point[2] - r[2]};
      const double d2 = mdDotD(d, d);
      if (d2 <= best) best = d2, bestT = t;
    }
    put(bestT);
  }
  double t = std::clamp(alongV ? *v : *u, 0.0, 1.0);
  put(t);
  // The tangents are needed below, so first derivatives are requested even for order 0.
  const int evalOrder = std::max(*order, 1);
  const int tangent = alongV ? 9 : 6, other = alongV ? 6 : 9;
  double M = 0.0, sPrev = 0.0, tPrev = t;
  for (int pass = 0; pass < 31; ++pass) {
    int st = 0;
    SrfevlDbl(surface, *u, *v, evalOrder, record, &st);
    if (st == 1) return;
    const double D[3] = {point[0] - record[0], point[1] - record[1], point[2] - record[2]};
    const double* T = record + tangent;
    const double L = std::max(mdLength(T), 1e-6);
    // M is the offset's component along the unit tangent, and it vanishes at the foot. Dividing by
    // L again gives a parameter step: M = 0.2 and L = 4 give 0.05.
    M = mdDotD(D, T) / L;
    if (std::fabs(M) < 1e-6) break;
    double s = M / L;
    const double sNow = s;
    // Secant correction from the previous pass: if a move of 0.1 reduced the raw step from 0.1 to
    // 0.05, the ratio is 2 and the step becomes 0.1. Tiny differences are left out to avoid a
    // meaningless quotient, and a negative ratio would reverse the step.
    if (pass > 0 && std::fabs(sPrev - s) >= 1e-7 && std::fabs(t - tPrev) >= 1e-7) {
      const double r = (t - tPrev) / (sPrev - s);
      if (r > 1e-7) s *= r;
    }
    // The uncorrected step is remembered, because the next ratio compares raw steps.
    sPrev = sNow;
    // Limits a pass to a tenth of the edge, so one poor estimate cannot throw the search across
    // it.
    if (std::fabs(s) > 0.1) s = std::copysign(0.1, s);
    tPrev = t;
    t = std::clamp(t + s, 0.0, 1.0);
    put(t);
    // Also ends the loop when the clamp holds t at an end of the edge.
    if (std::fabs(t - tPrev) <= 1e-7) break;
  }
  double* n = record + 3;
  const double ln = std::max(mdLength(n), 1e-10);
  for (int c = 0; c < 3; ++c) n[c] /= ln;
  double w[3];
  // The normal crossed with the edge tangent lies in the tangent plane, perpendicular to the edge.
  mdCross(n, record + tangent, w);
  const double lw = std::max(mdLength(w), 1e-10);
  for (double& x : w) x /= lw;
  // First turned towards growing values of the other parameter, which is inward on an edge at 0;
  // on an edge at 1 inward is the opposite way, hence the second flip.
  if (mdDotD(w, record + other) < 0.0)
    for (double& x : w) x = -x;
  if (e < 0)
    for (double& x : w) x = -x;
  for (int c = 0; c < 3; ++c) plane[c] = record[c], plane[3 + c] = w[c];
  // The comparison of t with 0 and 1 below can be exact because the clamp returns these bounds
  // themselves. A remaining M above 0.01 separates a point beyond the corner from a foot that
  // happens to lie there.
  const double d[3] = {point[0] - record[0], point[1] - record[1], point[2] - record[2]};
  *distance = mdDotD(d, w);
  *status = (t == 0.0 || t == 1.0) && std::fabs(M) > 0.01 ? -1 : 0;
}
