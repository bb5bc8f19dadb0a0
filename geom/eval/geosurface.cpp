// Surface evaluation: dispatcher, analytic forms, trimmed surfaces and the
// single-precision front.
#include "geom/eval/geosurface.h"

#include "geom/eval/geobicubicldp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "geom/eval/evrec/evrecordeval.h"
#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurfgrid.h"
#include "geom/eval/geosurfmapped.h"
#include "geom/eval/geosurfmore.h"
#include "geom/eval/geosurfsweep.h"
#include "geom/eval/geotessurf.h"
#include "geom/eval/geotrimparent.h"
#include "geom/math/blobheader.h"
#include "geom/math/patchreorient.h"
#include "geom/eval/geosurfforms.h"

namespace {

// The word's bits are copied into a float rather than read through a cast pointer, which the
// aliasing rules of C++ forbid. Widening to double is exact.
double srfReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

// The 3-vector k of a 21-double array.
double* srfVec(double* a, int k) { return a + 3 * k; }

void srfSet(double* d, double x, double y, double z) { d[0] = x, d[1] = y, d[2] = z; }

// The three components are computed before the first is stored, so out may be the same array as a
// or b.
void srfCross(const double* a, const double* b, double* out) {
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  srfSet(out, x, y, z);
}

double srfDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Frame data: three reals each for X, Y and Z from word `first`.
void srfFrame(const int32_t* data, int first, double x[3], double y[3], double z[3]) {
  for (int c = 0; c < 3; ++c) {
    x[c] = srfReal(data, first + c);
    y[c] = srfReal(data, first + 3 + c);
    z[c] = srfReal(data, first + 6 + c);
  }
}

// Shared recovery of a degenerate normal from the full set of derivatives in
// work (vectors 2 to 6); sets work's normal and the status.
void srfRecoverNormal(double* w, double s, double t, float tol, int* status) {
  // Work layout used throughout: vector 0 is the point, 1 the normal, 2 and 3 the first
  // derivatives Ps and Pt, 4 Pss, 5 Ptt, 6 Pst.
  double* n = srfVec(w, 1);
  const double *ps = srfVec(w, 2), *pt = srfVec(w, 3), *pss = srfVec(w, 4), *ptt = srfVec(w, 5), *pst = srfVec(w, 6);
  srfCross(ps, pt, n);
  *status = 0;
  // The squared length is compared with tol, so at tol = 1e-10 a normal longer than 1e-5 is kept
  // as it is.
  if (srfDot(n, n) > tol) return;
  const float eps = 0.01f * tol;
  const double lps = srfDot(ps, ps), lpt = srfDot(pt, pt);
  bool interior = true;
  // Pt has collapsed while Ps has not, as where an edge s = 0 or s = 1 shrinks to a point. Near s
  // = 0, Pt is about s * Pst, so Ps x Pt points along Ps x Pst. Near s = 1, Pt is about -(1 - s) *
  // Pst, which reverses the order of the factors.
  if (lps >= eps && lpt < eps) {
    if (s <= 1e-6)
      srfCross(ps, pst, n), interior = false;
    else if (1.0 - s <= 1e-6)
      srfCross(pst, ps, n), interior = false;
  } else if (lps < eps) {
    // The same argument for a collapsed Ps at t = 0 or t = 1. This branch also takes the case
    // where both first derivatives are short.
    if (t <= 1e-6)
      srfCross(pst, pt, n), interior = false;
    else if (1.0 - t <= 1e-6)
      srfCross(pt, pst, n), interior = false;
  }
  // Reached away from a collapsed edge, or where Ps and Pt are long enough but parallel. The
  // normal is zero here, so its first-order change over a small step stands in for it: by the
  // product rule N_s = Pss x Pt + Ps x Pst and N_t = Pst x Pt + Ps x Ptt.
  if (interior) {
    // The step points to the far half of the unit range, so it stays inside: s = 0.2 steps by
    // +0.01, s = 0.7 by -0.01.
    const double ds = s < 0.5 ? 0.01 : -0.01, dt = t < 0.5 ? 0.01 : -0.01;
    double a[3], b[3], c[3], d[3];
    srfCross(pss, pt, a), srfCross(ps, pst, b), srfCross(pst, pt, c), srfCross(ps, ptt, d);
    for (int k = 0; k < 3; ++k) n[k] = ds * (a[k] + b[k]) + dt * (c[k] + d[k]);
  }
  // A substitute carries a direction but no meaningful length, so it is rescaled to 0.0001. If it
  // is also too short, status 2 leaves the choice of a normal to the caller.
  const double len2 = srfDot(n, n);
  if (len2 > tol) {
    const double f = 0.0001 / std::sqrt(len2);
    for (int k = 0; k < 3; ++k) n[k] *= f;
    return;
  }
  *status = 2;
}

// Orientation code -> (swap, gu, gv) and the mapping of (u, v) to (s, t).
void srfOrient(int code, double u, double v, double* s, double* t, bool* swap, double* gu, double* gv) {
  // gu and gv are the signs that the flips 1 - u and 1 - v bring into the derivatives. Code 3 at
  // (0.2, 0.9) gives s = v = 0.9 and t = 1 - u = 0.8, so gu = -1 and gv = 1. The code indexes the
  // table unchecked and must already be known to lie in 0 to 7.
  static const struct {
    bool swap;
    int su, sv;  // source of s and t: 0 u, 1 v, negative for 1 - value
    double gu, gv;
  } table[8] = {{false, 0, 1, 1, 1},     {true, 1, 0, 1, 1},     {false, 0, -2, 1, -1}, {true, 1, -1, -1, 1},
                {false, -1, -2, -1, -1}, {true, -2, -1, -1, -1}, {true, -2, 0, 1, -1},  {false, -1, 1, -1, 1}};
  const auto pick = [u, v](int src) {
    switch (src) {
      case 0:
        return u;
      case 1:
        return v;
      case -1:
        return 1.0 - u;
      default:
        return 1.0 - v;
    }
  };
  *s = pick(table[code].su);
  *t = pick(table[code].sv);
  *swap = table[code].swap;
  *gu = table[code].gu;
  *gv = table[code].gv;
}

}  // namespace

