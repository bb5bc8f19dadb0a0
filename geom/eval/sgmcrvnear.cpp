#include "geom/eval/sgmcrvnear.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/eval/sgmcurve.h"
#include "geom/eval/sgmcurveforms.h"
#include "geom/math/brentderiv.h"

namespace {

constexpr int kNearSamples = 101;
constexpr double kNearStep = 0.01;
constexpr double kNearFar = 1e10;
constexpr int kNearIterations = 100;
// Single-precision constants widened.
const double kNearTol = static_cast<double>(1e-9f);
const double kNearAbsTol = static_cast<double>(1e-10f);

// ---- The nearest point over every span ---------------------------------

constexpr int kSpanSamples = 8;
constexpr int kSpanMinSamples = 256;
constexpr int kSpanStarts = 64;
// Sample refinement: rounds, the share of the polygon's length above which
// a step is halved, and the most samples.
constexpr int kSpanRefineRounds = 14;
constexpr double kSpanChordParts = 256.0;
constexpr size_t kSpanMaxSamples = 8192;
// Points across a step that a descent may start from.
constexpr int kSpanStepProbes = 8;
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
    // Converged: a step below the parameter's resolution at this size.
    if (!(std::fabs(step) > 1e-15 * std::max(1.0, std::fabs(*t)))) break;
    bool moved = false;
    for (double alpha = 1.0; alpha > 1e-6; alpha *= 0.5) {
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

}  // namespace

double CrvNearestParamOverSpans(const double* p, const int32_t* curve, const double* breaks, int count, double from) {
  // Samples: (parameter, point, squared distance), in parameter order.
  struct Sample {
    double t, x[3], f, speed;
    bool ok;
  };
  const auto sampleAt = [curve, p](double t) {
    Sample s{t, {0.0, 0.0, 0.0}, HUGE_VAL, 0.0, false};
    double r[12];
    int st = 0;
    CrvevlDbl(curve, t, 1, r, &st);
    if (st != 0) return s;
    const double d[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double f = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!std::isfinite(f)) return s;
    s.x[0] = r[0], s.x[1] = r[1], s.x[2] = r[2], s.f = f, s.ok = true;
    s.speed = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
    return s;
  };
  // A step's length along the curve as its samples see it: the chord, or
  // the tangents' reach over the step when longer (a loop or a turn between
  // samples close together).
  const auto reach = [](const Sample& a, const Sample& b, double c) {
    const double tangent = 0.5 * (a.speed + b.speed) * (b.t - a.t);
    return std::isfinite(tangent) ? std::max(c, tangent) : c;
  };
  const auto chord = [](const Sample& a, const Sample& b) {
    if (!a.ok || !b.ok) return HUGE_VAL;
    const double d[3] = {b.x[0] - a.x[0], b.x[1] - a.x[1], b.x[2] - a.x[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  };
  std::vector<Sample> samples, next;
  try {
    std::vector<double> b = {0.0};
    for (int i = 0; i < count; ++i)
      if (breaks[i] > b.back() && breaks[i] < 1.0) b.push_back(breaks[i]);
    b.push_back(1.0);
    const int spans = static_cast<int>(b.size()) - 1;
    const int per = std::max(kSpanSamples, (kSpanMinSamples + spans - 1) / spans);
    samples.reserve(static_cast<size_t>(spans) * per + 1);
    for (int i = 0; i < spans; ++i)
      for (int k = 0; k < per; ++k)
        samples.push_back(sampleAt(b[static_cast<size_t>(i)] +
                                   (b[static_cast<size_t>(i) + 1] - b[static_cast<size_t>(i)]) * k / per));
    samples.push_back(sampleAt(1.0));
    // Steps of equal parameter can pass over most of a piece where its
    // speed varies (large weight ratios, narrow spans): steps whose chord
    // is longer than 1/kSpanChordParts of the polygon are halved, a few
    // rounds, so that every stretch of the curve is seen.
    for (int round = 0; round < kSpanRefineRounds; ++round) {
      double length = 0.0;
      for (size_t k = 0; k + 1 < samples.size(); ++k) {
        const double c = chord(samples[k], samples[k + 1]);
        if (std::isfinite(c)) length += c;
      }
      const double most = length / kSpanChordParts;
      next.clear();
      bool split = false;
      for (size_t k = 0; k + 1 < samples.size(); ++k) {
        next.push_back(samples[k]);
        const double c = chord(samples[k], samples[k + 1]), mid = 0.5 * (samples[k].t + samples[k + 1].t);
        if (std::isfinite(c) && reach(samples[k], samples[k + 1], c) > most && mid > samples[k].t &&
            mid < samples[k + 1].t && next.size() + samples.size() < kSpanMaxSamples) {
          next.push_back(sampleAt(mid));
          split = true;
        }
      }
      next.push_back(samples.back());
      samples.swap(next);
      if (!split) break;
    }
  } catch (const std::bad_alloc&) {
    return from;
  }
  const size_t n = samples.size();
  // Starts: every step between two samples, at the foot of the point on
  // its chord, ranked by the distance to the chord. A basin narrower than
  // the steps shows no sample minimum of its own (next to a joint, or where
  // a large weight crowds a piece into a short stretch of the parameter),
  // but the chord passes near the point.
  struct Start {
    double f, reach, t, lo, hi;
  };
  std::vector<Start> starts;
  for (size_t k = 0; k + 1 < n; ++k) {
    const Sample &a = samples[k], &b = samples[k + 1];
    if (!a.ok || !b.ok) continue;
    const double e[3] = {b.x[0] - a.x[0], b.x[1] - a.x[1], b.x[2] - a.x[2]};
    const double w[3] = {p[0] - a.x[0], p[1] - a.x[1], p[2] - a.x[2]};
    const double ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    const double lambda = ee > 0.0 ? std::clamp((w[0] * e[0] + w[1] * e[1] + w[2] * e[2]) / ee, 0.0, 1.0) : 0.0;
    const double d[3] = {w[0] - lambda * e[0], w[1] - lambda * e[1], w[2] - lambda * e[2]};
    const double f = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // A foot at an end of the chord still leaves room for a basin inside a
    // step that bends.
    starts.push_back({f, reach(a, b, std::sqrt(ee)), a.t + lambda * (b.t - a.t), a.t, b.t});
  }
  if (n >= 1 && samples[n - 1].ok)
    starts.push_back({samples[n - 1].f, 0.0, samples[n - 1].t, samples[n - 1].t, samples[n - 1].t});
  std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.f < b.f; });
  const double cap = 2.0 / static_cast<double>(std::max<size_t>(n - 1, 1));
  double best = from, bestF = spanDescend(curve, p, cap, &best);
  int descents = 0;
  for (const Start& m : starts) {
    // A step whose chord lies farther than the best point by more than its
    // length (the curve keeps close to its chord) holds no nearer point.
    if (std::isfinite(bestF) && std::sqrt(m.f) - m.reach > std::sqrt(bestF)) continue;
    if (++descents > kSpanStarts) break;
    // The foot on the chord is a parameter by proportion: where the speed
    // varies along the step, the nearest of a few points across the step
    // starts instead.
    double t = m.t;
    if (m.hi > m.lo) {
      double ft = HUGE_VAL, g = 0.0, h = 0.0;
      spanDistance(curve, p, t, &ft, &g, &h);
      for (int i = 1; i < kSpanStepProbes; ++i) {
        const double x = m.lo + (m.hi - m.lo) * i / kSpanStepProbes;
        double fx = HUGE_VAL;
        if (spanDistance(curve, p, x, &fx, &g, &h) && fx < ft) ft = fx, t = x;
      }
    }
    const double f = spanDescend(curve, p, cap, &t);
    if (f < bestF) bestF = f, best = t;
  }
  // A minimum at a joint (a corner of a C0 curve) is a sample itself: every
  // span's start is one.
  for (const Sample& x : samples)
    if (x.ok && x.f < bestF) bestF = x.f, best = x.t;
  return best;
}

namespace {

// The interior knots of a B-spline curve (form 102) as parameters of the
// blob in (0, 1); none for other forms.
std::vector<double> crvNearKnotBreaks(const int32_t* curve) {
  std::vector<double> out;
  if (curve[0] != 102 || !SgmCurveFormDataFits(curve)) return out;
  const int32_t* data = curve + curve[5] - 1;
  const int n = data[0], k = data[1];
  if (n < 1 || k < 1 || n > 100000 || k > 100) return out;
  float r0, r1;
  std::memcpy(&r0, curve + 18, sizeof r0);
  std::memcpy(&r1, curve + 19, sizeof r1);
  const double d = static_cast<double>(r1) - r0;
  if (!(std::fabs(d) > 0.0)) return out;
  for (int i = 0; i < n + k; ++i) {
    float x;
    std::memcpy(&x, data + 4 + i, sizeof x);
    const double t = curve[4] == 0 ? (x - r0) / d : (r1 - x) / d;
    if (t > 0.0 && t < 1.0) out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

void CrvNearestParamDistDbl(double t, const double* point, const int32_t* curve, double* f, double* df) {
  double r[12] = {};
  int status = 0;
  const int order = 1;
  CRVEVL_DBL(curve, &t, &order, r, &status);
  const double d[3] = {r[0] - point[0], r[1] - point[1], r[2] - point[2]};
  *f = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  *df = 2.0 * (d[0] * r[3] + d[1] * r[4] + d[2] * r[5]);
}

void CrvNearestParamSampleDbl(const double* point, const int32_t* curve, double t0, double t1, CrvNearestParamFn fn,
                              int n, double* fTable, double* dfTable, int* best) {
  *best = 0;
  if (n <= 0) return;
  double smallest = kNearFar;
  for (int i = 0; i < n; ++i) {
    const double t = n == 1 ? t0 : t0 + i * (t1 - t0) / (n - 1);
    fn(t, point, curve, &fTable[i], &dfTable[i]);
    if (fTable[i] < smallest) smallest = fTable[i], *best = i + 1;
  }
  if (*best != 1 && *best != n) return;
  if (std::fabs(fTable[0] - fTable[n - 1]) <= 0.001 * std::fabs(fTable[*best - 1])) {
    if (*best == 1 && dfTable[0] > 0.0) *best = n;
    if (*best == n && dfTable[n - 1] < 0.0) *best = 1;
  }
}

void CrvNearestParamBrentDbl(const double* point, const int32_t* curve, double ax, double bx, double cx,
                             CrvNearestParamFn fn, double tol, double* tMin, double* fMin, int* status) {
  const auto r = BrentMinimiseWithDerivative<double>(
      ax, bx, cx, [&](double t, double* f, double* df) { fn(t, point, curve, f, df); }, tol, kNearAbsTol,
      kNearIterations);
  *tMin = r.x, *fMin = r.fx, *status = r.limited ? 1 : 0;
}

int CrvNearestParamDbl(const double* point, const int32_t* curve, double* t, double* out) {
  double f[kNearSamples], df[kNearSamples];
  int best = 0;
  CrvNearestParamSampleDbl(point, curve, 0.0, 1.0, CrvNearestParamDistDbl, kNearSamples, f, df, &best);
  // A point farther than 1e5 from every sample: the nearest sample still
  // names the place to look (the first of equal values).
  if (best == 0)
    for (int i = 0; i < kNearSamples; ++i)
      if (std::isfinite(f[i]) && (best == 0 || f[i] < f[best - 1])) best = i + 1;
  const double h = kNearStep;
  bool minimise = true;
  double a = 0.0, b = 0.0, c = 0.0;
  const auto at = [point, curve](double s) {
    double fs, ds;
    CrvNearestParamDistDbl(s, point, curve, &fs, &ds);
    return fs;
  };
  if (best == 1) {
    *t = 0.0;
    if (df[0] >= 0.0) {
      minimise = false;
    } else if (f[0] > at(0.5 * h)) {
      a = 0.0, b = 0.5 * h, c = h;
    } else if (f[0] > at(0.1 * h)) {
      a = 0.0, b = 0.1 * h, c = 0.5 * h;
    } else {
      minimise = false;
    }
  } else if (best == kNearSamples) {
    *t = 1.0;
    if (df[kNearSamples - 1] <= 0.0) {
      minimise = false;
    } else if (f[kNearSamples - 1] > at(1.0 - 0.5 * h)) {
      a = 1.0 - h, b = 1.0 - 0.5 * h, c = 1.0;
    } else if (f[kNearSamples - 1] > at(1.0 - 0.1 * h)) {
      a = 1.0 - 0.5 * h, b = 1.0 - 0.1 * h, c = 1.0;
    } else {
      minimise = false;
    }
  } else if (best > 1) {
    b = (best - 1) * h, a = b - h, c = b + h;
  } else {
    // No sample evaluates: the start stands.
    *t = 0.0;
    minimise = false;
  }
  if (minimise) {
    double fMin = 0.0;
    int status = 0;
    CrvNearestParamBrentDbl(point, curve, a, b, c, CrvNearestParamDistDbl, kNearTol, t, &fMin, &status);
  }
  // The equal steps above are blind to short spans and the bracket holds
  // one basin: the answer is the nearest point over every knot span.
  {
    const std::vector<double> knots = crvNearKnotBreaks(curve);
    double f0, f1, g;
    CrvNearestParamDistDbl(*t, point, curve, &f0, &g);
    const double s = CrvNearestParamOverSpans(point, curve, knots.data(), static_cast<int>(knots.size()), *t);
    CrvNearestParamDistDbl(s, point, curve, &f1, &g);
    if (f1 < f0) *t = s;
  }
  // The answer is a point of the curve: never a parameter off its range.
  *t = std::isfinite(*t) ? std::clamp(*t, 0.0, 1.0) : 0.0;
  double r[12] = {};
  int status = 0;
  const int order = 0;
  const int rc = CRVEVL_DBL(curve, t, &order, r, &status);
  out[0] = r[0], out[1] = r[1], out[2] = r[2];
  // A curve that gives no point at t is reported, not answered as found.
  return rc != 0 ? rc : status;
}
