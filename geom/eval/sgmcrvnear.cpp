#include "geom/eval/sgmcrvnear.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/sgmcurve.h"
#include "geom/math/brentderiv.h"

namespace {

constexpr int kNearSamples = 101;
constexpr double kNearStep = 0.01;
constexpr double kNearFar = 1e10;
constexpr int kNearIterations = 100;
// Single-precision constants widened.
const double kNearTol = static_cast<double>(1e-9f);
const double kNearAbsTol = static_cast<double>(1e-10f);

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
  double r[12] = {};
  int status = 0;
  const int order = 0;
  const int rc = CRVEVL_DBL(curve, t, &order, r, &status);
  out[0] = r[0], out[1] = r[1], out[2] = r[2];
  // A curve that gives no point at t is reported, not answered as found.
  return rc != 0 ? rc : status;
}
