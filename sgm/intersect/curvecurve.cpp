/*
 * Finds where two curve blobs meet and returns parameter pairs, distances and points. When a plane
 * can be fitted to one curve, that curve is swept along the plane's normal into a temporary wall,
 * the other curve is intersected with the wall, and the hits where the curves themselves lie
 * within tolerance are kept. When neither curve yields a plane, the chords between the curve ends
 * are tried first, then the general closest-pair search. Either way at least one pair comes back,
 * even for curves that do not meet, so the distances tell a crossing from a mere approach.
 */
#include "sgm/intersect/curvecurve.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <vector>

#include "geom/build/surfclosure.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geotol.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "sgm/intersect/curvesurface.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmintersect.h"
#include "sgm/toolkit/sgmlsqplane.h"

namespace {

using CcPt = std::array<float, 3>;

bool ccEval(const int32_t* curve, float t, CcPt& p) {
  float r[12] = {};
  int status = 1;
  SgmCurveEvaluate(curve, t, 0, r, &status);
  if (status != 0) return false;
  p = {r[0], r[1], r[2]};
  return true;
}

float ccDist(const float* a, const float* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void ccPut(int k, float t1, float t2, float d, const float* p1, const float* p2, float* params, float* dists,
           float* points1, float* points2) {
  params[2 * k] = t1;
  params[2 * k + 1] = t2;
  dists[k] = d;
  std::copy(p1, p1 + 3, points1 + 3 * k);
  std::copy(p2, p2 + 3, points2 + 3 * k);
}

// The words of a curve's placement, saved while it is shifted.
struct CcPlacement {
  int32_t word3 = 0;
  std::array<int32_t, 12> matrix{};
};

float ccReal(const int32_t* b, int w) {
  float f;
  std::memcpy(&f, b + w, sizeof f);
  return f;
}
void ccSetReal(int32_t* b, int w, float f) { std::memcpy(b + w, &f, sizeof f); }

}  // namespace

// The surface buffer needs 30 + curve[1] words: the sweep vector goes to words 27 to 29 and a full
// copy of the curve to word 30 on. The sweep runs from the curve's start to the given point, so
// that point must be placed relative to parameter 0.
void BUILD_EXTRUSION_SURFACE(const float* point, const int32_t* curve, const int* word2, const int* matrixFlag,
                             const float* matrix, int32_t* surface, int* status) {
  *status = 0;
  CcPt c0{};
  float r[12] = {};
  SgmCurveEvaluate(curve, 0.0f, 0, r, status);
  if (*status != 0) return;
  c0 = {r[0], r[1], r[2]};
  const int length = curve[1];
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, SGM_SURFACE_FORM_TABULATED, *word2, *matrixFlag, matrix, surface);
  surface[1] = 30 + length;
  for (int k = 0; k < 3; ++k) ccSetReal(surface, 27 + k, point[k] - c0[k]);
  std::copy(curve, curve + length, surface + 30);
  int cu = 0, cv = 0;
  // Runs last because it reads the finished surface, whose sweep vector and curve copy must
  // already be in place.
  SGM_SURFACE_IS_CLOSED_UV(surface, &cu, &cv);
  surface[22] = cu;
  surface[23] = cv;
}

