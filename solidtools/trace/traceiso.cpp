/*
 * Finds start points where an iso-parameter line of a surface meets another surface or a plane.
 * The contact routines pass a separation and a record function to one shared walk, which samples
 * the rest of the line and bisects for the end of the contact. The crossing routines iterate
 * inside a bracket, restarting from other points when an attempt fails. In the two-surface family
 * uOther and vOther are shared state: each projection overwrites them, and record stores whatever
 * they hold at that moment.
 */
#include "solidtools/trace/traceiso.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/geosurface.h"
#include "geom/math/mathblock.h"
#include "sgm/sgmsurface.h"
#include "solidtools/trace/tracecontext.h"

namespace traceiso_impl {

// The first attempt starts from the interpolated guess, the other three from fixed fractions of
// the bracket.
constexpr int kAttempts = 4;
constexpr int kNewtonSteps = 10;
constexpr int kPlaneSteps = 20;

// Point, normal, Pu, Pv of a surface at (u, v) in single precision.
void eval1(const int32_t* surface, float u, float v, float* rec) {
  const int order = 1;
  int status = 0;
  SGM_SURFACE_EVALUATE(surface, &u, &v, &order, rec, &status);
}

// The (u, v) of the line point at t.
void lineParams(int fixedIdx, float fixed, float t, float* u, float* v) {
  *u = fixedIdx == 1 ? fixed : t;
  *v = fixedIdx == 1 ? t : fixed;
}

double norm3(const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross3(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1], c[1] = a[2] * b[0] - a[0] * b[2], c[2] = a[0] * b[1] - a[1] * b[0];
}

// Sine of the angle between two normals (0 for a vanishing one).
double sineBetween(const float* a, const float* b) {
  float c[3];
  const int n = 1;
  MATH_VEC_CROSS_N(&n, a, b, c);
  const double la = std::hypot(a[0], a[1], a[2]), lb = std::hypot(b[0], b[1], b[2]);
  if (la <= 0.0 || lb <= 0.0) return 0.0;
  return std::hypot(c[0], c[1], c[2]) / (la * lb);
}

// The contact walk shared by both families: separation(t) of the line
// point at t, record(t) appends a record at t.
template <class Sep, class Rec>
void contactWalk(float* t, Sep separation, Rec record) {
  const float pointTol = IntersectTraceContextGet().pointTol;
  const float t0 = *t;
  // This runs before any projection, so for two surfaces uOther and vOther must already belong to
  // the line point at t0 on entry.
  record(t0);
  // The rest of the line is sampled at four equal steps: t0 = 0.2 gives h = 0.2 and samples at
  // 0.4, 0.6, 0.8 and 1.0. A gap that opens and closes between two samples goes unnoticed.
  const float h = (1.0f - t0) / 4.0f;
  float beyond = -1.0f;
  for (int i = 1; i <= 4; ++i) {
    const float ti = t0 + static_cast<float>(i) * h;
    // Contact is held to a tenth of pointTol, tighter than the tolerance that accepts a crossing
    // of two surfaces.
    if (separation(ti) > 0.1 * pointTol) {
      beyond = ti;
      break;
    }
  }
  if (beyond < 0.0f) {
    record(1.0f);
    *t = 1.0f;
    return;
  }
  // Bisection down to pointTol; the end of the contact is lo whichever side
  // the last halving fell on.
  float lo = t0, hi = beyond;
  // hi is a parameter where the separation exceeded the limit; lo is the start or a midpoint still
  // in contact. Each halving keeps this.
  while (hi - lo > pointTol) {
    const float mid = 0.5f * (lo + hi);
    // When lo and hi are neighbouring floats the midpoint rounds onto one of them; without this
    // exit a very small pointTol would loop forever.
    if (mid <= lo || mid >= hi) break;
    if (separation(mid) > 0.1 * pointTol)
      hi = mid;
    else
      lo = mid;
  }
  // A contact no longer than 0.01 in the parameter is left as the single record made at t0.
  if (std::fabs(lo - t0) > 0.01f) {
    record(lo);
    *t = lo;
    return;
  }
  *t = t0;
}

}  // namespace traceiso_impl

