/*
 * Refines a nearby guess of a touching point by Newton's method. In each round the surface is
 * evaluated, its unnormalised normal and that normal's derivatives are built, and the distance
 * from contact becomes a set of residuals whose linear solution corrects the parameters. The
 * two-surface solver has four unknowns and inverts a 4 x 4 matrix; the plane solver has two and is
 * solved directly. The parameter pointers carry the guess in and the result out, and no status
 * tells the caller which exit was taken.
 */
#include "solidtools/trace/tracecontact.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/geosurface.h"
#include "geom/math/matrixinvert.h"
#include "solidtools/trace/tracecontext.h"
#include "solidtools/trace/tracemath.h"

namespace {

using trace_detail::clamp01;
using trace_detail::cross;
using trace_detail::dot;
using trace_detail::kPu;
using trace_detail::kPuu;
using trace_detail::kPuv;
using trace_detail::kPv;
using trace_detail::kPvv;

constexpr int kRounds = 10;

// The record widened to double, its normal Pu x Pv and the normal's
// derivatives along u and v.
struct Frame {
  double r[TRACE_EVAL_RECORD];
  double n[3], nu[3], nv[3];
};

// The normal's derivatives follow from the product rule: Nu = Puu x Pv + Pu x Puv and Nv = Puv x
// Pv + Pu x Pvv. False stops the caller with the parameters of the last completed round.
bool evaluate(const int32_t* surface, float u, float v, Frame* f) {
  float rec[TRACE_EVAL_RECORD] = {};
  const int order = 3;
  int status = 0;
  SGM_SURFACE_EVALUATE(surface, &u, &v, &order, rec, &status);
  if (status == 1) return false;
  for (int i = 0; i < TRACE_EVAL_RECORD; ++i) f->r[i] = rec[i];
  cross(f->r + kPu, f->r + kPv, f->n);
  double a[3], b[3];
  cross(f->r + kPuu, f->r + kPv, a);
  cross(f->r + kPu, f->r + kPuv, b);
  for (int i = 0; i < 3; ++i) f->nu[i] = a[i] + b[i];
  cross(f->r + kPuv, f->r + kPv, a);
  cross(f->r + kPu, f->r + kPvv, b);
  for (int i = 0; i < 3; ++i) f->nv[i] = a[i] + b[i];
  return true;
}

}  // namespace

void SS_TANGENT_CONTACT_POINT(const int32_t* surface1, const int32_t* surface2, float* u1, float* v1, float* u2,
                              float* v2) {
  float* params[4] = {u1, v1, u2, v2};
  for (int round = 0; round < kRounds; ++round) {
    Frame a, b;
    if (!evaluate(surface1, *u1, *v1, &a) || !evaluate(surface2, *u2, *v2, &b)) return;
    double c[3];
    cross(a.n, b.n, c);
    // The fourth residual is the squared length of n1 x n2, zero when the normals are parallel or
    // opposite. Squaring gives it the simple derivative 2 c . dc used for the last matrix row.
    const double res[4] = {a.r[0] - b.r[0], a.r[1] - b.r[1], a.r[2] - b.r[2], dot(c, c)};
    const double lens = std::sqrt(dot(a.n, a.n) * dot(b.n, b.n));
    // A vanishing normal has no direction, so it counts as sine 1 and cannot pass for a converged
    // contact.
    const double sine = lens > 0.0 ? std::sqrt(res[3]) / lens : 1.0;
    if (std::fabs(res[0]) <= 1e-6 && std::fabs(res[1]) <= 1e-6 && std::fabs(res[2]) <= 1e-6 && sine <= 1e-6) return;
    // Columns u1, v1, u2, v2, stored by columns.
    float jac[16];
    for (int i = 0; i < 3; ++i) {
      jac[0 * 4 + i] = static_cast<float>(a.r[kPu + i]);
      jac[1 * 4 + i] = static_cast<float>(a.r[kPv + i]);
      jac[2 * 4 + i] = static_cast<float>(-b.r[kPu + i]);
      jac[3 * 4 + i] = static_cast<float>(-b.r[kPv + i]);
    }
    double t[3];
    // The last row holds 2 c . (dn1 x n2) or 2 c . (n1 x dn2). It shrinks with c as the normals
    // align, so the matrix can become singular close to a contact.
    cross(a.nu, b.n, t);
    jac[0 * 4 + 3] = static_cast<float>(2.0 * dot(c, t));
    cross(a.nv, b.n, t);
    jac[1 * 4 + 3] = static_cast<float>(2.0 * dot(c, t));
    cross(a.n, b.nu, t);
    jac[2 * 4 + 3] = static_cast<float>(2.0 * dot(c, t));
    cross(a.n, b.nv, t);
    jac[3 * 4 + 3] = static_cast<float>(2.0 * dot(c, t));
    const int n = 4;
    const float tol = 1e-6f;
    int status = 0;
    MATRIX_INVERT(jac, &n, &tol, &status);
    if (status != 0) return;
    double delta[4];
    bool small = true;
    for (int i = 0; i < 4; ++i) {
      delta[i] = 0.0;
      // jac now holds the inverse, still stored by columns, so k * 4 + i is row i, column k, and
      // delta is minus the inverse times the residuals.
      for (int k = 0; k < 4; ++k) delta[i] -= static_cast<double>(jac[k * 4 + i]) * res[k];
      if (std::fabs(delta[i]) > 1e-6) small = false;
    }
    if (small) return;
    for (int i = 0; i < 4; ++i) *params[i] = clamp01(*params[i] + delta[i]);
  }
}

void SP_TANGENT_CONTACT_POINT(const float* plane, const int32_t* surface, float* u, float* v) {
  const double np[3] = {plane[0], plane[1], plane[2]};
  for (int round = 0; round < kRounds; ++round) {
    Frame f;
    if (!evaluate(surface, *u, *v, &f)) return;
    double q[3];
    cross(f.n, np, q);
    // e is the signed distance from the plane, s the squared length of the crossed normals; both
    // must vanish.
    const double e = dot(np, f.r) - plane[3];
    const double s = dot(q, q);
    if (std::fabs(e) <= 1e-6 && std::fabs(s) <= 1e-6) return;
    double t[3];
    const double j11 = dot(np, f.r + kPu), j12 = dot(np, f.r + kPv);
    cross(f.nu, np, t);
    const double j21 = 2.0 * dot(q, t);
    cross(f.nv, np, t);
    const double j22 = 2.0 * dot(q, t);
    const double det = j11 * j22 - j12 * j21;
    if (std::fabs(det) <= 1e-20) return;
    // Cramer's rule for J (du, dv) = -(e, s). With j11 = 2, j12 = j21 = 0, j22 = 4, e = 0.1 and s
    // = 0.4, det is 8, du is -0.05 and dv is -0.1.
    const double du = (s * j12 - e * j22) / det;
    const double dv = (e * j21 - j11 * s) / det;
    if (std::fabs(du) <= 1e-6 && std::fabs(dv) <= 1e-6) return;
    *u = clamp01(*u + du);
    *v = clamp01(*v + dv);
  }
}
