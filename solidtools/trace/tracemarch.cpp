#include "solidtools/trace/tracemarch.h"

#include <algorithm>
#include <cmath>

#include "geom/math/mathblock.h"
#include "solidtools/trace/tracecontext.h"
#include "solidtools/trace/tracemath.h"

namespace {

using trace_detail::kPu;
using trace_detail::kPuu;
using trace_detail::kPuv;
using trace_detail::kPv;
using trace_detail::kPvv;

// Record positions.

void cross(const float* a, const float* b, float* c) {
  const int one = 1;
  MATH_VEC_CROSS_N(&one, a, b, c);
}
double dot(const float* a, const float* b) {
  return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] + static_cast<double>(a[2]) * b[2];
}
double length(const float* a) { return std::sqrt(dot(a, a)); }

// Derivatives of the normal Pu x Pv along u and v.
void normalDerivatives(const float* r, float* nu, float* nv) {
  float a[3], b[3];
  cross(r + kPuu, r + kPv, a);
  cross(r + kPu, r + kPuv, b);
  for (int i = 0; i < 3; ++i) nu[i] = a[i] + b[i];
  cross(r + kPuv, r + kPv, a);
  cross(r + kPu, r + kPvv, b);
  for (int i = 0; i < 3; ++i) nv[i] = a[i] + b[i];
}

// The normal of a record: Pu x Pv, or the record's normal when that is
// shorter than 1e-8.
void surfaceNormal(const float* r, float* n) {
  cross(r + kPu, r + kPv, n);
  if (length(n) <= 1e-8) {
    for (int i = 0; i < 3; ++i) n[i] = r[3 + i];
  }
}

// Moves n along the surface by 0.001 of its derivatives.
void nudge(const float* r, float* n) {
  float nu[3], nv[3];
  normalDerivatives(r, nu, nv);
  for (int i = 0; i < 3; ++i) n[i] += 0.001f * (nu[i] + nv[i]);
}

// The unit tangent t in the parameter rates of a surface with normal n.
void rates(const float* r, const float* n, const float* t, double tol, float* du, float* dv) {
  const double lu = length(r + kPu), lv = length(r + kPv);
  if (lu >= tol && lv > tol) {
    const double nn = dot(n, n);
    float a[3], b[3];
    cross(r + kPv, t, a);
    cross(r + kPu, t, b);
    *du = static_cast<float>(-dot(a, n) / nn);
    *dv = static_cast<float>(dot(b, n) / nn);
  } else if (lu >= tol) {
    *du = static_cast<float>((dot(t, r + kPu) < 0.0 ? -1.0 : 1.0) / lu);
    *dv = 0.0f;
  } else {
    *du = 0.0f;
    *dv = lv > 0.0 ? static_cast<float>((dot(t, r + kPv) < 0.0 ? -1.0 : 1.0) / lv) : 0.0f;
  }
}

// The two-surface rule at the bounds of one parameter x with rate d; m is
// the larger rate of the surface.
void limitSs(float x, float* d, float m, int* stop) {
  if (x <= 1e-7f && *d < 0.0f) {
    if (*d >= -0.01f * m) {
      *d = 0.0f;
    } else {
      *stop = 1;
    }
  }
  if (std::fabs(x - 1.0f) <= 1e-7f && *d > 0.0f) {
    if (*d <= 0.01f * m) {
      *d = 0.0f;
    } else {
      *stop = 1;
    }
  }
}

// The surface/plane rule: the rate d against the other rate.
void limitSp(float x, float* d, float other, int* stop) {
  if (x <= 1e-6f && *d < 0.0f) {
    if (std::fabs(*d) >= 0.1f * std::fabs(other)) {
      *stop = 1;
    } else {
      *d = 0.0f;
    }
  }
  if (std::fabs(x - 1.0f) <= 1e-6f && *d > 0.0f) {
    if (std::fabs(*d) > 0.1f * std::fabs(other)) {
      *stop = 1;
    } else {
      *d = 0.0f;
    }
  }
}

// The unit tangent n1 x n2 of the march: false (stop, tangent) where the
// surfaces touch. n1 may be nudged.
bool tangentOf(const float* r1, float* n1, const float* n2, int direction, double tol, float* t) {
  cross(n1, n2, t);
  const double l12 = length(n1) * length(n2);
  const double s = l12 < 1e-20 ? 0.0 : length(t) / l12;
  if (s < 0.0001) return false;
  if (length(t) <= tol) {
    nudge(r1, n1);
    cross(n1, n2, t);
    if (length(t) <= tol) return false;
  }
  const double f = length(t) * direction;
  if (std::fabs(f) >= 1e-20) {
    for (int i = 0; i < 3; ++i) t[i] = static_cast<float>(t[i] / f);
  }
  return true;
}

// The curvature of the curve along which the normals n1 and n2 meet, from
// the rate of change dt of t = n1 x n2; -1 when t vanishes.
double curvature(const float* t, const double* dt) {
  const double lt = length(t);
  if (lt <= 1e-30) return -1.0;
  const double tt[3] = {t[0] / lt, t[1] / lt, t[2] / lt};
  const double a = dt[0] * tt[0] + dt[1] * tt[1] + dt[2] * tt[2];
  double k = 0.0;
  for (int i = 0; i < 3; ++i) k += (dt[i] - a * tt[i]) * (dt[i] - a * tt[i]);
  return std::sqrt(k) / lt;
}

double bandStep(double kappa, double hmax) {
  const double hmin = 0.1 * hmax;
  if (kappa < 0.0) return hmin;
  const double h = kappa > 1e-20 ? hmax / kappa : hmax;
  return std::max(hmin, std::min(hmax, h));
}