// Treats both curves as straight between parameters 0 and 1. With status 1 no other output is
// written.
void CURVE_CHORD_CLOSEST_POINTS(const int32_t* curve1, const int32_t* curve2, const float* eps, float* dist, float* t1,
                                float* t2, float* point1, float* point2, int* status) {
  CcPt a0{}, a1{}, b0{}, b1{};
  ccEval(curve1, 0.0f, a0);
  ccEval(curve1, 1.0f, a1);
  ccEval(curve2, 0.0f, b0);
  ccEval(curve2, 1.0f, b1);
  double a[3], b[3], w[3];
  for (int k = 0; k < 3; ++k) a[k] = a1[k] - a0[k], b[k] = b1[k] - b0[k], w[k] = b0[k] - a0[k];
  auto cross = [](const double* x, const double* y, double* z) {
    z[0] = x[1] * y[2] - x[2] * y[1];
    z[1] = x[2] * y[0] - x[0] * y[2];
    z[2] = x[0] * y[1] - x[1] * y[0];
  };
  auto dot = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  double nrm[3];
  cross(a, b, nrm);
  const double m = dot(nrm, nrm);
  // m is the squared length of the cross product, so it shrinks with short chords as well as with
  // parallel ones; an eps of 1e-6 rejects a product shorter than 0.001.
  if (m < *eps) {
    *status = 1;
    return;
  }
  *status = 0;
  double wb[3], wa[3];
  cross(w, b, wb);
  cross(w, a, wa);
  // Feet of the common perpendicular. With a = (1,0,0) from the origin and b = (0,1,0) from
  // (0.5,-0.5,1), nrm is (0,0,1), m is 1, and s and t are both 0.5, which puts the points 1 apart.
  const double s = dot(wb, nrm) / m, t = dot(wa, nrm) / m;
  *t1 = static_cast<float>(s);
  *t2 = static_cast<float>(t);
  if (s >= 0 && s <= 1 && t >= 0 && t <= 1) {
    for (int k = 0; k < 3; ++k) {
      point1[k] = static_cast<float>(a0[k] + s * a[k]);
      point2[k] = static_cast<float>(b0[k] + t * b[k]);
    }
    *dist = ccDist(point1, point2);
    return;
  }
  // End points of one curve against the other curve.
  struct Cand {
    const CcPt* end;
    const int32_t* other;
    bool endOnFirst;
    float endParam;
  };
  const Cand cands[4] = {
      {&b0, curve1, false, 0.0f}, {&b1, curve1, false, 1.0f}, {&a0, curve2, true, 0.0f}, {&a1, curve2, true, 1.0f}};
  bool have = false;
  for (const Cand& c : cands) {
    float u = 0, near[3] = {};
    SGM_NEAREST_POINT_ON_CURVE(c.end->data(), c.other, &u, near);
    const float d = ccDist(c.end->data(), near);
    // The first candidate is taken unconditionally because dist holds nothing usable yet; on a tie
    // the earlier one stays.
    if (have && !(d < *dist)) continue;
    have = true;
    *dist = d;
    if (c.endOnFirst) {
      *t1 = c.endParam, *t2 = u;
      std::copy(c.end->begin(), c.end->end(), point1);
      std::copy(near, near + 3, point2);
    } else {
      *t1 = u, *t2 = c.endParam;
      std::copy(near, near + 3, point1);
      std::copy(c.end->begin(), c.end->end(), point2);
    }
  }
}

