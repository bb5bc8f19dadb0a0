#include "sgm/toolkit/sgmcurvewalk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/cubicroots.h"
#include "geom/math/mathvec.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmexport.h"
#include "sgm/sgmmassprop.h"

namespace {

// Signed arc length from a to b: the curve's range narrowed to [a, b] (in
// the direction the blob runs) integrated over every span inside it; false
// when a span cannot be measured.
bool arcLength(const int32_t* curve, float a, float b, float* out) {
  *out = 0.0f;
  if (a == b) return true;
  const float lo = std::min(a, b), hi = std::max(a, b);
  float r0, r1;
  std::memcpy(&r0, curve + 18, sizeof r0);
  std::memcpy(&r1, curve + 19, sizeof r1);
  const float d = r1 - r0;
  const float w18 = curve[4] == 0 ? r0 + lo * d : r1 - hi * d, w19 = curve[4] == 0 ? r0 + hi * d : r1 - lo * d;
  std::vector<int32_t> part(curve, curve + std::max(curve[1], 21));
  std::memcpy(&part[18], &w18, sizeof w18);
  std::memcpy(&part[19], &w19, sizeof w19);
  const double length = SgmCurveLengthBySpans(part.data());
  if (!(length >= 0.0)) return false;
  *out = static_cast<float>(a < b ? length : -length);
  return true;
}

bool evalPoint(const int32_t* curve, float t, float* point) {
  float r[12];
  int st = 0;
  SgmCurveEvaluate(curve, t, 0, r, &st);
  if (st == 1) return false;
  std::copy(r, r + 3, point);
  return true;
}

}  // namespace

void MOV_ON_CRV(const int32_t* curve, const float* us, const int* direction, const float* ds, const float* totl,
                const int* maxit, const float* eps, float* point, float* t, float* residual, int* iterations,
                int* status) {
  if (std::fabs(*totl) <= 1e-20f) {
    *status = MOV_ON_CRV_ZERO_LENGTH;
    return;
  }
  *status = MOV_ON_CRV_CONVERGED, *iterations = 0, *residual = 0.0f;
  const float u0 = *us, dist = *ds, tol = *eps;
  if (dist == 0.0f) {
    *t = u0;
    if (!evalPoint(curve, *t, point)) *status = MOV_ON_CRV_EVAL_FAILED;
    return;
  }
  const bool forward = *direction == 1;
  const float sigma = forward ? 1.0f : -1.0f;
  // The length left in the direction of travel; from the start of the
  // curve forward the estimate stands for it, backward there is none.
  float available = *totl;
  if ((forward && u0 > 0.0f && !arcLength(curve, u0, 1.0f, &available)) ||
      (!forward && !arcLength(curve, u0 > 0.0f ? 0.0f : u0, u0, &available))) {
    *t = u0;
    *status = MOV_ON_CRV_EVAL_FAILED;
    return;
  }
  if (dist >= available) {
    *t = forward ? 1.0f : 0.0f;
    *residual = dist - available;
    *status = MOV_ON_CRV_END_REACHED;
    if (!evalPoint(curve, *t, point)) *status = MOV_ON_CRV_EVAL_FAILED;
    return;
  }
  // Bracket: start at us, where f = -ds < 0, end at the curve's end. A span
  // however narrow may hold the length asked for, so the bracket leaves out
  // no stretch after us, and the steps go on until the length is within eps
  // or the bracket closes to neighbouring floats.
  float start = u0, end = forward ? 1.0f : 0.0f;
  const float lo = std::min(start, end), hi = std::max(start, end);
  float x = std::clamp(forward ? u0 + dist / *totl : u0 - dist / *totl, lo, hi);
  float f = 0.0f, c = 0.0f, prevStep = hi - lo;
  bool converged = false;
  for (int i = 1; i <= *maxit; ++i) {
    *iterations = i;
    float along = 0.0f;
    if (!arcLength(curve, u0, x, &along)) {
      *t = x;
      *status = MOV_ON_CRV_EVAL_FAILED;
      return;
    }
    f = sigma * along - dist;
    *residual = std::fabs(f);
    if (*residual <= tol) {
      converged = true;
      break;
    }
    float r[12];
    int st = 0;
    SgmCurveEvaluate(curve, x, 1, r, &st);
    if (st == 1) {
      *t = x;
      *status = MOV_ON_CRV_EVAL_FAILED;
      return;
    }
    c = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
    if (c <= tol) {
      *t = x;
      *status = MOV_ON_CRV_ZERO_SPEED;
      return;
    }
    // f changes with t at the rate sigma c. The bracket takes the point
    // just measured before the next step is chosen, so that a halving
    // halves the bracket that holds the answer.
    const float df = sigma * c;
    const float at = x;
    if (f < 0.0f)
      start = at;
    else
      end = at;
    // A bracket of neighbouring floats holds the answer as closely as t
    // can.
    if (start == end || std::nextafter(start, end) == end) {
      converged = true;
      break;
    }
    // A Newton step that leaves the bracket, shrinks the residual too
    // slowly or does not move t gives way to a halving: a step too small to
    // move t says nothing of where the answer lies when the speed changes
    // at a knot.
    float step = 0.0f;
    bool halve = ((x - end) * df - f) * ((x - start) * df - f) >= 0.0f || 2.0f * *residual > std::fabs(prevStep * df);
    if (!halve) {
      step = f / df;
      x = at - step;
      halve = x == at;
    }
    if (halve) {
      step = 0.5f * (end - start);
      x = start + step;
    }
    prevStep = step;
  }
  *t = x;
  if (!converged) {
    *status = MOV_ON_CRV_NO_CONVERGENCE;
    std::printf(" FAILURE IN MOV_ON_CRV: US = %9.5f, DS = %12.5g\n", u0, dist);
    std::printf(" TOTL = %12.5g, EPS = %12.5g\n", *totl, tol);
    std::printf(" F = %12.5g, FU = %12.5g\n", f, c);
    std::fflush(stdout);
  }
  if (!evalPoint(curve, *t, point)) *status = MOV_ON_CRV_EVAL_FAILED;
}

