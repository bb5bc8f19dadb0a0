// Curve-curve closest pairs and curve-surface intersections.
#include "sgm/sgmintersect.h"

#include <cmath>
#include <vector>

#include "geom/eval/sgmcurve.h"
#include "sgm/sgmcurvedist.h"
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

// Nearest-point queries from five places on `from` to `to`; swapped says
// that `from` is the second curve.
void sgmIxStarts(const int32_t* from, const int32_t* to, bool swapped, SgmIxPair* best) {
  const bool closed = sgmIxClosed(from);
  const float starts[5] = {closed ? 0.01f : 0.0f, 0.25f, 0.5f, 0.75f, closed ? 0.99f : 1.0f};
  for (float t : starts) {
    float q[12], r[3], s = -1.0f;
    int status = 1;
    SgmCurveEvaluate(from, t, 0, q, &status);
    if (status != 0) continue;
    SGM_NEAREST_POINT_ON_CURVE(q, to, &s, r);
    const double d2 = sgmIxDistance2(q, r);
    if (d2 > best->d2) continue;
    best->d2 = d2;
    best->set = true;
    best->t1 = swapped ? s : t;
    best->t2 = swapped ? t : s;
    for (int c = 0; c < 3; ++c) best->p1[c] = swapped ? r[c] : q[c], best->p2[c] = swapped ? q[c] : r[c];
  }
}

// Newton steps on f(t1, t2) = |C1(t1) - C2(t2)|^2 inside the unit square,
// halving a step that does not decrease f.
void sgmIxRefine(const int32_t* c1, const int32_t* c2, SgmIxPair* best) {
  double a = best->t1, b = best->t2, r1[12], r2[12];
  if (!sgmIxCurve(c1, a, r1) || !sgmIxCurve(c2, b, r2)) return;
  double d[3] = {r1[0] - r2[0], r1[1] - r2[1], r1[2] - r2[2]};
  double f = sgmIxDot(d, d);
  for (int step = 0; step < sgmIxNewtonSteps && f > 1e-14; ++step) {
    const double g1 = 2 * sgmIxDot(d, r1 + 3), g2 = -2 * sgmIxDot(d, r2 + 3);
    const double h11 = 2 * (sgmIxDot(r1 + 3, r1 + 3) + sgmIxDot(d, r1 + 6));
    const double h22 = 2 * (sgmIxDot(r2 + 3, r2 + 3) - sgmIxDot(d, r2 + 6));
    const double h12 = -2 * sgmIxDot(r1 + 3, r2 + 3);
    const double det = h11 * h22 - h12 * h12;
    double da, db;
    if (det > 1e-30 && h11 > 0) {
      da = -(h22 * g1 - h12 * g2) / det;
      db = -(h11 * g2 - h12 * g1) / det;
    } else {
      const double scale = std::fabs(h11) + std::fabs(h22) + 1e-30;
      da = -g1 / scale, db = -g2 / scale;
    }
    bool improved = false;
    for (int halving = 0; halving < 20 && !improved; ++halving, da *= 0.5, db *= 0.5) {
      const double na = sgmIxClamp(a + da), nb = sgmIxClamp(b + db);
      double n1[12], n2[12];
      if (!sgmIxCurve(c1, na, n1) || !sgmIxCurve(c2, nb, n2)) return;
      const double nd[3] = {n1[0] - n2[0], n1[1] - n2[1], n1[2] - n2[2]};
      const double nf = sgmIxDot(nd, nd);
      if (nf < f) {
        improved = true;
        a = na, b = nb, f = nf;
        for (int k = 0; k < 12; ++k) r1[k] = n1[k], r2[k] = n2[k];
        for (int c = 0; c < 3; ++c) d[c] = nd[c];
      }
    }
    if (!improved) break;
  }
  if (f < best->d2) {
    best->d2 = f;
    best->t1 = static_cast<float>(a), best->t2 = static_cast<float>(b);
    for (int c = 0; c < 3; ++c) best->p1[c] = static_cast<float>(r1[c]), best->p2[c] = static_cast<float>(r2[c]);
  }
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

int SgmIntersectCurves(const int32_t* curve1, const int32_t* curve2, float* distance, float* t1, float* t2, float* p1,
                       float* p2) {
  SgmIxPair best;
  sgmIxStarts(curve1, curve2, false, &best);
  sgmIxStarts(curve2, curve1, true, &best);
  if (!best.set) {
    float a[12] = {}, b[12] = {};
    int s1 = 1, s2 = 1;
    SgmCurveEvaluate(curve1, 0.0f, 0, a, &s1);
    SgmCurveEvaluate(curve2, 0.0f, 0, b, &s2);
    best.d2 = sgmIxDistance2(a, b);
    for (int c = 0; c < 3; ++c) best.p1[c] = a[c], best.p2[c] = b[c];
  }
  if (std::sqrt(best.d2) > 1e-7) sgmIxRefine(curve1, curve2, &best);
  *distance = static_cast<float>(std::sqrt(best.d2));
  *t1 = best.t1, *t2 = best.t2;
  for (int c = 0; c < 3; ++c) p1[c] = best.p1[c], p2[c] = best.p2[c];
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
