// Curve-curve closest pairs and curve-surface intersections.
#include "sgm/sgmintersect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/closestpoints.h"

#include "geom/eval/sgmcurve.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmsurface.h"

namespace {

constexpr int sgmIxNewtonSteps = 30;
constexpr int sgmIxSurfaceSamples = 21;

double sgmIxDet3(const double a[3], const double b[3], const double c[3]) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

double sgmIxDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double sgmIxClamp(double x) { return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x; }

// Point and the first two derivatives of a curve; false when it cannot be
// evaluated.
bool sgmIxCurve(const int32_t* blob, double t, double* r) {
  int status = 0;
  CrvevlDbl(blob, t, 2, r, &status);
  return status != 1;
}

double sgmIxDistance2(const float* a, const float* b) {
  double d = 0;
  for (int c = 0; c < 3; ++c) d += (static_cast<double>(a[c]) - b[c]) * (static_cast<double>(a[c]) - b[c]);
  return d;
}

bool sgmIxClosed(const int32_t* blob) {
  float a[12], b[12];
  int s1 = 1, s2 = 1;
  SgmCurveEvaluate(blob, 0.0f, 0, a, &s1);
  SgmCurveEvaluate(blob, 1.0f, 0, b, &s2);
  return s1 == 0 && s2 == 0 && sgmIxDistance2(a, b) <= 1e-8;
}

struct SgmIxPair {
  double d2 = 1.0e7;
  float t1 = 0, t2 = 0, p1[3] = {}, p2[3] = {};
  bool set = false;
};

constexpr int sgmIxTable = 101;
constexpr int sgmIxDescentSteps = 20;

// The 101 samples (parameter k / 100, point and first derivative) of a curve.
void sgmIxTableOf(const int32_t* curve, std::vector<float>& params, std::vector<float>& rows) {
  params.resize(sgmIxTable), rows.resize(6 * sgmIxTable);
  for (int k = 0; k < sgmIxTable; ++k) {
    params[k] = 0.01f * static_cast<float>(k);
    float r[48] = {};
    int status = 0;
    SgmCurveEvaluate(curve, params[k], 1, r, &status);
    std::copy(r, r + 6, rows.begin() + 6 * k);
  }
}

// Nearest-point queries from five places on `from` to `to` (its sample
// table); swapped says that `from` is the second curve. Ties go to the later.
void sgmIxStarts(const int32_t* from, const int32_t* to, bool swapped, SgmIxPair* best) {
  std::vector<float> params, rows;
  sgmIxTableOf(to, params, rows);
  const bool closed = sgmIxClosed(from);
  const float starts[5] = {closed ? 0.01f : 0.0f, 0.25f, 0.5f, 0.75f, closed ? 0.99f : 1.0f};
  const int count = sgmIxTable;
  for (float t : starts) {
    float q[48] = {}, r[3] = {}, s = 0.0f;
    int status = 0;
    SgmCurveEvaluate(from, t, 0, q, &status);
    SGM_MDPTCV_XLST(q, to, &count, params.data(), rows.data(), &s, r);
    const double d2 = sgmIxDistance2(q, r);
    if (d2 > best->d2) continue;
    best->d2 = d2;
    best->set = true;
    best->t1 = swapped ? s : t;
    best->t2 = swapped ? t : s;
    for (int c = 0; c < 3; ++c) best->p1[c] = swapped ? r[c] : q[c], best->p2[c] = swapped ? q[c] : r[c];
  }
}

void sgmIxNewton(const int32_t* c1, const int32_t* c2, SgmIxPair* best, int n) {
  float d2 = static_cast<float>(best->d2);
  CURVE_CURVE_CLOSEST_NEWTON(c1, c2, &d2, &best->t1, &best->t2, best->p1, best->p2, &n);
  best->d2 = d2;
}

// Projected descent on f = |C1(t1) - C2(t2)|^2 over the unit square with a
// cubic line search, handing over to Newton steps once both parameters lie
// inside the square.
void sgmIxDescent(const int32_t* c1, const int32_t* c2, SgmIxPair* best, int n) {
  const int m = n >= 10 ? 4 : n / 2;
  const double F0 = 0.1 * best->d2, eps = 1e-16;
  double fp = 1e10, delta[2] = {0.0, 0.0}, alpha = 0.0, f = 0.0;
  double t[2] = {best->t1, best->t2};
  for (int k = 1; k <= n; ++k) {
    for (double& x : t) x = x <= 1e-8 ? 0.0 : (x >= 1.0 ? 1.0 : x);
    double r1[12], r2[12];
    sgmIxCurve(c1, t[0], r1);
    sgmIxCurve(c2, t[1], r2);
    const double d[3] = {r1[0] - r2[0], r1[1] - r2[1], r1[2] - r2[2]};
    f = sgmIxDot(d, d);
    if (f < best->d2) {
      best->d2 = f;
      best->t1 = static_cast<float>(t[0]), best->t2 = static_cast<float>(t[1]);
      for (int c = 0; c < 3; ++c) best->p1[c] = static_cast<float>(r1[c]), best->p2[c] = static_cast<float>(r2[c]);
    }
    if (f <= 1.1 * fp) {
      if (f <= eps || std::fabs(f - fp) / f <= eps) return;
      const double g[2] = {2 * sgmIxDot(d, r1 + 3), -2 * sgmIxDot(d, r2 + 3)};
      double dir[2] = {-g[0], -g[1]};
      for (int i = 0; i < 2; ++i)
        if ((t[i] == 0.0 && dir[i] < 0.0) || (t[i] == 1.0 && dir[i] > 0.0)) dir[i] = 0.0;
      const double len = std::max(std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]), 1e-10);
      dir[0] /= len, dir[1] /= len;
      double S = 100000.0;
      for (int i = 0; i < 2; ++i)
        if (std::fabs(dir[i]) >= 1e-20) S = std::min(S, std::max((1.0 - t[i]) / dir[i], -t[i] / dir[i]));
      if (S == 100000.0) return;
      delta[0] = S * dir[0], delta[1] = S * dir[1];
      const double s0 = g[0] * delta[0] + g[1] * delta[1];
      double e[2] = {std::clamp(t[0] + delta[0], 0.0, 1.0), std::clamp(t[1] + delta[1], 0.0, 1.0)};
      double q1[12], q2[12];
      sgmIxCurve(c1, e[0], q1);
      sgmIxCurve(c2, e[1], q2);
      const double de[3] = {q1[0] - q2[0], q1[1] - q2[1], q1[2] - q2[2]};
      const double f1 = sgmIxDot(de, de);
      const double ge[2] = {2 * sgmIxDot(de, q1 + 3), -2 * sgmIxDot(de, q2 + 3)};
      const double s1 = ge[0] * delta[0] + ge[1] * delta[1];
      const double a = 2 * (f - f1) + s0 + s1, b = 3 * (f1 - f) - 2 * s0 - s1;
      if (std::fabs(a) > 1e-5 * std::fabs(b)) {
        const double q = b * b - 3 * a * s0;
        bool ok = false;
        if (q >= 0.0 && a != 0.0) {
          double x = (-b - std::sqrt(q)) / (3 * a);
          if (x > 0.0 && x <= 1.0 && 2 * b + 6 * a * x > 0.0) {
            alpha = x, ok = true;
          } else {
            x = (-b + std::sqrt(q)) / (3 * a);
            if (x >= 0.0 && x <= 1.0 && 2 * b + 6 * a * x > 0.0) alpha = x, ok = true;
          }
        }
        if (!ok) alpha = f1 <= f ? 1.0 : 0.0;
      } else if (b != 0.0) {
        alpha = std::clamp(-(s0 / 2) / b, 0.0, 1.0);
      }
      t[0] += alpha * delta[0], t[1] += alpha * delta[1];
    } else {
      alpha *= 0.9;
      t[0] -= alpha * delta[0], t[1] -= alpha * delta[1];
    }
    if (t[0] > 0.0 && t[0] < 1.0 && t[1] > 0.0 && t[1] < 1.0 && k > m) {
      sgmIxNewton(c1, c2, best, n);
      return;
    }
    fp = f;
  }
  if (f < F0) sgmIxNewton(c1, c2, best, n);
}

