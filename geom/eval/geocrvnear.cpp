#include "geom/eval/geocrvnear.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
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
// Sample refinement: rounds, the share of the polygon's length above which
// a step is halved, and the most samples.
constexpr int kSpanRefineRounds = 14;
constexpr double kSpanChordParts = 256.0;
constexpr size_t kSpanMaxSamples = 8192;
// Points across a step that a descent may start from.
constexpr int kSpanStepProbes = 8;
// The share by which a step's reach is taken longer than the piece of the
// curve it stands for.
constexpr double kSpanReachMargin = 1.1;
// Steps to a ball of the polygon's hierarchy.
constexpr size_t kSpanBlock = 16;
constexpr int kSpanIterations = 100;
// How far short of the joint at its upper end a descent stops, relative.
constexpr double kSpanEndShort = 8 * std::numeric_limits<double>::epsilon();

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

// Newton descent of the squared distance from t on [lo, hi], steps at most
// cap and halved until the distance drops; an end whose slope points out of
// the range holds. Returns the squared distance (HUGE_VAL when the start
// does not evaluate) and leaves the parameter in t.
double spanDescend(const int32_t* curve, const double* p, double cap, double lo, double hi, double* t) {
  double f, g, h;
  if (!spanDistance(curve, p, *t, &f, &g, &h)) return HUGE_VAL;
  for (int it = 0; it < kSpanIterations; ++it) {
    if ((*t <= lo && g > 0.0) || (*t >= hi && g < 0.0) || g == 0.0) break;
    double step = h > 0.0 ? -g / h : -g;
    if (step * g > 0.0) step = -g;
    if (std::fabs(step) > cap) step = std::copysign(cap, step);
    // Converged: a step below the parameter's resolution at this size.
    if (!(std::fabs(step) > 1e-15 * std::max(1.0, std::fabs(*t)))) break;
    bool moved = false;
    for (double alpha = 1.0; alpha > 1e-6; alpha *= 0.5) {
      const double tn = std::clamp(*t + alpha * step, lo, hi);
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

namespace {

// A sample of the curve's polygon: parameter, point and speed; and of the
// step to the next sample, how far the curve strays from its chord (bulge,
// with a margin), its reach (spanReach) and whether its speed varies so
// that a parameter by proportion misses the chord's foot.
struct SpanSample {
  double t = 0.0, x[3] = {0.0, 0.0, 0.0}, speed = 0.0, bulge = 0.0, reach = 0.0;
  // The span the step to the next sample lies in.
  double spanLo = 0.0, spanHi = 1.0;
  bool ok = false, uneven = false;
};

// Steps grouped kSpanBlock at a time in a ball that holds their samples and
// bulges: a query visits the steps of the balls that may come near it.
struct SpanBlock {
  double centre[3] = {0.0, 0.0, 0.0}, radius = 0.0;
  size_t first = 0, last = 0;  // steps first .. last - 1
};

struct SpanPolygon {
  std::vector<SpanSample> samples;
  std::vector<SpanBlock> blocks;
};

SpanSample spanSampleAt(const int32_t* curve, double t, double spanLo, double spanHi) {
  SpanSample s;
  s.t = t, s.spanLo = spanLo, s.spanHi = spanHi;
  double r[12];
  int st = 0;
  CrvevlDbl(curve, t, 1, r, &st);
  if (st != 0 || !std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2])) return s;
  s.x[0] = r[0], s.x[1] = r[1], s.x[2] = r[2], s.ok = true;
  s.speed = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  return s;
}

double spanChord(const SpanSample& a, const SpanSample& b) {
  if (!a.ok || !b.ok) return HUGE_VAL;
  const double d[3] = {b.x[0] - a.x[0], b.x[1] - a.x[1], b.x[2] - a.x[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// A step's length along the curve as its samples see it: the chord, or
// the tangents' reach over the step when longer (a loop or a turn between
// samples close together).
double spanReach(const SpanSample& a, const SpanSample& b) {
  const double c = spanChord(a, b), tangent = 0.5 * (a.speed + b.speed) * (b.t - a.t);
  return std::isfinite(tangent) ? std::max(c, tangent) : c;
}

// Squared distance from x to the segment a b, and the foot's fraction.
double spanSegment(const double* x, const double* a, const double* b, double* lambda) {
  const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double w[3] = {x[0] - a[0], x[1] - a[1], x[2] - a[2]};
  const double ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  *lambda = ee > 0.0 ? std::clamp((w[0] * e[0] + w[1] * e[1] + w[2] * e[2]) / ee, 0.0, 1.0) : 0.0;
  const double d[3] = {w[0] - *lambda * e[0], w[1] - *lambda * e[1], w[2] - *lambda * e[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The polygon of a curve over its breaks: every span sampled at least
// kSpanSamples times and kSpanMinSamples times in all; steps of equal
// parameter can pass over most of a piece where its speed varies (large
// weight ratios, narrow spans), so steps whose reach passes 1/kSpanChordParts
// of the polygon's length are halved, a few rounds, until every stretch of
// the curve is seen. A step's bulge: twice the farthest of the curve's
// points at its quarters from its chord, and no less than the ellipsoid
// bound of its reach.
void spanPolygon(const int32_t* curve, const std::vector<double>& b, SpanPolygon* out) {
  std::vector<SpanSample>& samples = out->samples;
  std::vector<SpanSample> next;
  const int spans = static_cast<int>(b.size()) - 1;
  const int per = std::max(kSpanSamples, (kSpanMinSamples + spans - 1) / spans);
  samples.clear();
  samples.reserve(static_cast<size_t>(spans) * per + 1);
  for (size_t i = 0; i + 1 < b.size(); ++i)
    for (int k = 0; k < per; ++k)
      samples.push_back(spanSampleAt(curve, b[i] + (b[i + 1] - b[i]) * k / per, b[i], b[i + 1]));
  samples.push_back(spanSampleAt(curve, 1.0, b[b.size() - 2], 1.0));
  for (int round = 0; round < kSpanRefineRounds; ++round) {
    double length = 0.0;
    for (size_t k = 0; k + 1 < samples.size(); ++k) {
      const double c = spanChord(samples[k], samples[k + 1]);
      if (std::isfinite(c)) length += c;
    }
    const double most = length / kSpanChordParts;
    next.clear();
    bool split = false;
    for (size_t k = 0; k + 1 < samples.size(); ++k) {
      next.push_back(samples[k]);
      const double mid = 0.5 * (samples[k].t + samples[k + 1].t);
      if (std::isfinite(spanChord(samples[k], samples[k + 1])) && spanReach(samples[k], samples[k + 1]) > most &&
          mid > samples[k].t && mid < samples[k + 1].t && next.size() + samples.size() < kSpanMaxSamples) {
        next.push_back(spanSampleAt(curve, mid, samples[k].spanLo, samples[k].spanHi));
        split = true;
      }
    }
    next.push_back(samples.back());
    samples.swap(next);
    if (!split) break;
  }
  for (size_t k = 0; k + 1 < samples.size(); ++k) {
    SpanSample &a = samples[k], &c = samples[k + 1];
    if (!a.ok || !c.ok) continue;
    a.reach = spanReach(a, c);
    const double chord = spanChord(a, c);
    a.uneven = !(a.speed <= 1.25 * c.speed && c.speed <= 1.25 * a.speed) || a.reach > 1.25 * chord;
    double dev = 0.0;
    for (int q = 1; q <= 3; ++q) {
      const SpanSample m = spanSampleAt(curve, a.t + (c.t - a.t) * q / 4.0, a.spanLo, a.spanHi);
      double lambda = 0.0;
      dev = m.ok ? std::max(dev, std::sqrt(spanSegment(m.x, a.x, c.x, &lambda))) : HUGE_VAL;
    }
    const double r = kSpanReachMargin * a.reach;
    const double ellipse = 0.5 * std::max(std::sqrt(std::max(r * r - chord * chord, 0.0)), r - chord);
    a.bulge = std::max(2.0 * dev, std::min(ellipse, 8.0 * dev + 1e-3 * chord));
  }
  out->blocks.clear();
  for (size_t first = 0; first + 1 < samples.size(); first += kSpanBlock) {
    SpanBlock blk;
    blk.first = first;
    blk.last = std::min(first + kSpanBlock, samples.size() - 1);
    int count = 0;
    for (size_t k = blk.first; k <= blk.last; ++k)
      if (samples[k].ok) {
        for (int c = 0; c < 3; ++c) blk.centre[c] += samples[k].x[c];
        ++count;
      }
    if (count == 0) continue;
    for (double& c : blk.centre) c /= count;
    for (size_t k = blk.first; k <= blk.last; ++k) {
      if (!samples[k].ok) continue;
      const double d[3] = {samples[k].x[0] - blk.centre[0], samples[k].x[1] - blk.centre[1],
                           samples[k].x[2] - blk.centre[2]};
      const double bulge = k < blk.last ? samples[k].bulge : 0.0;
      blk.radius = std::max(blk.radius, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + bulge);
    }
    out->blocks.push_back(blk);
  }
}

// Forms whose evaluation depends on the blob's words alone: their polygons
// are kept, with a copy of the blob and the breaks, for the next queries.
bool spanPolygonCacheable(const int32_t* curve) {
  switch (curve[0]) {
    case 101:
    case 102:
    case 103:
    case 104:
    case 106:
    case 107:
    case 108:
    case 109:
    case 111:
    case 114:
    case 116:
      return curve[1] >= 21 && curve[1] <= (1 << 16);
    default:
      return false;
  }
}

struct SpanPolygonEntry {
  std::vector<int32_t> words;
  std::vector<double> breaks;
  SpanPolygon polygon;
};

// The polygon of the curve over the breaks, from the last few kept or made.
const SpanPolygon& spanPolygonOf(const int32_t* curve, const std::vector<double>& b) {
  constexpr int kEntries = 4;
  thread_local std::array<SpanPolygonEntry, kEntries> entries;
  thread_local int next = 0;
  thread_local SpanPolygonEntry scratch;
  if (!spanPolygonCacheable(curve)) {
    spanPolygon(curve, b, &scratch.polygon);
    return scratch.polygon;
  }
  const size_t n = static_cast<size_t>(curve[1]);
  for (const SpanPolygonEntry& e : entries)
    if (e.words.size() == n && e.breaks == b && std::memcmp(e.words.data(), curve, n * sizeof(int32_t)) == 0)
      return e.polygon;
  SpanPolygonEntry& e = entries[static_cast<size_t>(next)];
  next = (next + 1) % kEntries;
  e.words.assign(curve, curve + n);
  e.breaks = b;
  spanPolygon(curve, b, &e.polygon);
  return e.polygon;
}

// Squared distance from p to the curve at t (order 0); HUGE_VAL when it
// does not evaluate.
double spanPointDistance(const int32_t* curve, const double* p, double t) {
  double r[12];
  int st = 0;
  CrvevlDbl(curve, t, 0, r, &st);
  if (st != 0) return HUGE_VAL;
  const double d[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
  const double f = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  return std::isfinite(f) ? f : HUGE_VAL;
}

}  // namespace

double CrvNearestParamOverSpans(const double* p, const int32_t* curve, const double* breaks, int count, double from) {
  struct Start {
    double lower, t, lo, hi, spanLo, spanHi;
    bool uneven;
  };
  thread_local std::vector<double> b;
  thread_local std::vector<Start> starts;
  const SpanPolygon* polygon = nullptr;
  try {
    b.assign(1, 0.0);
    for (int i = 0; i < count; ++i)
      if (breaks[i] > b.back() && breaks[i] < 1.0) b.push_back(breaks[i]);
    b.push_back(1.0);
    polygon = &spanPolygonOf(curve, b);
    starts.clear();
  } catch (const std::bad_alloc&) {
    return from >= 0.0 && from <= 1.0 ? from : 0.0;
  }
  const std::vector<SpanSample>& samples = polygon->samples;
  const size_t n = samples.size();
  const double cap = 2.0 / static_cast<double>(std::max<size_t>(n - 1, 1));
  // The descent from the caller's parameter, when it gives one, bounds the
  // answer from above.
  const bool start = from >= 0.0 && from <= 1.0;
  double best = start ? from : 0.0, bestF = start ? spanDescend(curve, p, cap, 0.0, 1.0, &best) : HUGE_VAL;
  double bound = std::sqrt(bestF);
  thread_local std::vector<double> found;
  found.clear();
  if (start) found.push_back(best);
  // The balls nearest first, so that the best sample bounds the rest early.
  thread_local std::vector<std::pair<double, size_t>> order;
  try {
    order.clear();
    for (size_t i = 0; i < polygon->blocks.size(); ++i) {
      const SpanBlock& blk = polygon->blocks[i];
      const double d[3] = {p[0] - blk.centre[0], p[1] - blk.centre[1], p[2] - blk.centre[2]};
      order.emplace_back(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) - blk.radius, i);
    }
  } catch (const std::bad_alloc&) {
    return best;
  }
  std::sort(order.begin(), order.end());
  // Starts: the steps between two samples whose piece of the curve (within
  // its bulge of its chord) may come nearer than the best point, ranked by
  // how near they may come, in the balls that may come that near. A sample
  // nearer than the best point takes its place (a minimum at a joint, a
  // corner of a C0 curve, is a sample itself: every span's start is one).
  // A basin narrower than the steps shows no sample minimum of its own (next
  // to a joint, or where a large weight crowds a piece into a short stretch
  // of the parameter), but its chord passes near the point.
  for (const auto& [near, index] : order) {
    if (std::isfinite(bound) && near > bound) break;
    const SpanBlock& blk = polygon->blocks[index];
    for (size_t k = blk.first; k < blk.last; ++k) {
      const SpanSample &a = samples[k], &c = samples[k + 1];
      if (!a.ok) continue;
      const double e[3] = {a.x[0] - p[0], a.x[1] - p[1], a.x[2] - p[2]};
      const double fa = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
      if (fa < bestF) bestF = fa, best = a.t, bound = std::sqrt(fa);
      if (!c.ok) continue;
      double lambda = 0.0;
      const double lower = std::sqrt(spanSegment(p, a.x, c.x, &lambda)) - a.bulge;
      if (std::isfinite(bound) && lower > bound) continue;
      starts.push_back({lower, a.t + lambda * (c.t - a.t), a.t, c.t, a.spanLo, a.spanHi, a.uneven});
    }
  }
  if (n >= 1 && samples[n - 1].ok) {
    const double f = spanPointDistance(curve, p, samples[n - 1].t);
    if (f < bestF) bestF = f, best = samples[n - 1].t;
  }
  std::sort(starts.begin(), starts.end(), [](const Start& x, const Start& y) { return x.lower < y.lower; });
  for (const Start& m : starts) {
    // A step that comes no nearer than the best point holds no nearer point;
    // one that holds a minimum already found inside it is that minimum's
    // basin.
    if (m.lower > 0.0 && m.lower * m.lower > bestF) continue;
    if (std::any_of(found.begin(), found.end(), [&](double x) { return x > m.lo && x < m.hi; })) continue;
    // The foot on the chord is a parameter by proportion: where the speed
    // varies along the step, the nearest of a few points across the step
    // starts instead. A foot at an end of its step starts a little inside
    // it: at a joint the evaluator gives the next span's derivatives, and a
    // descent from there stalls beside a minimum of this span.
    const double inset = (m.hi - m.lo) / (2 * kSpanStepProbes);
    double t = std::clamp(m.t, m.lo + inset, m.hi - inset), ft = m.uneven ? spanPointDistance(curve, p, t) : 0.0;
    for (int i = 1; m.uneven && i < kSpanStepProbes; ++i) {
      const double x = m.lo + (m.hi - m.lo) * i / kSpanStepProbes, fx = spanPointDistance(curve, p, x);
      if (fx < ft) ft = fx, t = x;
    }
    // The descent is kept to its span, its upper end taken a few rounding
    // steps short of the joint so that the span's own derivatives hold there
    // (the joint itself is a sample).
    const double hi = m.spanHi < 1.0 ? std::max(m.spanLo, m.spanHi - kSpanEndShort * std::fabs(m.spanHi)) : 1.0;
    const double f = spanDescend(curve, p, cap, m.spanLo, hi, &t);
    found.push_back(t);
    if (f < bestF) bestF = f, best = t;
  }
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

namespace {

// The start of equal steps: the squared distance sampled at 101 parameters,
// the best sample bracketed and refined by Brent's minimisation; an end
// sample stands unless the distance falls away from it and a probe half a
// step (then a tenth of a step) inside is nearer.
double crvNearEqualStepStart(const double* point, const int32_t* curve) {
  double tStart = 0.0;
  double* t = &tStart;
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
  return tStart;
}

}  // namespace

int CrvNearestParamDbl(const double* point, const int32_t* curve, double* t, double* out) {
  // The nearest point over every knot span of a B-spline: its polygon's
  // samples bound the search from above. Other forms give no joints here, so
  // their search over the whole range starts from the equal steps.
  const std::vector<double> knots = crvNearKnotBreaks(curve);
  const double from = curve[0] == 102 ? -1.0 : crvNearEqualStepStart(point, curve);
  *t = CrvNearestParamOverSpans(point, curve, knots.data(), static_cast<int>(knots.size()), from);
  // The answer is a point of the curve: never a parameter off its range.
  *t = std::isfinite(*t) ? std::clamp(*t, 0.0, 1.0) : 0.0;
  // An answer at an end of a curve whose ends are equally near the point
  // (a closed curve's seam) takes the end the closed-curve rule of the
  // sampling names, the end from which the distance falls away, when that
  // end is no farther.
  if (*t == 0.0 || *t == 1.0) {
    double f[2], df[2];
    CrvNearestParamDistDbl(0.0, point, curve, &f[0], &df[0]);
    CrvNearestParamDistDbl(1.0, point, curve, &f[1], &df[1]);
    const int at = *t == 0.0 ? 0 : 1;
    if (std::isfinite(f[0]) && std::isfinite(f[1]) && std::fabs(f[0] - f[1]) <= 0.001 * std::fabs(f[at])) {
      int end = at;
      if (end == 0 && df[0] > 0.0) end = 1;
      if (end == 1 && df[1] < 0.0) end = 0;
      // Never a farther end: the rule only chooses between ends equally near.
      if (f[end] <= f[at]) *t = end;
    }
  }
  double r[12] = {};
  int status = 0;
  const int order = 0;
  const int rc = CRVEVL_DBL(curve, t, &order, r, &status);
  out[0] = r[0], out[1] = r[1], out[2] = r[2];
  // A curve that gives no point at t is reported, not answered as found.
  return rc != 0 ? rc : status;
}