// The bound factor of one parameter x with rate d at step h.
void boundFactor(float x, float d, double h, double* f) {
  if (std::fabs(d) <= 1e-20) return;
  if (d >= 0.0f && x + h * d > 1.0) *f = std::min(*f, (1.0 - x) / static_cast<double>(d));
  if (d < 0.0f && x + h * d < 0.0) *f = std::min(*f, -static_cast<double>(x) / d);
}

void addScaled(const float* v, double s, double* acc) {
  for (int i = 0; i < 3; ++i) acc[i] += s * v[i];
}

}  // namespace

void SS_TRACE_DIRECTION(float* state, const float* record1, const float* record2, const int* direction, int* stop,
                        int* tangent) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  *tangent = 0;
  float n1[3], n2[3], t[3];
  surfaceNormal(record1, n1);
  surfaceNormal(record2, n2);
  if (!tangentOf(record1, n1, n2, *direction, 1e-7, t)) {
    *stop = 1;
    *tangent = 1;
    return;
  }
  const float* records[2] = {record1, record2};
  const float* normals[2] = {n1, n2};
  const int closedU[2] = {c.closedU1, c.closedU2};
  const int closedV[2] = {c.closedV1, c.closedV2};
  const int base[2] = {SS_U1, SS_U2};
  for (int k = 0; k < 2; ++k) {
    float* s = state + base[k];  // u, v, du, dv of the surface
    rates(records[k], normals[k], t, 1e-7, &s[2], &s[3]);
    const float m = std::max(std::fabs(s[2]), std::fabs(s[3]));
    if (!closedU[k]) limitSs(s[0], &s[2], m, stop);
    if (!closedV[k]) limitSs(s[1], &s[3], m, stop);
  }
}

void SP_TRACE_DIRECTION(float* state, const float* record, const float* foot, const int* direction, int* stop,
                        int* tangent) {
  const IntersectTraceContext& c = IntersectTraceContextGet();
  bool atPole = false;
  if (c.collapseKind[0] == 1 || c.collapseKind[0] == 2) {
    const int x = c.collapseKind[0] == 1 ? 0 : 1;  // the collapsing parameter
    float& d = state[2 + x];
    const float other = state[3 - x];
    if (c.collapseLow[0] && state[x] <= 0.005f) {
      atPole = true;
      if (std::fabs(d) > 100.0f * std::fabs(other) && d < 0.0f) d = -state[x];
    } else if (c.collapseHigh[0] && std::fabs(1.0f - state[x]) <= 0.005f) {
      atPole = true;
      if (std::fabs(d) > 100.0f * std::fabs(other) && d > 0.0f) d = 1.0f - state[x];
    }
  }
  if (!atPole) {
    *tangent = 0;
    float n[3], t[3];
    surfaceNormal(record, n);
    if (!tangentOf(record, n, foot + 3, *direction, 1e-6, t)) {
      *stop = 1;
      *tangent = 1;
      return;
    }
    rates(record, n, t, 1e-6, &state[2], &state[3]);
  }
  if (!c.closedU) limitSp(state[0], &state[2], state[3], stop);
  if (!c.closedV) limitSp(state[1], &state[3], state[2], stop);
}

void SS_TRACE_STEP_LENGTH(const float* state, const float* record1, const float* record2, float* step) {
  const double hmax = IntersectTraceContextGet().baseStep;
  float n1[3], n2[3];
  cross(record1 + kPu, record1 + kPv, n1);
  cross(record2 + kPu, record2 + kPv, n2);
  double h = 0.1 * hmax;
  if (length(n1) >= 1e-6 && length(n2) >= 1e-6) {
    float n1u[3], n1v[3], n2u[3], n2v[3], t[3], a[3];
    normalDerivatives(record1, n1u, n1v);
    normalDerivatives(record2, n2u, n2v);
    cross(n1, n2, t);
    double dt[3] = {0.0, 0.0, 0.0};
    cross(n1u, n2, a);
    addScaled(a, state[SS_DU1], dt);
    cross(n1v, n2, a);
    addScaled(a, state[SS_DV1], dt);
    cross(n1, n2u, a);
    addScaled(a, state[SS_DU2], dt);
    cross(n1, n2v, a);
    addScaled(a, state[SS_DV2], dt);
    h = bandStep(curvature(t, dt), hmax);
  }
  double f = 1.0;
  for (const int p : {SS_U1, SS_V1, SS_U2, SS_V2}) boundFactor(state[p], state[p + 2], h, &f);
  *step = static_cast<float>(f * h);
}

void SP_TRACE_STEP_LENGTH(const float* state, const float* record, const float* foot, float* step) {
  const double hmax = IntersectTraceContextGet().baseStep;
  float n[3];
  cross(record + kPu, record + kPv, n);
  double h = 0.1 * hmax;
  if (length(n) >= 1e-6) {
    float nu[3], nv[3], t[3], a[3];
    normalDerivatives(record, nu, nv);
    cross(n, foot + 3, t);
    double dt[3] = {0.0, 0.0, 0.0};
    cross(nu, foot + 3, a);
    addScaled(a, state[2], dt);
    cross(nv, foot + 3, a);
    addScaled(a, state[3], dt);
    h = bandStep(curvature(t, dt), hmax);
  }
  double f = 1.0;
  boundFactor(state[0], state[2], h, &f);
  boundFactor(state[1], state[3], h, &f);
  *step = static_cast<float>(f > 0.0 ? f * h : h);
}
