// Mass properties by Gauss-Legendre integration.
#include "sgm/sgmmassprop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/numerics/lineinteg.h"
#include "geom/eval/geosortmerge.h"
#include "geom/math/hermite.h"
#include "geom/math/matrix4.h"
#include "geom/math/patchreorient.h"
#include "platform/solidkernel/solidkernel.h"
#include "geom/eval/geosurfbreaks.h"
#include "geom/eval/geosurfforms.h"
#include "geom/eval/geosurfmapped.h"
#include "geom/build/curvebreaks.h"
#include "geom/eval/geotol.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmcadface.h"
#include "sgm/sgmgensurf.h"
#include "utilities/memory/mempool.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmps.h"
#include "sgm/sgmpsfacearea.h"
#include "sgm/sgmsurface.h"

namespace {

constexpr int kGaussMin = 2, kGaussMax = 10;
constexpr int kDefaultPoints = 9;
constexpr float kPi = 3.1415927f;
constexpr float kChordGap = 0.00001f;
constexpr int kStsNoMemory = 1000025;
// The accuracy the modeller is asked for a face's area.
constexpr double kModellerFaceAccuracy = 1e-9;

// The abscissas (non-negative, ascending) and weights of the n-point rule,
// in single precision; the zero abscissa of an odd rule comes first.
struct GaussRule {
  int count = 0;  // non-negative abscissas
  std::array<float, 5> x{}, w{};
};

GaussRule makeRule(int n) {
  GaussRule r;
  std::vector<std::pair<double, double>> nodes;
  for (int i = 1; i <= n; ++i) {
    double x = std::cos(M_PI * (i - 0.25) / (n + 0.5));
    double dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1, p1 = p2;
      }
      dp = n * (x * p1 - p0) / (x * x - 1.0);
      const double dx = p1 / dp;
      x -= dx;
      if (std::fabs(dx) < 1e-16) break;
    }
    if (x >= -1e-14) nodes.emplace_back(std::fabs(x) < 1e-14 ? 0.0 : x, 2.0 / ((1.0 - x * x) * dp * dp));
  }
  std::sort(nodes.begin(), nodes.end());
  for (const auto& [x, w] : nodes) {
    r.x[r.count] = static_cast<float>(x);
    r.w[r.count] = static_cast<float>(w);
    ++r.count;
  }
  return r;
}

const GaussRule& gaussRule(int n) {
  static const std::array<GaussRule, kGaussMax + 1> rules = [] {
    std::array<GaussRule, kGaussMax + 1> all{};
    for (int k = kGaussMin; k <= kGaussMax; ++k) all[k] = makeRule(k);
    return all;
  }();
  return rules[std::clamp(n, kGaussMin, kGaussMax)];
}

// Visits the rule's points on [a, b]: the minus side from the innermost
// abscissa outwards, then the plus side; a zero abscissa once.
template <class Fn>
void forGauss(int n, float a, float b, Fn&& fn) {
  const GaussRule& r = gaussRule(n);
  const float m = 0.5f * (a + b), h = 0.5f * (b - a);
  for (int i = 0; i < r.count; ++i) fn(m - h * r.x[i], r.w[i]);
  for (int i = 0; i < r.count; ++i)
    if (r.x[i] != 0.0f) fn(m + h * r.x[i], r.w[i]);
}