// Newton steps on C(t) - S(u, v) = 0 from (t, u, v); true with the solution
// inside the parameter ranges within the tolerance.
bool sgmIxCurveSurface(const int32_t* curve, const int32_t* surface, double tolerance, double* t, double* u, double* v,
                       double* point) {
  double c[12], s[SGM_SURFACE_RESULT_DOUBLES];
  for (int step = 0; step <= sgmIxNewtonSteps; ++step) {
    int status = 0;
    if (!sgmIxCurve(curve, *t, c)) return false;
    SrfevlDbl(surface, *u, *v, 1, s, &status);
    if (status == 1) return false;
    const double f[3] = {c[0] - s[0], c[1] - s[1], c[2] - s[2]};
    if (std::sqrt(sgmIxDot(f, f)) <= tolerance * 1e-3 || step == sgmIxNewtonSteps) {
      if (std::sqrt(sgmIxDot(f, f)) > tolerance) return false;
      for (int k = 0; k < 3; ++k) point[k] = c[k];
      return true;
    }
    const double* ct = c + 3;
    const double su[3] = {-s[6], -s[7], -s[8]};
    const double sv[3] = {-s[9], -s[10], -s[11]};
    const double det = sgmIxDet3(ct, su, sv);
    if (std::fabs(det) < 1e-30) return false;
    const double mf[3] = {-f[0], -f[1], -f[2]};
    *t = sgmIxClamp(*t + sgmIxDet3(mf, su, sv) / det);
    *u = sgmIxClamp(*u + sgmIxDet3(ct, mf, sv) / det);
    *v = sgmIxClamp(*v + sgmIxDet3(ct, su, mf) / det);
  }
  return false;
}

}  // namespace

