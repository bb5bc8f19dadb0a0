// Nearest point of a curve by sampling and bracketed minimisation.
#include "sgm/sgmcurvedist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/build/curvebreaks.h"
#include "geom/eval/geocrvnear.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geotol.h"
#include "sgm/sgmmassprop.h"
#include "geom/math/brentderiv.h"

namespace {

constexpr float kDistFar = 1e10f;
constexpr int kDistSamples = 101;
constexpr int kDistIterations = 100;
constexpr float kDistTolerance = 1e-6f;

}  // namespace

void CURVE_POINT_DISTANCE(const float* t, const void* point, const void* curve, float* distance, float* rate) {
  const float* p = static_cast<const float*>(point);
  float r[12] = {};
  int status = 0;
  const int order = 1;
  SGM_CURVE_EVALUATE(static_cast<const int32_t*>(curve), t, &order, r, &status);
  const float d[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
  if (std::fabs(d[0]) > kDistFar || std::fabs(d[1]) > kDistFar || std::fabs(d[2]) > kDistFar) {
    *distance = kDistFar;
    *rate = 0.0f;
    return;
  }
  *distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  *rate = *distance > 1e-20f ? (d[0] * r[3] + d[1] * r[4] + d[2] * r[5]) / *distance : 0.0f;
}

namespace {

// The index (1-based) of the smallest of n distances below 1e10, earlier
// samples winning ties, with the closed-curve rule at the ends; 0 for none.
int pickSample(int n, const float* distances, const float* rates) {
  int index = 0;
  float best = kDistFar;
  for (int k = 0; k < n; ++k)
    if (distances[k] < best) best = distances[k], index = k + 1;
  if (index != 1 && index != n) return index;
  if (std::fabs(distances[0] - distances[n - 1]) <= 0.001f * std::fabs(distances[index - 1])) {
    if (index == 1 && rates[0] > 0.0f) index = n;
    if (index == n && rates[n - 1] < 0.0f) index = 1;
  }
  return index;
}

}  // namespace

void MIN_DISTANCE_SAMPLE_B(const void* a, const void* b, SgmDistanceFn fn, const int* count, const float* params,
                           float* distances, float* rates, int* index) {
  *index = 0;
  const int n = *count;
  if (n <= 0) return;
  for (int k = 0; k < n; ++k) fn(&params[k], a, b, &distances[k], &rates[k]);
  *index = pickSample(n, distances, rates);
}

void SAMPLE_RECORD_DISTANCE(const float*, const void* point, const void* record, float* distance, float* rate) {
  const float* p = static_cast<const float*>(point);
  const float* r = static_cast<const float*>(record);
  const float d[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
  if (std::fabs(d[0]) > kDistFar || std::fabs(d[1]) > kDistFar || std::fabs(d[2]) > kDistFar) {
    *distance = kDistFar;
    *rate = 0.0f;
    return;
  }
  *distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  *rate = *distance > 1e-20f ? (d[0] * r[3] + d[1] * r[4] + d[2] * r[5]) / *distance : 0.0f;
}

void MIN_DISTANCE_SAMPLE(const float* point, const int* count, const float* params, const float* samples,
                         SgmDistanceFn fn, float* distances, float* rates, int* index) {
  *index = 0;
  const int n = *count;
  if (n <= 0) return;
  for (int k = 0; k < n; ++k) fn(&params[k], point, samples + 6 * k, &distances[k], &rates[k]);
  *index = pickSample(n, distances, rates);
}

void MIN_DISTANCE_ITERATE(const void* pa, const void* pb, const float* ta, const float* tb, const float* tc,
                          SgmDistanceFn fn, const float* tolerance, float* tMin, float* distanceMin, int* limit) {
  const auto r = BrentMinimiseWithDerivative<float>(
      *ta, *tb, *tc, [&](float t, float* f, float* df) { fn(&t, pa, pb, f, df); }, *tolerance, 1e-10f, kDistIterations);
  *limit = r.limited ? 1 : 0;
  *tMin = r.x;
  *distanceMin = r.fx;
}

namespace {

// The 101 samples (point and first derivative, as CURVE_POINT_DISTANCE
// evaluates them) of the last few curves, each kept with a copy of its
// blob: a nearest-point query on a curve seen before reads them instead of
// evaluating the curve again. Only forms whose evaluation depends on the
// blob's words alone are kept.
struct CurveSampleEntry {
  std::vector<int32_t> words;
  std::array<float, 6 * kDistSamples> records{};
};

constexpr int kCurveSampleEntries = 4;
constexpr int32_t kCurveSampleMaxWords = 1 << 16;

bool curveSamplesCacheable(const int32_t* curve) {
  switch (curve[0]) {
    case 101:  // Hermite segments
    case 102:  // rational B-spline
    case 103:  // power segments
    case 104:  // arc
    case 106:  // line
    case 107:  // conic
    case 108:  // polyline
    case 109:  // rational Bezier segments
    case 111:  // Bezier segments
    case 114:  // double polynomial segments
    case 116:  // polynomial segments
      return curve[1] >= 21 && curve[1] <= kCurveSampleMaxWords;
    default:
      return false;
  }
}

const float* curveSamples(const int32_t* curve, const float* params) {
  if (!curveSamplesCacheable(curve)) return nullptr;
  thread_local std::array<CurveSampleEntry, kCurveSampleEntries> entries;
  thread_local int next = 0;
  const size_t n = static_cast<size_t>(curve[1]);
  for (CurveSampleEntry& e : entries)
    if (e.words.size() == n && std::memcmp(e.words.data(), curve, n * sizeof(int32_t)) == 0) return e.records.data();
  CurveSampleEntry& e = entries[static_cast<size_t>(next)];
  next = (next + 1) % kCurveSampleEntries;
  e.words.assign(curve, curve + n);
  for (int k = 0; k < kDistSamples; ++k) {
    float r[12] = {};
    int status = 0;
    const int order = 1;
    SGM_CURVE_EVALUATE(curve, &params[k], &order, r, &status);
    std::copy(r, r + 6, e.records.begin() + 6 * k);
  }
  return e.records.data();
}

constexpr int kSpanMaxBreaks = 4000;

// The parameters, from 0 to 1, at which the curve's pieces meet: every
// distinct knot of a B-spline, else the break points at twice the geometry
// tolerance merged only within 1e-6, so that no span is passed over.
std::vector<double> spanBreaks(const int32_t* curve) {
  std::vector<double> b = {0.0};
  try {
    if (curve[0] == 102 && SgmCurveFormDataFits(curve)) {
      std::vector<double> knots;
      CurveKnotBreaksDbl(curve, &knots);
      b.insert(b.end(), knots.begin(), knots.end());
    } else {
      int capacity = 0;
      CURVE_BREAK_CAPACITY(curve, &capacity);
      std::vector<float> list(
          static_cast<size_t>(std::clamp(capacity, SGM_BREAKPOINTS_SAMPLED_MAX, kSpanMaxBreaks) + 2));
      float tol = SGM_GEO_TOL_FALLBACK;
      if (SgmGetGeoTol(0, &tol) != 0 || !(tol > 0.0f)) tol = SGM_GEO_TOL_FALLBACK;
      tol *= 2.0f;
      const int room = static_cast<int>(list.size());
      int count = 0;
      CURVE_SPAN_BREAK_POINTS(curve, &tol, &room, &count, list.data());
      for (int i = 0; i < std::clamp(count, 0, room); ++i) b.push_back(list[static_cast<size_t>(i)]);
    }
  } catch (const std::bad_alloc&) {
  }
  b.push_back(1.0);
  return b;
}

// The parameter of the nearest point over every span when that is nearer
// than the point at u, else u; in double precision. Without a start (u
// outside [0, 1]) the nearest point over every span.
double nearestOverSpans(const float* point, const int32_t* curve, float u) {
  const double p[3] = {point[0], point[1], point[2]};
  const std::vector<double> breaks = spanBreaks(curve);
  const bool start = u >= 0.0f && u <= 1.0f;
  const double t = CrvNearestParamOverSpans(p, curve, breaks.data(), static_cast<int>(breaks.size()), start ? u : -1.0);
  if (!start) return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
  double f0, f1, g;
  CrvNearestParamDistDbl(u, p, curve, &f0, &g);
  CrvNearestParamDistDbl(t, p, curve, &f1, &g);
  return f1 < f0 || !std::isfinite(f0) ? std::clamp(t, 0.0, 1.0) : static_cast<double>(u);
}

// The answer at t: the curve's point at t in double precision, not at its
// single-precision rounding (one float step of a narrow span spans far more
// of the curve than the point's precision); where it gives none, the
// single-precision evaluation at u (at t when u is off the range).
void nearestPointAt(const int32_t* curve, double t, float* u, float* near) {
  double at[12] = {};
  int st = 0;
  CrvevlDbl(curve, t, 0, at, &st);
  if (st == 0 && std::isfinite(at[0]) && std::isfinite(at[1]) && std::isfinite(at[2])) {
    *u = static_cast<float>(t);
    near[0] = static_cast<float>(at[0]), near[1] = static_cast<float>(at[1]), near[2] = static_cast<float>(at[2]);
    return;
  }
  if (!(*u >= 0.0f && *u <= 1.0f)) *u = std::isfinite(t) ? std::clamp(static_cast<float>(t), 0.0f, 1.0f) : 0.0f;
  float r[12] = {};
  int status = 0;
  const int order = 0;
  SGM_CURVE_EVALUATE(curve, u, &order, r, &status);
  near[0] = r[0], near[1] = r[1], near[2] = r[2];
}

// The common body of the curve entries: mode 0 searches every span alone,
// mode 1 starts from the caller's 101 samples (point and first derivative
// at k 0.01), mode 2 from the curve's own, also refining next to an end
// whose probes were not nearer.
void nearestOnCurve(int mode, const float* point, const int32_t* curve, const float* samples, float* u, float* near) {
  if (mode == 0) {
    // The nearest point over every span alone: its polygon's samples bound
    // the search, so the equal steps would only repeat them.
    *u = -1.0f;
    nearestPointAt(curve, nearestOverSpans(point, curve, *u), u, near);
    return;
  }
  float params[kDistSamples], distances[kDistSamples], rates[kDistSamples];
  for (int k = 0; k < kDistSamples; ++k) params[k] = static_cast<float>(k) * 0.01f;
  const int count = kDistSamples;
  int index = 0;
  if (mode != 1) samples = curveSamples(curve, params);
  if (samples != nullptr)
    MIN_DISTANCE_SAMPLE(point, &count, params, samples, SAMPLE_RECORD_DISTANCE, distances, rates, &index);
  else
    MIN_DISTANCE_SAMPLE_B(point, curve, CURVE_POINT_DISTANCE, &count, params, distances, rates, &index);
  // Bracket around the best sample; at an end sample the minimum is looked
  // for inside the first (last) step only when a probe there is nearer, or
  // in mode 2 inside the half step next to the end.
  bool refine = true;
  float ta = 0.0f, tb = 0.0f, tc = 0.0f, probe = 0.0f, d = 0.0f, rate = 0.0f;
  if (index > 1 && index < kDistSamples) {
    ta = params[index - 2], tb = params[index - 1], tc = params[index];
  } else if (index == kDistSamples) {
    const float h = params[kDistSamples - 1] - params[kDistSamples - 2], dEnd = distances[kDistSamples - 1];
    tb = 1.0f;
    refine = rates[kDistSamples - 1] > 0.0f;
    if (refine) {
      probe = 1.0f - 0.5f * h;
      CURVE_POINT_DISTANCE(&probe, point, curve, &d, &rate);
      if (d < dEnd) {
        ta = 1.0f - h, tb = probe, tc = 1.0f;
      } else {
        probe = 1.0f - 0.1f * h;
        CURVE_POINT_DISTANCE(&probe, point, curve, &d, &rate);
        refine = d < dEnd || mode == 2;
        if (refine) ta = 1.0f - 0.5f * h, tb = probe, tc = 1.0f;
      }
    }
  } else {
    // The first sample, or none at all (every distance beyond 1e10).
    const float h = params[1] - params[0], dStart = distances[0];
    tb = 0.0f;
    refine = index == 1 && rates[0] < 0.0f;
    if (refine) {
      probe = 0.5f * h;
      CURVE_POINT_DISTANCE(&probe, point, curve, &d, &rate);
      if (d < dStart) {
        ta = 0.0f, tb = probe, tc = h;
      } else {
        probe = 0.01f * h;
        CURVE_POINT_DISTANCE(&probe, point, curve, &d, &rate);
        refine = d < dStart || mode == 2;
        if (refine) ta = 0.0f, tb = probe, tc = 0.5f * h;
      }
    }
  }
  *u = tb;
  if (refine) {
    float distance = 0.0f;
    int limit = 0;
    MIN_DISTANCE_ITERATE(point, curve, &ta, &tb, &tc, CURVE_POINT_DISTANCE, &kDistTolerance, u, &distance, &limit);
  }
  // The samples above are equal steps of the parameter, blind to short
  // spans, and the bracket holds one basin: the answer is the nearest point
  // over every span.
  nearestPointAt(curve, nearestOverSpans(point, curve, *u), u, near);
}

}  // namespace

void SGM_NEAREST_POINT_ON_CURVE(const float* point, const int32_t* curve, float* u, float* near) {
  nearestOnCurve(0, point, curve, nullptr, u, near);
}

void SGM_MDPTCV_XLST(const float* point, const int32_t* curve, const int* count, const float* params,
                     const float* samples, float* u, float* near) {
  (void)params;
  // Samples other than the 101 of the fixed parameters are not used: the
  // curve is sampled itself.
  const bool own = count != nullptr && *count == kDistSamples && samples != nullptr;
  nearestOnCurve(own ? 1 : 0, point, curve, own ? samples : nullptr, u, near);
}

void SGM_NEAREST_POINT_ON_CURVE_AEA(const float* point, const int32_t* curve, float* u, float* near) {
  nearestOnCurve(2, point, curve, nullptr, u, near);
}