void SrfevlCallerParams(int code, float* u, float* v) {
  // The outputs start as the input pair, so where PatchOrientationUnmap writes nothing the pair
  // comes back unchanged.
  double du = *u, dv = *v;
  PatchOrientationUnmap(code, *u, *v, &du, &dv);
  *u = static_cast<float>(du);
  *v = static_cast<float>(dv);
}

namespace {

// A NaN fails both comparisons and passes through, which leaves it for the finiteness test in
// SrfevlDbl to reject.
double srfClamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// The parametric plane of form 1013.
void srfPlane(double s, double t, double* w) {
  // The second derivatives of a plane are zero and are not written, so the work array must arrive
  // cleared.
  srfSet(srfVec(w, 0), s, t, 0.0);
  srfSet(srfVec(w, 1), 0.0, 0.0, 1.0);
  srfSet(srfVec(w, 2), 1.0, 0.0, 0.0);
  srfSet(srfVec(w, 3), 0.0, 1.0, 0.0);
}

}  // namespace

// The cofactor matrix C of a linear map M satisfies (M a) x (M b) = C (a x b). The result
// therefore stays the cross product of the transformed first derivatives, in length and sign, also
// when M mirrors or scales unevenly. No inverse is needed, so a singular M causes no division by
// zero.
int SrfevlDblTransformNormal(const int32_t* matrix, double* normal) {
  double rows[3][3];
  // Rows are four words apart; the fourth word of a row is the translation, which must not act on
  // a normal.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rows[r][c] = srfReal(matrix, 4 * r + c);
  double out[3];
  for (int i = 0; i < 3; ++i) {
    double cof[3];
    // Row i of the cofactor matrix is the cross product of the other two rows in cyclic order. For
    // the scaling (2, 3, 4), row 2 is (0, 0, 6), so the normal (0, 0, 1) becomes (0, 0, 6).
    srfCross(rows[(i + 1) % 3], rows[(i + 2) % 3], cof);
    out[i] = srfDot(cof, normal);
  }
  // Stored after the loop, because each output component reads the whole input normal.
  srfSet(normal, out[0], out[1], out[2]);
  return 0;
}

// Vectors 2 to 6 must be set before the call, and s and t must be fractions of the domain, since
// collapsed edges are looked for at 0 and 1.
void SrfevlDblRecoverNormal(double* work, double s, double t, float tol, int* status) {
  srfRecoverNormal(work, s, t, tol, status);
}

// The surface is C(s) + t * D: the direction D is in data words 0 to 2 and a curve blob for C
// begins at word 3.
void SrfevlDblForm1006(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  double c[12] = {};
  int cst = 0;
  // The curve is evaluated first, so a failure returns before work is touched. c then holds the
  // point, C' and C'', three doubles each.
  CrvevlDbl(data + 3, s, 2, c, &cst);
  if (cst != 0) {
    *status = cst;
    return;
  }
  const double d[3] = {srfReal(data, 0), srfReal(data, 1), srfReal(data, 2)};
  for (int k = 0; k < 3; ++k) {
    // P is linear in t, so Ps is C' and Pss is C'' whatever t is. Ptt and Pst are zero and rely on
    // the cleared work array.
    work[k] = c[k] + t * d[k];
    work[6 + k] = c[3 + k];
    work[9 + k] = d[k];
    work[12 + k] = c[6 + k];
  }
  srfCross(srfVec(work, 2), srfVec(work, 3), srfVec(work, 1));
  *status = order >= 1 && srfDot(srfVec(work, 1), srfVec(work, 1)) <= 0.01 * tol ? 2 : 0;
}