void HERMITE_COEFFS_2D(const float* segment, const float* line, int* hit, float* s, float* t) {
  *hit = 0;
  // Power coefficients (t^3, t^2, t, 1) of u and v.
  double pu[4] = {}, pv[4] = {};
  const double basis[4][4] = {{2, -3, 0, 1}, {-2, 3, 0, 0}, {1, -2, 1, 0}, {1, -1, 0, 0}};
  for (int k = 0; k < 4; ++k)
    for (int p = 0; p < 4; ++p) pu[p] += basis[k][p] * segment[k], pv[p] += basis[k][p] * segment[4 + k];
  const double x0 = line[0], y0 = line[1], dx = static_cast<double>(line[2]) - x0,
               dy = static_cast<double>(line[3]) - y0;
  if (dx == 0.0 && dy == 0.0) return;
  const bool byY = std::fabs(dy) >= std::fabs(dx);
  const double sign = byY ? 1.0 : -1.0;
  double cubic[4];
  for (int p = 0; p < 4; ++p) cubic[p] = sign * (dy * pu[p] - dx * pv[p]);
  cubic[3] -= sign * (dy * x0 - dx * y0);
  const double lo = 0.0, hi = 1.0, tol = 1e-5;
  int count = 0, st = 0;
  double roots[3];
  SOLVE_CUBIC_REAL(cubic, &lo, &hi, &tol, &count, roots, &st);
  if (st != 0) return;
  double best = 10000.0, bestT = 0.0;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const double r = roots[i];
    const double u = ((pu[0] * r + pu[1]) * r + pu[2]) * r + pu[3], v = ((pv[0] * r + pv[1]) * r + pv[2]) * r + pv[3];
    const double along = byY ? (v - y0) / dy : (u - x0) / dx;
    if (along < best) best = along, bestT = r, any = true;
  }
  if (!any) return;
  *s = static_cast<float>(best), *t = static_cast<float>(bestT);
  *hit = (best >= 0.0 && best <= 1.0) ? 1 : 0;
}

void SURFACE_POINTS_AT_PARAMS(const int32_t* surface, const int* n, const float* params, const int* ncomp,
                              const int* mode, float* records, int* status) {
  const int m = *mode, nc = *ncomp;
  const bool agree = m == 0 ? nc == 3 : m == 1 ? nc == 6 : m == 2 ? nc == 8 : nc >= 6;
  if (!agree) {
    *status = 1;
    return;
  }
  *status = 0;
  const int order = m == 0 ? 0 : 1;
  const float cleanTol = 1e-6f;
  for (int i = 0; i < *n; ++i) {
    const float u = params[2 * i], v = params[2 * i + 1];
    float r[12] = {};
    int st = 0;
    SgmSurfaceEvaluate(surface, u, v, order, r, &st);
    if (st == 1) return;
    float* rec = records + static_cast<long long>(nc) * i;
    std::copy(r, r + 3, rec);
    if (m == 0) continue;
    float normal[3] = {r[3], r[4], r[5]};
    if (st > 1) normal[0] = 0.0f, normal[1] = 0.0f, normal[2] = 1.0f;
    if (m > 0 && MATH_VEC_CLEAN_UNIT(&cleanTol, normal) != 0) {
      *status = 1;
      return;
    }
    std::copy(normal, normal + 3, rec + 3);
    if (m == 2) rec[6] = u, rec[7] = v;
  }
}

int SRFTES2_SHIM(const void*, const void*, const void*, const void*, const void*, const void*, const void*,
                 const void*) {
  return SRFTES2();
}

void SGM_NEAREST_POINT_ON_CURVE_SHIM(const float* point, const int32_t* curve, float* u, float* nearest) {
  SGM_NEAREST_POINT_ON_CURVE(point, curve, u, nearest);
}