void SS_ISO_LINE_CONTACT(const int32_t* surface1, const int32_t* surface2, const int* which, const int* fixedIdx,
                         const float* fixed, const int* /*capacity*/, float* t, float* uOther, float* vOther,
                         float* starts, int* count, int* tangent) {
  using namespace traceiso_impl;
  IntersectTraceContext& c = IntersectTraceContextGet();
  const int32_t* line = *which == 1 ? surface1 : surface2;
  const int32_t* other = *which == 1 ? surface2 : surface1;
  // The near-point handle goes with the surface projected onto, so a line on surface 1 uses the
  // data of surface 2.
  MemWordIndex* handle = *which == 1 ? &c.nearPointData2 : &c.nearPointData1;
  auto separation = [&](float ti) {
    float u, v, rec[12], res[12];
    lineParams(*fixedIdx, *fixed, ti, &u, &v);
    const int order = 0;
    int status = 0;
    SGM_SURFACE_EVALUATE(line, &u, &v, &order, rec, &status);
    SGM_MDPTSFX(rec, other, handle, uOther, vOther, res);
    return std::hypot(static_cast<double>(rec[0]) - res[0], static_cast<double>(rec[1]) - res[1],
                      static_cast<double>(rec[2]) - res[2]);
  };
  auto record = [&](float ti) {
    float u, v;
    lineParams(*fixedIdx, *fixed, ti, &u, &v);
    float* s = starts + static_cast<long>(*count) * SS_START_WIDTH;
    // A start is stored as u1, v1, u2, v2 whichever surface carries the line, so for which = 2 the
    // line's pair goes into the second half.
    float* mine = *which == 1 ? s : s + 2;
    float* theirs = *which == 1 ? s + 2 : s;
    mine[0] = u, mine[1] = v, theirs[0] = *uOther, theirs[1] = *vOther;
    float r1[12], r2[12];
    eval1(surface1, s[0], s[1], r1);
    eval1(surface2, s[2], s[3], r2);
    // A sine of 0.05 is an angle of about 2.9 degrees.
    tangent[*count] = sineBetween(r1 + 3, r2 + 3) <= 0.05 ? 1 : 0;
    ++*count;
  };
  contactWalk(t, separation, record);
}

void SP_ISO_LINE_CONTACT(const float* plane, const int32_t* surface, const int* fixedIdx, const float* fixed,
                         const int* /*capacity*/, float* t, float* starts, int* count, int* tangent) {
  using namespace traceiso_impl;
  auto separation = [&](float ti) {
    float u, v, rec[3];
    lineParams(*fixedIdx, *fixed, ti, &u, &v);
    const int order = 0;
    int status = 0;
    SGM_SURFACE_EVALUATE(surface, &u, &v, &order, rec, &status);
    // This is a true distance only because the plane normal has unit length.
    return std::fabs(static_cast<double>(rec[0]) * plane[0] + static_cast<double>(rec[1]) * plane[1] +
                     static_cast<double>(rec[2]) * plane[2] - plane[3]);
  };
  auto record = [&](float ti) {
    float* s = starts + static_cast<long>(*count) * SP_START_WIDTH;
    lineParams(*fixedIdx, *fixed, ti, &s[0], &s[1]);
    float r[12];
    eval1(surface, s[0], s[1], r);
    // The first three plane values are its normal, so the plane can be passed as a vector. The
    // limit 0.02 is about 1.1 degrees.
    tangent[*count] = sineBetween(r + 3, plane) <= 0.02 ? 1 : 0;
    ++*count;
  };
  contactWalk(t, separation, record);
}