namespace {

// Third derivatives Puuu, Puuv, Puvv, Pvvv (12 doubles) of a surface blob
// at (s, t) in [0, 1]: five-point differences of its second derivatives
// with step 2e-4, shifted inward at the edges of the parameter square.
// Returns false when an evaluation fails.
bool srfThirdDerivatives(const int32_t* blob, double s, double t, double* d3) {
  // Row c holds the first-derivative weights for a point sitting at sample c of the five; divided
  // by 12h they give the slope. Row 2 is the central formula, rows 0 and 4 the fully one-sided
  // ones.
  static constexpr double kWeights[5][5] = {
      {-25, 48, -36, 16, -3}, {-3, -10, 18, -6, 1}, {1, -8, 0, 8, -1}, {-1, 6, -18, 10, 3}, {3, -16, 36, -48, 25}};
  const double h = 2e-4;
  auto centre = [h](double x) {
    // c is how many samples lie before x. It moves off centre until the five fit in [0, 1]: x =
    // 0.0003 gives c = 1, with samples at 0.0001 to 0.0009, and x = 1 gives c = 4. Samples beyond
    // the square could be clamped by the evaluator and spoil the difference.
    int c = 2;
    while (c > 0 && x - c * h < 0.0) --c;
    while (c < 4 && x + (4 - c) * h > 1.0) ++c;
    return c;
  };
  std::fill(d3, d3 + 12, 0.0);
  for (int dir = 0; dir < 2; ++dir) {
    const int c = centre(dir == 0 ? s : t);
    for (int k = 0; k < 5; ++k) {
      const double off = (k - c) * h;
      double b[SGM_SURFACE_RESULT_DOUBLES] = {};
      int st = 0;
      SrfevlDbl(blob, dir == 0 ? s + off : s, dir == 0 ? t : t + off, 3, b, &st);
      // Status 2 is accepted, since it concerns the normal and the second derivatives used here
      // are still written.
      if (st == 1) return false;
      const double w = kWeights[c][k] / (12.0 * h);
      // u: Puuu from Puu, Puuv from Puv; v: Puvv from Puv, Pvvv from Pvv.
      const double* first = srfVec(b, dir == 0 ? 4 : 6);
      const double* second = srfVec(b, dir == 0 ? 6 : 5);
      for (int q = 0; q < 3; ++q) {
        // Direction 0 fills doubles 0 to 5 (Puuu, Puuv) and direction 1 fills 6 to 11 (Puvv,
        // Pvvv).
        d3[6 * dir + q] += w * first[q];
        d3[6 * dir + 3 + q] += w * second[q];
      }
    }
  }
  return true;
}

}  // namespace

void SrfevlDblForm1012(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  if (data[0] != 1) {
    *status = 1;
    return;
  }
  // data[1] counts words from 1, from the start of the form data to the base surface's blob.
  const int32_t* base = data + data[1] - 1;
  const double d = srfReal(data, 2);
  // The base is evaluated inside its unit square, so parameters outside it give the offset of the
  // nearest edge point.
  const double bs = srfClamp01(s), bt = srfClamp01(t);
  double b[SGM_SURFACE_RESULT_DOUBLES] = {};
  int bst = 0;
  SrfevlDbl(base, bs, bt, 3, b, &bst);
  // A degenerate base normal (status 2) also fails here: it would come with a fixed substitute,
  // and offsetting along that would move the point in an arbitrary direction.
  if (bst != 0) {
    *status = 1;
    return;
  }
  const double* nb = srfVec(b, 1);
  // r is the length of N = Pu x Pv and divides everything below, hence the lower limit.
  const double r = std::sqrt(srfDot(nb, nb));
  if (r < 1e-8) {
    *status = 1;
    return;
  }
  const double *pu = srfVec(b, 2), *pv = srfVec(b, 3), *puu = srfVec(b, 4), *pvv = srfVec(b, 5), *puv = srfVec(b, 6);
  const double n[3] = {nb[0] / r, nb[1] / r, nb[2] / r};
  // N_u, N_v of N = Pu x Pv, and the unit normal's derivatives
  // n_a = (N_a - n (n . N_a)) / r.
  double Nu[3], Nv[3], x[3], y[3];
  // Product rule: N_u = Puu x Pv + Pu x Puv, and N_v follows in the same way.
  srfCross(puu, pv, x), srfCross(pu, puv, y);
  for (int k = 0; k < 3; ++k) Nu[k] = x[k] + y[k];
  srfCross(puv, pv, x), srfCross(pu, pvv, y);
  for (int k = 0; k < 3; ++k) Nv[k] = x[k] + y[k];
  // ru and rv are the derivatives of r, because r * r = N . N gives r_a = n . N_a.
  const double ru = srfDot(n, Nu), rv = srfDot(n, Nv);
  double nu[3], nv[3];
  for (int k = 0; k < 3; ++k) nu[k] = (Nu[k] - n[k] * ru) / r, nv[k] = (Nv[k] - n[k] * rv) / r;
  for (int k = 0; k < 3; ++k) {
    work[k] = b[k] + d * n[k];
    work[6 + k] = pu[k] + d * nu[k];
    work[9 + k] = pv[k] + d * nv[k];
  }
  // The offset's second derivatives need the base's third ones, which cost ten more base
  // evaluations, so lower orders skip this block.
  if (order >= 2) {
    // Second derivatives of the unit normal from the third derivatives of
    // the base: n_ab = (N_ab - n_b r_a - n (n_b . N_a + n . N_ab) - n_a r_b) / r.
    double d3[12];
    if (!srfThirdDerivatives(base, bs, bt, d3)) {
      *status = 1;
      return;
    }
    const double *puuu = d3, *puuv = d3 + 3, *puvv = d3 + 6, *pvvv = d3 + 9;
    double Nuu[3], Nvv[3], Nuv[3], z[3];
    srfCross(puuu, pv, x), srfCross(puu, puv, y), srfCross(pu, puuv, z);
    for (int k = 0; k < 3; ++k) Nuu[k] = x[k] + 2.0 * y[k] + z[k];
    srfCross(puvv, pv, x), srfCross(puv, pvv, y), srfCross(pu, pvvv, z);
    for (int k = 0; k < 3; ++k) Nvv[k] = x[k] + 2.0 * y[k] + z[k];
    srfCross(puuv, pv, x), srfCross(puu, pvv, y), srfCross(pu, puvv, z);
    for (int k = 0; k < 3; ++k) Nuv[k] = x[k] + y[k] + z[k];
    // One formula serves all three cases. For uu and vv the a and b arguments are the same; for
    // uv, a is u and b is v.
    auto second = [&](const double* Nab, const double* Na, const double* na, double ra, const double* nbv, double rb,
                      double* out) {
      const double rab = srfDot(nbv, Na) + srfDot(n, Nab);
      for (int k = 0; k < 3; ++k) out[k] = (Nab[k] - nbv[k] * ra - n[k] * rab - na[k] * rb) / r;
    };
    double nuu[3], nvv[3], nuv[3];
    second(Nuu, Nu, nu, ru, nu, ru, nuu);
    second(Nvv, Nv, nv, rv, nv, rv, nvv);
    second(Nuv, Nu, nu, ru, nv, rv, nuv);
    for (int k = 0; k < 3; ++k) {
      work[12 + k] = puu[k] + d * nuu[k];
      work[15 + k] = pvv[k] + d * nvv[k];
      work[18 + k] = puv[k] + d * nuv[k];
    }
  }
  // The normal is formed from the offset's own derivatives, not copied from the base, because
  // offsetting can collapse or turn the surface. A cylinder of radius 3 with outward normal and d
  // = -3 shrinks to its axis: Pu becomes zero and the status 2.
  srfCross(srfVec(work, 2), srfVec(work, 3), srfVec(work, 1));
  *status = srfDot(srfVec(work, 1), srfVec(work, 1)) < tol ? 2 : 0;
}

