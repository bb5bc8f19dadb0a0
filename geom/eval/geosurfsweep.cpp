// Two-rail sweep surface.
#include "geom/eval/geosurfsweep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfutil.h"

namespace {

// Derivatives 0..k of a x b for two 3-vector blocks.
void sweepCross(const double* a, const double* b, int k, double* out) {
  // Product rule with binomial weights: for d = 2 the sum is a x b'' + 2 a' x b' + a'' x b. The
  // table has four rows, so k must not exceed 3, and out must not overlap a or b because later
  // orders read the lower ones again.
  static constexpr double kBinom[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  for (int d = 0; d <= k; ++d) {
    double sum[3] = {};
    for (int i = 0; i <= d; ++i) {
      double c[3];
      sgmsrf::cross(a + 3 * i, b + 3 * (d - i), c);
      for (int q = 0; q < 3; ++q) sum[q] += kBinom[d][i] * c[q];
    }
    sgmsrf::set(out + 3 * d, sum[0], sum[1], sum[2]);
  }
}

// x U + y B + z n for three frame vectors.
void sweepCombine(double x, double y, double z, const double* U, const double* B, const double* n, double* out) {
  for (int c = 0; c < 3; ++c) out[c] = x * U[c] + y * B[c] + z * n[c];
}

}  // namespace

double DotProductDbl(const double* a, const double* b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

double VecLengthDblShim(const double* a, int n) { return std::sqrt(DotProductDbl(a, a, n)); }

void Sng2DblArray(const int32_t* words, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = sgmsrf::real(words, i);
}

// Each derivative is a run of n doubles after the value, so one flat loop covers them all: n = 3,
// k = 2 reads and writes 9 doubles. A k above 3 returns 1 with d untouched.
int VecDiffDerivsDbl(const double* p, const double* q, double* d, int n, int k) {
  if (k > 3) return 1;
  for (int i = 0; i < n * (k + 1); ++i) d[i] = p[i] - q[i];
  return 0;
}

// Differentiates V = c W, where c is the length. As W stays perpendicular to W', c' is V' . W, and
// each W derivative is what remains of V's after the lower terms are removed, divided by c. V =
// (2,0,0), V' = (1,4,0) gives c' = 1 and W' = (0,2,0). V and W must be separate arrays, since V1
// and V2 are read again after W1 and W2 are stored. On failure W is not written.
int UnitVectorDerivsDbl(const double* V, int n, int k, double* W) {
  if (k > 3) return 1;
  const double c = VecLengthDblShim(V, n);
  if (c < 1e-9) return 1;
  for (int i = 0; i < n; ++i) W[i] = V[i] / c;
  if (k < 1) return 0;
  const double* V1 = V + n;
  double* W1 = W + n;
  const double c1 = DotProductDbl(V1, W, n);
  for (int i = 0; i < n; ++i) W1[i] = (V1[i] - c1 * W[i]) / c;
  if (k < 2) return 0;
  const double* V2 = V + 2 * n;
  double* W2 = W + 2 * n;
  const double c2 = DotProductDbl(V2, W, n) + DotProductDbl(V1, W1, n);
  for (int i = 0; i < n; ++i) W2[i] = (V2[i] - 2.0 * c1 * W1[i] - c2 * W[i]) / c;
  if (k < 3) return 0;
  const double* V3 = V + 3 * n;
  double* W3 = W + 3 * n;
  const double c3 = DotProductDbl(V3, W, n) + 2.0 * DotProductDbl(V2, W1, n) + DotProductDbl(V1, W2, n);
  for (int i = 0; i < n; ++i) W3[i] = (V3[i] - 3.0 * c1 * W2[i] - 3.0 * c2 * W1[i] - c3 * W[i]) / c;
  return 0;
}

void SrfTwoRailSweepEvalDbl(const int32_t* data, double u, double v, int order, double* out, int* status) {
  // The frame arrays below hold orders 0 to 2 only, hence the clamp; order itself still decides
  // which parts of the record are written.
  const int q = std::clamp(order, 0, 2);
  const int kind = data[0];
  double frame[12];
  Sng2DblArray(data + 4, frame, 12);
  const double *O = frame, *E1 = frame + 3, *E2 = frame + 6, *E3 = frame + 9;
  const double r = sgmsrf::real(data, 3);
  // The rails and profile are stored behind 16 header words; data[1] and data[2] are offsets from
  // the end of that header.
  const int32_t* rail1 = data + 16;
  const int32_t* rail2 = data + 16 + data[1];
  const int32_t* profile = data + 16 + data[2];
  double R1[12] = {}, R2[12] = {}, C[12] = {};
  int st = 0;
  // The rails need third derivatives because the frame is built from R1' and differentiated up to
  // twice more.
  CrvevlDbl(rail1, v, 3, R1, &st);
  if (st == 0) CrvevlDbl(rail2, v, 3, R2, &st);
  if (st == 0) CrvevlDbl(profile, u, 3, C, &st);
  if (st != 0) {
    *status = st;
    return;
  }
  double D[9];
  VecDiffDerivsDbl(R2, R1, D, 3, 2);
  const double g = VecLengthDblShim(D, 3);
  if (g < 1e-9) {
    // The rails meet.
    sgmsrf::set(out, R1[0], R1[1], R1[2]);
    // With no distance between the rails the u derivative is zero, so du x dv gives no direction.
    // The cross product of the rail tangents replaces it, at length 0.001; parallel tangents
    // return status 1 with the position already written.
    if (order >= 1) {
      double n[3];
      sgmsrf::cross(R1 + 3, R2 + 3, n);
      double unit[3];
      if (UnitVectorDerivsDbl(n, 3, 0, unit) != 0) {
        *status = 1;
        return;
      }
      for (int c = 0; c < 3; ++c) {
        out[3 + c] = 0.001 * unit[c];
        out[6 + c] = 0.0;
        out[9 + c] = R1[3 + c] + u * D[3 + c];
      }
    }
    if (order >= 2)
      for (int c = 0; c < 3; ++c) out[12 + c] = 0.0, out[15 + c] = R1[6 + c] + u * D[6 + c];
    if (order >= 3)
      for (int c = 0; c < 3; ++c) out[18 + c] = 0.0;
    *status = 0;
    return;
  }
  // The moving frame (U, B, n) with q derivatives in v.
  double U[9] = {}, N[9] = {}, n[9] = {}, B[9] = {};
  // The result needs no test: g has already passed the same 1e-9 length limit, and k is 2.
  UnitVectorDerivsDbl(D, 3, 2, U);
  sweepCross(U, R1 + 3, q, N);
  // Fails when the first rail's tangent is zero or runs along the line joining the rails, as no
  // plane is then defined.
  if (UnitVectorDerivsDbl(N, 3, q, n) != 0) {
    *status = 1;
    return;
  }
  // n and U are perpendicular unit vectors, so B has unit length without normalising.
  sweepCross(n, U, q, B);
  // Scale by the rail distance.
  double s = 1.0, s1 = 0.0, s2 = 0.0;
  // Kind 2 keeps the profile's size. Otherwise it grows with the rail distance: rails 6 apart with
  // r = 3 double it.
  if (kind != 2) {
    double g1 = 0.0, g2 = 0.0;
    if (g > 1e-9) {
      // From g g' = D . D', differentiated once more for g2. D = (3,4,0), D' = (1,0,0), D'' = 0
      // gives g1 = 0.6 and g2 = (1 - 0.36) / 5 = 0.128.
      const double dd1 = DotProductDbl(D, D + 3, 3);
      g1 = dd1 / g;
      g2 = (DotProductDbl(D + 6, D, 3) + DotProductDbl(D + 3, D + 3, 3) - g1 * dd1 / g) / g;
    }
    s = g / r, s1 = g1 / r, s2 = g2 / r;
  }
  // Profile coordinates in the reference frame.
  double P[9];
  // O is constant, so it is subtracted from the position only, not from the derivatives.
  for (int d = 0; d < 3; ++d)
    for (int c = 0; c < 3; ++c) P[3 * d + c] = C[3 * d + c] - (d == 0 ? O[c] : 0.0);
  double x[3], y[3], z[3];
  for (int d = 0; d < 3; ++d)
    x[d] = sgmsrf::dot(E1, P + 3 * d), y[d] = sgmsrf::dot(E2, P + 3 * d), z[d] = sgmsrf::dot(E3, P + 3 * d);
  // The coordinates depend on u alone and the frame on v alone, so each partial pairs one
  // coordinate order with one frame order.
  double F[3], Fv[3], Fvv[3], Fu[3], Fuv[3], Fuu[3];
  sweepCombine(x[0], y[0], z[0], U, B, n, F);
  sweepCombine(x[0], y[0], z[0], U + 3, B + 3, n + 3, Fv);
  sweepCombine(x[0], y[0], z[0], U + 6, B + 6, n + 6, Fvv);
  sweepCombine(x[1], y[1], z[1], U, B, n, Fu);
  sweepCombine(x[1], y[1], z[1], U + 3, B + 3, n + 3, Fuv);
  sweepCombine(x[2], y[2], z[2], U, B, n, Fuu);
  for (int c = 0; c < 3; ++c) out[c] = R1[c] + s * F[c];
  if (order >= 1) {
    for (int c = 0; c < 3; ++c) {
      out[6 + c] = s * Fu[c];
      out[9 + c] = R1[3 + c] + s * Fv[c] + s1 * F[c];
    }
    // Must follow the loop, which fills the two tangents it multiplies.
    sgmsrf::cross(out + 6, out + 9, out + 3);
  }
  if (order >= 2)
    for (int c = 0; c < 3; ++c) {
      out[12 + c] = s * Fuu[c];
      out[15 + c] = R1[6 + c] + s * Fvv[c] + 2.0 * s1 * Fv[c] + s2 * F[c];
    }
  if (order >= 3)
    for (int c = 0; c < 3; ++c) out[18 + c] = s * Fuv[c] + s1 * Fu[c];
  *status = 0;
}

namespace {

// Kinds 0 and 1 of form 1027: the profile A (at S) placed along the path B (at T), scaled by
// q(T) = 1 + (m - 1) T; kind 1 keeps the world axes, kind 0 turns the profile's coordinates in the
// frame (e1, e2, e3) into the path's moving frame (unit tangent, binormal from the reference
// direction, normal).
void glideEval(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  const int kind = data[0];
  const double O[3] = {sgmsrf::real(data, 1), sgmsrf::real(data, 2), sgmsrf::real(data, 3)};
  const double m = sgmsrf::real(data, kind == 0 ? 13 : 4);
  const int32_t* profile = data + (kind == 0 ? 14 : 5);
  // The path's offset is read from the profile's own word 1 and counted from the profile's start.
  const int32_t* path = profile + profile[1];
  double A[12] = {}, B[24] = {};
  int st = 0;
  CrvevlDbl(profile, s, 2, A, &st);
  if (st == 0) CrvevlDbl(path, t, kind == 0 ? 13 : 2, B, &st);
  if (st != 0) {
    *status = 1;
    return;
  }
  // Frame axes e[a] with their first and second derivatives in T, and the profile's coordinates
  // x[a] with their derivatives in S.
  double e[3][9] = {}, x[3][3] = {};
  if (kind == 0) {
    if (VecLengthDblShim(B + 3, 3) < 1e-6) {
      *status = 1;
      return;
    }
    double T[9], r[9] = {}, V[9], b[9], n[9];
    UnitVectorDerivsDbl(B + 3, 3, 2, T);
    std::copy(B + 12, B + 21, r);
    // This compares a squared length, so a reference shorter than 0.001 is replaced by a fixed
    // direction. Its derivatives are cleared because it does not turn along the path.
    if (DotProductDbl(r, r, 3) < 1e-6) {
      std::fill(r, r + 9, 0.0);
      r[0] = 0.1234567, r[1] = 0.9876543, r[2] = 0.2468975;
    }
    sweepCross(r, T, 2, V);
    // A reference parallel to the tangent leaves no binormal, and the evaluation fails.
    if (VecLengthDblShim(V, 3) < 1e-6 || UnitVectorDerivsDbl(V, 3, 2, b) != 0) {
      *status = 1;
      return;
    }
    sweepCross(T, b, 2, n);
    const double* frame[3] = {T, b, n};
    for (int a = 0; a < 3; ++a) {
      std::copy(frame[a], frame[a] + 9, e[a]);
      const double E[3] = {sgmsrf::real(data, 4 + 3 * a), sgmsrf::real(data, 5 + 3 * a), sgmsrf::real(data, 6 + 3 * a)};
      for (int d = 0; d < 3; ++d)
        x[a][d] = E[0] * (A[3 * d] - (d == 0 ? O[0] : 0.0)) + E[1] * (A[3 * d + 1] - (d == 0 ? O[1] : 0.0)) +
                  E[2] * (A[3 * d + 2] - (d == 0 ? O[2] : 0.0));
    }
  } else {
    for (int a = 0; a < 3; ++a) {
      // World axes do not move, so their derivative entries stay zero and Ft, Ftt and Fst vanish.
      e[a][a] = 1.0;
      for (int d = 0; d < 3; ++d) x[a][d] = A[3 * d + a] - (d == 0 ? O[a] : 0.0);
    }
  }
  // The scale runs from 1 at t = 0 to m at t = 1; m = 3, t = 0.5 gives q = 2, q1 = 2. It is
  // linear, so the second t derivative below has no q'' term.
  const double q = 1.0 + (m - 1.0) * t, q1 = m - 1.0;
  // sum over the axes of c(a) * e[a] derivative k.
  const auto combine = [&](int xd, int ek, double* out) {
    for (int c = 0; c < 3; ++c) {
      out[c] = 0.0;
      for (int a = 0; a < 3; ++a) out[c] += x[a][xd] * e[a][3 * ek + c];
    }
  };
  double F[3], Ft[3], Ftt[3], Fs[3], Fst[3], Fss[3];
  combine(0, 0, F), combine(0, 1, Ft), combine(0, 2, Ftt);
  combine(1, 0, Fs), combine(1, 1, Fst), combine(2, 0, Fss);
  // Position and derivatives are written whatever the order; only the normal, slots 3 to 5, waits
  // for order 1.
  for (int c = 0; c < 3; ++c) {
    work[c] = B[c] + q * F[c];
    work[6 + c] = q * Fs[c];
    work[9 + c] = B[3 + c] + q1 * F[c] + q * Ft[c];
    work[12 + c] = q * Fss[c];
    work[15 + c] = B[6 + c] + 2.0 * q1 * Ft[c] + q * Ftt[c];
    work[18 + c] = q1 * Fs[c] + q * Fst[c];
  }
  *status = 0;
  if (order < 1) return;
  SrfevlDblRecoverNormal(work, s, t, tol, status);
}

}  // namespace

void SrfevlDblForm1027(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  // Kinds 0 and 1 use a different data layout from the two-rail kinds, so the kind must be tested
  // before anything else is read. Negative kinds give status 1.
  if (data[0] == 0 || data[0] == 1) {
    glideEval(data, s, t, order, tol, work, status);
    return;
  }
  if (data[0] < 2) {
    *status = 1;
    return;
  }
  SrfTwoRailSweepEvalDbl(data, s, t, order, work, status);
}
