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
    // Converged: a step below the parameter's resolution at this size.
    if (!(std::fabs(step) > 1e-13)) break;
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
  std::vector<double> ts, fs;
  try {
    std::vector<double> b = {0.0};
    for (int i = 0; i < count; ++i)
      if (breaks[i] > b.back() && breaks[i] < 1.0) b.push_back(breaks[i]);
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
  } else {
    b = (best - 1) * h, a = b - h, c = b + h;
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
  double r[12] = {};
  int status = 0;
  const int order = 0;
  const int rc = CRVEVL_DBL(curve, t, &order, r, &status);
  out[0] = r[0], out[1] = r[1], out[2] = r[2];
  // A curve that gives no point at t is reported, not answered as found.
  return rc != 0 ? rc : status;
}