void SrfevlDblForm1014(const int32_t* data, double s, double t, int, float tol, double* work, int* status) {
  // s is an angle in radians and t the height. Vector 1 below is Ps x Pt written out, so its
  // length is the radius.
  const double r = srfReal(data, 0), c = std::cos(s), sn = std::sin(s);
  srfSet(srfVec(work, 0), r * c, r * sn, t);
  srfSet(srfVec(work, 1), r * c, r * sn, 0.0);
  srfSet(srfVec(work, 2), -r * sn, r * c, 0.0);
  srfSet(srfVec(work, 3), 0.0, 0.0, 1.0);
  if (srfDot(srfVec(work, 1), srfVec(work, 1)) <= tol) {
    *status = 2;
    return;
  }
  srfSet(srfVec(work, 4), -r * c, -r * sn, 0.0);
  *status = 0;
}

void SrfevlDblForm1015(const int32_t* data, double s, double t, int, double* work, int* status) {
  // A cone with its apex at the origin and radius k * t at height t. Multiplying out Ps x Pt gives
  // (k t cos s, k t sin s, -k * k * t), the normal used away from the apex.
  const double k = srfReal(data, 0), c = std::cos(s), sn = std::sin(s);
  srfSet(srfVec(work, 0), k * t * c, k * t * sn, t);
  srfSet(srfVec(work, 2), -k * t * sn, k * t * c, 0.0);
  srfSet(srfVec(work, 3), k * c, k * sn, 1.0);
  srfSet(srfVec(work, 4), -k * t * c, -k * t * sn, 0.0);
  srfSet(srfVec(work, 6), -k * sn, k * c, 0.0);
  // At the apex Ps vanishes and so does the cross product. The substitute has length 0.0001, as f
  // is divided by the length sqrt(2) of (cos s, sin s, -1), and the status stays 0.
  if (t == 0.0) {
    const double f = 0.0001 / std::sqrt(2.0);
    srfSet(srfVec(work, 1), f * c, f * sn, -f);
  } else {
    srfSet(srfVec(work, 1), k * t * c, k * t * sn, -k * k * t);
  }
  *status = 0;
}

void SrfevlDblForm1016(const int32_t* data, double s, double t, int, float tol, double* work, int* status) {
  const double big = srfReal(data, 0), r = srfReal(data, 1);
  const double s0 = srfReal(data, 2), s1 = srfReal(data, 3), t0 = srfReal(data, 4), t1 = srfReal(data, 5);
  // Here s and t are fractions of the angle ranges, not angles. The derivatives carry the factors
  // ds and dt: a range of 0 to pi at s = 0.5 gives th = pi / 2 and multiplies Ps by pi.
  const double ds = s1 - s0, dt = t1 - t0, th = s0 + ds * s, ph = t0 + dt * t;
  const double ct = std::cos(th), st = std::sin(th), cp = std::cos(ph), sp = std::sin(ph);
  // rho is the distance from the axis. Where it reaches zero Ps vanishes, and the shared recovery,
  // which expects s and t in the unit square, looks for a substitute.
  const double rho = r * cp + big;
  srfSet(srfVec(work, 0), rho * ct, rho * st, r * sp);
  srfSet(srfVec(work, 2), -rho * st * ds, rho * ct * ds, 0.0);
  srfSet(srfVec(work, 3), -r * sp * ct * dt, -r * sp * st * dt, r * cp * dt);
  srfSet(srfVec(work, 4), -rho * ct * ds * ds, -rho * st * ds * ds, 0.0);
  srfSet(srfVec(work, 5), -r * cp * ct * dt * dt, -r * cp * st * dt * dt, -r * sp * dt * dt);
  srfSet(srfVec(work, 6), r * sp * st * ds * dt, -r * sp * ct * ds * dt, 0.0);
  srfRecoverNormal(work, s, t, tol, status);
}