void CURVE_CURVE_INTERSECT_A(const int32_t* c1, const int32_t* c2, float* d2, float* t1, float* t2, float* p1,
                             float* p2) {
  SgmIxPair best;
  sgmIxStarts(c1, c2, false, &best);
  sgmIxStarts(c2, c1, true, &best);
  if (!best.set) {
    // Curves farther apart than the search's reach: their start points.
    float a[48] = {}, b[48] = {};
    int s1 = 1, s2 = 1;
    SgmCurveEvaluate(c1, 0.0f, 0, a, &s1);
    SgmCurveEvaluate(c2, 0.0f, 0, b, &s2);
    best.d2 = sgmIxDistance2(a, b);
    for (int c = 0; c < 3; ++c) best.p1[c] = a[c], best.p2[c] = b[c];
  }
  *d2 = static_cast<float>(best.d2);
  *t1 = best.t1, *t2 = best.t2;
  for (int c = 0; c < 3; ++c) p1[c] = best.p1[c], p2[c] = best.p2[c];
}

void CURVE_CURVE_INTERSECT_B(const int32_t* c1, const int32_t* c2, float* d2, float* t1, float* t2, float* p1,
                             float* p2, const int* n) {
  SgmIxPair best;
  best.d2 = *d2, best.t1 = *t1, best.t2 = *t2;
  for (int c = 0; c < 3; ++c) best.p1[c] = p1[c], best.p2[c] = p2[c];
  sgmIxDescent(c1, c2, &best, *n);
  *d2 = static_cast<float>(best.d2);
  *t1 = best.t1, *t2 = best.t2;
  for (int c = 0; c < 3; ++c) p1[c] = best.p1[c], p2[c] = best.p2[c];
}

