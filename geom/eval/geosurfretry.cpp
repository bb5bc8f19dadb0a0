// Surface evaluation with perturbation at degenerate points.
#include "geom/eval/geosurfretry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfutil.h"
#include "geom/eval/geotol.h"

namespace {

// Evaluates a surface point and, where the first derivatives span no plane, moves the parameters
// and evaluates again. SrfevlDblRetry takes its step from retryStep, which asks SrfevlSurfaceArea
// for the area; that function tries the installed hook before the value stored in the blob. The
// hooks sit in one static table shared by all calls, so they must be set before an evaluation that
// relies on them.
SrfevlRetryHooks& retryHooks() {
  static SrfevlRetryHooks hooks;
  return hooks;
}

double retryClamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// The perturbation step from the surface area.
double retryStep(const int32_t* blob) {
  float area = -1.0f;
  if (SrfevlSurfaceArea(blob, &area) != 0) return 0.0001;
  if (!(area > 0.001f)) return 0.1;
  // An area of 0.01 gives a step of 0.01 and one of 0.002 gives 0.05; from 1 upward the step stays
  // at 0.0001.
  return std::clamp(0.0001 / area, 0.0001, 0.1);
}

double retryLength(const double* v) { return std::sqrt(sgmsrf::dot(v, v)); }

}  // namespace

int SrfevlSurfaceArea(const int32_t* blob, float* area) {
  const SrfevlRetryHooks& hooks = retryHooks();
  if (hooks.surfaceArea != nullptr && hooks.surfaceArea(blob, area) == 0) return 0;
  float cached;
  std::memcpy(&cached, blob + 26, sizeof cached);
  // The negated test turns away NaN as well as negative values.
  if (!(cached >= 0.0f)) return 1;
  *area = cached;
  return 0;
}

void SrfevlSetRetryHooks(const SrfevlRetryHooks& hooks) { retryHooks() = hooks; }

int SrfevlDblRetry(const int32_t* blob, double u, double v, int order, double* result) {
  float tol = SGM_GEO_TOL_FALLBACK;
  if (SgmGetGeoTol(0, &tol) != 0) tol = SGM_GEO_TOL_FALLBACK;
  const float threshold = std::min(1e-6f, 0.01f * tol);
  u = retryClamp01(u), v = retryClamp01(v);
  int st = 0;
  SrfevlDbl(blob, u, v, order, result, &st);
  if (st == 1) return 1;
  double p0[3] = {result[0], result[1], result[2]};
  bool retried = false, vLonger = false;
  double m = 0.0, h = 0.0;
  int status = 0;
  // Round 0 judges the point itself, round 1 the point moved inward, and round 2 forms the
  // quotient without judging, so at most three evaluations are made.
  for (int r = 0;; ++r) {
    if (order < 1) {
      status = 0;
      break;
    }
    if (st == 0 && r <= 1) {
      double n[3];
      sgmsrf::cross(result + 6, result + 9, n);
      if (retryLength(n) >= threshold) {
        status = 0;
        break;
      }
    }
    if (r == 0) {
      m = retryStep(blob);
      const double u1 = u < 0.5 ? u + m : u - m, v1 = v < 0.5 ? v + m : v - m;
      SrfevlDbl(blob, u1, v1, order, result, &st);
      retried = true;
    } else if (r == 1) {
      vLonger = retryLength(result + 9) > retryLength(result + 6);
      const double x = vLonger ? v : u;
      h = x < 0.5 ? 2.0 * m : -2.0 * m;
      SrfevlDbl(blob, vLonger ? u : u + h, vLonger ? v + h : v, order, result, &st);
    } else {
      status = 0;
      double* replaced = result + (vLonger ? 6 : 9);
      for (int c = 0; c < 3; ++c) replaced[c] = (result[c] - p0[c]) / h;
      if (retryLength(replaced) <= 1e-8) status = 2;
      break;
    }
    if (st == 1) {
      status = 1;
      break;
    }
  }
  // The later evaluations overwrote the point, so it is put back on the failure exit too.
  if (retried) sgmsrf::set(result, p0[0], p0[1], p0[2]);
  return status;
}

int SrfevlDblRetryShim(const int32_t* blob, double u, double v, int order, double* result) {
  return SrfevlDblRetry(blob, u, v, order, result);
}