void SrfevlDblForm1032(const int32_t* data, double s, double t, int, float tol, double* work, int* status) {
  // s is the longitude and t the latitude, both in radians.
  const double r = srfReal(data, 0), cs = std::cos(s), ss = std::sin(s), ct = std::cos(t), st = std::sin(t);
  srfSet(srfVec(work, 0), r * ct * cs, r * ct * ss, r * st);
  srfSet(srfVec(work, 2), -r * ct * ss, r * ct * cs, 0.0);
  srfSet(srfVec(work, 3), -r * st * cs, -r * st * ss, r * ct);
  srfSet(srfVec(work, 4), -r * ct * cs, -r * ct * ss, 0.0);
  srfSet(srfVec(work, 5), -r * ct * cs, -r * ct * ss, -r * st);
  srfSet(srfVec(work, 6), r * st * ss, -r * st * cs, 0.0);
  srfCross(srfVec(work, 2), srfVec(work, 3), srfVec(work, 1));
  // At the poles cos t is zero, so Ps and the cross product vanish. The outward axis direction is
  // used instead and the status stays 0.
  if (srfDot(srfVec(work, 1), srfVec(work, 1)) <= tol) srfSet(srfVec(work, 1), 0.0, 0.0, t >= 0.0 ? 1.0 : -1.0);
  *status = 0;
}

void SrfevlDblForm1038(const int32_t* data, double s, double t, int, float tol, double* work, int* status) {
  const double a = srfReal(data, 0), b = srfReal(data, 1), c = srfReal(data, 2);
  const double cs = std::cos(s), ss = std::sin(s), ct = std::cos(t), st = std::sin(t);
  srfSet(srfVec(work, 0), a * ct * cs, b * ct * ss, c * st);
  srfSet(srfVec(work, 2), -a * ct * ss, b * ct * cs, 0.0);
  srfSet(srfVec(work, 3), -a * st * cs, -b * st * ss, c * ct);
  srfSet(srfVec(work, 4), -a * ct * cs, -b * ct * ss, 0.0);
  srfSet(srfVec(work, 5), -a * ct * cs, -b * ct * ss, -c * st);
  srfSet(srfVec(work, 6), a * st * ss, -b * st * cs, 0.0);
  srfCross(srfVec(work, 2), srfVec(work, 3), srfVec(work, 1));
  if (srfDot(srfVec(work, 1), srfVec(work, 1)) <= tol) {
    // The z component of Ps x Pt is a * b * cos t * sin t. Dropping the vanishing cos t leaves
    // plus or minus a * b at the poles: with a = 2 and b = 3, 6 at the top and -6 at the bottom.
    const float ab = static_cast<float>(a) * static_cast<float>(b);
    srfSet(srfVec(work, 1), 0.0, 0.0, t >= 0.0 ? ab : -ab);
  }
  *status = 0;
}

void SrfevlDblForm1039(const int32_t* data, double s, double t, int, float tol, double* work, int* status) {
  const double k = srfReal(data, 0), r0 = srfReal(data, 1);
  const double o[3] = {srfReal(data, 2), srfReal(data, 3), srfReal(data, 4)};
  double x[3], y[3], z[3];
  srfFrame(data, 5, x, y, z);
  // rad is the radius at height t along Z, with r0 at t = 0. It reaches zero at the apex, t = -r0
  // / k: for r0 = 2 and k = 0.5 at t = -4.
  const double cs = std::cos(s), ss = std::sin(s), rad = r0 + k * t;
  for (int c = 0; c < 3; ++c) {
    // tangent is the derivative of radial by s, and that of tangent is -radial, so every
    // derivative below combines these two and Z. The frame vectors are used as stored, without
    // normalising.
    const double radial = x[c] * cs + y[c] * ss, tangent = -x[c] * ss + y[c] * cs;
    work[c] = o[c] + rad * radial + t * z[c];
    work[6 + c] = rad * tangent;
    work[9 + c] = k * radial + z[c];
    work[12 + c] = -rad * radial;
    work[15 + c] = 0.0;
    work[18 + c] = k * tangent;
  }
  srfCross(srfVec(work, 2), srfVec(work, 3), srfVec(work, 1));
  if (srfDot(srfVec(work, 1), srfVec(work, 1)) <= tol) {
    const double f = 0.0001 / std::sqrt(2.0);
    srfSet(srfVec(work, 1), f * cs, f * ss, -f);
  }
  *status = 0;
}

void SrfevlDblForm1040(const int32_t* data, double s, double t, int, float tol, double* work, int* status) {
  const double r = srfReal(data, 0);
  const double o[3] = {srfReal(data, 1), srfReal(data, 2), srfReal(data, 3)};
  double x[3], y[3], z[3];
  srfFrame(data, 4, x, y, z);
  const double cs = std::cos(s), ss = std::sin(s), ct = std::cos(t), st = std::sin(t);
  for (int c = 0; c < 3; ++c) {
    // Same parameters as form 1032, longitude s and latitude t, but measured in the stored frame
    // about the centre o.
    const double radial = x[c] * cs + y[c] * ss, tangent = -x[c] * ss + y[c] * cs;
    work[c] = o[c] + r * ct * radial + r * st * z[c];
    work[6 + c] = r * ct * tangent;
    work[9 + c] = -r * st * radial + r * ct * z[c];
    work[12 + c] = -r * ct * radial;
    work[15 + c] = -r * ct * radial - r * st * z[c];
    work[18 + c] = -r * st * tangent;
  }
  srfCross(srfVec(work, 2), srfVec(work, 3), srfVec(work, 1));
  if (srfDot(srfVec(work, 1), srfVec(work, 1)) <= tol) srfSet(srfVec(work, 1), 0.0, 0.0, t >= 0.0 ? 0.002 : -0.002);
  *status = 0;
}