void SGM_INTERSECT_CURVES(const int32_t* curve1, const int32_t* curve2, float* distance, float* t1, float* t2,
                          float* p1, float* p2) {
  // The shorter curve is searched first; the outputs stay those of curve 1.
  const double l1 = SgmBlobCurveLength(curve1), l2 = SgmBlobCurveLength(curve2);
  const bool keep = l1 <= l2;
  const int32_t* c1 = keep ? curve1 : curve2;
  const int32_t* c2 = keep ? curve2 : curve1;
  static const int kSteps = sgmIxDescentSteps;
  float d2 = 0, a = 0, b = 0, pa[3], pb[3];
  CURVE_CURVE_INTERSECT_A(c1, c2, &d2, &a, &b, pa, pb);
  if (std::sqrt(d2) > 1e-7f) CURVE_CURVE_INTERSECT_B(c1, c2, &d2, &a, &b, pa, pb, &kSteps);
  *distance = std::sqrt(d2);
  *t1 = keep ? a : b, *t2 = keep ? b : a;
  for (int c = 0; c < 3; ++c) p1[c] = keep ? pa[c] : pb[c], p2[c] = keep ? pb[c] : pa[c];
}

int SgmIntersectCurves(const int32_t* curve1, const int32_t* curve2, float* distance, float* t1, float* t2, float* p1,
                       float* p2) {
  SGM_INTERSECT_CURVES(curve1, curve2, distance, t1, t2, p1, p2);
  return 0;
}

void IntersectCurveCurveL1(const int32_t* curve, const int32_t* second, float tolerance, int wanted, int* count,
                           float* t, float* point) {
  *count = 0;
  if (wanted < 1) return;
  if (second[0] < SGM_SURFACE_FORM_FIRST || second[0] > SGM_SURFACE_FORM_LAST) {
    float distance = 0, t1 = 0, t2 = 0, p1[3], p2[3];
    SgmIntersectCurves(curve, second, &distance, &t1, &t2, p1, p2);
    if (distance > tolerance) return;
    *count = 1;
    *t = t1;
    for (int c = 0; c < 3; ++c) point[c] = p1[c];
    return;
  }
  // Samples of the curve with their nearest surface points.
  struct Sample {
    double t, u, v, d2;
    bool ok;
  };
  std::vector<Sample> samples(sgmIxSurfaceSamples);
  for (int k = 0; k < sgmIxSurfaceSamples; ++k) {
    Sample& s = samples[static_cast<size_t>(k)];
    s.t = static_cast<double>(k) / (sgmIxSurfaceSamples - 1);
    float q[12], near[12], u = -1.0f, v = -1.0f;
    int status = 1;
    SgmCurveEvaluate(curve, static_cast<float>(s.t), 0, q, &status);
    s.ok = status == 0;
    if (!s.ok) continue;
    SGM_NEAREST_POINT_ON_SURFACE(q, second, &u, &v, near);
    s.u = u, s.v = v, s.d2 = sgmIxDistance2(q, near);
  }
  std::vector<double> found;
  for (int k = 0; k < sgmIxSurfaceSamples && static_cast<int>(found.size()) < wanted; ++k) {
    const Sample& s = samples[static_cast<size_t>(k)];
    if (!s.ok) continue;
    const bool lowerBefore =
        k > 0 && samples[static_cast<size_t>(k - 1)].ok && samples[static_cast<size_t>(k - 1)].d2 < s.d2;
    const bool lowerAfter = k + 1 < sgmIxSurfaceSamples && samples[static_cast<size_t>(k + 1)].ok &&
                            samples[static_cast<size_t>(k + 1)].d2 < s.d2;
    if (lowerBefore || lowerAfter) continue;
    double tt = s.t, uu = s.u, vv = s.v, xyz[3];
    if (!sgmIxCurveSurface(curve, second, tolerance, &tt, &uu, &vv, xyz)) continue;
    bool seen = false;
    for (double f : found) seen = seen || std::fabs(f - tt) < 1e-4;
    if (seen) continue;
    if (found.empty()) {
      *t = static_cast<float>(tt);
      for (int c = 0; c < 3; ++c) point[c] = static_cast<float>(xyz[c]);
    }
    found.push_back(tt);
  }
  *count = static_cast<int>(found.size());
}
