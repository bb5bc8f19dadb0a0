#include "geom/eval/sgmcrvnear.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/sgmcurve.h"

namespace {

constexpr int kNearSamples = 101;
constexpr double kNearStep = 0.01;
constexpr double kNearFar = 1e10;
constexpr int kNearIterations = 100;
// Single-precision constants widened.
const double kNearTol = static_cast<double>(1e-9f);
const double kNearAbsTol = static_cast<double>(1e-10f);

double nearSign(double magnitude, double sign) { return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude); }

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
  double a = std::min(ax, cx), b = std::max(ax, cx);
  double x = bx, w = x, v = x, fx, dx;
  fn(x, point, curve, &fx, &dx);
  double fw = fx, fv = fx, dw = dx, dv = dx, d = 0.0, e = 0.0;
  for (int iter = 0; iter < kNearIterations; ++iter) {
    const double xm = 0.5 * (a + b), tol1 = tol * std::fabs(x) + kNearAbsTol, tol2 = 2.0 * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
      *tMin = x, *fMin = fx, *status = 0;
      return;
    }
    bool bisect = true;
    if (std::fabs(e) > tol1) {
      double d1 = 2.0 * (b - a), d2 = d1;
      if (dw != dx) d1 = (w - x) * dx / (dx - dw);
      if (dv != dx) d2 = (v - x) * dx / (dx - dv);
      const double u1 = x + d1, u2 = x + d2;
      const bool ok1 = (a - u1) * (u1 - b) > 0.0 && dx * d1 <= 0.0;
      const bool ok2 = (a - u2) * (u2 - b) > 0.0 && dx * d2 <= 0.0;
      const double olde = e;
      e = d;
      if (ok1 || ok2) {
        const double step = ok1 && ok2 ? (std::fabs(d1) < std::fabs(d2) ? d1 : d2) : (ok1 ? d1 : d2);
        if (std::fabs(step) <= std::fabs(0.5 * olde)) {
          d = step;
          const double u = x + d;
          if (u - a < tol2 || b - u < tol2) d = nearSign(tol1, xm - x);
          bisect = false;
        }
      }
    }
    if (bisect) {
      e = dx >= 0.0 ? a - x : b - x;
      d = 0.5 * e;
    }
    double u, fu, du;
    if (std::fabs(d) >= tol1) {
      u = x + d;
      fn(u, point, curve, &fu, &du);
    } else {
      u = x + nearSign(tol1, d);
      fn(u, point, curve, &fu, &du);
      if (fu > fx) {
        *tMin = x, *fMin = fx, *status = 0;
        return;
      }
    }
    if (fu <= fx) {
      if (u >= x)
        a = x;
      else
        b = x;
      v = w, fv = fw, dv = dw;
      w = x, fw = fx, dw = dx;
      x = u, fx = fu, dx = du;
    } else {
      if (u < x)
        a = u;
      else
        b = u;
      if (fu <= fw || w == x) {
        v = w, fv = fw, dv = dw;
        w = u, fw = fu, dw = du;
      } else if (fu <= fv || v == x || v == w) {
        v = u, fv = fu, dv = du;
      }
    }
  }
  *tMin = x, *fMin = fx, *status = 1;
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
  return rc;
}
