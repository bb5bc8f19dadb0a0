// Nearest point of a curve by sampling and bracketed minimisation.
#include "sgm/sgmcurvedist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/build/curvebreaks.h"
#include "geom/eval/sgmcurve.h"
#include "geom/eval/sgmgeotol.h"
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

// ---- The nearest point over every span, in double precision -----------

constexpr int kSpanSamples = 4;
constexpr int kSpanMinSamples = 64;
constexpr int kSpanMaxBreaks = 4000;
constexpr int kSpanStarts = 16;
constexpr int kSpanIterations = 100;

// Squared distance and its first two derivatives in t; false when the curve
// does not evaluate there.
bool spanDistance(const int32_t* curve, const double* p, double t, double* f, double* g, double* h) {
  double r[12];
  int st = 0;
  CrvevlDbl(curve, t, 2, r, &st);
  if (st != 0) return false;
  const double d[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
  *f = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  *g = d[0] * r[3] + d[1] * r[4] + d[2] * r[5];
  *h = r[3] * r[3] + r[4] * r[4] + r[5] * r[5] + d[0] * r[6] + d[1] * r[7] + d[2] * r[8];
  return std::isfinite(*f);
}

// Newton descent of the squared distance from t on [0, 1], steps at most
// cap and halved until the distance drops; an end whose slope points out of
// the range holds. Returns the squared distance (HUGE_VAL when the start
// does not evaluate) and leaves the parameter in t.
double spanDescend(const int32_t* curve, const double* p, double cap, double* t) {
  double f, g, h;
  if (!spanDistance(curve, p, *t, &f, &g, &h)) return HUGE_VAL;
  for (int it = 0; it < kSpanIterations; ++it) {
    if ((*t <= 0.0 && g > 0.0) || (*t >= 1.0 && g < 0.0) || g == 0.0) break;
    double step = h > 0.0 ? -g / h : -g;
    if (step * g > 0.0) step = -g;
    if (std::fabs(step) > cap) step = std::copysign(cap, step);
    bool moved = false;
    for (double alpha = 1.0; alpha > 1e-14; alpha *= 0.5) {
      const double tn = std::clamp(*t + alpha * step, 0.0, 1.0);
      if (tn == *t) break;
      double fn, gn, hn;
      if (spanDistance(curve, p, tn, &fn, &gn, &hn) && fn < f) {
        *t = tn, f = fn, g = gn, h = hn, moved = true;
        break;
      }
    }
    if (!moved) break;
  }
  return f;
}

// The parameter of the nearest point: the curve sampled on every span
// between its break points, the lowest local minima of the samples and the
// given parameter refined by spanDescend. from is returned when nothing
// evaluates.
double spanNearest(const int32_t* curve, const double* p, double from) {
  std::vector<double> ts, fs;
  try {
    int capacity = 0;
    CURVE_BREAK_CAPACITY(curve, &capacity);
    std::vector<float> list(static_cast<size_t>(std::clamp(capacity, SGM_BREAKPOINTS_SAMPLED_MAX, kSpanMaxBreaks) + 2));
    float tol = SGM_GEO_TOL_FALLBACK;
    if (SgmGetGeoTol(0, &tol) != 0 || !(tol > 0.0f)) tol = SGM_GEO_TOL_FALLBACK;
    tol *= 2.0f;
    const int room = static_cast<int>(list.size());
    int count = 0;
    CURVE_BREAK_POINTS(curve, &tol, &room, &count, list.data());
    std::vector<double> b = {0.0};
    for (int i = 0; i < std::clamp(count, 0, room); ++i)
      if (list[static_cast<size_t>(i)] > b.back() && list[static_cast<size_t>(i)] < 1.0f)
        b.push_back(list[static_cast<size_t>(i)]);
    b.push_back(1.0);
    const int spans = static_cast<int>(b.size()) - 1;
    const int per = std::max(kSpanSamples, (kSpanMinSamples + spans - 1) / spans);
    for (int i = 0; i < spans; ++i)
      for (int k = 0; k < per; ++k)
        ts.push_back(b[static_cast<size_t>(i)] + (b[static_cast<size_t>(i) + 1] - b[static_cast<size_t>(i)]) * k / per);
    ts.push_back(1.0);
    fs.assign(ts.size(), HUGE_VAL);
  } catch (const std::bad_alloc&) {
    return from;
  }
  const int n = static_cast<int>(ts.size());
  for (int k = 0; k < n; ++k) {
    double r[12];
    int st = 0;
    CrvevlDbl(curve, ts[static_cast<size_t>(k)], 0, r, &st);
    if (st != 0) continue;
    const double d[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double x = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (std::isfinite(x)) fs[static_cast<size_t>(k)] = x;
  }
  std::vector<std::pair<double, int>> minima;
  for (int k = 0; k < n; ++k) {
    const double x = fs[static_cast<size_t>(k)];
    if (std::isfinite(x) && (k == 0 || fs[static_cast<size_t>(k) - 1] >= x) &&
        (k + 1 == n || fs[static_cast<size_t>(k) + 1] >= x))
      minima.emplace_back(x, k);
  }
  const size_t starts = std::min<size_t>(minima.size(), kSpanStarts);
  std::partial_sort(minima.begin(), minima.begin() + static_cast<std::ptrdiff_t>(starts), minima.end());
  const double cap = 2.0 / (n - 1);
  double best = from, bestF = spanDescend(curve, p, cap, &best);
  for (size_t k = 0; k < starts; ++k) {
    double t = ts[static_cast<size_t>(minima[k].second)];
    const double f = spanDescend(curve, p, cap, &t);
    if (f < bestF) bestF = f, best = t;
  }
  return best;
}

// Moves u to the nearest point over every span when that is nearer than
// the point at u.
void nearestOverSpans(const float* point, const int32_t* curve, float* u) {
  const double p[3] = {point[0], point[1], point[2]};
  double f0, g, h;
  if (!spanDistance(curve, p, *u, &f0, &g, &h)) f0 = HUGE_VAL;
  const float t = static_cast<float>(spanNearest(curve, p, *u));
  double f1;
  if (spanDistance(curve, p, t, &f1, &g, &h) && f1 < f0) *u = t;
}

// The common body of the curve entries: mode 0 samples the curve, mode 1
// takes the caller's 101 samples (point and first derivative at k 0.01),
// mode 2 samples the curve and also refines next to an end whose probes
// were not nearer.
void nearestOnCurve(int mode, const float* point, const int32_t* curve, const float* samples, float* u, float* near) {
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
  nearestOverSpans(point, curve, u);
  float r[12] = {};
  int status = 0;
  const int order = 0;
  SGM_CURVE_EVALUATE(curve, u, &order, r, &status);
  near[0] = r[0], near[1] = r[1], near[2] = r[2];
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