void SrfevlDblForm1041(const int32_t* data, double s, double t, int, float tol, double* work, int* status) {
  const double big = srfReal(data, 0), r = srfReal(data, 1);
  const double o[3] = {srfReal(data, 2), srfReal(data, 3), srfReal(data, 4)};
  double x[3], y[3], z[3];
  srfFrame(data, 5, x, y, z);
  const double cs = std::cos(s), ss = std::sin(s), ct = std::cos(t), st = std::sin(t);
  // Here s runs round the tube and t round the axis, the other way about from form 1016.
  const double rho = r * cs + big;
  for (int c = 0; c < 3; ++c) {
    // t turns from X toward -Y, and majorT is the derivative of major by t. With s and t
    // exchanged, this reversal keeps Ps x Pt pointing out of the tube for a right-handed frame.
    const double major = x[c] * ct - y[c] * st, majorT = -x[c] * st - y[c] * ct;
    work[c] = o[c] + rho * major + r * ss * z[c];
    work[6 + c] = -r * ss * major + r * cs * z[c];
    work[9 + c] = rho * majorT;
    work[12 + c] = -r * cs * major - r * ss * z[c];
    work[15 + c] = -rho * major;
    work[18 + c] = -r * ss * majorT;
  }
  srfCross(srfVec(work, 2), srfVec(work, 3), srfVec(work, 1));
  if (srfDot(srfVec(work, 1), srfVec(work, 1)) <= tol) {
    const double f = 0.0001 / std::sqrt(2.0);
    srfSet(srfVec(work, 1), f * ct, f * st, -f);
  }
  *status = 0;
}

bool SgmTrimmedParentFits(const int32_t* blob) {
  // The sums are taken in 64 bits, so extreme header words cannot overflow them. start is the form
  // data's index from 0, and start + 6 covers the six data words that SrfevlDblForm1002 reads.
  const long long length = blob[1], start = static_cast<long long>(blob[5]) - 1;
  if (length < GEOM_SURFACE_BODY || start < GEOM_SURFACE_BODY - 1 || start + 6 > length) return false;
  // The parent lies at data word data[1] - 1 (from 1), with at least its header, inside the blob.
  const long long at = start + static_cast<long long>(blob[start + 1]) - 1;
  // The parent must begin after the start of the trimmed data, so a blob cannot name itself or an
  // earlier word as its parent. With start = 27 and an offset word of 7, at is 33, just past the
  // six data words. The parent's length word is read after this test.
  if (at <= start || at + GEOM_SURFACE_BODY > length) return false;
  const long long parentLength = blob[at + 1];
  return parentLength >= GEOM_SURFACE_BODY && at + parentLength <= length;
}

void SrfevlDblForm1002(const int32_t* data, double s, double t, int order, int, int, double* work, int* status) {
  const int32_t* base = data + data[1] - 1;
  const double sa = srfReal(data, 2), sb = srfReal(data, 3), ta = srfReal(data, 4), tb = srfReal(data, 5);
  const double du = sb - sa, dv = tb - ta;
  // The unit square is mapped onto the box sa to sb by ta to tb in the base's unit parameters.
  double bs = sa + du * s, bt = ta + dv * t;
  // On a closed base the box may run across the seam, and one period is added or removed. With sa
  // = 0.8, sb = 1.3 and s = 0.6, bs is 1.1 and becomes 0.1. A value of exactly 1 is kept.
  if (base[22] == 1) {
    if (bs > 1.0) bs -= 1.0;
    if (bs < 0.0) bs += 1.0;
  }
  if (base[23] == 1) {
    if (bt > 1.0) bt -= 1.0;
    if (bt < 0.0) bt += 1.0;
  }
  double b[SGM_SURFACE_RESULT_DOUBLES] = {};
  // Going through the dispatcher applies the base's own orientation, ranges and placement, and a
  // base that is itself trimmed is followed by recursion.
  SrfevlDbl(base, bs, bt, order, b, status);
  if (*status == 1) return;
  // Chain-rule factors in the order of the work vectors. A box stored with one range reversed
  // makes du * dv negative and so turns the normal.
  const double scale[7] = {1.0, du * dv, du, dv, du * du, dv * dv, du * dv};
  for (int k = 0; k < 7; ++k)
    for (int c = 0; c < 3; ++c) work[3 * k + c] = b[3 * k + c] * scale[k];
}

namespace {

using SrfPair = double __attribute__((vector_size(16)));

void srfClearWork(double* w) {
  static_assert((SGM_SURFACE_RESULT_DOUBLES + 1) % 2 == 0, "the work array is cleared by pairs");
  SrfPair zero = {0.0, 0.0};
  // The pair is hidden from the optimiser, which would otherwise merge the
  // stores back into one string store.
#if defined(__x86_64__) || defined(__i386__)
  asm("" : "+x"(zero));
#endif
  // w must hold one double more than a result, because the clearing goes in pairs. Several
  // evaluators leave zero derivatives unwritten and depend on this.
  for (int i = 0; i < SGM_SURFACE_RESULT_DOUBLES + 1; i += 2) std::memcpy(w + i, &zero, sizeof zero);
}

}  // namespace