// Both curves must be writable, as the planar one is shifted in place for a while. The output
// arrays need room for CURVE_CURVE_MAX_RESULTS entries whatever n is, since n only enlarges the
// scratch buffers.
void INTERSECT_CURVE_CURVE(int32_t* curve1, int32_t* curve2, const float* tol, const int* n, int* count, float* params,
                           float* dists, float* points1, float* points2) {
  *count = 0;
  float gtol = SGM_GEO_TOL_FALLBACK;
  if (SgmGetGeoTol(0, &gtol) != 0) gtol = SGM_GEO_TOL_FALLBACK;

  float plane[6] = {};
  int status = 1;
  const int isCurve = 1;
  LEAST_SQUARES_PLANE(curve1, &isCurve, plane, &status);
  int32_t* P = nullptr;
  int32_t* Q = nullptr;
  bool pIsFirst = true;
  if (status == 0) {
    P = curve1, Q = curve2;
  } else {
    status = 1;
    LEAST_SQUARES_PLANE(curve2, &isCurve, plane, &status);
    if (status == 0) P = curve2, Q = curve1, pIsFirst = false;
  }

  if (P == nullptr) {
    const float eps = 1e-6f;
    int chordStatus = 1;
    CURVE_CHORD_CLOSEST_POINTS(curve1, curve2, &eps, &dists[0], &params[0], &params[1], points1, points2, &chordStatus);
    if (chordStatus != 0) SGM_INTERSECT_CURVES(curve1, curve2, &dists[0], &params[0], &params[1], points1, points2);
    *count = 1;
    return;
  }

  const float m[3] = {plane[3], plane[4], plane[5]};
  const int crossings = std::max(*n, CURVE_CURVE_MAX_RESULTS);
  std::vector<int32_t> wall(P[1] + 100);
  // Shift P by -10 m through its placement; an unplaced curve is given the
  // identity first. Every word touched is put back below.
  CcPlacement saved;
  saved.word3 = P[3];
  std::copy(P + 6, P + 18, saved.matrix.begin());
  // The matrix is three rows of four from word 6, so the ones land in words 6, 11 and 16 and the
  // translation sits in words 9, 13 and 17.
  if (P[3] == 0)
    for (int k = 0; k < 12; ++k) ccSetReal(P, 6 + k, (k == 0 || k == 5 || k == 10) ? 1.0f : 0.0f);
  P[3] = 1;
  for (int k = 0; k < 3; ++k) ccSetReal(P, 9 + 4 * k, ccReal(P, 9 + 4 * k) - 10.0f * m[k]);
  CcPt e{};
  int wallStatus = 1;
  if (ccEval(P, 0.0f, e)) {
    // Twenty up from the shifted start makes the wall reach 10 to either side of P's real
    // position.
    for (int k = 0; k < 3; ++k) e[k] += 20.0f * m[k];
    const int zero = 0;
    const float unused[12] = {};
    BUILD_EXTRUSION_SURFACE(e.data(), P, &zero, &zero, unused, wall.data(), &wallStatus);
  }
  // Must precede the evaluations of P below, which need its true position; the wall keeps its own
  // copy of the shifted curve.
  P[3] = saved.word3;
  std::copy(saved.matrix.begin(), saved.matrix.end(), P + 6);

  if (wallStatus == 0) {
    std::vector<float> hits(3 * crossings);
    std::vector<int> tangent(crossings);
    int k = 0;
    const int maxHits = CURVE_CURVE_MAX_RESULTS;
    INTERSECT_CURVE_SURFACE(Q, wall.data(), tol, &maxHits, &k, hits.data(), tangent.data());
    for (int i = 0; i < k && *count < CURVE_CURVE_MAX_RESULTS; ++i) {
      if (tangent[i] != 0) continue;
      // The wall's u is P's own parameter, because the wall is swept from a copy of P.
      const float t = hits[3 * i], u = hits[3 * i + 1];
      CcPt pp{}, pq{};
      if (!ccEval(P, u, pp) || !ccEval(Q, t, pq)) continue;
      const float d = ccDist(pp.data(), pq.data());
      // A wall hit only shows that Q passes over P along the normal: if Q crosses 3 above P, it
      // still hits the wall, but d is 3 and the hit is dropped.
      if (d > *tol) continue;
      if (pIsFirst)
        ccPut(*count, u, t, d, pp.data(), pq.data(), params, dists, points1, points2);
      else
        ccPut(*count, t, u, d, pq.data(), pp.data(), params, dists, points1, points2);
      ++*count;
    }
  }

  // Final pass: the closest pair of the two curves.
  float dm = 0, tm1 = 0, tm2 = 0, pm1[3] = {}, pm2[3] = {};
  SGM_INTERSECT_CURVES(curve1, curve2, &dm, &tm1, &tm2, pm1, pm2);
  for (int k = 0; k < *count; ++k) {
    // A crossing at least as close as the closest pair confirms the whole list, which is returned
    // unchanged.
    if (dists[k] <= dm) return;
    // The same meeting place found twice: the closer pair replaces this entry and the others stay.
    // If no entry passes either test, the closest pair replaces the entire list.
    if (ccDist(points1 + 3 * k, pm1) <= gtol && ccDist(points2 + 3 * k, pm2) <= gtol) {
      ccPut(k, tm1, tm2, dm, pm1, pm2, params, dists, points1, points2);
      return;
    }
  }
  *count = 1;
  ccPut(0, tm1, tm2, dm, pm1, pm2, params, dists, points1, points2);
}
