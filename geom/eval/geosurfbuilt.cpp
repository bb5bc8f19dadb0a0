// Surfaces built from nested curves, a base surface or a solid: fillet,
// fence, surface on a solid and extruded surface.
#include <cmath>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geobasis.h"
#include "geom/eval/geocubicseg.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmore.h"
#include "geom/eval/geosurfutil.h"

namespace {

using sgmsrf::cross;
using sgmsrf::dot;
using sgmsrf::real;
using sgmsrf::set;

// One function pointer for the whole program, null until it is set. Returning a reference lets the
// setter and the surface on a solid share the same variable.
GeomEvalSolidByIdFn& solidById() {
  static GeomEvalSolidByIdFn fn = nullptr;
  return fn;
}

// out = a x + b y (3-vectors).
void comb(double a, const double* x, double b, const double* y, double* out) {
  // Works component by component, so out may be the same array as x or y.
  for (int c = 0; c < 3; ++c) out[c] = a * x[c] + b * y[c];
}

}  // namespace

// Must be called before a surface that names its solid by id is evaluated; without it, or after
// setting null, such a surface gives status 1.
void GeomEvalSetSolidById(GeomEvalSolidByIdFn fn) { solidById() = fn; }

// The point is A + cos(s) R + sin(s) (D x R) with R = B - A, so s is an angle in radians. It runs
// from curve B at s = 0 to A + D x R at a quarter turn. The results stand as 3-vectors: point at
// 0, normal 3, S 6, T 9, SS 12, TT 15, ST 18.
void SrfevlDblForm1017(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  const int n = order < 0 ? 0 : (order > 2 ? 2 : order);
  double A[12] = {}, B[12] = {}, D[12] = {};
  const int32_t* curve = data;
  double* out[3] = {A, B, D};
  // The three curves are stored one after another, and word 1 of each is its length, which leads
  // to the next.
  for (double* r : out) {
    int st = 0;
    CrvevlDbl(curve, t, n, r, &st);
    if (st != 0) {
      *status = 1;
      return;
    }
    curve += curve[1];
  }
  // R and its T derivatives; D x R and its T derivatives.
  double R[9], X[9];
  for (int k = 0; k < 3; ++k) comb(1.0, B + 3 * k, -1.0, A + 3 * k, R + 3 * k);
  double a[3], b[3];
  cross(D, R, X);
  // Product rule: the first derivative of D x R is D' x R + D x R'.
  cross(D + 3, R, a), cross(D, R + 3, b);
  comb(1.0, a, 1.0, b, X + 3);
  double c3[3];
  cross(D + 6, R, a), cross(D + 3, R + 3, b), cross(D, R + 6, c3);
  // The second derivative is D'' x R + 2 D' x R' + D x R'', hence the factor 2 on the middle term.
  for (int c = 0; c < 3; ++c) X[6 + c] = a[c] + 2.0 * b[c] + c3[c];
  const double cs = std::cos(s), sn = std::sin(s);
  for (int c = 0; c < 3; ++c) {
    work[c] = A[c] + cs * R[c] + sn * X[c];
    work[6 + c] = -sn * R[c] + cs * X[c];
    work[9 + c] = A[3 + c] + cs * R[3 + c] + sn * X[3 + c];
    work[12 + c] = -cs * R[c] - sn * X[c];
    work[15 + c] = A[6 + c] + cs * R[6 + c] + sn * X[6 + c];
    work[18 + c] = -sn * R[3 + c] + cs * X[3 + c];
  }
  *status = 0;
  if (order < 1) return;
  double* N = work + 3;
  const double *PT = work + 9, *PST = work + 18;
  // Where the radius vanishes so does the S derivative, and the usual cross product with it. Near
  // t = 0 that derivative grows like t times PST, so PST takes its place; near t = 1 it shrinks
  // like -(1 - t) times PST, so the factors are swapped to keep the normal's side. Between the
  // ends no such limit is taken.
  if (dot(R, R) <= tol) {
    if (t <= 1e-6) {
      cross(PST, PT, N);
    } else if (1.0 - t <= 1e-6) {
      cross(PT, PST, N);
    } else {
      *status = 2;
      return;
    }
  } else {
    cross(work + 6, PT, N);
  }
  // Status 2 concerns the normal; the point and the derivatives are written by then.
  if (dot(N, N) <= tol) *status = 2;
}