void SS_ISO_LINE_CROSSING(const int32_t* surface1, const int32_t* surface2, const int* which, const int* fixedIdx,
                          const float* fixed, const float* tLo, const float* tHi, const float* sLo, const float* sHi,
                          float* uOther, float* vOther, float* t, int* found) {
  using namespace traceiso_impl;
  IntersectTraceContext& c = IntersectTraceContextGet();
  const double tol = c.pointTol;
  const int32_t* line = *which == 1 ? surface1 : surface2;
  const int32_t* other = *which == 1 ? surface2 : surface1;
  MemWordIndex* handle = *which == 1 ? &c.nearPointData2 : &c.nearPointData1;
  const double lo = *tLo, hi = *tHi;
  *found = 0;
  // The zero of the chord through the two separations. With tLo = 0.2, tHi = 0.6, sLo = -1 and sHi
  // = 3 it is (0.6 + 0.6) / 4 = 0.3. Equal separations would divide by zero, so they take the
  // middle.
  double tt = *sHi != *sLo ? (lo * *sHi - hi * *sLo) / (*sHi - *sLo) : 0.5 * (lo + hi);
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // Restarts at 1/2, 1/3 and 1/4 of the bracket; for 0.2 to 0.6 these are 0.4, 0.333 and 0.3.
    if (attempt > 1) tt = lo + (hi - lo) / attempt;
    double prev[3] = {0, 0, 0};
    bool havePrev = false;
    // k is advanced inside the body, once for a Newton step and twice for a fallback step. After
    // ten Newton steps the point is still evaluated and tested once more before the attempt ends.
    for (int k = 0; k <= kNewtonSteps;) {
      float u, v, rec[12], q[12];
      lineParams(*fixedIdx, *fixed, static_cast<float>(tt), &u, &v);
      eval1(line, u, v, rec);
      // Only the first pass of an attempt projects onto the other surface; later passes evaluate
      // it at the parameters the step has moved to.
      if (k == 0) {
        *uOther = -1.0f, *vOther = -1.0f;
        SGM_MDPTSFX(rec, other, handle, uOther, vOther, q);
      } else {
        eval1(other, *uOther, *vOther, q);
      }
      const double P[3] = {rec[0], rec[1], rec[2]};
      // With u fixed the line runs along v, so its derivative is Pv at 9 to 11; otherwise it is Pu
      // at 6 to 8.
      const double Pt[3] = {rec[*fixedIdx == 1 ? 9 : 6], rec[*fixedIdx == 1 ? 10 : 7], rec[*fixedIdx == 1 ? 11 : 8]};
      const double D[3] = {q[0] - P[0], q[1] - P[1], q[2] - P[2]};
      if (norm3(D) <= tol) {
        *found = 1;
        *t = static_cast<float>(tt);
        return;
      }
      if (++k > kNewtonSteps) break;
      double Qu[3] = {q[6], q[7], q[8]}, Qv[3] = {q[9], q[10], q[11]};
      const double N[3] = {q[3], q[4], q[5]};
      // A collapsed derivative is replaced by the tangent-plane direction
      // across the other one; its parameter does not move.
      const bool uDegenerate = norm3(Qu) <= tol, vDegenerate = norm3(Qv) <= tol;
      if (uDegenerate && !vDegenerate) cross3(N, Qv, Qu);
      if (vDegenerate && !uDegenerate) cross3(Qu, N, Qv);
      double a[3], b[3], e[3];
      cross3(Qv, Pt, a);
      // Solves Pt dt - Qu du - Qv dv = D by Cramer's rule, with den = Qu . (Qv x Pt). It vanishes
      // when the line direction lies in the other surface's tangent plane.
      const double den = dot3(Qu, a);
      if (std::fabs(den) >= 1e-20 && !(uDegenerate && vDegenerate)) {
        cross3(Qv, D, b);
        cross3(Pt, D, e);
        double du = dot3(Pt, b) / den, dt = dot3(Qu, b) / den, dv = dot3(Qu, e) / den;
        if (uDegenerate) du = 0.0;
        if (vDegenerate) dv = 0.0;
        const double nu = std::clamp(*uOther + du, 0.0, 1.0), nv = std::clamp(*vOther + dv, 0.0, 1.0);
        // Clamping to the bracket keeps a wild step from leaving for another crossing outside it.
        const double nt = std::clamp(tt + dt, lo, hi);
        const double change = std::hypot(nu - prev[0], nv - prev[1], nt - prev[2]);
        *uOther = static_cast<float>(nu), *vOther = static_cast<float>(nv);
        tt = nt;
        // The iteration has stalled without the points meeting, so the next attempt takes over.
        // havePrev keeps the initial zeros from counting as an earlier iterate.
        if (havePrev && change <= 1e-6) break;
        prev[0] = nu, prev[1] = nv, prev[2] = nt;
        havePrev = true;
      } else {
        // With no solvable step, t moves halfway to the bracket end on the side the gap vector
        // points to along the line.
        tt = dot3(D, Pt) > 0.0 ? tt + 0.5 * (hi - tt) : tt + 0.5 * (lo - tt);
        ++k;
      }
    }
  }
}

void SP_ISO_LINE_CROSSING(const float* plane, const int32_t* surface, const int* fixedIdx, const float* fixed,
                          const float* tLo, const float* tHi, const float* sLo, const float* sHi, float* t,
                          int* found) {
  using namespace traceiso_impl;
  const double tol = IntersectTraceContextGet().pointTol;
  // Bound on the squared distance, equal to a distance of 0.1 pointTol for a unit normal: pointTol
  // 0.001 gives 1e-8, a distance of 1e-4.
  const double g0 = 0.01 * tol * tol;
  const double lo = *tLo, hi = *tHi;
  const double n[3] = {plane[0], plane[1], plane[2]};
  *found = 0;
  double tt = *sHi != *sLo ? (lo * *sHi - hi * *sLo) / (*sHi - *sLo) : 0.5 * (lo + hi);
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (attempt > 1) tt = lo + (hi - lo) / attempt;
    for (int k = 0; k < kPlaneSteps; ++k) {
      float u, v, rec[12];
      lineParams(*fixedIdx, *fixed, static_cast<float>(tt), &u, &v);
      eval1(surface, u, v, rec);
      const double P[3] = {rec[0], rec[1], rec[2]};
      const double Pt[3] = {rec[*fixedIdx == 1 ? 9 : 6], rec[*fixedIdx == 1 ? 10 : 7], rec[*fixedIdx == 1 ? 11 : 8]};
      const double D = dot3(P, n) - plane[3];
      const double G = D * D * dot3(n, n);
      if (G <= g0) {
        *found = 1;
        *t = static_cast<float>(tt);
        return;
      }
      const double L = 2.0 * D * dot3(n, Pt);
      if (std::fabs(L) < 0.01 * g0) {
        *found = 1;
        *t = static_cast<float>(tt);
        return;
      }
      // L is the derivative of the squared distance G, so G / L is half the Newton step for D
      // itself. With D = 0.08 and n . Pt = 2, G is 0.0064, L is 0.32 and t moves by 0.02, leaving
      // D = 0.04 on a straight line. The distance thus roughly halves each step, which is why this
      // loop needs more steps than the two-surface one.
      tt = std::clamp(tt - G / L, lo, hi);
    }
  }
}