// The caller's (u, v) becomes unit parameters (s, t) by the orientation code, then the form's own
// S and T by the stored ranges. The form evaluator fills w with derivatives by S and T, and these
// are brought back to u and v by the chain rule and then placed. Orientation, ranges, placement
// and area come from blob itself, while form and data come from base, the surface its references
// lead to.
void SrfevlDbl(const int32_t* blob, double u, double v, int order, double* result, int* status) {
  int st = 0;
  // Cleared by pairs of doubles: a cleared array of this size otherwise
  // becomes a string store whose start-up costs more than the evaluation
  // of an analytic form.
  double w[SGM_SURFACE_RESULT_DOUBLES + 1];
  srfClearWork(w);
  // The header is read below: a blob whose counts reach past its length is bad data.
  if (!SgmSurfaceFormDataFitsForEvaluation(blob)) {
    *status = 1;
    return;
  }
  const int32_t form = blob[0], code = blob[4];
  if (form < SGM_SURFACE_FORM_FIRST || form > SGM_SURFACE_FORM_LAST || code < 0 || code > 7) {
    *status = 1;
    return;
  }
  double s, t, gu, gv;
  bool swap;
  srfOrient(code, u, v, &s, &t, &swap, &gu, &gv);
  // Clamping applies when extrapolation is off, and then to open directions: u = 1.2 becomes 1 on
  // an open one and stays 1.2 on a closed one.
  if (blob[24] == 0) {
    if (blob[22] == 0) s = srfClamp01(s);
    if (blob[23] == 0) t = srfClamp01(t);
  }
  const double a0 = srfReal(blob, 18), a1 = srfReal(blob, 19), b0 = srfReal(blob, 20), b1 = srfReal(blob, 21);
  // Parameters or ranges that are not finite give no point.
  if (!std::isfinite(s) || !std::isfinite(t) || !std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(b0) ||
      !std::isfinite(b1)) {
    *status = 1;
    return;
  }
  const double S = a0 + s * (a1 - a0), T = b0 + t * (b1 - b0);
  // su and sv are the range lengths met along u and v. Under a swap u drives T, so su is taken
  // from the second range.
  const double su = swap ? b1 - b0 : a1 - a0, sv = swap ? a1 - a0 : b1 - b0;
  const int flag1 = swap ? blob[23] : blob[22], flag2 = swap ? blob[22] : blob[23];
  const double area = srfReal(blob, 26);
  // The tolerance grows with the cached area, so an area of 4 gives 4e-10. A negative or NaN area
  // falls back to 1e-10.
  const float tol = area >= 0.0 ? static_cast<float>(area * 1e-10) : 1e-10f;
  const int32_t* base = blob;
  // A base whose counts reach past its length is bad data.
  if (GeomEvalBaseSurface(blob, &base) != 0 || !SgmSurfaceFormDataFitsForEvaluation(base)) {
    *status = 1;
    return;
  }
  // The header length counts from 1, so a value of 28 puts the form data at word 27.
  const int32_t* data = base + base[5] - 1;
  switch (base[0]) {
    case SGM_SURFACE_FORM_BSPLINE:
      SrfevlDblForm1001(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_BEZIER_NET:
      SrfevlDblForm1007(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_POWER_SPLINE:
      SrfevlDblForm1022(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_PATCH_NETWORK:
      // Kind 5 goes to the bicubic grid evaluator, which takes the whole base blob rather than its
      // form data.
      if (data[0] == 5)
        SrfevlDblBicubicGrid(base, S, T, order, w, &st);
      else
        SrfevlDblForm1003(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_REVOLUTION:
      SrfevlDblForm1004(data, S, T, order, blob[24], tol, w, &st);
      break;
    case SGM_SURFACE_FORM_RULED:
      SrfevlDblForm1005(data, S, T, order, blob[24], tol, w, &st);
      break;
    case SGM_SURFACE_FORM_BEZIER_PATCH:
      SrfevlDblForm1009(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_COONS:
      SrfevlDblForm1011(data, S, T, order, w, &st);
      break;
    case SGM_SURFACE_FORM_TRIMMED:
      SrfevlDblForm1002(data, S, T, order, flag1, flag2, w, &st);
      break;
    case SGM_SURFACE_FORM_MAPPED:
    case SGM_SURFACE_FORM_OVER_PARAMETRISED:
      SrfevlDblForm1008(data, S, T, order, flag1, flag2, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_TABULATED:
      SrfevlDblForm1006(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_OFFSET:
      SrfevlDblForm1012(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_PLANE:
      srfPlane(S, T, w);
      break;
    case SGM_SURFACE_FORM_CYLINDER:
      SrfevlDblForm1014(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_CONE:
      SrfevlDblForm1015(data, S, T, order, w, &st);
      break;
    case SGM_SURFACE_FORM_TORUS:
      SrfevlDblForm1016(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_POWER_GRID:
      // The number of words from the form data to the blob's end goes along, since the check above
      // does not cover the cell entries: length 1000 with header 28 leaves 973.
      SrfevlDblForm1020InWords(data, static_cast<long long>(base[1]) - (base[5] - 1), S, T, order, blob[24], tol, w,
                               &st);
      break;
    case SGM_SURFACE_FORM_TWO_RAIL_SWEEP:
      SrfevlDblForm1027(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_RECORD:
      SrfevlDblForm1029(data, S, T, order, w, &st);
      break;
    case SGM_SURFACE_FORM_VISION:
      break;
    case SGM_SURFACE_FORM_SPHERE:
      SrfevlDblForm1032(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_ELLIPSOID:
      SrfevlDblForm1038(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_FRAME_CONE:
      SrfevlDblForm1039(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_FRAME_SPHERE:
      SrfevlDblForm1040(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_FRAME_TORUS:
      SrfevlDblForm1041(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_TESSELLATED:
      SrfevlDblForm1036(data, S, T, order, tol, w, &st);
      break;
    case SGM_SURFACE_FORM_TESSELLATED_V2:
      SrfevlDblForm1042(data, S, T, order, tol, w, &st);
      break;
    default:
      if (!SrfevlDblMoreForms(base, S, T, order, tol, w, &st)) st = 1;
  }
  // Status 2 goes on, because the point and derivatives are still valid.
  if (st == 1) {
    *status = 1;
    return;
  }
  // Vectors above the requested order are left untouched in result.
  const int n = order <= 0 ? 0 : (order >= 3 ? 3 : order);
  srfSet(result, w[0], w[1], w[2]);
  if (n >= 1) {
    // Pu x Pv equals the form's own normal times the four chain factors. A swap exchanges the two
    // factors of the cross product, hence the extra -1.
    const double fn = su * sv * gu * gv * (swap ? -1.0 : 1.0);
    if (st == 0)
      for (int c = 0; c < 3; ++c) result[3 + c] = w[3 + c] * fn;
    const double *du = srfVec(w, swap ? 3 : 2), *dv = srfVec(w, swap ? 2 : 3);
    for (int c = 0; c < 3; ++c) result[6 + c] = du[c] * su * gu, result[9 + c] = dv[c] * sv * gv;
  }
  if (n >= 2) {
    const double *duu = srfVec(w, swap ? 5 : 4), *dvv = srfVec(w, swap ? 4 : 5);
    // The flip signs drop out, as gu * gu is 1. The mixed derivative below keeps both signs, but
    // is the same vector with or without a swap.
    for (int c = 0; c < 3; ++c) result[12 + c] = duu[c] * su * su, result[15 + c] = dvv[c] * sv * sv;
  }
  if (n >= 3)
    for (int c = 0; c < 3; ++c) result[18 + c] = w[18 + c] * su * sv * gu * gv;
  // Set after the scaling, and skipped by the placement below, so a degenerate normal is reported
  // as exactly this vector.
  if (st == 2 && n >= 1) srfSet(result + 3, 0.0, 0.0, 0.001);
  if (blob[3] != 0) {
    // The vectors written for orders 0 to 3: the point; the normal and two first derivatives; two
    // pure second derivatives; the mixed one.
    const int k = n == 0 ? 1 : (n == 1 ? 4 : (n == 2 ? 6 : 7));
    for (int vec = 0; vec < k; ++vec) {
      double* x = srfVec(result, vec);
      if (vec == 1) {
        if (st == 0) SrfevlDblTransformNormal(blob + 6, x);
        continue;
      }
      double y[3];
      for (int row = 0; row < 3; ++row) {
        const int wd = 6 + 4 * row;
        y[row] = srfReal(blob, wd) * x[0] + srfReal(blob, wd + 1) * x[1] + srfReal(blob, wd + 2) * x[2];
        // The translation moves the point but not derivatives. For row 1 the matrix words are 10
        // to 12 and the translation is word 13.
        if (vec == 0) y[row] += srfReal(blob, wd + 3);
      }
      srfSet(x, y[0], y[1], y[2]);
    }
  }
  // Control points, ranges or placements that are not finite give no point.
  const int vectors = n == 0 ? 1 : (n == 1 ? 4 : (n == 2 ? 6 : 7));
  for (int i = 0; i < 3 * vectors; ++i)
    if (!std::isfinite(result[i])) {
      *status = 1;
      return;
    }
  // A degenerate normal means nothing to a caller who asked for the point alone.
  if (n == 0 && st == 2) st = 0;
  // Range factors or a flattening placement can shorten a normal that was fine in the form's own
  // parameters. Such a normal is reported as degenerate but keeps its value.
  if (n >= 1 && st == 0 && srfDot(result + 3, result + 3) < static_cast<double>(tol) * tol) st = 2;
  *status = st;
}

void SgmSurfaceEvaluate(const int32_t* blob, float u, float v, int order, float* result, int* status) {
  double work[SGM_SURFACE_RESULT_DOUBLES] = {};
  SrfevlDbl(blob, u, v, order, work, status);
  if (*status == 1) return;
  // The loop below uses a negated <=, so NaN is caught together with values such as 1e39 that fit
  // a double but not a float.
  const int vectors = order <= 0 ? 1 : (order == 1 ? 4 : (order == 2 ? 6 : 7));
  // Values that are not finite in single precision give no point.
  for (int i = 0; i < 3 * vectors; ++i)
    if (!(std::fabs(work[i]) <= std::numeric_limits<float>::max())) {
      *status = 1;
      return;
    }
  // Copying starts after the whole set has passed the check, so result is either filled for the
  // order or left as it was.
  for (int i = 0; i < 3 * vectors; ++i) result[i] = static_cast<float>(work[i]);
}

int SGM_SURFACE_EVALUATE(const int32_t* blob, const float* u, const float* v, const int* order, float* result,
                         int* status) {
  SgmSurfaceEvaluate(blob, *u, *v, *order, result, status);
  return 0;
}

int SRFEVL_DBL(const int32_t* blob, const double* u, const double* v, const int* order, double* result, int* status) {
  SrfevlDbl(blob, *u, *v, *order, result, status);
  return 0;
}

int SgmBlobIsTrimmed(const int32_t* blob) {
  const int32_t* base = nullptr;
  // A reference that cannot be followed counts as not trimmed, so 0 does not show that the blob
  // can be evaluated.
  if (GeomEvalBaseSurface(blob, &base) != 0) return 0;
  const int32_t form = base[0];
  return form == SGM_SURFACE_FORM_TRIMMED || form == SGM_SURFACE_FORM_CAD_FACE ||
                 form == SGM_SURFACE_FORM_COMPOSITE_TRIM
             ? 1
             : 0;
}