// Offsets a path on a base surface along its unit normal by a width that varies with t. c is the
// path's point in the base's parameters, c1 and c2 its S derivatives. Kinds 1 to 4 take the sides
// u = 0, v = 1, u = 1 and v = 0; kind 5 takes a stored loop.
void SrfevlDblForm1023(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  const int kind = data[0];
  const double w1 = real(data, 1), w2 = real(data, 2);
  double c[2] = {}, c1[2] = {}, c2[2] = {};
  const int32_t* base = data + 3;
  switch (kind) {
    case 1:
      c[0] = 0.0, c[1] = s, c1[1] = 1.0;
      break;
    case 2:
      c[0] = s, c[1] = 1.0, c1[0] = 1.0;
      break;
    case 3:
      c[0] = 1.0, c[1] = s, c1[1] = 1.0;
      break;
    case 4:
      c[0] = s, c[1] = 0.0, c1[0] = 1.0;
      break;
    case 5: {
      // For a loop the base lies behind the loop data, at a position counted from 1, not directly
      // after the three leading words.
      base = data + data[3] - 1;
      const int m = data[4];
      const int nb = m + 1;
      if (m < 1) {
        *status = 1;
        return;
      }
      const int32_t* breaks = data + 5;
      const float sf = static_cast<float>(s);
      // The span number counts from 1, so span i lies between breaks i - 1 and i, and its 12-word
      // record is number i - 1 after the breaks.
      const int i = FIND_SPAN(&nb, breaks, &sf);
      const double b0 = real(breaks, i - 1), len = real(breaks, i) - b0;
      if (!(std::fabs(len) > 1e-20)) {
        *status = 1;
        return;
      }
      // With breaks 0, 0.25, 1 and s = 0.4 the span is the second, its length 0.75 and the local
      // parameter 0.2.
      const double local = (s - b0) / len;
      const int two = 2;
      double seg[9] = {};
      TRIM_LOOP_SEGMENT_EVAL(reinterpret_cast<const float*>(breaks + nb + 12 * (i - 1)), &local, &two, seg);
      // The segment is differentiated by its local parameter, so the chain rule divides by the
      // span length once for c1 and twice for c2.
      for (int k = 0; k < 2; ++k) c[k] = seg[k], c1[k] = seg[3 + k] / len, c2[k] = seg[6 + k] / (len * len);
      break;
    }
    default:
      *status = 1;
      return;
  }
  double b[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  // The base's second derivatives are needed at every order, because the S derivative contains the
  // derivative of the normal. Status 2 is let through, as the normal is formed again here.
  SrfevlDbl(base, c[0], c[1], 3, b, &st);
  if (st == 1) {
    *status = 1;
    return;
  }
  const double *Bu = b + 6, *Bv = b + 9, *Buu = b + 12, *Bvv = b + 15, *Buv = b + 18;
  double Nb[3];
  cross(Bu, Bv, Nb);
  const double r = std::sqrt(dot(Nb, Nb));
  // Linear from w1 at t = 0 to w2 at t = 1: widths -1 and 3 give 0 at t = 0.25.
  const double w = w1 + (w2 - w1) * t;
  if (!(r > 0.0)) {
    set(work, b[0], b[1], b[2]);
    *status = 2;
    return;
  }
  const double n[3] = {Nb[0] / r, Nb[1] / r, Nb[2] / r};
  // Derivative of the base normal along the side, and of the unit normal.
  double Nu[3], Nv[3], x[3], y[3];
  cross(Buu, Bv, x), cross(Bu, Buv, y);
  comb(1.0, x, 1.0, y, Nu);
  cross(Buv, Bv, x), cross(Bu, Bvv, y);
  comb(1.0, x, 1.0, y, Nv);
  double NS[3], nS[3];
  comb(c1[0], Nu, c1[1], Nv, NS);
  const double rs = dot(n, NS);
  // The derivative of a unit vector is the derivative of the raw one, less its part along n,
  // divided by the raw length.
  for (int k = 0; k < 3; ++k) nS[k] = (NS[k] - n[k] * rs) / r;
  for (int k = 0; k < 3; ++k) {
    work[k] = b[k] + w * n[k];
    work[6 + k] = c1[0] * Bu[k] + c1[1] * Bv[k] + w * nS[k];
    work[9 + k] = (w2 - w1) * n[k];
    work[12 + k] =
        c1[0] * c1[0] * Buu[k] + 2.0 * c1[0] * c1[1] * Buv[k] + c1[1] * c1[1] * Bvv[k] + c2[0] * Bu[k] + c2[1] * Bv[k];
    // The surface is straight in t, so this second derivative is exactly zero.
    work[15 + k] = 0.0;
    work[18 + k] = (w2 - w1) * nS[k];
  }
  cross(work + 6, work + 9, work + 3);
  *status = order >= 1 && dot(work + 3, work + 3) < tol ? 2 : 0;
}

void SrfevlDblForm1024(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  const int R = data[0];
  const double f = real(data, 1);
  const int p = data[2];
  // The last digit of R chooses the fixed parameter. Below 10 the solid is nested in the data at
  // word p, counted from 1; 11 to 13 mean that word p holds the id of a solid to look up.
  const int fixed = R % 10;
  if (fixed < 1 || fixed > 3 || p < 1) {
    *status = 1;
    return;
  }
  const int32_t* solid = nullptr;
  if (R < 10) {
    solid = data + p - 1;
  } else if (R >= 11 && R <= 19) {
    const auto fn = solidById();
    if (fn == nullptr) {
      *status = 1;
      return;
    }
    // A non-zero code from the lookup is passed on unchanged as the status.
    if (int rc = fn(data[p - 1], &solid)) {
      *status = rc;
      return;
    }
  } else {
    *status = 1;
    return;
  }
  const int32_t* base = nullptr;
  if (GeomEvalBaseSolid(solid, &base) != 0) {
    *status = 1;
    return;
  }
  // A plain six-face solid fixed on a face: that face's surface.
  const auto near = [](double x, double y) { return std::fabs(x - y) <= 5e-6; };
  if (base[0] == 2006 && base[3] == 0 && base[4] == 0 && near(real(base, 18), 0) && near(real(base, 19), 1) &&
      near(real(base, 20), 0) && near(real(base, 21), 1) && near(real(base, 22), 0) && near(real(base, 23), 1) &&
      (near(f, 0) || near(f, 1))) {
    // Faces are numbered in pairs, the one at 0 first: the second parameter fixed at 1 gives 2 * 1
    // + 2 = face 4. The loop then steps over the three face blobs before it by their lengths.
    const int face = 2 * (fixed - 1) + (near(f, 1) ? 2 : 1);
    const int32_t* srf = base + base[5] - 1;
    for (int k = 1; k < face; ++k) srf += srf[1];
    SrfevlDbl(srf, s, t, order, work, status);
    return;
  }
  double uvw[3];
  // The other two parameters follow the fixed one in cyclic order, which gives S x T the same
  // sense relative to the fixed direction in all three cases.
  const int iS = fixed % 3, iT = (fixed + 1) % 3;  // u fixed: S v, T w; v: S w, T u; w: S u, T v
  uvw[fixed - 1] = f, uvw[iS] = s, uvw[iT] = t;
  double r[30] = {};
  int st = 0;
  // Any order from 2 up asks for 3, since fill also reads the mixed second derivatives.
  SolevlDbl(base, uvw[0], uvw[1], uvw[2], order <= 0 ? 0 : (order == 1 ? 1 : 3), r, &st);
  if (st == 1) {
    *status = 1;
    return;
  }
  // Mixed second derivatives: uv at 4, uw at 5, vw at 6; pure at 7 + axis.
  const auto mixed = [](int a, int b) { return a + b == 1 ? 4 : (a + b == 2 ? 5 : 6); };
  const auto fill = [&](const double* res) {
    set(work, res[0], res[1], res[2]);
    for (int c = 0; c < 3; ++c) {
      work[6 + c] = res[3 * (1 + iS) + c];
      work[9 + c] = res[3 * (1 + iT) + c];
      work[12 + c] = res[3 * (7 + iS) + c];
      work[15 + c] = res[3 * (7 + iT) + c];
      work[18 + c] = res[3 * mixed(iS, iT) + c];
    }
  };
  fill(r);
  *status = 0;
  if (order < 1) return;
  cross(work + 6, work + 9, work + 3);
  if (dot(work + 3, work + 3) > tol) return;
  // An order 1 evaluation did not ask for second derivatives. They are fetched only here, where
  // the plain normal is too short and the recovery follows, so regular points are spared the cost.
  if (order == 1) {
    SolevlDbl(base, uvw[0], uvw[1], uvw[2], 3, r, &st);
    if (st == 1) {
      *status = 1;
      return;
    }
    fill(r);
  }
  SrfevlDblRecoverNormal(work, s, t, tol, status);
}

// Sweeps a curve along D while turning it about the axis through A and scaling its distance from
// that axis. Only the radial part is turned and scaled; the foot on the axis just moves along D.
void SrfevlDblForm1026(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  const double A[3] = {real(data, 0), real(data, 1), real(data, 2)};
  const double D[3] = {real(data, 3), real(data, 4), real(data, 5)};
  const double m = real(data, 6), theta = real(data, 7);
  const double len = std::sqrt(dot(D, D));
  // Without a direction there is no axis to divide by, so this ends before the division.
  if (len < 1e-10) {
    *status = 1;
    return;
  }
  const double d[3] = {D[0] / len, D[1] / len, D[2] / len};
  double C[12] = {};
  int st = 0;
  CrvevlDbl(data + 8, s, 2, C, &st);
  if (st != 0) {
    *status = 1;
    return;
  }
  // Foot, radial part and its turn for the point and its S derivatives.
  double F[9], R[9], X[9];
  // Splits the curve point and its derivatives into a part along the axis and a radial part. A is
  // a constant, so it enters only for k = 0.
  for (int k = 0; k < 3; ++k) {
    double rel[3];
    if (k == 0)
      comb(1.0, C, -1.0, A, rel);
    else
      set(rel, C[3 * k], C[3 * k + 1], C[3 * k + 2]);
    const double a = dot(rel, d);
    for (int c = 0; c < 3; ++c) F[3 * k + c] = (k == 0 ? A[c] : 0.0) + a * d[c];
    comb(1.0, C + 3 * k, -1.0, F + 3 * k, R + 3 * k);
    cross(d, R + 3 * k, X + 3 * k);
  }
  // Both grow linearly with t: m = 3 and theta = 2 give a scale of 2 and an angle of 1 radian at t
  // = 0.5.
  const double q = 1.0 + (m - 1.0) * t, phi = theta * t, cp = std::cos(phi), sp = std::sin(phi);
  for (int c = 0; c < 3; ++c) {
    // turn is the radial part rotated by phi, turnT its derivative by phi; the factor theta for
    // the derivative by t is applied below.
    const double turn = R[c] * cp + X[c] * sp, turnT = -R[c] * sp + X[c] * cp;
    const double turnS = R[3 + c] * cp + X[3 + c] * sp, turnST = -R[3 + c] * sp + X[3 + c] * cp;
    work[c] = F[c] + t * D[c] + q * turn;
    work[6 + c] = F[3 + c] + q * turnS;
    work[9 + c] = D[c] + (m - 1.0) * turn + q * theta * turnT;
    work[12 + c] = F[6 + c] + q * (R[6 + c] * cp + X[6 + c] * sp);
    // The scale is linear in t, so its own second derivative drops out and the cross term 2 (m -
    // 1) theta remains.
    work[15 + c] = 2.0 * (m - 1.0) * theta * turnT - q * theta * theta * turn;
    work[18 + c] = (m - 1.0) * turnS + q * theta * turnST;
  }
  *status = 0;
  if (order < 1) return;
  SrfevlDblRecoverNormal(work, s, t, tol, status);
}