float len3(const float* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

void cross3(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float areaElement(const float* sample) {
  float c[3];
  cross3(sample + 6, sample + 9, c);
  return len3(c);
}

// The six second-moment products of a point.
void products(const float* p, float f, float* v) {
  const float x = p[0], y = p[1], z = p[2];
  v[0] = x * y * f, v[1] = x * z * f, v[2] = y * z * f;
  v[3] = (y * y + z * z) * f, v[4] = (x * x + z * z) * f, v[5] = (x * x + y * y) * f;
}

float jacobian(const float* s) {
  float c[3];
  cross3(s + 6, s + 9, c);
  return std::fabs(s[3] * c[0] + s[4] * c[1] + s[5] * c[2]);
}

// Revolved integrands of an axis pair.
float radiusOf(const float* p, int k, int j) {
  if (j >= 1) return std::fabs(p[j - 1]);
  const int a = k % 3, b = (k + 1) % 3;
  return std::sqrt(p[a] * p[a] + p[b] * p[b]);
}

template <int K, int J>
void crvRevCentroid(const float* s, const float* second, const int* chord, float* v) {
  if (*chord) {
    // The segment integrated in closed form by its midpoint rule of two
    // points is not exact for |x_j|; use 16 sub-steps.
    const float L = std::sqrt((second[0] - s[0]) * (second[0] - s[0]) + (second[1] - s[1]) * (second[1] - s[1]) +
                              (second[2] - s[2]) * (second[2] - s[2]));
    v[0] = v[1] = 0.0f;
    for (int i = 0; i < 16; ++i) {
      const float t = (i + 0.5f) / 16.0f,
                  p[3] = {s[0] + t * (second[0] - s[0]), s[1] + t * (second[1] - s[1]), s[2] + t * (second[2] - s[2])};
      v[0] += p[K - 1] * std::fabs(p[J - 1]) * L / 16.0f;
      v[1] += std::fabs(p[J - 1]) * L / 16.0f;
    }
    return;
  }
  const float ds = len3(s + 3);
  v[0] = s[K - 1] * std::fabs(s[J - 1]) * ds;
  v[1] = std::fabs(s[J - 1]) * ds;
}

template <int K, int J>
void srfRevCentroid(const float* s, float* v) {
  const float dA = areaElement(s);
  v[0] = s[K - 1] * std::fabs(s[J - 1]) * dA;
  v[1] = std::fabs(s[J - 1]) * dA;
}

template <int K, int J>
void crvRevInertia(const float* s, const float* second, const int* chord, float* v) {
  auto at = [](const float* p, float f, float* out) {
    const float R = radiusOf(p, K, J), xk = p[K - 1];
    out[0] = R * R * R * f;
    out[1] = (R * R * R + 2.0f * R * xk * xk) * f;
  };
  if (*chord) {
    const float L = std::sqrt((second[0] - s[0]) * (second[0] - s[0]) + (second[1] - s[1]) * (second[1] - s[1]) +
                              (second[2] - s[2]) * (second[2] - s[2]));
    v[0] = v[1] = 0.0f;
    for (int i = 0; i < 16; ++i) {
      const float t = (i + 0.5f) / 16.0f,
                  p[3] = {s[0] + t * (second[0] - s[0]), s[1] + t * (second[1] - s[1]), s[2] + t * (second[2] - s[2])};
      float o[2];
      at(p, L / 16.0f, o);
      v[0] += o[0], v[1] += o[1];
    }
    return;
  }
  at(s, len3(s + 3), v);
}

template <int K, int J>
void srfRevInertia(const float* s, float* v) {
  const float dA = areaElement(s), R = radiusOf(s, K, J), xk = s[K - 1];
  v[0] = R * R * R * dA;
  v[1] = (R * R * R + 2.0f * R * xk * xk) * dA;
}

// Curve sample at t: point and first derivative; false when it fails.
bool curveSample(const int32_t* curve, float t, float* sample) {
  float r[12] = {};
  int st = 0;
  const int order = 1;
  SGM_CURVE_EVALUATE(curve, &t, &order, r, &st);
  if (st != 0) return false;
  std::copy(r, r + 6, sample);
  return true;
}

// Curve sample at t whose point and derivative are finite; false otherwise.
bool finiteCurveSample(const int32_t* curve, float t, float* sample) {
  if (!curveSample(curve, t, sample)) return false;
  for (int c = 0; c < 6; ++c)
    if (!std::isfinite(sample[c])) return false;
  return true;
}

float cacheWord(const int32_t* blob, int w) {
  float f;
  std::memcpy(&f, blob + w, sizeof f);
  return f;
}

void setCacheWord(int32_t* blob, int w, float f) { std::memcpy(blob + w, &f, sizeof f); }

// Integrates every face of a packed set (0-based offsets) into the sums;
// the first failing status.
int integrateSet(int count, const int32_t* words, const int* offs, int base, SgmSampleIntegrand fn, int n, int nvals,
                 float* sums) {
  for (int k = 0; k < count; ++k) {
    std::vector<float> face(static_cast<size_t>(nvals), 0.0f);
    int st = 0;
    const int nsub = 1;
    SRF_INTEGRATE(words + offs[k] - base, fn, &n, &nsub, &nvals, face.data(), &st);
    if (st != 0) return st;
    for (int i = 0; i < nvals; ++i) sums[i] += face[i];
  }
  return 0;
}

}  // namespace

// ---- Integrands -------------------------------------------------------------

void CRV_INTEGRAND_LENGTH(const float* s, const float* second, const int* chord, float* v) {
  if (*chord) {
    const float d[3] = {second[0] - s[0], second[1] - s[1], second[2] - s[2]};
    v[0] = len3(d);
    return;
  }
  v[0] = len3(s + 3);
}

void CRV_INTEGRAND_CENTROID(const float* s, const float* second, const int* chord, float* v) {
  if (*chord) {
    const float d[3] = {second[0] - s[0], second[1] - s[1], second[2] - s[2]};
    const float L = len3(d);
    for (int c = 0; c < 3; ++c) v[c] = 0.5f * (s[c] + second[c]) * L;
    v[3] = L;
    return;
  }
  const float ds = len3(s + 3);
  for (int c = 0; c < 3; ++c) v[c] = s[c] * ds;
  v[3] = ds;
}

void CRV_INTEGRAND_INERTIA(const float* s, const float* second, const int* chord, float* v) {
  if (*chord) {
    const float d[3] = {second[0] - s[0], second[1] - s[1], second[2] - s[2]};
    const float L = len3(d);
    auto prod = [&](int a, int b) {
      return L * (s[a] * s[b] + 0.5f * (s[a] * d[b] + s[b] * d[a]) + d[a] * d[b] / 3.0f);
    };
    v[0] = prod(0, 1), v[1] = prod(0, 2), v[2] = prod(1, 2);
    v[3] = prod(1, 1) + prod(2, 2), v[4] = prod(0, 0) + prod(2, 2), v[5] = prod(0, 0) + prod(1, 1);
    return;
  }
  products(s, len3(s + 3), v);
}

void SRF_INTEGRAND_AREA(const float* s, float* v) { v[0] = areaElement(s); }

void SRF_INTEGRAND_CENTROID(const float* s, float* v) {
  const float dA = areaElement(s);
  for (int c = 0; c < 3; ++c) v[c] = s[c] * dA;
  v[3] = dA;
}

void SRF_INTEGRAND_INERTIA(const float* s, float* v) { products(s, areaElement(s), v); }

void SRF_INTEGRAND_ENCLOSED_VOLUME(const float* s, float* v) {
  float c[3];
  cross3(s + 6, s + 9, c);
  v[0] = (s[0] * c[0] + s[1] * c[1] + s[2] * c[2]) / 3.0f;
}

void SRF_INTEGRAND_ENCLOSED_MOMENTS(const float* s, float* v) {
  float c[3];
  cross3(s + 6, s + 9, c);
  const float x = s[0], y = s[1], z = s[2];
  v[0] = x * y * c[1], v[1] = x * y * c[0], v[2] = x * z * c[0], v[3] = x * c[0];
}

void SRF_INTEGRAND_ENCLOSED_INERTIA(const float* s, float* v) {
  float c[3];
  cross3(s + 6, s + 9, c);
  const float x = s[0], y = s[1], z = s[2];
  v[0] = x * y * z * c[2], v[1] = x * y * z * c[1], v[2] = x * y * z * c[0];
  v[3] = x * (y * y + z * z) * c[0], v[4] = y * (x * x + z * z) * c[1], v[5] = z * (x * x + y * y) * c[2];
}

void SOL_INTEGRAND_VOLUME(const float* s, float* v) { v[0] = jacobian(s); }

void SOL_INTEGRAND_CENTROID(const float* s, float* v) {
  const float J = jacobian(s);
  for (int c = 0; c < 3; ++c) v[c] = s[c] * J;
  v[3] = J;
}

void SOL_INTEGRAND_INERTIA(const float* s, float* v) { products(s, jacobian(s), v); }

// The named revolved members: axis of revolution first, then the
// coordinate whose absolute value is the radius (none: the distance from
// the axis).
void CRV_INTEGRAND_REV_CENTROID_ZY(const float* s, const float* second, const int* chord, float* v) {
  crvRevCentroid<3, 2>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_CENTROID_ZX(const float* s, const float* second, const int* chord, float* v) {
  crvRevCentroid<3, 1>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_CENTROID_YZ(const float* s, const float* second, const int* chord, float* v) {
  crvRevCentroid<2, 3>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_CENTROID_YX(const float* s, const float* second, const int* chord, float* v) {
  crvRevCentroid<2, 1>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_CENTROID_XZ(const float* s, const float* second, const int* chord, float* v) {
  crvRevCentroid<1, 3>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_CENTROID_XY(const float* s, const float* second, const int* chord, float* v) {
  crvRevCentroid<1, 2>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_INERTIA_Z(const float* s, const float* second, const int* chord, float* v) {
  crvRevInertia<3, 0>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_INERTIA_ZY(const float* s, const float* second, const int* chord, float* v) {
  crvRevInertia<3, 2>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_INERTIA_ZX(const float* s, const float* second, const int* chord, float* v) {
  crvRevInertia<3, 1>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_INERTIA_Y(const float* s, const float* second, const int* chord, float* v) {
  crvRevInertia<2, 0>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_INERTIA_YZ(const float* s, const float* second, const int* chord, float* v) {
  crvRevInertia<2, 3>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_INERTIA_YX(const float* s, const float* second, const int* chord, float* v) {
  crvRevInertia<2, 1>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_INERTIA_X(const float* s, const float* second, const int* chord, float* v) {
  crvRevInertia<1, 0>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_INERTIA_XZ(const float* s, const float* second, const int* chord, float* v) {
  crvRevInertia<1, 3>(s, second, chord, v);
}
void CRV_INTEGRAND_REV_INERTIA_XY(const float* s, const float* second, const int* chord, float* v) {
  crvRevInertia<1, 2>(s, second, chord, v);
}
void SRF_INTEGRAND_REV_CENTROID_ZY(const float* s, float* v) { srfRevCentroid<3, 2>(s, v); }
void SRF_INTEGRAND_REV_CENTROID_ZX(const float* s, float* v) { srfRevCentroid<3, 1>(s, v); }
void SRF_INTEGRAND_REV_CENTROID_YZ(const float* s, float* v) { srfRevCentroid<2, 3>(s, v); }
void SRF_INTEGRAND_REV_CENTROID_YX(const float* s, float* v) { srfRevCentroid<2, 1>(s, v); }
void SRF_INTEGRAND_REV_CENTROID_XZ(const float* s, float* v) { srfRevCentroid<1, 3>(s, v); }
void SRF_INTEGRAND_REV_CENTROID_XY(const float* s, float* v) { srfRevCentroid<1, 2>(s, v); }
void SRF_INTEGRAND_REV_INERTIA_Z(const float* s, float* v) { srfRevInertia<3, 0>(s, v); }
void SRF_INTEGRAND_REV_INERTIA_ZY(const float* s, float* v) { srfRevInertia<3, 2>(s, v); }
void SRF_INTEGRAND_REV_INERTIA_ZX(const float* s, float* v) { srfRevInertia<3, 1>(s, v); }
void SRF_INTEGRAND_REV_INERTIA_Y(const float* s, float* v) { srfRevInertia<2, 0>(s, v); }
void SRF_INTEGRAND_REV_INERTIA_YZ(const float* s, float* v) { srfRevInertia<2, 3>(s, v); }
void SRF_INTEGRAND_REV_INERTIA_YX(const float* s, float* v) { srfRevInertia<2, 1>(s, v); }
void SRF_INTEGRAND_REV_INERTIA_X(const float* s, float* v) { srfRevInertia<1, 0>(s, v); }
void SRF_INTEGRAND_REV_INERTIA_XZ(const float* s, float* v) { srfRevInertia<1, 3>(s, v); }
void SRF_INTEGRAND_REV_INERTIA_XY(const float* s, float* v) { srfRevInertia<1, 2>(s, v); }

namespace {

// Index of the pair (k, j) in a table of nine: axis k in 1..3, radius
// coordinate j in 0..3 other than k; -1 for any other pair.
int revolvedPair(int k, int j) {
  if (k < 1 || k > 3 || j < 0 || j > 3 || j == k) return -1;
  return 3 * (k - 1) + (j == 0 ? 0 : (j < k ? j : j - 1));
}

}  // namespace

SgmCurveIntegrand SgmCurveRevolvedCentroidIntegrand(int k, int j) {
  static const SgmCurveIntegrand kTable[9] = {nullptr, CRV_INTEGRAND_REV_CENTROID_XY, CRV_INTEGRAND_REV_CENTROID_XZ,
                                              nullptr, CRV_INTEGRAND_REV_CENTROID_YX, CRV_INTEGRAND_REV_CENTROID_YZ,
                                              nullptr, CRV_INTEGRAND_REV_CENTROID_ZX, CRV_INTEGRAND_REV_CENTROID_ZY};
  const int i = revolvedPair(k, j);
  return i < 0 ? nullptr : kTable[i];
}

SgmSampleIntegrand SgmSurfaceRevolvedCentroidIntegrand(int k, int j) {
  static const SgmSampleIntegrand kTable[9] = {nullptr, SRF_INTEGRAND_REV_CENTROID_XY, SRF_INTEGRAND_REV_CENTROID_XZ,
                                               nullptr, SRF_INTEGRAND_REV_CENTROID_YX, SRF_INTEGRAND_REV_CENTROID_YZ,
                                               nullptr, SRF_INTEGRAND_REV_CENTROID_ZX, SRF_INTEGRAND_REV_CENTROID_ZY};
  const int i = revolvedPair(k, j);
  return i < 0 ? nullptr : kTable[i];
}

SgmCurveIntegrand SgmCurveRevolvedInertiaIntegrand(int k, int j) {
  static const SgmCurveIntegrand kTable[9] = {
      CRV_INTEGRAND_REV_INERTIA_X, CRV_INTEGRAND_REV_INERTIA_XY, CRV_INTEGRAND_REV_INERTIA_XZ,
      CRV_INTEGRAND_REV_INERTIA_Y, CRV_INTEGRAND_REV_INERTIA_YX, CRV_INTEGRAND_REV_INERTIA_YZ,
      CRV_INTEGRAND_REV_INERTIA_Z, CRV_INTEGRAND_REV_INERTIA_ZX, CRV_INTEGRAND_REV_INERTIA_ZY};
  const int i = revolvedPair(k, j);
  return i < 0 ? nullptr : kTable[i];
}

SgmSampleIntegrand SgmSurfaceRevolvedInertiaIntegrand(int k, int j) {
  static const SgmSampleIntegrand kTable[9] = {
      SRF_INTEGRAND_REV_INERTIA_X, SRF_INTEGRAND_REV_INERTIA_XY, SRF_INTEGRAND_REV_INERTIA_XZ,
      SRF_INTEGRAND_REV_INERTIA_Y, SRF_INTEGRAND_REV_INERTIA_YX, SRF_INTEGRAND_REV_INERTIA_YZ,
      SRF_INTEGRAND_REV_INERTIA_Z, SRF_INTEGRAND_REV_INERTIA_ZX, SRF_INTEGRAND_REV_INERTIA_ZY};
  const int i = revolvedPair(k, j);
  return i < 0 ? nullptr : kTable[i];
}

// ---- Drivers -----------------------------------------------------------------

int INTEG_CURVE_SPANS(const int32_t* curve, SgmCurveIntegrand fn, const int* n, const int* nvals, const float* a,
                      const float* b, float* values) {
  const int nv = *nvals;
  std::vector<float> sum(static_cast<size_t>(nv), 0.0f), one(static_cast<size_t>(nv));
  const int chord = 0;
  bool failed = false;
  forGauss(*n, *a, *b, [&](float t, float w) {
    float sample[6];
    if (failed) return;
    if (!finiteCurveSample(curve, t, sample)) {
      failed = true;
      return;
    }
    fn(sample, nullptr, &chord, one.data());
    for (int i = 0; i < nv; ++i) sum[i] += w * one[i];
  });
  if (failed) return 1;
  const float h = 0.5f * (*b - *a);
  for (int i = 0; i < nv; ++i) values[i] = h * sum[i];
  return 0;
}

void INTEG_ACCUMULATE(const float* start, const float* end, SgmCurveIntegrand fn, const int* nvals, float* sums) {
  std::vector<float> v(static_cast<size_t>(*nvals), 0.0f);
  const int chord = 1;
  fn(start, end, &chord, v.data());
  for (int i = 0; i < *nvals; ++i) sums[i] += v[i];
}

int INTEG_SURFACE_RECT(const int32_t* surface, SgmSampleIntegrand fn, const int* n, const float* u0, const float* u1,
                       const float* v0, const float* v1, const int* nvals, float* values) {
  const int nv = *nvals;
  std::vector<float> sum(static_cast<size_t>(nv), 0.0f), one(static_cast<size_t>(nv));
  bool failed = false;
  forGauss(*n, *v0, *v1, [&](float v, float wv) {
    forGauss(*n, *u0, *u1, [&](float u, float wu) {
      if (failed) return;
      float sample[12] = {};
      int st = 0;
      const int order = 1;
      SGM_SURFACE_EVALUATE(surface, &u, &v, &order, sample, &st);
      if (st == 1 || !std::all_of(sample, sample + 12, [](float x) { return std::isfinite(x); })) {
        failed = true;
        return;
      }
      fn(sample, one.data());
      for (int i = 0; i < nv; ++i) sum[i] += wu * wv * one[i];
    });
  });
  if (failed) return 1;
  const float h = 0.5f * (*u1 - *u0) * 0.5f * (*v1 - *v0);
  for (int i = 0; i < nv; ++i) values[i] = h * sum[i];
  return 0;
}

int INTEG_SOLID_CELL(const int32_t* solid, SgmSampleIntegrand fn, const int* n, const float* u0, const float* u1,
                     const float* v0, const float* v1, const float* w0, const float* w1, const int* nvals,
                     float* sums) {
  const int nv = *nvals;
  std::vector<float> sum(static_cast<size_t>(nv), 0.0f), one(static_cast<size_t>(nv));
  bool failed = false;
  forGauss(*n, *w0, *w1, [&](float w, float ww) {
    forGauss(*n, *v0, *v1, [&](float v, float wv) {
      forGauss(*n, *u0, *u1, [&](float u, float wu) {
        if (failed) return;
        float sample[12] = {};
        int st = 0;
        const int order = 1;
        SGM_SOLID_EVALUATE(solid, &u, &v, &w, &order, sample, &st);
        if (st != 0 || !std::all_of(sample, sample + 12, [](float x) { return std::isfinite(x); })) {
          failed = true;
          return;
        }
        fn(sample, one.data());
        for (int i = 0; i < nv; ++i) sum[i] += wu * wv * ww * one[i];
      });
    });
  });
  if (failed) return 1;
  const float h = 0.5f * (*u1 - *u0) * 0.5f * (*v1 - *v0) * 0.5f * (*w1 - *w0);
  for (int i = 0; i < nv; ++i) sums[i] = h * sum[i];
  return 0;
}

void INTEG_SOLID_CELLS(const int32_t* solid, SgmSampleIntegrand fn, const int* n, const int* nsub, const int* nvals,
                       float* sums, int* status) {
  *status = 0;
  const int nv = *nvals, m = *nsub;
  if (m < 1) {
    std::fill(sums, sums + nv, 0.0f);
    return;
  }
  std::vector<float> box(static_cast<size_t>(nv)), total(static_cast<size_t>(nv), 0.0f);
  const float e = 1.0f / static_cast<float>(m);
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b)
      for (int c = 0; c < m; ++c) {
        const float u0 = c * e, u1 = (c + 1) * e, v0 = b * e, v1 = (b + 1) * e, w0 = a * e, w1 = (a + 1) * e;
        if (INTEG_SOLID_CELL(solid, fn, n, &u0, &u1, &v0, &v1, &w0, &w1, nvals, box.data()) != 0) {
          *status = SGM_STS_SOLID_NOT_EVALUATED;
          return;
        }
        for (int i = 0; i < nv; ++i) total[static_cast<size_t>(i)] += box[static_cast<size_t>(i)];
      }
  std::copy(total.begin(), total.end(), sums);
}

namespace {

// The field's value at a sample point transformed by the 4 x 4 matrix; the
// status of the evaluation (1 when no field layer is installed), value 0
// unless the field gives one.
int integFieldValue(int field, const float* matrix, const float* point, float* value) {
  float p[3] = {point[0], point[1], point[2]};
  const int one = 1;
  MATRIX4_SOLVE(p, &one, &one, matrix);
  *value = 0.0f;
  const SrfLineFieldHooks& hooks = SrfLineIntegFieldHooks();
  if (!hooks.fieldValue) return 1;
  return hooks.fieldValue(field, p, value);
}

}  // namespace

int INTEG_CURVE_SPAN_FIELD(const int32_t* curve, SgmCurveIntegrand fn, const int* n, const int* nvals, const float* a,
                           const float* b, const int* field, const float* matrix, float* sums) {
  const int nv = *nvals;
  std::vector<float> sum(static_cast<size_t>(nv), 0.0f), one(static_cast<size_t>(nv));
  const int chord = 0;
  bool failed = false;
  forGauss(*n, *a, *b, [&](float t, float w) {
    float sample[6];
    if (failed) return;
    if (!finiteCurveSample(curve, t, sample)) {
      failed = true;
      return;
    }
    fn(sample, nullptr, &chord, one.data());
    float f = 0.0f;
    integFieldValue(*field, matrix, sample, &f);
    for (int i = 0; i < nv; ++i) sum[i] += w * one[i] * f;
  });
  if (failed) return 1;
  const float h = 0.5f * (*b - *a);
  for (int i = 0; i < nv; ++i) sums[i] = h * sum[i];
  return 0;
}

int INTEG_SURFACE_RECT_FIELD(const int32_t* surface, SgmSampleIntegrand fn, const int* n, const float* u0,
                             const float* u1, const float* v0, const float* v1, const int* nvals, const int* field,
                             const float* matrix, float* sums) {
  const int nv = *nvals;
  std::fill(sums, sums + nv, 0.0f);
  std::vector<float> one(static_cast<size_t>(nv));
  int failed = 0;
  forGauss(*n, *v0, *v1, [&](float v, float wv) {
    forGauss(*n, *u0, *u1, [&](float u, float wu) {
      if (failed != 0) return;
      float sample[21] = {};
      int st = 0;
      const int order = 3;
      SGM_SURFACE_EVALUATE(surface, &u, &v, &order, sample, &st);
      if (st == 1 || !std::all_of(sample, sample + 12, [](float x) { return std::isfinite(x); })) {
        failed = 1;
        return;
      }
      fn(sample, one.data());
      float f = 0.0f;
      if (const int fs = integFieldValue(*field, matrix, sample, &f)) {
        failed = fs;
        return;
      }
      for (int i = 0; i < nv; ++i) sums[i] += wu * wv * one[i] * f;
    });
  });
  if (failed != 0) return failed;
  const float h = 0.5f * (*u1 - *u0) * 0.5f * (*v1 - *v0);
  for (int i = 0; i < nv; ++i) sums[i] *= h;
  return 0;
}

namespace {

int breakCapacityOf(const int32_t* w, long long words, bool member);

// Members of a composite curve (form 105).
int chainCapacity(const int32_t* w, long long words) {
  const long long h = w[5];
  if (h < 1 || h >= words) return 0;
  const int n = w[h - 1];
  long long total = 0;
  for (int i = 1; i <= n; ++i) {
    if (h + n + i >= words) break;
    const long long o = w[h + n + i];
    const long long at = h + o - 2;
    if (o < 1 || at < 0 || at + 6 > words) continue;
    // A member whose counts are negative (a damaged blob) adds no breaks.
    total += std::max(breakCapacityOf(w + at, words - at, true), 0);
  }
  return static_cast<int>(std::min<long long>(total, 0x3fffffff));
}

int breakCapacityOf(const int32_t* w, long long words, bool member) {
  const int32_t form = w[0];
  const long long h = w[5];
  const auto at = [w, words](long long k) { return k >= 0 && k < words ? static_cast<long long>(w[k]) : 0LL; };
  // A count of breaks the blob's own words give: each break stands for data the blob holds, so a
  // count beyond its words (a damaged blob) is cut to them and stays within an int.
  const auto fit = [words](long long n) {
    return static_cast<int>(std::clamp<long long>(n, INT32_MIN, std::min<long long>(words + 64, 0x3fffffff)));
  };
  const int far = member ? 10000 : 20000;
  switch (form) {
    case 104:
    case 107:
    case 110:
    case 112:
    case 113:
    case 115:
      return far;
    case 105:
      return member ? fit(at(h - 1) + 1) : chainCapacity(w, words);
    case 106:
    case 111:
      return 2;
    case 102:
      return fit(at(h - 1) + at(h));
    case 108:
    case 116:
      return fit(at(h));
    case 109:
      return fit(at(h) + 1);
    default:
      if (form > 117) return far;
      return fit(at(h - 1) + 1);
  }
}

}  // namespace

void CURVE_BREAK_CAPACITY(const int32_t* curve, int* count) {
  // A blob that gives itself fewer words than a header holds is one span.
  if (curve[1] > 0 && curve[1] < 6) {
    *count = 2;
    return;
  }
  *count = breakCapacityOf(curve, std::max<long long>(curve[1], 6), false);
}

int INTEG_DIVIDE_BY_MASS(const float* moments, const float* mass, const int* n, float* result) {
  if (!(*mass > 0.0f)) return -1;
  for (int i = 0; i < *n; ++i) result[i] = moments[i] / *mass;
  return 0;
}

void INERTIA_TENSOR_SCALE(const float* s, const float* rho, float* t) {
  const float r = *rho;
  t[0] = r * s[3], t[1] = -r * s[0], t[2] = -r * s[1], t[3] = r * s[4], t[4] = -r * s[2], t[5] = r * s[5];
}

void REVOLVE_MOMENTS(const float* m, const float* rho, const int* axis, float* t) {
  t[1] = t[2] = t[4] = 0.0f;
  static const int diag[3] = {0, 3, 5};
  const int k = *axis;
  if (k < 1 || k > 3) return;
  for (int a = 1; a <= 3; ++a) t[diag[a - 1]] = a == k ? 2.0f * kPi * *rho * m[0] : kPi * *rho * m[1];
}

namespace {

float geometryTolerance() {
  float tol = SGM_GEO_TOL_FALLBACK;
  if (SgmGetGeoTol(0, &tol) != 0 || !(tol > 0.0f)) tol = SGM_GEO_TOL_FALLBACK;
  return tol;
}

constexpr int kSpanGauss = 10;
// Relative difference of a piece's 10-point rule from its halves' under
// which the piece is taken as converged, and how often a span may be halved.
constexpr double kSpanRelTol = 1e-10;
constexpr int kCurveSpanDepth = 48;
// Agreement of a piece's rule with its halves' under which CRV_INTEGRATE
// takes the halves, and how often a piece may be halved.
constexpr double kCurvePieceTol = 2e-7;
constexpr int kCurvePieceDepth = 10;
// How often SRF_INTEGRATE may halve a piece, across either direction.
constexpr int kSurfacePieceDepth = 60;
// Most surface evaluations SRF_INTEGRATE refines a surface with before it
// reports sums that do not settle: a rule of fewer points may take as many
// more pieces.
constexpr long long kSurfacePieceEvaluationsMax = 4000000;
// Halvings of a rectangle of SgmSurfaceAreaBySpans, across either
// direction.
constexpr int kSurfaceSpanDepth = 32;
// Most surface evaluations SgmSurfaceAreaBySpans spends before it reports
// an area that does not settle.
constexpr long long kSurfaceAreaEvaluationsMax = 4000000;

struct DoubleRule {
  int n = 0;
  std::array<double, kSpanGauss> x{}, w{};
};

// The n-point Gauss-Legendre rule on [0, 1].
DoubleRule makeSpanRule(int n) {
  DoubleRule r;
  r.n = n;
  for (int i = 1; i <= n; ++i) {
    double x = std::cos(M_PI * (i - 0.25) / (n + 0.5)), dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1, p1 = p2;
      }
      dp = n * (x * p1 - p0) / (x * x - 1.0);
      const double dx = p1 / dp;
      x -= dx;
      if (std::fabs(dx) < 1e-17) break;
    }
    r.x[static_cast<size_t>(i - 1)] = 0.5 * (1.0 - x);
    r.w[static_cast<size_t>(i - 1)] = 1.0 / ((1.0 - x * x) * dp * dp);
  }
  return r;
}

// The rules of kGaussMin to kGaussMax points; other counts are clamped.
const DoubleRule& spanRule(int n) {
  static const std::array<DoubleRule, kGaussMax + 1> rules = [] {
    std::array<DoubleRule, kGaussMax + 1> all{};
    for (int k = kGaussMin; k <= kGaussMax; ++k) all[static_cast<size_t>(k)] = makeSpanRule(k);
    return all;
  }();
  return rules[static_cast<size_t>(std::clamp(n, kGaussMin, kGaussMax))];
}

// A piece whose rules differ by `spread` (their difference times the
// piece's size) changes the whole by less than 1e-4 of the floor: its
// rules are taken though they disagree, as halving pieces this small only
// chases the rounding of the evaluation (a narrow span's large
// derivatives, or a point where the integrand has a kink).
bool negligible(double spread, double floor) { return std::fabs(spread) <= 1e-4 * floor; }

// The rules agree to kSpanRelTol of their value, or their difference (a
// mean over the piece) is within floor, kSpanRelTol of the whole's mean.
bool converged(double fine, double coarse, double floor = 0.0) {
  return std::fabs(fine - coarse) <= std::max(kSpanRelTol * std::fabs(fine), floor) || !std::isfinite(fine);
}

// The parameters, from 0 to 1, between which a curve is integrated: every
// distinct knot of a B-spline, else the break points at twice the geometry
// tolerance merged only within 1e-6, so that no span is left out.
std::vector<double> curveBreaks(const int32_t* curve) {
  std::vector<double> out;
  if (curve[0] == SGM_CURVE_FORM_NURBS && SgmCurveFormDataFits(curve)) {
    CurveKnotBreaksDbl(curve, &out);
    out.insert(out.begin(), 0.0);
    out.push_back(1.0);
    return out;
  }
  int capacity = 0;
  CURVE_BREAK_CAPACITY(curve, &capacity);
  std::vector<float> list;
  try {
    list.assign(static_cast<size_t>(std::max(capacity, SGM_BREAKPOINTS_SAMPLED_MAX) + 2), 0.0f);
  } catch (const std::bad_alloc&) {
    // Counts too large to hold: the curve as one span.
    return {0.0, 1.0};
  }
  const float tol = 2.0f * geometryTolerance();
  const int room = static_cast<int>(list.size());
  int count = 0;
  CURVE_SPAN_BREAK_POINTS(curve, &tol, &room, &count, list.data());
  count = std::clamp(count, 0, static_cast<int>(list.size()));
  out.assign(list.begin(), list.begin() + count);
  if (out.size() < 2) out = {0.0, 1.0};
  return out;
}

// The integrand's sums over [a, a + h] by the rule, the curve evaluated in
// double precision; false when a node does not evaluate or not within
// single precision.
bool curvePieceRule(const int32_t* curve, SgmCurveIntegrand fn, const DoubleRule& g, int nv, double a, double h,
                    double* out, float* one) {
  std::fill(out, out + nv, 0.0);
  const int chord = 0;
  double r[12];
  for (int k = 0; k < g.n; ++k) {
    int st = 0;
    CrvevlDbl(curve, a + h * g.x[static_cast<size_t>(k)], 1, r, &st);
    if (st != 0) return false;
    float sample[6];
    for (int c = 0; c < 6; ++c) {
      if (!(std::fabs(r[c]) <= 3.4e38)) return false;
      sample[c] = static_cast<float>(r[c]);
    }
    fn(sample, nullptr, &chord, one);
    for (int i = 0; i < nv; ++i) out[i] += g.w[static_cast<size_t>(k)] * one[i];
  }
  for (int i = 0; i < nv; ++i) out[i] *= h;
  return true;
}

// The sums over [a, a + h], whose rule gave whole: the two halves' rules
// when they agree with whole to kCurvePieceTol of their largest value (the
// integrand is single precision), each half refined the same way otherwise.
// False when a node does not evaluate.
bool curvePieceAdaptive(const int32_t* curve, SgmCurveIntegrand fn, const DoubleRule& g, int nv, double a, double h,
                        const double* whole, int depth, double* out, float* one) {
  std::vector<double> left(static_cast<size_t>(nv)), right(static_cast<size_t>(nv));
  if (!curvePieceRule(curve, fn, g, nv, a, 0.5 * h, left.data(), one) ||
      !curvePieceRule(curve, fn, g, nv, a + 0.5 * h, 0.5 * h, right.data(), one))
    return false;
  double diff = 0.0, size = 0.0;
  for (int i = 0; i < nv; ++i) {
    const double fine = left[static_cast<size_t>(i)] + right[static_cast<size_t>(i)];
    diff = std::max(diff, std::fabs(fine - whole[i]));
    size = std::max(size, std::fabs(fine));
  }
  if (depth <= 0 || !(diff > kCurvePieceTol * size)) {
    for (int i = 0; i < nv; ++i) out[i] += left[static_cast<size_t>(i)] + right[static_cast<size_t>(i)];
    return true;
  }
  return curvePieceAdaptive(curve, fn, g, nv, a, 0.5 * h, left.data(), depth - 1, out, one) &&
         curvePieceAdaptive(curve, fn, g, nv, a + 0.5 * h, 0.5 * h, right.data(), depth - 1, out, one);
}

}  // namespace

int CRV_INTEGRATE(const int32_t* curve, SgmCurveIntegrand fn, const int* n, const int* nsub, const int* close,
                  const int* nvals, float* sums) {
  const int nv = std::max(*nvals, 0);
  std::vector<double> breaks, acc, whole;
  std::vector<float> one;
  try {
    breaks = curveBreaks(curve);
    one.assign(static_cast<size_t>(nv), 0.0f);
    acc.assign(static_cast<size_t>(nv), 0.0);
    whole.assign(static_cast<size_t>(nv), 0.0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  const DoubleRule& g = spanRule(*n);
  const int m = *nsub;
  for (size_t i = 0; m >= 1 && i + 1 < breaks.size(); ++i) {
    const double b0 = breaks[i], h = (breaks[i + 1] - b0) / m;
    for (int k = 0; k < m; ++k) {
      const double a = b0 + k * h;
      if (!curvePieceRule(curve, fn, g, nv, a, h, whole.data(), one.data()) ||
          !curvePieceAdaptive(curve, fn, g, nv, a, h, whole.data(), kCurvePieceDepth, acc.data(), one.data()))
        return 1;
    }
  }
  float p0[6], p1[6];
  const bool chord = *close != 0;
  if (chord && (!finiteCurveSample(curve, 0.0f, p0) || !finiteCurveSample(curve, 1.0f, p1))) return 1;
  for (int j = 0; j < nv; ++j) sums[j] = static_cast<float>(acc[static_cast<size_t>(j)]);
  if (chord && std::fabs(p1[0] - p0[0]) + std::fabs(p1[1] - p0[1]) + std::fabs(p1[2] - p0[2]) > kChordGap)
    INTEG_ACCUMULATE(p1, p0, fn, nvals, sums);
  return 0;
}

namespace {

constexpr float kTrimGauss[9] = {-0.9681602395f, -0.8360311073f, -0.6133714327f, -0.3242534234f, 0.0f,
                                 0.3242534234f,  0.6133714327f,  0.8360311073f,  0.9681602395f};
constexpr float kTrimWeights[9] = {0.0812743884f, 0.1806481607f, 0.2606106964f, 0.3123470770f, 0.3302393550f,
                                   0.3123470770f, 0.2606106964f, 0.1806481607f, 0.0812743884f};
// Break values per direction from the surface.
constexpr int kTrimBreakMax = 1000;

double trimWordRealAt(const int32_t* w, long long i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

// Fractions of the range [r0, r1] strictly inside (0, 1) of a list of
// parameters, the values that do not increase past their predecessor by
// more than gap left out.
std::vector<double> paramFractions(const std::vector<double>& values, double gap, double r0, double r1) {
  std::vector<double> out;
  const double d = r1 - r0;
  if (!std::isfinite(d) || !std::isfinite(r0) || d == 0.0) return out;
  double last = -HUGE_VAL;
  for (const double x : values) {
    if (!std::isfinite(x) || x < last || x - last <= gap) continue;
    last = x;
    const double f = (x - r0) / d;
    if (f > 0.0 && f < 1.0) out.push_back(f);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Words first .. first + count - 1 as reals.
std::vector<double> wordReals(const int32_t* w, long long first, long long count) {
  std::vector<double> out;
  out.reserve(static_cast<size_t>(std::max(count, 0LL)));
  for (long long i = 0; i < count; ++i) out.push_back(trimWordRealAt(w, first + i));
  return out;
}

// The parameters, in [0, 1], of the joints of a ruled surface's u
// direction: the breaks of its two parameter maps and the values they map
// onto a break of their curve, or the curves' breaks themselves when the
// maps are the identity. False for data that do not fit.
bool ruledJoints(const int32_t* data, long long words, std::vector<double>* s) {
  if (words < 3) return false;
  const auto curveAt = [&](long long at) -> const int32_t* {
    // A curve blob of its own length within the data.
    if (at < 0 || at + 2 > words) return nullptr;
    const long long length = data[at + 1];
    return length >= 2 && at + length <= words ? data + at : nullptr;
  };
  if (data[0] != 0) {
    const int32_t* c1 = curveAt(1);
    const int32_t* c2 = c1 != nullptr ? curveAt(1 + static_cast<long long>(data[2])) : nullptr;
    if (c2 == nullptr || !SgmCurveFormDataFits(c1) || !SgmCurveFormDataFits(c2)) return false;
    for (const int32_t* c : {c1, c2}) {
      const std::vector<double> b = curveBreaks(c);
      s->insert(s->end(), b.begin(), b.end());
    }
    return true;
  }
  // Two Hermite maps: b breaks and b - 1 segments of 4 values, then c and c - 1.
  const long long b = data[1];
  if (b < 2 || 5 * b - 2 >= words) return false;
  const long long second = 5 * b - 2, c = data[second];
  if (c < 2 || 5 * b + 5 * c - 4 > words) return false;
  const long long pos1 = 5 * b + 5 * c - 4;
  const int32_t* c1 = curveAt(pos1 - 1);
  const int32_t* c2 = c1 != nullptr ? curveAt(pos1 - 1 + static_cast<long long>(data[pos1])) : nullptr;
  if (c2 == nullptr || !SgmCurveFormDataFits(c1) || !SgmCurveFormDataFits(c2)) return false;
  const std::vector<double> m1 = wordReals(data, 2, b), m2 = wordReals(data, second + 1, c);
  s->insert(s->end(), m1.begin(), m1.end());
  s->insert(s->end(), m2.begin(), m2.end());
  // Each curve break's preimages: bisection inside every map segment whose
  // ends' images enclose it.
  const int zero = 0;
  const auto image = [&](int which, double u) {
    double a[4], e[4];
    int p1 = 0, p2 = 0;
    RULED_UV_MAPS_EVAL_DBL(data, &u, &zero, a, e, &p1, &p2);
    return which == 0 ? a[0] : e[0];
  };
  for (int which = 0; which < 2; ++which) {
    const std::vector<double>& breaks = which == 0 ? m1 : m2;
    const std::vector<double> knots = curveBreaks(which == 0 ? c1 : c2);
    for (size_t j = 0; j + 1 < breaks.size(); ++j) {
      const double lo = breaks[j], hi = breaks[j + 1];
      if (!(hi > lo)) continue;
      const double flo = image(which, lo), fhi = image(which, hi);
      for (const double k : knots) {
        if (!((flo - k) * (fhi - k) < 0.0)) continue;
        double a = lo, e = hi;
        for (int it = 0; it < 200 && e - a > 1e-15; ++it) {
          const double mid = 0.5 * (a + e);
          if ((image(which, mid) - k) * (flo - k) > 0.0)
            a = mid;
          else
            e = mid;
        }
        s->push_back(0.5 * (a + e));
      }
    }
  }
  return true;
}

bool surfaceKnotBreaks(const int32_t* blob, std::vector<double>* u, std::vector<double>* v);

// The parameters of a curve (a side of a mapped surface's parameter map:
// a segment count m, then m + 1 breaks and eight words a segment) where the
// map's coordinate `which` (0 s, 1 t) takes one of the values, found on
// every sample interval whose ends' images enclose it by bisection; the
// map is evaluated along the side at the fixed parameter `across` (side of
// constant S when alongT).
void mappedPreimages(const int32_t* data, bool alongT, double across, int which, const std::vector<double>& values,
                     std::vector<double>* out) {
  constexpr int kSamples = 64;
  const int order = 0;
  const auto image = [&](double x) {
    double m[12] = {};
    int st = 0;
    const double S = alongT ? across : x, T = alongT ? x : across;
    COONS_UV_MAP_EVAL_DBL(data, &S, &T, &order, m, &st);
    return m[which];
  };
  double lo = 0.0, flo = image(0.0);
  for (int k = 1; k <= kSamples; ++k) {
    const double hi = static_cast<double>(k) / kSamples, fhi = image(hi);
    for (const double value : values) {
      if (!((flo - value) * (fhi - value) < 0.0)) continue;
      double a = lo, e = hi;
      for (int it = 0; it < 200 && e - a > 1e-15; ++it) {
        const double mid = 0.5 * (a + e);
        if ((image(mid) - value) * (flo - value) > 0.0)
          a = mid;
        else
          e = mid;
      }
      out->push_back(0.5 * (a + e));
    }
    lo = hi, flo = fhi;
  }
}

// Forms of one smooth piece over their whole parameter square.
bool smoothAnalyticForm(int32_t form) {
  switch (form) {
    case SGM_SURFACE_FORM_PLANE:
    case SGM_SURFACE_FORM_CYLINDER:
    case SGM_SURFACE_FORM_CONE:
    case SGM_SURFACE_FORM_TORUS:
    case SGM_SURFACE_FORM_SPHERE:
    case SGM_SURFACE_FORM_ELLIPSOID:
    case SGM_SURFACE_FORM_FRAME_CONE:
    case SGM_SURFACE_FORM_FRAME_SPHERE:
    case SGM_SURFACE_FORM_FRAME_TORUS:
      return true;
    default:
      return false;
  }
}

// The joints of a mapped surface (forms 1008 and 1037): the breaks of its
// parameter map's sides (the first and third run along T, the second and
// fourth along S), and where the sides carry the map across a joint or an
// edge of the base surface (a plane, quadric or torus base has no joints
// of its own). False for a base whose joints are not known.
bool mappedJoints(const int32_t* data, long long words, std::vector<double>* s, std::vector<double>* t) {
  long long p = 1;
  for (int side = 0; side < 4; ++side) {
    if (p + 1 > words) return false;
    const long long m = data[p];
    if (m >= 1) {
      if (p + 1 + (m + 1) > words) return false;
      const std::vector<double> b = wordReals(data, p + 1, m + 1);
      std::vector<double>* to = side % 2 == 0 ? t : s;
      to->insert(to->end(), b.begin(), b.end());
    }
    p += m < 1 ? 2 : 1 + (m + 1) + 8 * m;
  }
  const int32_t* base = data + data[0];
  std::vector<double> bu, bv;
  if (!surfaceKnotBreaks(base, &bu, &bv)) {
    // A base of one smooth piece (a plane, a quadric, a torus) has no
    // joints of its own.
    const int32_t* own = nullptr;
    if (base[1] < 27 || GeomEvalBaseSurface(base, &own) != 0 || own == nullptr || !smoothAnalyticForm(own[0]))
      return false;
    bu.clear(), bv.clear();
  }
  // The base's edges: a seam the map wraps across, or where it is clamped.
  for (std::vector<double>* l : {&bu, &bv}) l->push_back(0.0), l->push_back(1.0);
  for (const double across : {0.0, 1.0}) {
    mappedPreimages(data, false, across, 0, bu, s);
    mappedPreimages(data, false, across, 1, bv, s);
    mappedPreimages(data, true, across, 0, bu, t);
    mappedPreimages(data, true, across, 1, bv, t);
  }
  return true;
}

// The breaks of the curve blob at data word `at` (from 0), appended; false
// when the curve does not lie within the words.
bool appendCurveBreaks(const int32_t* data, long long words, long long at, std::vector<double>* to) {
  if (at < 0 || at + 2 > words || data[at + 1] < 2 || at + data[at + 1] > words || !SgmCurveFormDataFits(data + at))
    return false;
  const std::vector<double> b = curveBreaks(data + at);
  to->insert(to->end(), b.begin(), b.end());
  return true;
}

// The joints of a surface's own parameters (s of its first direction, t of
// its second): those of the forms built of patches or spans
// (GeomSurfacePatchJoints), the joints of a ruled surface, the breaks of the
// generating curve of a surface of revolution or a tabulated cylinder, of
// the boundary curves of a Coons surface, of the profile and the path or
// rails of a sweep, the joints of an offset's base and of a mapped surface
// (mappedJoints); a single Bezier patch has none. False for other forms
// and data that do not fit.
bool baseJoints(const int32_t* base, std::vector<double>* s, std::vector<double>* t, double* gap) {
  const long long h = base[5], length = base[1];
  if (h < 1 || h + 3 > length) return false;
  const int32_t* data = base + h - 1;
  const long long words = length - (h - 1);
  *gap = 0.0;
  switch (base[0]) {
    case SGM_SURFACE_FORM_BSPLINE:
    case SGM_SURFACE_FORM_POWER_SPLINE:
    case SGM_SURFACE_FORM_BEZIER_NET:
    case SGM_SURFACE_FORM_PATCH_NETWORK:
    case SGM_SURFACE_FORM_POWER_GRID:
      return GeomSurfacePatchJoints(base, s, t, gap);
    case SGM_SURFACE_FORM_RULED: {
      if (!ruledJoints(data, words, s)) return false;
      std::sort(s->begin(), s->end());
      return true;
    }
    case SGM_SURFACE_FORM_REVOLUTION:
    case SGM_SURFACE_FORM_TABULATED: {
      // The generating curve, after the axis and angles (8 words) or the
      // direction (3 words), runs along s.
      const long long at = base[0] == SGM_SURFACE_FORM_REVOLUTION ? 8 : 3;
      if (at + 2 > words || data[at + 1] < 2 || at + data[at + 1] > words || !SgmCurveFormDataFits(data + at))
        return false;
      *s = curveBreaks(data + at);
      return true;
    }
    case SGM_SURFACE_FORM_BEZIER_PATCH:
      return true;
    case SGM_SURFACE_FORM_COONS:
      // Positions (from 1) of the curves of constant u (at v), of v = 1 (at
      // u), of u = 1 and of v = 0.
      return appendCurveBreaks(data, words, static_cast<long long>(data[1]) - 1, s) &&
             appendCurveBreaks(data, words, static_cast<long long>(data[3]) - 1, s) &&
             appendCurveBreaks(data, words, static_cast<long long>(data[0]) - 1, t) &&
             appendCurveBreaks(data, words, static_cast<long long>(data[2]) - 1, t);
    case SGM_SURFACE_FORM_OFFSET: {
      // The base, at word data[1] (from 1), is evaluated at the offset's own parameters.
      if (data[0] != 1 || data[1] < 4 || data[1] - 1 + 27 > words) return false;
      const int32_t* inner = data + data[1] - 1;
      if (inner[1] < 27 || data[1] - 1 + inner[1] > words) return false;
      return surfaceKnotBreaks(inner, s, t);
    }
    case SGM_SURFACE_FORM_TWO_RAIL_SWEEP: {
      if (data[0] == 0 || data[0] == 1) {
        // The profile along s at word 14 (or 5), the path along t after it.
        const long long at = data[0] == 0 ? 14 : 5;
        if (at + 2 > words) return false;
        return appendCurveBreaks(data, words, at, s) && appendCurveBreaks(data, words, at + data[at + 1], t);
      }
      if (data[0] < 2 || words < 17) return false;
      // The rails along t at words 16 and 16 + data[1], the profile along s at 16 + data[2].
      return appendCurveBreaks(data, words, 16 + static_cast<long long>(data[2]), s) &&
             appendCurveBreaks(data, words, 16, t) &&
             appendCurveBreaks(data, words, 16 + static_cast<long long>(data[1]), t);
    }
    case SGM_SURFACE_FORM_MAPPED:
    case SGM_SURFACE_FORM_OVER_PARAMETRISED:
      return mappedJoints(data, words, s, t);
    default:
      return false;
  }
}

// The joints sv and tv of a surface's own directions (increasing, in the
// parameters its box words 18 to 21 bound; values within gap of the last
// kept dropped) as parameters of the blob, through its orientation.
void orientedJoints(const int32_t* blob, const std::vector<double>& sv, const std::vector<double>& tv, double gap,
                    std::vector<double>* u, std::vector<double>* v) {
  const std::vector<double> s = paramFractions(sv, gap, trimWordRealAt(blob, 18), trimWordRealAt(blob, 19)),
                            t = paramFractions(tv, gap, trimWordRealAt(blob, 20), trimWordRealAt(blob, 21));
  // The orientation codes of the evaluator: where s and t come from (0 u, 1 v, -1 1 - u, -2 1 - v).
  static const int kSource[8][2] = {{0, 1}, {1, 0}, {0, -2}, {1, -1}, {-1, -2}, {-2, -1}, {-2, 0}, {-1, 1}};
  u->clear(), v->clear();
  for (int which = 0; which < 2; ++which) {
    const int src = kSource[blob[4]][which];
    const std::vector<double>& list = which == 0 ? s : t;
    std::vector<double>* to = src == 0 || src == -1 ? u : v;
    for (double x : list) to->push_back(src < 0 ? 1.0 - x : x);
    std::sort(to->begin(), to->end());
  }
}

// The joints of a surface built of patches, spans or curves (baseJoints,
// or a reference to such a surface) as parameters of the blob, through its
// ranges and orientation; false for other forms and data that do not fit.
bool surfaceKnotBreaks(const int32_t* blob, std::vector<double>* u, std::vector<double>* v) {
  const int32_t* base = blob;
  if (blob[1] < 27 || blob[4] < 0 || blob[4] > 7 || GeomEvalBaseSurface(blob, &base) != 0 || base == nullptr ||
      base[1] < 27 || !SgmSurfaceFormDataFits(base))
    return false;
  std::vector<double> sv, tv;
  double gap = 0.0;
  if (!baseJoints(base, &sv, &tv, &gap)) return false;
  // s and t: the parameters of the base's own directions; lists gathered
  // from several curves or sides put in increasing order.
  if (base[0] != SGM_SURFACE_FORM_BSPLINE) {
    std::sort(sv.begin(), sv.end());
    std::sort(tv.begin(), tv.end());
  }
  orientedJoints(blob, sv, tv, gap, u, v);
  return true;
}

// The joints of a face or surface of the solid modeller (form 1010), from
// the modeller, as parameters of the blob through its box words and
// orientation; false when the modeller does not give them.
bool cadFaceJoints(const int32_t* blob, std::vector<double>* u, std::vector<double>* v) {
  if (blob[0] != SGM_SURFACE_FORM_CAD_FACE || blob[1] < 27 || blob[4] < 0 || blob[4] > 7) return false;
  std::vector<double> sv, tv;
  if (SgmCadFaceJoints(blob, &sv, &tv) != 0) return false;
  orientedJoints(blob, sv, tv, 0.0, u, v);
  return true;
}

}  // namespace

bool SgmSurfaceKnotBreaks(const int32_t* blob, std::vector<double>* u, std::vector<double>* v) {
  return surfaceKnotBreaks(blob, u, v);
}

namespace {

// The surface's u and v parameters, from 0 to 1, between which it is
// integrated: the break values of SURFACE_BREAK_POINTS at 100 times the
// geometry tolerance (the unit square's ends when it has none of its own),
// or for a surface built of patches or spans every joint of them, which the
// break list may merge or cut.
// Whether a surface blob's header and form data (and those of the surface a
// reference names) lie inside their lengths, power grids' cells included.
bool surfaceDataFits(const int32_t* surface) {
  if (!SgmSurfaceFormDataFits(surface)) return false;
  const int32_t* base = surface;
  if (GeomEvalBaseSurface(surface, &base) != 0 || base == nullptr) return false;
  return base == surface || SgmSurfaceFormDataFits(base);
}

void surfaceSpanBreaks(const int32_t* surface, std::vector<double>* ub, std::vector<double>* vb) {
  std::vector<float> breaks(2 * kTrimBreakMax + 4);
  const float tol = 100.0f * geometryTolerance();
  const int most = kTrimBreakMax;
  int failed = 0, nu = 0, nv = 0;
  SURFACE_BREAK_POINTS(surface, &tol, &most, &nu, &nv, breaks.data(), &failed);
  if (failed != 0 || nu < 2 || nv < 2 || nu + nv > static_cast<int>(breaks.size())) {
    breaks[0] = 0.0f, breaks[1] = 1.0f, breaks[2] = 0.0f, breaks[3] = 1.0f;
    nu = nv = 2;
  }
  std::vector<double> ku, kv;
  const bool knots = surfaceKnotBreaks(surface, &ku, &kv);
  const auto build = [](const float* list, int n, const std::vector<double>& more, bool exact,
                        std::vector<double>* out) {
    // The knots stand for the break list's own values of a B-spline: their float images would
    // leave slivers beside them.
    out->assign({0.0, 1.0});
    if (exact) {
      out->insert(out->end(), more.begin(), more.end());
    } else {
      for (int i = 0; i < n; ++i)
        if (list[i] > 0.0f && list[i] < 1.0f) out->push_back(list[i]);
    }
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
  };
  build(breaks.data(), nu, ku, knots, ub);
  build(breaks.data() + nu, nv, kv, knots, vb);
}

float trimWordReal(const int32_t* w, long long i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

// The trimming data of a form-1002 blob, or of the base trimmed surface of
// a composite (1030), or null.
const int32_t* trimDataOf(const int32_t* blob) {
  if (blob[0] == SGM_SURFACE_FORM_COMPOSITE_TRIM) {
    int offset = 0;
    if (SgmBlobGetParentOffset(blob, &offset) != 0 || offset < 2 || offset + 6 > blob[1]) return nullptr;
    return blob + offset - 1;
  }
  if (blob[0] != SGM_SURFACE_FORM_TRIMMED || blob[5] < 2 || blob[5] + 6 > blob[1]) return nullptr;
  return blob + blob[5] - 1;
}

// Strips across v, each by the 9-point rule over lines of constant v
// clipped by the trimming; field weighting when field is set.
int trimSpanInteg(const int32_t* blob, const float* work, int uSpans, int vSpans, SgmSampleIntegrand fn, int m,
                  const int* field, const float* matrix, float* sums) {
  std::fill(sums, sums + m, 0.0f);
  const int32_t* data = trimDataOf(blob);
  if (data == nullptr || uSpans < 0 || vSpans < 0) return 0;
  const float r0 = trimWordReal(data, 4), r1 = trimWordReal(data, 5), d = r1 - r0;
  const int nu = uSpans + 1;
  const float* ulist = work;
  const float* vlist = work + nu;
  const int direction = 2;
  std::vector<float> strip(static_cast<size_t>(m)), line(static_cast<size_t>(m));
  for (int k = 0; k < vSpans; ++k) {
    const float t0 = r0 + d * vlist[k], t1 = r0 + d * vlist[k + 1];
    const float mid = 0.5f * (t0 + t1), half = 0.5f * (t1 - t0);
    std::fill(strip.begin(), strip.end(), 0.0f);
    for (int g = 0; g < 9; ++g) {
      const float t = mid + half * kTrimGauss[g];
      if (field != nullptr) {
        const int st = SRF_LINE_INTEG_FIELD(blob, &direction, &t, &nu, ulist, fn, &m, field, matrix, line.data());
        if (st != 0) return st;
      } else {
        SRF_LINE_INTEG(blob, &direction, &t, &nu, ulist, fn, &m, line.data());
      }
      for (int i = 0; i < m; ++i) strip[static_cast<size_t>(i)] += kTrimWeights[g] * line[static_cast<size_t>(i)];
    }
    for (int i = 0; i < m; ++i) sums[i] += half * strip[static_cast<size_t>(i)];
  }
  if (d != 0.0f)
    for (int i = 0; i < m; ++i) sums[i] /= d;
  return 0;
}

// Fractions of [lo, lo + span] of the values of a list that lie inside it,
// with 0 and 1.
std::vector<float> trimFractions(const float* values, int n, float lo, float span) {
  std::vector<float> out = {0.0f, 1.0f};
  for (int i = 0; i < n; ++i) {
    const float f = (values[i] - lo) / span;
    if (f > 0.0f && f < 1.0f) out.push_back(f);
  }
  return out;
}

// Adaptive integration of a trimmed surface over its trimming region, in the
// fractions (s, t) of the trimming box: strips across t between break
// values, each by Gauss rules over lines of constant t, each line over the
// stretches inside the loops cut at the u breaks. A strip or a line piece
// whose rule differs from its halves' is halved until they agree.
constexpr double kTrimTol = 2e-7;
constexpr int kTrimLineDepth = 40;
constexpr int kTrimStripDepth = 40;
// Most surface evaluations one trimmed surface is integrated with before
// the sums are reported as not settled.
constexpr long long kTrimEvaluationsMax = 40000000;
constexpr int kTrimCrossingsMax = 4000;

// The segments of trimming data filed by the range of one coordinate
// (direction 1: u, 2: v): the range of each segment's cubic (its Bezier
// hull) is registered in the cells of an equal grid of as many cells as
// segments, so that a line of constant coordinate solves only the segments
// whose range holds it. The crossings are those of
// TRIM_ISO_LINE_CROSSINGS_DBL, with its statuses.
class TrimSegmentIndex {
 public:
  TrimSegmentIndex(const int32_t* data, int direction) : direction_(direction) {
    const long end = static_cast<long>(data[1]) - 1;
    long w = 6;
    for (int i = 0; i < data[0]; ++i) {
      if (w >= end) {
        bad_ = true;
        return;
      }
      const int n = data[w++];
      if (n < 0 || w + 12L * n > end) {
        bad_ = true;
        return;
      }
      for (int s = 0; s < n; ++s, w += 12) segs_.push_back(data + w);
    }
    if (segs_.empty()) return;
    const int f = direction == 1 ? 0 : 4;
    lo_.resize(segs_.size()), hi_.resize(segs_.size());
    double gmin = HUGE_VAL, gmax = -HUGE_VAL;
    for (size_t k = 0; k < segs_.size(); ++k) {
      float c[4];
      std::memcpy(c, segs_[k] + f, sizeof c);
      const double hull[4] = {c[0], c[0] + c[2] / 3.0, c[1] - c[3] / 3.0, c[1]};
      double a = *std::min_element(hull, hull + 4), b = *std::max_element(hull, hull + 4);
      const double margin = 1e-9 * (1.0 + std::max(std::fabs(a), std::fabs(b)));
      lo_[k] = a - margin, hi_[k] = b + margin;
      gmin = std::min(gmin, lo_[k]), gmax = std::max(gmax, hi_[k]);
    }
    if (!(gmin <= gmax) || !std::isfinite(gmin) || !std::isfinite(gmax)) {
      // Ranges that are no numbers: every segment is solved on every line.
      lo_.assign(segs_.size(), -HUGE_VAL), hi_.assign(segs_.size(), HUGE_VAL);
      cells_ = 1, base_ = 0.0, width_ = 0.0;
    } else {
      base_ = gmin;
      cells_ = segs_.size();
      width_ = (gmax - gmin) / static_cast<double>(cells_);
      if (!(width_ > 0.0)) cells_ = 1, width_ = 0.0;
    }
    start_.assign(cells_ + 1, 0);
    for (size_t k = 0; k < segs_.size(); ++k)
      for (size_t c = cell(lo_[k]); c <= cell(hi_[k]); ++c) ++start_[c + 1];
    for (size_t c = 0; c < cells_; ++c) start_[c + 1] += start_[c];
    items_.resize(start_[cells_]);
    std::vector<size_t> at(start_.begin(), start_.end() - 1);
    for (size_t k = 0; k < segs_.size(); ++k)
      for (size_t c = cell(lo_[k]); c <= cell(hi_[k]); ++c) items_[at[c]++] = static_cast<uint32_t>(k);
  }

  // Room for every crossing of an iso-line with the loops: a cubic segment
  // meets a line at most three times.
  int room() const {
    const long segments = static_cast<long>(segs_.size());
    return static_cast<int>(std::min<long>(std::max<long>(kTrimCrossingsMax, 3 * segments + 2), 1L << 30));
  }

  void crossings(double value, double tolerance, int capacity, int* count, double* out, int* status) {
    *count = 0, *status = 0;
    if (bad_) {
      *status = 1;
      return;
    }
    found_.clear();
    if (!segs_.empty() && (width_ == 0.0 || (value >= base_ && value <= base_ + width_ * cells_))) {
      const size_t c = cell(value);
      for (size_t i = start_[c]; i < start_[c + 1]; ++i) {
        const size_t k = items_[i];
        if (value >= lo_[k] && value <= hi_[k])
          TrimIsoSegmentCrossings(segs_[k], direction_, value, tolerance, &found_);
      }
    }
    const size_t m = found_.size();
    if (m % 2 != 0 || m > static_cast<size_t>(std::max(capacity, 0))) {
      *status = 1;
      return;
    }
    std::sort(found_.begin(), found_.end());
    std::copy(found_.begin(), found_.end(), out);
    *count = static_cast<int>(m);
  }

 private:
  size_t cell(double x) const {
    if (!(width_ > 0.0)) return 0;
    const double c = std::floor((x - base_) / width_);
    if (!(c > 0.0)) return 0;
    return c >= static_cast<double>(cells_ - 1) ? cells_ - 1 : static_cast<size_t>(c);
  }

  int direction_;
  bool bad_ = false;
  std::vector<const int32_t*> segs_;
  std::vector<double> lo_, hi_;
  double base_ = 0.0, width_ = 0.0;
  size_t cells_ = 0;
  std::vector<size_t> start_;
  std::vector<uint32_t> items_;
  std::vector<double> found_;
};

struct TrimAdaptive {
  const int32_t* blob = nullptr;
  const int32_t* data = nullptr;
  SgmSampleIntegrand fn = nullptr;
  int nv = 0;
  const int* field = nullptr;
  const float* matrix = nullptr;
  int code = 0;
  double u0 = 0, du = 1, r0 = 0, dv = 1;
  std::vector<double> ub;  // u breaks strictly inside (0, 1), increasing
  double scale = 0.0;      // largest summed value over the region
  bool adaptive = false;
  long long left = kTrimEvaluationsMax;
  bool unsettled = false;
  int failed = 0;
  std::vector<float> one;
  std::vector<double> crossings;
  int crossingRoom = kTrimCrossingsMax;
  // The loops' segments by their v range (lines of constant v) and by their
  // u range (lines of constant u).
  TrimSegmentIndex* byV = nullptr;
  TrimSegmentIndex* byU = nullptr;

  // Adds w times the integrand (field weighted) at (s, t) to out; false
  // when a field evaluation failed.
  bool sample(double s, double t, double w, double* out) {
    --left;
    double u = s, v = t;
    PatchOrientationUnmap(code, s, t, &u, &v);
    double r[SGM_SURFACE_RESULT_DOUBLES];
    int st = 0;
    SrfevlDbl(blob, u, v, 1, r, &st);
    if (st == 1) return true;
    float ev[12];
    for (int c = 0; c < 12; ++c) {
      if (!(std::fabs(r[c]) <= 3.4e38)) return true;
      ev[c] = static_cast<float>(r[c]);
    }
    fn(ev, one.data());
    double f = 1.0;
    if (field != nullptr) {
      const SrfLineFieldHooks& hooks = SrfLineIntegFieldHooks();
      if (hooks.fieldValue == nullptr) {
        failed = 1;
        return false;
      }
      float point[3] = {ev[0], ev[1], ev[2]}, value = 0.0f;
      const int count = 1;
      MATRIX4_SOLVE(point, &count, &count, matrix);
      if (const int fs = hooks.fieldValue(*field, point, &value)) {
        failed = fs;
        return false;
      }
      f = value;
    }
    for (int k = 0; k < nv; ++k) out[k] += w * f * one[static_cast<size_t>(k)];
    return true;
  }

  // The rule over s in [a, a + h] at t.
  bool pieceRule(double t, double a, double h, double* out) {
    const DoubleRule& g = spanRule(kSpanGauss);
    std::fill(out, out + nv, 0.0);
    for (int k = 0; k < g.n; ++k)
      if (!sample(a + h * g.x[static_cast<size_t>(k)], t, g.w[static_cast<size_t>(k)], out)) return false;
    for (int k = 0; k < nv; ++k) out[k] *= h;
    return true;
  }

  // Whether fine (the halves' sums) agrees with whole over a piece of
  // width h: to kTrimTol of its largest value or of the region's scale
  // spread over the piece, or within 1e-4 of that over the whole region.
  bool agree(const double* fine, const double* whole, double h) const {
    double diff = 0.0, size = 0.0;
    for (int k = 0; k < nv; ++k) {
      diff = std::max(diff, std::fabs(fine[k] - whole[k]));
      size = std::max(size, std::fabs(fine[k]));
    }
    return !(diff > kTrimTol * std::max(size, scale * h)) || !(diff > 1e-4 * kTrimTol * scale) || !std::isfinite(diff);
  }

  bool pieceAdaptive(double t, double a, double h, const double* whole, int depth, double* out) {
    std::vector<double> halves(2 * static_cast<size_t>(nv)), fine(static_cast<size_t>(nv));
    if (!pieceRule(t, a, 0.5 * h, halves.data()) || !pieceRule(t, a + 0.5 * h, 0.5 * h, halves.data() + nv))
      return false;
    for (int k = 0; k < nv; ++k)
      fine[static_cast<size_t>(k)] = halves[static_cast<size_t>(k)] + halves[static_cast<size_t>(nv + k)];
    if (agree(fine.data(), whole, h)) {
      for (int k = 0; k < nv; ++k) out[k] += fine[static_cast<size_t>(k)];
      return true;
    }
    if (depth <= 0 || left <= 0) {
      unsettled = true;
      for (int k = 0; k < nv; ++k) out[k] += fine[static_cast<size_t>(k)];
      return true;
    }
    return pieceAdaptive(t, a, 0.5 * h, halves.data(), depth - 1, out) &&
           pieceAdaptive(t, a + 0.5 * h, 0.5 * h, halves.data() + nv, depth - 1, out);
  }

  // The integral over the stretches of the line at t inside the loops,
  // each cut at the u breaks; the whole line when the loops give no even
  // count of crossings.
  bool line(double t, double* out) {
    std::fill(out, out + nv, 0.0);
    const double value = r0 + dv * t, tol = 1e-9;
    const int capacity = crossingRoom;
    int count = 0, st = 0;
    crossings.resize(static_cast<size_t>(capacity));
    byV->crossings(value, tol, capacity, &count, crossings.data(), &st);
    if (st != 0 || count < 0) {
      crossings[0] = u0, crossings[1] = u0 + du;
      count = 2;
    }
    std::vector<double> whole(static_cast<size_t>(nv));
    for (int c = 0; c + 1 < count; c += 2) {
      const double a = std::clamp((crossings[static_cast<size_t>(c)] - u0) / du, 0.0, 1.0);
      const double b = std::clamp((crossings[static_cast<size_t>(c + 1)] - u0) / du, 0.0, 1.0);
      double x0 = a;
      for (auto it = std::upper_bound(ub.begin(), ub.end(), a);; ++it) {
        const double x1 = it != ub.end() && *it < b ? *it : b;
        if (x1 > x0) {
          if (!pieceRule(t, x0, x1 - x0, whole.data())) return false;
          if (!adaptive) {
            for (int k = 0; k < nv; ++k) out[k] += whole[static_cast<size_t>(k)];
          } else if (!pieceAdaptive(t, x0, x1 - x0, whole.data(), kTrimLineDepth, out)) {
            return false;
          }
        }
        x0 = x1;
        if (x1 >= b) break;
      }
    }
    return true;
  }

  bool stripRule(double a, double h, double* out) {
    const DoubleRule& g = spanRule(kSpanGauss);
    std::fill(out, out + nv, 0.0);
    std::vector<double> l(static_cast<size_t>(nv));
    for (int k = 0; k < g.n; ++k) {
      if (!line(a + h * g.x[static_cast<size_t>(k)], l.data())) return false;
      for (int i = 0; i < nv; ++i) out[i] += g.w[static_cast<size_t>(k)] * l[static_cast<size_t>(i)];
    }
    for (int i = 0; i < nv; ++i) out[i] *= h;
    return true;
  }

  bool stripAdaptive(double a, double h, const double* whole, int depth, double* out) {
    std::vector<double> halves(2 * static_cast<size_t>(nv)), fine(static_cast<size_t>(nv));
    if (!stripRule(a, 0.5 * h, halves.data()) || !stripRule(a + 0.5 * h, 0.5 * h, halves.data() + nv)) return false;
    for (int k = 0; k < nv; ++k)
      fine[static_cast<size_t>(k)] = halves[static_cast<size_t>(k)] + halves[static_cast<size_t>(nv + k)];
    if (agree(fine.data(), whole, h)) {
      for (int k = 0; k < nv; ++k) out[k] += fine[static_cast<size_t>(k)];
      return true;
    }
    if (depth <= 0 || left <= 0) {
      unsettled = true;
      for (int k = 0; k < nv; ++k) out[k] += fine[static_cast<size_t>(k)];
      return true;
    }
    return stripAdaptive(a, 0.5 * h, halves.data(), depth - 1, out) &&
           stripAdaptive(a + 0.5 * h, 0.5 * h, halves.data() + nv, depth - 1, out);
  }
};

// The sums over the trimmed region between the t breaks vb (0 and 1 at its
// ends): every strip's rule with lines by the plain rule first, whose
// largest total sets the scale, then every strip refined from that rule
// (its halves' lines refined too, so that lines the plain rule does not
// resolve only refine the strip further). 0; 1 when the
// sums do not settle within the depths and evaluations (sums written); a
// failed field evaluation's status.
int trimAdaptiveInteg(TrimAdaptive& run, const std::vector<double>& vb, float* sums) {
  const int nv = run.nv;
  run.one.assign(static_cast<size_t>(nv), 0.0f);
  std::vector<double> rules(static_cast<size_t>(nv) * vb.size()), acc(static_cast<size_t>(nv), 0.0),
      total(static_cast<size_t>(nv), 0.0);
  for (size_t j = 0; j + 1 < vb.size(); ++j) {
    if (!run.stripRule(vb[j], vb[j + 1] - vb[j], &rules[j * static_cast<size_t>(nv)])) return run.failed;
    for (int k = 0; k < nv; ++k)
      total[static_cast<size_t>(k)] += rules[j * static_cast<size_t>(nv) + static_cast<size_t>(k)];
  }
  for (double x : total) run.scale = std::max(run.scale, std::fabs(x));
  run.adaptive = true;
  for (size_t j = 0; j + 1 < vb.size(); ++j) {
    const double h = vb[j + 1] - vb[j];
    if (!run.stripAdaptive(vb[j], h, &rules[j * static_cast<size_t>(nv)], kTrimStripDepth, acc.data()))
      return run.failed;
  }
  for (int k = 0; k < nv; ++k) sums[k] = static_cast<float>(acc[static_cast<size_t>(k)]);
  return run.unsettled ? 1 : 0;
}

// The t values of the loops' turning points in t, and where the loops
// cross the u breaks, as fractions of the box.
void trimLoopBreaks(const TrimAdaptive& run, std::vector<double>* vb) {
  const int32_t* data = run.data;
  const long end = static_cast<long>(data[1]) - 1;
  long w = 6;
  for (int i = 0; i < data[0] && w < end; ++i) {
    const int n = data[w++];
    if (n < 0 || w + 12L * n > end) return;
    for (int s = 0; s < n; ++s, w += 12) {
      float seg[12];
      std::memcpy(seg, data + w, sizeof seg);
      double p[4];
      HermiteToPower(seg + 4, p);
      // Turning points of the t cubic: 3a x^2 + 2b x + c = 0 in (0, 1).
      const double A = 3 * p[0], B = 2 * p[1], C = p[2];
      double roots[2];
      int nr = 0;
      if (A != 0.0) {
        const double disc = B * B - 4 * A * C;
        if (disc >= 0) {
          const double q = -0.5 * (B + std::copysign(std::sqrt(disc), B));
          if (q != 0.0) roots[nr++] = C / q;
          roots[nr++] = q / A;
        }
      } else if (B != 0.0) {
        roots[nr++] = -C / B;
      }
      for (int k = 0; k < nr; ++k)
        if (roots[k] > 0.0 && roots[k] < 1.0) vb->push_back((HermiteValue(seg + 4, roots[k]) - run.r0) / run.dv);
    }
  }
  std::vector<double> cross(static_cast<size_t>(run.crossingRoom));
  for (double s : run.ub) {
    const int capacity = run.crossingRoom;
    const double value = run.u0 + run.du * s, tol = 1e-9;
    int count = 0, st = 0;
    run.byU->crossings(value, tol, capacity, &count, cross.data(), &st);
    if (st != 0) continue;
    for (int k = 0; k < count; ++k) vb->push_back((cross[static_cast<size_t>(k)] - run.r0) / run.dv);
  }
}

// Sorted values strictly inside (0, 1), with 0 and 1 at the ends.
std::vector<double> unitBreaks(std::vector<double> list) {
  std::vector<double> out = {0.0, 1.0};
  for (double x : list)
    if (x > 0.0 && x < 1.0) out.push_back(x);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The break lists in work (u, then v with the trimming curves' segment ends
// across the strips), as fractions of the trimming box, then the strips.
// The breaks are the parent surface's, in its parameters as the box is.
int trimIntegSpans(const int32_t* blob, SgmSampleIntegrand fn, int m, float* work, const int* field,
                   const float* matrix, float* sums, int* status) {
  *status = 0;
  const int32_t* data = trimDataOf(blob);
  if (data == nullptr) {
    *status = 1;
    return 0;
  }
  const float u0 = trimWordReal(data, 2), u1 = trimWordReal(data, 3);
  const float r0 = trimWordReal(data, 4), r1 = trimWordReal(data, 5);
  if (!(std::fabs(r1 - r0) > 1e-20f)) {
    *status = 1;
    return 0;
  }
  // The chord breaks at 100 times the geometry tolerance, joined with the
  // parent's definition breaks (knots, patch edges) so that no Gauss line
  // runs across a knot.
  std::vector<float> breaks(2 * kTrimBreakMax + 4, 0.0f);
  const int room = 2 * kTrimBreakMax;
  const float breakTol = 100.0f * geometryTolerance();
  int bu = 0, bv = 0, st = 0;
  SURFACE_UV_BREAKS(blob, &breakTol, &room, &bu, &bv, breaks.data(), &st);
  if (st != 0 || bu < 0 || bv < 0 || bu + bv > room) bu = bv = 0;
  std::vector<float> ulist =
      std::fabs(u1 - u0) > 1e-20f ? trimFractions(breaks.data(), bu, u0, u1 - u0) : std::vector<float>{0.0f, 1.0f};
  std::vector<float> vlist = trimFractions(breaks.data() + bu, bv, r0, r1 - r0);
  MemWordIndex kept = 0;
  SURFACE_SAMPLE_ARRAYS(blob, &room, breaks.data(), &bu, &bv, &kept);
  if (kept != 0) MEM_FREE_REAL(&kept);
  if (std::fabs(u1 - u0) > 1e-20f) {
    const std::vector<float> more = trimFractions(breaks.data(), bu, u0, u1 - u0);
    ulist.insert(ulist.end(), more.begin(), more.end());
  }
  const std::vector<float> moreV = trimFractions(breaks.data() + bu, bv, r0, r1 - r0);
  vlist.insert(vlist.end(), moreV.begin(), moreV.end());
  // Every joint of a parent built of patches or spans, which the lists
  // above merge within 0.0001: no strip or line runs across a narrow span.
  std::vector<double> ku, kv;
  bool knots = false;
  {
    const long long h = blob[5];
    const long long at = blob[0] == SGM_SURFACE_FORM_TRIMMED && h >= 1 && h < blob[1] ? h + blob[h] - 2 : -1;
    if (at >= 0 && at + SGM_SURFACE_HEADER_LENGTH <= blob[1] && blob[at + 1] >= SGM_SURFACE_HEADER_LENGTH &&
        blob[at + 1] <= blob[1] - at &&
        (surfaceKnotBreaks(blob + at, &ku, &kv) || cadFaceJoints(blob + at, &ku, &kv))) {
      knots = true;
      const std::vector<float> fu(ku.begin(), ku.end()), fv(kv.begin(), kv.end());
      if (std::fabs(u1 - u0) > 1e-20f) {
        const std::vector<float> more = trimFractions(fu.data(), static_cast<int>(fu.size()), u0, u1 - u0);
        ulist.insert(ulist.end(), more.begin(), more.end());
      }
      const std::vector<float> more = trimFractions(fv.data(), static_cast<int>(fv.size()), r0, r1 - r0);
      vlist.insert(vlist.end(), more.begin(), more.end());
    }
  }
  // Values are merged only where the evaluator sees no span between them.
  const float spanGap = 1e-6f;
  int nu = static_cast<int>(ulist.size());
  SORT_REAL_AUTO(&spanGap, ulist.data(), &nu);
  ulist.resize(static_cast<size_t>(nu));
  const int32_t* end = blob + blob[1];
  const int32_t* p = data + 6;
  for (int c = 0; c < data[0]; ++c) {
    if (p >= end) break;
    const int segments = *p;
    if (segments < 0 || (end - (p + 1)) / 12 < segments) break;
    for (int s = 0; s < segments; ++s) {
      const int32_t* seg = p + 1 + 12 * s;
      if (s == 0) vlist.push_back((trimWordReal(seg, 4) - r0) / (r1 - r0));
      vlist.push_back((trimWordReal(seg, 5) - r0) / (r1 - r0));
    }
    p += 1 + 12 * segments;
  }
  int nv = static_cast<int>(vlist.size());
  if (nv > 1) SORT_REAL_AUTO(&spanGap, vlist.data(), &nv);
  vlist.resize(static_cast<size_t>(nv));
  if (nu + nv > SGM_TRIM_INTEG_WORK) {
    *status = 1;
    return 0;
  }
  std::copy(ulist.begin(), ulist.end(), work);
  std::copy(vlist.begin(), vlist.end(), work + nu);
  // The region is integrated adaptively between the breaks in double
  // precision: a B-spline parent's exact knots (the float lists hold their
  // images) with the segment ends, else the lists; then the loops' turning
  // points in v and their crossings with the u breaks.
  TrimAdaptive run;
  run.blob = blob, run.data = data, run.fn = fn, run.nv = std::max(m, 0), run.field = field, run.matrix = matrix;
  run.code = blob[4] >= 0 && blob[4] <= 7 ? blob[4] : 0;
  TrimSegmentIndex byV(data, 2), byU(data, 1);
  run.byV = &byV, run.byU = &byU;
  run.crossingRoom = byV.room();
  run.u0 = u0, run.du = static_cast<double>(u1) - u0, run.r0 = r0, run.dv = static_cast<double>(r1) - r0;
  if (!(std::fabs(run.du) > 1e-20)) {
    std::fill(sums, sums + run.nv, 0.0f);
    return 0;
  }
  std::vector<double> ud, vd;
  if (knots) {
    for (double x : ku) ud.push_back((x - run.u0) / run.du);
    for (double x : kv) vd.push_back((x - run.r0) / run.dv);
    const int32_t* q = data + 6;
    for (int c = 0; c < data[0] && q < end; ++c) {
      const int segments = *q;
      if (segments < 0 || (end - (q + 1)) / 12 < segments) break;
      for (int k = 0; k < segments; ++k) {
        const int32_t* seg = q + 1 + 12 * k;
        vd.push_back((trimWordReal(seg, 4) - run.r0) / run.dv);
        vd.push_back((trimWordReal(seg, 5) - run.r0) / run.dv);
      }
      q += 1 + 12 * segments;
    }
  } else {
    ud.assign(ulist.begin(), ulist.end());
    vd.assign(vlist.begin(), vlist.end());
  }
  run.ub = unitBreaks(ud);
  run.ub.erase(run.ub.begin()), run.ub.pop_back();
  trimLoopBreaks(run, &vd);
  const int rc = trimAdaptiveInteg(run, unitBreaks(vd), sums);
  if (rc != 0) *status = rc;
  return rc;
}

}  // namespace

void SRF_TRIM_SPAN_INTEG(const int32_t* blob, const float* work, const int* uSpans, const int* vSpans,
                         SgmSampleIntegrand fn, const int* m, float* sums) {
  trimSpanInteg(blob, work, *uSpans, *vSpans, fn, *m, nullptr, nullptr, sums);
}

void SRF_TRIM_SPAN_INTEG_FIELD(const int32_t* blob, const float* work, const int* uSpans, const int* vSpans,
                               SgmSampleIntegrand fn, const int* m, const int* field, const float* matrix, float* sums,
                               int* status) {
  *status = trimSpanInteg(blob, work, *uSpans, *vSpans, fn, *m, field, matrix, sums);
}

void SRF_INTEG_SPANS(const int32_t* blob, SgmSampleIntegrand fn, const int* m, float* work, float* sums, int* status) {
  trimIntegSpans(blob, fn, *m, work, nullptr, nullptr, sums, status);
}

void SRF_INTEG_SPANS_FIELD(const int32_t* blob, SgmSampleIntegrand fn, const int* m, float* work, const int* field,
                           const float* matrix, float* sums, int* status) {
  trimIntegSpans(blob, fn, *m, work, field, matrix, sums, status);
}

namespace {

// The surface a trimmed integration runs on: the blob itself, or for a face
// of the solid modeller its trimmed-surface image, made into `image`;
// nullptr when the image cannot be had.
const int32_t* sgmTrimmedTarget(const int32_t* surface, std::vector<int32_t>* image) {
  if (surface[0] != SGM_SURFACE_FORM_CAD_FACE) return surface;
  if (SgmCadFaceTrimmedImage(surface, image) != 0 || image->empty()) return nullptr;
  return image->data();
}

}  // namespace

void INTEG_SURFACE(const int32_t* surface, SgmSampleIntegrand fn, const int* n, const int* k, const int* m,
                   const int* field, const float* matrix, float* sums, int* status) {
  *status = 0;
  if (SgmBlobIsTrimmed(surface)) {
    // A face of the solid modeller through its trimmed-surface image.
    std::vector<int32_t> image;
    const int32_t* target = sgmTrimmedTarget(surface, &image);
    if (target == nullptr) {
      *status = 1;
      return;
    }
    std::vector<float> work(SGM_TRIM_INTEG_WORK);
    SRF_INTEG_SPANS_FIELD(target, fn, m, work.data(), field, matrix, sums, status);
    return;
  }
  const int nv = *m, cells = *k;
  std::fill(sums, sums + nv, 0.0f);
  std::vector<float> rect(static_cast<size_t>(nv));
  // Every rectangle between the surface's break values in k x k cells, so
  // that no rule runs across a knot.
  std::vector<double> ubl, vbl;
  surfaceSpanBreaks(surface, &ubl, &vbl);
  const int nu = static_cast<int>(ubl.size()), nvb = static_cast<int>(vbl.size());
  std::vector<float> ub(ubl.begin(), ubl.end()), vb(vbl.begin(), vbl.end());
  std::vector<double> acc(static_cast<size_t>(nv), 0.0);
  for (int j = 0; cells >= 1 && j + 1 < nvb; ++j)
    for (int i = 0; i + 1 < nu; ++i)
      for (int b = 0; b < cells; ++b)
        for (int a = 0; a < cells; ++a) {
          const float hu = (ub[i + 1] - ub[i]) / static_cast<float>(cells);
          const float hv = (vb[j + 1] - vb[j]) / static_cast<float>(cells);
          const float u0 = ub[i] + static_cast<float>(a) * hu, u1 = a + 1 == cells ? ub[i + 1] : u0 + hu;
          const float v0 = vb[j] + static_cast<float>(b) * hv, v1 = b + 1 == cells ? vb[j + 1] : v0 + hv;
          const int st = INTEG_SURFACE_RECT_FIELD(surface, fn, n, &u0, &u1, &v0, &v1, m, field, matrix, rect.data());
          if (st != 0) {
            for (int k = 0; k < nv; ++k) sums[k] = static_cast<float>(acc[static_cast<size_t>(k)]);
            *status = st;
            return;
          }
          for (int k = 0; k < nv; ++k) acc[static_cast<size_t>(k)] += rect[static_cast<size_t>(k)];
        }
  for (int k = 0; k < nv; ++k) sums[k] = static_cast<float>(acc[static_cast<size_t>(k)]);
}

namespace {

// The integrand's sums over [u0, u0 + hu] x [v0, v0 + hv] by the product
// rule, the surface evaluated in double precision and the sums kept in
// double precision; false when a node does not evaluate or not within
// single precision.
bool surfaceRectRule(const int32_t* surface, SgmSampleIntegrand fn, const DoubleRule& g, int nv, double u0, double hu,
                     double v0, double hv, double* out, float* one) {
  std::fill(out, out + nv, 0.0);
  double r[SGM_SURFACE_RESULT_DOUBLES];
  for (int b = 0; b < g.n; ++b)
    for (int a = 0; a < g.n; ++a) {
      int st = 0;
      SrfevlDbl(surface, u0 + hu * g.x[static_cast<size_t>(a)], v0 + hv * g.x[static_cast<size_t>(b)], 1, r, &st);
      if (st == 1) return false;
      float sample[12];
      for (int c = 0; c < 12; ++c) {
        if (!(std::fabs(r[c]) <= 3.4e38)) return false;
        sample[c] = static_cast<float>(r[c]);
      }
      fn(sample, one);
      const double w = g.w[static_cast<size_t>(a)] * g.w[static_cast<size_t>(b)];
      for (int k = 0; k < nv; ++k) out[k] += w * one[k];
    }
  for (int k = 0; k < nv; ++k) out[k] *= hu * hv;
  return true;
}

// The sums over the rectangle whose rule gave whole: its halves across u
// and its halves across v by the rule, and of the two the halves that
// differ more from whole (across the direction the rule resolves less) when
// both agree with whole to kCurvePieceTol of their largest value, or of the
// surface's (share, the largest sums over the whole surface times the
// rectangle's share of the unit square), or differ by less than 1e-4 of that
// share over the whole square; those halves refined the same way otherwise.
// False when *evaluations run out or the halves still disagree after `depth`
// halvings, and with *failed set when a node does not evaluate.
bool surfaceRectAdaptive(const int32_t* surface, SgmSampleIntegrand fn, const DoubleRule& g, int nv, double u0,
                         double hu, double v0, double hv, const double* whole, double share, int depth,
                         long long* evaluations, double* out, float* one, bool* failed) {
  // Halves 0 and 1 across u, 2 and 3 across v.
  std::vector<double> parts(4 * static_cast<size_t>(nv));
  *evaluations -= 4LL * g.n * g.n;
  for (int q = 0; q < 4; ++q) {
    const bool acrossU = q < 2;
    const double pu = acrossU ? u0 + (q % 2) * 0.5 * hu : u0, pv = acrossU ? v0 : v0 + (q % 2) * 0.5 * hv;
    if (!surfaceRectRule(surface, fn, g, nv, pu, acrossU ? 0.5 * hu : hu, pv, acrossU ? hv : 0.5 * hv,
                         &parts[static_cast<size_t>(q) * nv], one)) {
      *failed = true;
      return false;
    }
  }
  double diff[2] = {0.0, 0.0}, size = 0.0;
  for (int k = 0; k < nv; ++k)
    for (int d = 0; d < 2; ++d) {
      const double fine = parts[static_cast<size_t>(2 * d) * nv + k] + parts[static_cast<size_t>(2 * d + 1) * nv + k];
      diff[d] = std::max(diff[d], std::fabs(fine - whole[k]));
      size = std::max(size, std::fabs(fine));
    }
  const int d = diff[0] >= diff[1] || !(diff[1] == diff[1]) ? 0 : 1;
  const double worst = std::max(diff[0], diff[1]);
  const double* halves = &parts[static_cast<size_t>(2 * d) * nv];
  if (!(worst > kCurvePieceTol * std::max(size, share * hu * hv)) || !(worst > 1e-4 * kCurvePieceTol * share)) {
    for (int q = 0; q < 2; ++q)
      for (int k = 0; k < nv; ++k) out[k] += halves[static_cast<size_t>(q) * nv + k];
    return true;
  }
  if (depth <= 0 || *evaluations < 0) return false;
  for (int q = 0; q < 2; ++q) {
    const double pu = d == 0 ? u0 + q * 0.5 * hu : u0, pv = d == 0 ? v0 : v0 + q * 0.5 * hv;
    if (!surfaceRectAdaptive(surface, fn, g, nv, pu, d == 0 ? 0.5 * hu : hu, pv, d == 0 ? hv : 0.5 * hv,
                             &halves[static_cast<size_t>(q) * nv], share, depth - 1, evaluations, out, one, failed))
      return false;
  }
  return true;
}

}  // namespace

void SRF_INTEGRATE(const int32_t* surface, SgmSampleIntegrand fn, const int* n, const int* nsub, const int* nvals,
                   float* sums, int* status) {
  // The blob's data are checked once here: the evaluations below then read a power grid's cells
  // through their own entries only.
  if (!surfaceDataFits(surface)) {
    *status = 1;
    return;
  }
  if (SgmBlobIsTrimmed(surface)) {
    // A face of the solid modeller through its trimmed-surface image.
    std::vector<int32_t> image;
    const int32_t* target = sgmTrimmedTarget(surface, &image);
    if (target == nullptr) {
      *status = 1;
      return;
    }
    if (target[0] != SGM_SURFACE_FORM_TRIMMED && target[0] != SGM_SURFACE_FORM_COMPOSITE_TRIM) {
      *status = 1;
      return;
    }
    std::vector<float> work(SGM_TRIM_INTEG_WORK);
    SRF_INTEG_SPANS(target, fn, nvals, work.data(), sums, status);
    return;
  }
  *status = 0;
  const int nv = std::max(*nvals, 0), m = *nsub;
  std::vector<float> one(static_cast<size_t>(nv));
  std::vector<double> acc(static_cast<size_t>(nv), 0.0), rect(static_cast<size_t>(nv)), ub, vb;
  surfaceSpanBreaks(surface, &ub, &vb);
  const int nu = static_cast<int>(ub.size()), nvb = static_cast<int>(vb.size());
  const DoubleRule& g = spanRule(*n);
  // Every cell's rule first: the largest of their summed values sets the
  // share under which a piece's rules agree.
  std::vector<double> rules;
  std::vector<double> total(static_cast<size_t>(nv), 0.0);
  for (int j = 0; m >= 1 && j + 1 < nvb; ++j)
    for (int i = 0; i + 1 < nu; ++i) {
      const double hv = (vb[j + 1] - vb[j]) / m, hu = (ub[i + 1] - ub[i]) / m;
      for (int b = 0; b < m; ++b)
        for (int a = 0; a < m; ++a) {
          if (!surfaceRectRule(surface, fn, g, nv, ub[i] + a * hu, hu, vb[j] + b * hv, hv, rect.data(), one.data())) {
            *status = 1;
            return;
          }
          rules.insert(rules.end(), rect.begin(), rect.end());
          for (int k = 0; k < nv; ++k) total[static_cast<size_t>(k)] += rect[static_cast<size_t>(k)];
        }
    }
  double share = 0.0;
  for (double x : total) share = std::max(share, std::fabs(x));
  long long left = kSurfacePieceEvaluationsMax;
  size_t cell = 0;
  bool failed = false;
  for (int j = 0; m >= 1 && j + 1 < nvb; ++j)
    for (int i = 0; i + 1 < nu; ++i) {
      const double hv = (vb[j + 1] - vb[j]) / m, hu = (ub[i + 1] - ub[i]) / m;
      for (int b = 0; b < m; ++b)
        for (int a = 0; a < m; ++a, ++cell) {
          const double u0 = ub[i] + a * hu, v0 = vb[j] + b * hv;
          if (!surfaceRectAdaptive(surface, fn, g, nv, u0, hu, v0, hv, &rules[cell * static_cast<size_t>(nv)], share,
                                   kSurfacePieceDepth, &left, acc.data(), one.data(), &failed))
            *status = 1;
          // A node that does not evaluate leaves the sums untouched.
          if (failed) return;
        }
    }
  for (int k = 0; k < nv; ++k) sums[k] = static_cast<float>(acc[static_cast<size_t>(k)]);
}

namespace {

// The 10-point rule of |C'| over [a, a + h] (its mean over the piece);
// false when a sample cannot be evaluated or when the span's evaluations
// (*used, counted across its halves) would pass
// SGM_CURVE_SPAN_EVALUATIONS_MAX.
bool curveSpanRule(const int32_t* curve, double a, double h, double* r, int* used, double* mean) {
  if (*used > SGM_CURVE_SPAN_EVALUATIONS_MAX - kSpanGauss) return false;
  const DoubleRule& g = spanRule(kSpanGauss);
  double sum = 0.0;
  for (int k = 0; k < g.n; ++k) {
    int st = 0;
    ++*used;
    CrvevlDbl(curve, a + h * g.x[static_cast<size_t>(k)], 1, r, &st);
    if (st != 0) return false;
    sum += g.w[static_cast<size_t>(k)] * std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  }
  *mean = sum;
  return true;
}

// |C'| over [a, a + h], whose rule gave `whole`: the rules of its two
// halves once they agree with whole (converged, with floor), else each half
// refined the same way. The halves, not a rule of fewer points, judge the
// whole: near a pole of the speed (large and small weights side by side)
// the 9- and 10-point rules agree with each other long before either holds
// the integral. False when a sample cannot be evaluated, when the
// evaluations run out or when the rules still disagree after `depth`
// halvings (the length does not settle).
bool curveSpanLength(const int32_t* curve, double a, double h, double whole, double floor, int depth, double* r,
                     int* used, double* out) {
  double half[2] = {};
  for (int q = 0; q < 2; ++q)
    if (!curveSpanRule(curve, a + 0.5 * h * q, 0.5 * h, r, used, &half[q])) return false;
  const double mean = 0.5 * (half[0] + half[1]);
  if (converged(mean, whole, floor) || negligible(h * (mean - whole), floor)) {
    *out = h * mean;
    return true;
  }
  if (depth <= 0) return false;
  double total = 0.0;
  for (int q = 0; q < 2; ++q) {
    double part = 0.0;
    if (!curveSpanLength(curve, a + 0.5 * h * q, 0.5 * h, half[q], floor, depth - 1, r, used, &part)) return false;
    total += part;
  }
  *out = total;
  return true;
}

// The mean of |S_u x S_v| over the rectangle by the 10 x 10-point rule;
// false when a sample cannot be evaluated.
bool surfaceSpeedRule(const int32_t* surface, double u0, double hu, double v0, double hv, double* out) {
  double r[SGM_SURFACE_RESULT_DOUBLES];
  const DoubleRule& g = spanRule(kSpanGauss);
  double sum = 0.0;
  for (int b = 0; b < g.n; ++b)
    for (int a = 0; a < g.n; ++a) {
      int st = 0;
      SrfevlDbl(surface, u0 + hu * g.x[static_cast<size_t>(a)], v0 + hv * g.x[static_cast<size_t>(b)], 1, r, &st);
      if (st == 1) return false;
      // |dP/du x dP/dv|: the normal of a modeller's face comes scaled to
      // unit length.
      const double c[3] = {r[7] * r[11] - r[8] * r[10], r[8] * r[9] - r[6] * r[11], r[6] * r[10] - r[7] * r[9]};
      sum += g.w[static_cast<size_t>(a)] * g.w[static_cast<size_t>(b)] *
             std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
  *out = sum;
  return true;
}

// Evaluations of one rule of a rectangle.
constexpr long long kSurfaceRectRuleCost = kSpanGauss * kSpanGauss;

// |S_u x S_v| over the rectangle whose rule gave `whole` (a mean): its
// halves across u and its halves across v by the rule; once both agree with
// whole (converged, with floor), the halves across the direction that
// differ more from it (the direction the rule resolves less), else those
// halves each refined the same way. False when a sample cannot be
// evaluated, when *budget evaluations run out or when the rules still
// disagree after `depth` halvings.
bool surfaceRectArea(const int32_t* surface, double u0, double hu, double v0, double hv, double whole, double floor,
                     int depth, long long* budget, double* out) {
  // Halves 0 and 1 across u, 2 and 3 across v.
  double part[4] = {};
  *budget -= 4 * kSurfaceRectRuleCost;
  if (*budget < 0) return false;
  for (int q = 0; q < 4; ++q) {
    const bool acrossU = q < 2;
    const double pu = acrossU ? u0 + (q % 2) * 0.5 * hu : u0, pv = acrossU ? v0 : v0 + (q % 2) * 0.5 * hv;
    if (!surfaceSpeedRule(surface, pu, acrossU ? 0.5 * hu : hu, pv, acrossU ? hv : 0.5 * hv, &part[q])) return false;
  }
  const double meanU = 0.5 * (part[0] + part[1]), meanV = 0.5 * (part[2] + part[3]);
  const bool splitU = !(std::fabs(meanU - whole) < std::fabs(meanV - whole));
  const double mean = splitU ? meanU : meanV;
  const auto settled = [&](double m) { return converged(m, whole, floor) || negligible(hu * hv * (m - whole), floor); };
  if (settled(meanU) && settled(meanV)) {
    *out = hu * hv * mean;
    return true;
  }
  if (depth <= 0) return false;
  const double cu = splitU ? 0.5 * hu : hu, cv = splitU ? hv : 0.5 * hv;
  double sum = 0.0;
  for (int q = 0; q < 2; ++q) {
    const double qu = splitU ? u0 + q * cu : u0, qv = splitU ? v0 : v0 + q * cv;
    double area = 0.0;
    if (!surfaceRectArea(surface, qu, cu, qv, cv, part[(splitU ? 0 : 2) + q], floor, depth - 1, budget, &area))
      return false;
    sum += area;
  }
  *out = sum;
  return true;
}

}  // namespace

double SgmCurveLengthBySpans(const int32_t* curve, int* mostSpanEvaluations) {
  if (mostSpanEvaluations) *mostSpanEvaluations = 0;
  std::vector<double> breaks, r, rule;
  std::vector<int> used;
  try {
    breaks = curveBreaks(curve);
    r.assign(12 * static_cast<size_t>(std::max(CrvevlDblBlocks(curve, 1), 1)), 0.0);
    rule.assign(breaks.size(), 0.0), used.assign(breaks.size(), 0);
  } catch (const std::bad_alloc&) {
    return -1.0;
  }
  // The rule of every span first: their sum, the length's estimate, sets
  // the floor under which a piece's rules agree (a kSpanRelTol share of the
  // mean |C'|), so that a piece where |C'| nearly vanishes is not halved
  // for digits the whole does not hold.
  double estimate = 0.0;
  bool measured = true;
  for (size_t i = 0; measured && i + 1 < breaks.size(); ++i) {
    const double a = breaks[i], h = breaks[i + 1] - a;
    measured = curveSpanRule(curve, a, h, r.data(), &used[i], &rule[i]);
    if (measured) estimate += h * std::fabs(rule[i]);
  }
  const double floor = kSpanRelTol * estimate;
  double length = 0.0;
  for (size_t i = 0; measured && i + 1 < breaks.size(); ++i) {
    const double a = breaks[i], h = breaks[i + 1] - a;
    double span = 0.0;
    measured = curveSpanLength(curve, a, h, rule[i], floor, kCurveSpanDepth, r.data(), &used[i], &span);
    length += span;
  }
  if (mostSpanEvaluations)
    for (int u : used) *mostSpanEvaluations = std::max(*mostSpanEvaluations, u);
  return measured ? length : -1.0;
}

double SgmSurfaceAreaBySpans(const int32_t* surface) {
  if (!surfaceDataFits(surface)) return -1.0;
  std::vector<double> ub, vb;
  surfaceSpanBreaks(surface, &ub, &vb);
  const size_t nu = ub.size() - 1, nv = vb.size() - 1;
  std::vector<double> rule(nu * nv);
  // The rule of every rectangle first: the area's estimate sets the floor
  // (a kSpanRelTol share of the mean |S_u x S_v| over the unit square).
  double estimate = 0.0;
  long long budget = kSurfaceAreaEvaluationsMax;
  for (size_t j = 0; j < nv; ++j)
    for (size_t i = 0; i < nu; ++i) {
      const double hu = ub[i + 1] - ub[i], hv = vb[j + 1] - vb[j];
      budget -= kSurfaceRectRuleCost;
      if (!surfaceSpeedRule(surface, ub[i], hu, vb[j], hv, &rule[j * nu + i])) return -1.0;
      estimate += hu * hv * std::fabs(rule[j * nu + i]);
    }
  const double floor = kSpanRelTol * estimate;
  double area = 0.0;
  for (size_t j = 0; j < nv; ++j)
    for (size_t i = 0; i < nu; ++i) {
      double rect = 0.0;
      if (!surfaceRectArea(surface, ub[i], ub[i + 1] - ub[i], vb[j], vb[j + 1] - vb[j], rule[j * nu + i], floor,
                           kSurfaceSpanDepth, &budget, &rect))
        return -1.0;
      area += rect;
    }
  return area;
}

bool SgmCadFaceMoments(const int32_t* surface, double* area, double moments[3], double second[9]) {
  if (surface[0] != SGM_SURFACE_FORM_CAD_FACE || surface[1] < SGM_SURFACE_HEADER_LENGTH || surface[5] < 2 ||
      surface[5] > surface[1])
    return false;
  const int face = surface[surface[5] - 1];
  double amount = 0.0, mass = 0.0, cog[3] = {}, inertia[9] = {};
  if (const int rc = PK_TOPOL_eval_mass_props(1, &face, kModellerFaceAccuracy, &amount, &mass, cog, inertia, nullptr)) {
    (void)SgmPsClearLastError(rc);
    return false;
  }
  if (!(amount > 0.0) || !std::isfinite(amount)) return false;
  // The modeller's inertia is about the centre: the second moments there
  // (half its trace less it), carried to the origin.
  double m[3], S[9];
  const double half = 0.5 * (inertia[0] + inertia[4] + inertia[8]);
  for (int r = 0; r < 3; ++r) {
    m[r] = amount * cog[r];
    for (int c = 0; c < 3; ++c) S[3 * r + c] = (r == c ? half : 0.0) - inertia[3 * r + c] + amount * cog[r] * cog[c];
  }
  double a = amount;
  if (surface[3] != 0) {
    // The blob's placement x' = A x + t, as its evaluation applies it: a
    // rotation with one scale s takes the area to s^2 times its own.
    double A[9], t[3];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) A[3 * r + c] = cacheWord(surface, 6 + 4 * r + c);
      t[r] = cacheWord(surface, 9 + 4 * r);
    }
    double gram[9] = {}, s2 = 0.0;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) gram[3 * r + c] += A[3 * k + r] * A[3 * k + c];
    s2 = (gram[0] + gram[4] + gram[8]) / 3.0;
    if (!(s2 > 0.0) || !std::isfinite(s2)) return false;
    for (int k = 0; k < 9; ++k)
      if (std::fabs(gram[k] - (k % 4 == 0 ? s2 : 0.0)) > 1e-6 * s2) return false;
    double Am[3] = {}, AS[9] = {}, ASA[9] = {};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) {
        Am[r] += A[3 * r + k] * m[k];
        for (int c = 0; c < 3; ++c) AS[3 * r + c] += A[3 * r + k] * S[3 * k + c];
      }
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) ASA[3 * r + c] += AS[3 * r + k] * A[3 * c + k];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) S[3 * r + c] = s2 * (ASA[3 * r + c] + Am[r] * t[c] + t[r] * Am[c] + a * t[r] * t[c]);
    for (int r = 0; r < 3; ++r) m[r] = s2 * (Am[r] + a * t[r]);
    a *= s2;
  }
  *area = a;
  std::copy(m, m + 3, moments);
  std::copy(S, S + 9, second);
  return true;
}

// ---- Measures ------------------------------------------------------------------

int CRV_LENGTH(int32_t* curve, float* length) {
  const float cached = cacheWord(curve, 20);
  if (cached >= 0.0f) {
    *length = cached;
    return 0;
  }
  const double exact = SgmCurveLengthBySpans(curve);
  if (exact >= 0.0) {
    *length = static_cast<float>(exact);
  } else {
    const int n = kDefaultPoints, nsub = 1, close = 0, nvals = 1;
    if (CRV_INTEGRATE(curve, CRV_INTEGRAND_LENGTH, &n, &nsub, &close, &nvals, length) != 0) {
      *length = -1.0f;
      return 1;
    }
  }
  setCacheWord(curve, 20, *length);
  return 0;
}

int CRV_LENGTH_RANGE(int32_t* curve, const float* f0, const float* f1, float* length) {
  const int32_t w18 = curve[18], w19 = curve[19];
  const float s0 = cacheWord(curve, 18), s1 = cacheWord(curve, 19);
  setCacheWord(curve, 18, s0 + *f0 * (s1 - s0));
  setCacheWord(curve, 19, s0 + *f1 * (s1 - s0));
  const double exact = SgmCurveLengthBySpans(curve);
  int st = 0;
  if (exact >= 0.0) {
    *length = static_cast<float>(exact);
  } else {
    const int n = kDefaultPoints, nsub = 1, close = 0, nvals = 1;
    st = CRV_INTEGRATE(curve, CRV_INTEGRAND_LENGTH, &n, &nsub, &close, &nvals, length);
    if (st != 0) *length = -1.0f;
  }
  curve[18] = w18, curve[19] = w19;
  return st;
}

void SRF_AREA(int32_t* surface, const int* n, float* area) {
  const float cached = cacheWord(surface, 26);
  if (cached >= 0.0f) {
    *area = cached;
    return;
  }
  // A face of the solid modeller is measured by the modeller tools (which
  // cache it, scaled by its stored surface's placement), as every other
  // route measures it; a face that no stored surface names yet is measured
  // by the modeller as it holds the face, through the blob's placement
  // (SgmCadFaceMoments); the image only when the modeller gives no area.
  if (surface[0] == SGM_SURFACE_FORM_CAD_FACE && surface[1] >= SGM_SURFACE_HEADER_LENGTH && surface[5] >= 2 &&
      surface[5] <= surface[1]) {
    int st = 1;
    float a = -1.0f;
    SgmPsSurfaceAreaF(surface, &st, &a);
    double amount = 0.0, m[3], S[9];
    if (st != 0 && SgmCadFaceMoments(surface, &amount, m, S)) a = static_cast<float>(amount), st = 0;
    if (st == 0 && a > 0.0f && std::isfinite(a)) {
      *area = a;
      setCacheWord(surface, 26, a);
      return;
    }
  }
  const int nsub = 1, nvals = 1;
  int st = 0;
  float a = 0.0f;
  SRF_INTEGRATE(surface, SRF_INTEGRAND_AREA, n, &nsub, &nvals, &a, &st);
  if (st != 0) {
    *area = -1.0f;
    return;
  }
  *area = a;
  setCacheWord(surface, 26, a);
}

void SOL_VOLUME(int32_t* solid, float* volume, int* status) {
  *status = 0;
  const float cached = cacheWord(solid, 27);
  if (cached != -1.0f) {
    *volume = cached;
    return;
  }
  // The cell rule leaves out nodes that fail: a blob that cannot be
  // evaluated at all would integrate to 0.
  float centre[12] = {};
  const float half = 0.5f;
  const int order = 1;
  int st = 0;
  SGM_SOLID_EVALUATE(solid, &half, &half, &half, &order, centre, &st);
  if (st != 0) {
    *status = SGM_STS_SOLID_NOT_EVALUATED;
    return;
  }
  const int n = kDefaultPoints, nsub = 1, nvals = 1;
  INTEG_SOLID_CELLS(solid, SOL_INTEGRAND_VOLUME, &n, &nsub, &nvals, volume, status);
  if (*status == 0) setCacheWord(solid, 27, *volume);
}

void SgmBlobSurfaceAreaF(const int32_t* surface, float* area) {
  *area = static_cast<float>(SgmBlobSurfaceArea(surface));
}

void SRF_VOLUME_CONTRIBUTION(const int32_t* surface, const int* n, const int* nsub, const int* nvals, float* sums,
                             int* status) {
  SRF_INTEGRATE(surface, SRF_INTEGRAND_ENCLOSED_VOLUME, n, nsub, nvals, sums, status);
}

void BREP_VOLUME(const int* count, const int32_t* words, const int* offs, float* volume, int* status) {
  *volume = 0.0f;
  *status = 0;
  for (int k = 0; k < *count; ++k) {
    float v = 0.0f;
    const int n = kDefaultPoints, nsub = 1, nvals = 1;
    SRF_INTEGRATE(words + offs[k] - 1, SRF_INTEGRAND_ENCLOSED_VOLUME, &n, &nsub, &nvals, &v, status);
    if (*status != 0) return;
    *volume += v;
  }
}

int BREP_CENTROID(const int* count, const int32_t* words, const int* offs, const int* n, float* moments, float* volume,
                  float* centroid) {
  float sums[4] = {};
  if (integrateSet(*count, words, offs, 1, SRF_INTEGRAND_ENCLOSED_MOMENTS, *n, 4, sums) != 0) return 1;
  std::copy(sums, sums + 3, moments);
  *volume = sums[3];
  const int three = 3;
  return INTEG_DIVIDE_BY_MASS(moments, volume, &three, centroid);
}

int BREP_INERTIA(const int* count, const int32_t* words, const int* offs, const float* rho, const int* n,
                 float* tensor) {
  float sums[6] = {};
  if (integrateSet(*count, words, offs, 1, SRF_INTEGRAND_ENCLOSED_INERTIA, *n, 6, sums) != 0) return 1;
  INERTIA_TENSOR_SCALE(sums, rho, tensor);
  return 0;
}

int CRV_CENTROID(const int32_t* curve, const int* n, float* moments, float* mass, float* centroid) {
  float sums[4];
  const int nsub = 1, close = 0, nvals = 4, three = 3;
  if (CRV_INTEGRATE(curve, CRV_INTEGRAND_CENTROID, n, &nsub, &close, &nvals, sums) != 0) return 1;
  std::copy(sums, sums + 3, moments);
  *mass = sums[3];
  return INTEG_DIVIDE_BY_MASS(moments, mass, &three, centroid);
}

int SRF_CENTROID(const int32_t* surface, const int* n, float* moments, float* mass, float* centroid) {
  float sums[4];
  const int nsub = 1, nvals = 4, three = 3;
  // A face of the solid modeller: the modeller's moments, as its area.
  double area = 0.0, m[3], S[9];
  if (SgmCadFaceMoments(surface, &area, m, S)) {
    for (int k = 0; k < 3; ++k) moments[k] = static_cast<float>(m[k]);
    *mass = static_cast<float>(area);
    return INTEG_DIVIDE_BY_MASS(moments, mass, &three, centroid);
  }
  int st = 0;
  SRF_INTEGRATE(surface, SRF_INTEGRAND_CENTROID, n, &nsub, &nvals, sums, &st);
  if (st != 0) return 1;
  std::copy(sums, sums + 3, moments);
  *mass = sums[3];
  return INTEG_DIVIDE_BY_MASS(moments, mass, &three, centroid);
}

int SOL_CENTROID(const int32_t* solid, const int* n, float* moments, float* mass, float* centroid) {
  float sums[4];
  const int nsub = 1, nvals = 4, three = 3;
  int st = 0;
  INTEG_SOLID_CELLS(solid, SOL_INTEGRAND_CENTROID, n, &nsub, &nvals, sums, &st);
  if (st != 0) return 1;
  std::copy(sums, sums + 3, moments);
  *mass = sums[3];
  return INTEG_DIVIDE_BY_MASS(moments, mass, &three, centroid);
}

int CRV_REVOLVED_CENTROID(const int32_t* curve, const int* k, const int* j, const int* n, float* moments, float* mass,
                          float* centroid) {
  const SgmCurveIntegrand fn = SgmCurveRevolvedCentroidIntegrand(*k, *j);
  if (fn == nullptr) return 1;
  float sums[2];
  const int nsub = 1, close = 0, nvals = 2, one = 1;
  if (CRV_INTEGRATE(curve, fn, n, &nsub, &close, &nvals, sums) != 0) return 1;
  std::fill(moments, moments + 3, 0.0f);
  std::fill(centroid, centroid + 3, 0.0f);
  moments[*k - 1] = sums[0];
  *mass = sums[1];
  return INTEG_DIVIDE_BY_MASS(moments + *k - 1, mass, &one, centroid + *k - 1);
}

int SRF_REVOLVED_CENTROID(const int32_t* surface, const int* k, const int* j, const int* n, float* moments, float* mass,
                          float* centroid) {
  const SgmSampleIntegrand fn = SgmSurfaceRevolvedCentroidIntegrand(*k, *j);
  if (fn == nullptr) return 1;
  float sums[2];
  const int nsub = 1, nvals = 2, one = 1;
  int st = 0;
  SRF_INTEGRATE(surface, fn, n, &nsub, &nvals, sums, &st);
  if (st != 0) return 1;
  std::fill(moments, moments + 3, 0.0f);
  std::fill(centroid, centroid + 3, 0.0f);
  moments[*k - 1] = sums[0];
  *mass = sums[1];
  return INTEG_DIVIDE_BY_MASS(moments + *k - 1, mass, &one, centroid + *k - 1);
}

int CRV_INERTIA(const int32_t* curve, const float* rho, const int* n, float* tensor) {
  float sums[6];
  const int nsub = 1, close = 0, nvals = 6;
  if (CRV_INTEGRATE(curve, CRV_INTEGRAND_INERTIA, n, &nsub, &close, &nvals, sums) != 0) return 1;
  INERTIA_TENSOR_SCALE(sums, rho, tensor);
  return 0;
}

int SRF_INERTIA(const int32_t* surface, const float* rho, const int* n, float* tensor) {
  float sums[6];
  const int nsub = 1, nvals = 6;
  double area = 0.0, m[3], S[9];
  if (SgmCadFaceMoments(surface, &area, m, S)) {
    // The integrand's sums: xy, xz, yz, y^2 + z^2, x^2 + z^2, x^2 + y^2.
    const double products[6] = {S[1], S[2], S[5], S[4] + S[8], S[0] + S[8], S[0] + S[4]};
    for (int k = 0; k < 6; ++k) sums[k] = static_cast<float>(products[k]);
    INERTIA_TENSOR_SCALE(sums, rho, tensor);
    return 0;
  }
  int st = 0;
  SRF_INTEGRATE(surface, SRF_INTEGRAND_INERTIA, n, &nsub, &nvals, sums, &st);
  if (st != 0) return 1;
  INERTIA_TENSOR_SCALE(sums, rho, tensor);
  return 0;
}

int SOL_INERTIA(const int32_t* solid, const float* rho, const int* n, float* tensor) {
  float sums[6];
  const int nsub = 1, nvals = 6;
  int st = 0;
  INTEG_SOLID_CELLS(solid, SOL_INTEGRAND_INERTIA, n, &nsub, &nvals, sums, &st);
  if (st != 0) return 1;
  INERTIA_TENSOR_SCALE(sums, rho, tensor);
  return 0;
}

int CRV_REVOLVED_INERTIA(const int32_t* curve, const int* k, const int* j, const float* rho, const int* n,
                         float* tensor) {
  const SgmCurveIntegrand fn = SgmCurveRevolvedInertiaIntegrand(*k, *j);
  if (fn == nullptr) return 1;
  float sums[2];
  const int nsub = 1, close = 0, nvals = 2;
  if (CRV_INTEGRATE(curve, fn, n, &nsub, &close, &nvals, sums) != 0) return 1;
  REVOLVE_MOMENTS(sums, rho, k, tensor);
  return 0;
}

int SRF_REVOLVED_INERTIA(const int32_t* surface, const int* k, const int* j, const float* rho, const int* n,
                         float* tensor) {
  const SgmSampleIntegrand fn = SgmSurfaceRevolvedInertiaIntegrand(*k, *j);
  if (fn == nullptr) return 1;
  float sums[2];
  const int nsub = 1, nvals = 2;
  int st = 0;
  SRF_INTEGRATE(surface, fn, n, &nsub, &nvals, sums, &st);
  if (st != 0) return 1;
  REVOLVE_MOMENTS(sums, rho, k, tensor);
  return 0;
}

void VolSolW(int count, const int32_t* words, const int* offs, float* volume, int* status) {
  *volume = 0.0f;
  *status = 0;
  for (int k = 0; k < count; ++k) {
    float v = 0.0f;
    int st = 0;
    SgmCalcSurfaceIntegral(words + offs[k], kDefaultPoints, 1, 1, &v, &st);
    if (st != 0) {
      *status = SGM_STS_VOLUME_FACE_FAILED;
      return;
    }
    *volume += v;
  }
}

int VOLSOLW(const int* count, const int32_t* words, const int* offs, float* volume, int* status) {
  VolSolW(*count, words, offs, volume, status);
  return 0;
}

void VolSolWByIds(int count, const int* surfaceIds, float* volume, int* status) {
  *status = 0;
  *volume = 0.0f;
  std::vector<const int32_t*> blobs(static_cast<size_t>(std::max(count, 0)));
  size_t total = 0;
  for (int k = 0; k < count; ++k) {
    if (int rc = SgmUGetSurfaceBlobById(surfaceIds[k], &blobs[k])) {
      *status = rc;
      return;
    }
    total += static_cast<size_t>(blobs[k][1]);
  }
  std::vector<int32_t> words;
  std::vector<int> offs;
  try {
    words.resize(total);
    offs.resize(static_cast<size_t>(count) + 1);
  } catch (const std::bad_alloc&) {
    *status = kStsNoMemory;
    return;
  }
  offs[0] = 0;
  for (int k = 0; k < count; ++k) {
    std::copy(blobs[k], blobs[k] + blobs[k][1], words.begin() + offs[k]);
    offs[k + 1] = offs[k] + blobs[k][1];
  }
  VolSolW(count, words.data(), offs.data(), volume, status);
}

// ---- Value-argument entries ------------------------------------------------------

int SgmCalcCurveLength(int32_t* curve, float* length) { return CRV_LENGTH(curve, length); }
int SgmCalcCurveLengthRange(int32_t* curve, float f0, float f1, float* length) {
  return CRV_LENGTH_RANGE(curve, &f0, &f1, length);
}
void SgmGetBlobSurfaceArea(const int32_t* surface, float* area) { SgmBlobSurfaceAreaF(surface, area); }
int SgmIntegrateCurve(const int32_t* curve, SgmCurveIntegrand fn, int n, int nsub, int close, int nvals, float* sums) {
  return CRV_INTEGRATE(curve, fn, &n, &nsub, &close, &nvals, sums);
}
void SgmIntegrateSurface(const int32_t* surface, SgmSampleIntegrand fn, int n, int nsub, int nvals, float* sums,
                         int* status) {
  SRF_INTEGRATE(surface, fn, &n, &nsub, &nvals, sums, status);
}
void SgmCalcSurfaceIntegral(const int32_t* surface, int n, int nsub, int nvals, float* sums, int* status) {
  SRF_VOLUME_CONTRIBUTION(surface, &n, &nsub, &nvals, sums, status);
}
void SgmCalcBrepVolume(int count, const int32_t* words, const int* offs, float* volume, int* status) {
  BREP_VOLUME(&count, words, offs, volume, status);
}
void SgmCalcSolidVolume(int32_t* solid, float* volume, int* status) { SOL_VOLUME(solid, volume, status); }
void SgmCalcSurfaceArea(int32_t* surface, int n, float* area) { SRF_AREA(surface, &n, area); }
int SgmCalcBrepCentroid(int count, const int32_t* words, const int* offs, int n, float* moments, float* volume,
                        float* centroid) {
  return BREP_CENTROID(&count, words, offs, &n, moments, volume, centroid);
}
int SgmCalcCurveCentroid(const int32_t* curve, int n, float* moments, float* mass, float* centroid) {
  return CRV_CENTROID(curve, &n, moments, mass, centroid);
}
int SgmCalcSurfaceCentroid(const int32_t* surface, int n, float* moments, float* mass, float* centroid) {
  return SRF_CENTROID(surface, &n, moments, mass, centroid);
}
int SgmCalcSolidCentroid(const int32_t* solid, int n, float* moments, float* mass, float* centroid) {
  return SOL_CENTROID(solid, &n, moments, mass, centroid);
}
int SgmCalcCurveRevolvedCentroid(const int32_t* curve, int k, int j, int n, float* moments, float* mass,
                                 float* centroid) {
  return CRV_REVOLVED_CENTROID(curve, &k, &j, &n, moments, mass, centroid);
}
int SgmCalcSurfaceRevolvedCentroid(const int32_t* surface, int k, int j, int n, float* moments, float* mass,
                                   float* centroid) {
  return SRF_REVOLVED_CENTROID(surface, &k, &j, &n, moments, mass, centroid);
}
int SgmCalcBrepInertia(int count, const int32_t* words, const int* offs, float rho, int n, float* tensor) {
  return BREP_INERTIA(&count, words, offs, &rho, &n, tensor);
}
int SgmCalcCurveInertia(const int32_t* curve, float rho, int n, float* tensor) {
  return CRV_INERTIA(curve, &rho, &n, tensor);
}
int SgmCalcSurfaceInertia(const int32_t* surface, float rho, int n, float* tensor) {
  return SRF_INERTIA(surface, &rho, &n, tensor);
}
int SgmCalcSolidInertia(const int32_t* solid, float rho, int n, float* tensor) {
  return SOL_INERTIA(solid, &rho, &n, tensor);
}
int SgmCalcCurveRevolvedInertia(const int32_t* curve, int k, int j, float rho, int n, float* tensor) {
  return CRV_REVOLVED_INERTIA(curve, &k, &j, &rho, &n, tensor);
}
int SgmCalcSurfaceRevolvedInertia(const int32_t* surface, int k, int j, float rho, int n, float* tensor) {
  return SRF_REVOLVED_INERTIA(surface, &k, &j, &rho, &n, tensor);
}
