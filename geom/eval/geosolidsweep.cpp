// Solid forms built on one surface: the revolved surface, the screw sweep
// of a surface, the surface thickened along its normal and the variant
// naming its surface by id.
#include <algorithm>
#include <cmath>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfutil.h"

namespace {

using sgmsrf::real;

// A negative order counts as 0, so the point is always written; order 2 gives 7 vectors, hence 21
// doubles.
int sweepVectors(int order) { return order <= 0 ? 1 : (order == 1 ? 4 : (order == 2 ? 7 : (order == 3 ? 10 : 11))); }

// Slots of the solid record.
enum SweepSlot { kSwP, kSwU, kSwV, kSwW, kSwUV, kSwUW, kSwVW, kSwUU, kSwVV, kSwWW, kSwUVW };

void sweepStore(const double (*full)[3], int order, double* out) {
  const int k = sweepVectors(order);
  for (int s = 0; s < k; ++s)
    for (int c = 0; c < 3; ++c) out[3 * s + c] = full[s][c];
}

// Surface vectors of the 21-double record in the order S, Su, Sv, Suu, Svv,
// Suv.
constexpr int kSweepSurf[6] = {0, 2, 3, 4, 5, 6};

// Axis decomposition of a surface vector X about the axis (A, e): the part
// along the axis F, the radial part R and its turned copy e x R. The point
// (k = 0) is taken relative to A and its foot includes A.
void sweepAxisParts(const double* A, const double* e, const double* x, bool point, double* F, double* R, double* B) {
  double rel[3];
  for (int c = 0; c < 3; ++c) rel[c] = point ? x[c] - A[c] : x[c];
  // The projection does not divide by |e|, so e must have unit length. With A = (1, 0, 0), e = (0,
  // 0, 1) and the point (3, 0, 5), along is 5, F is (1, 0, 5), R is (2, 0, 0) and B is (0, 2, 0).
  const double along = sgmsrf::dot(e, rel);
  for (int c = 0; c < 3; ++c) {
    F[c] = (point ? A[c] : 0.0) + along * e[c];
    R[c] = x[c] - F[c];
  }
  sgmsrf::cross(e, R, B);
}

}  // namespace

void REVOLVED_SOLID_EVAL_DBL(const int32_t* data, const double* offset, const double* surface, double* w, const int* n,
                             double* out, int* status) {
  *w = std::clamp(*w, 0.0, 1.0);
  // D goes into the axis split as stored, without normalization, so the data must already hold a
  // unit vector.
  const double A[3] = {real(data, 0), real(data, 1), real(data, 2)};
  const double D[3] = {real(data, 3), real(data, 4), real(data, 5)};
  // With angles 1 and 3, w = 0.25 and offset 0, dth is 2 and th is 1.5. dth is also the chain-rule
  // factor of the w derivatives below.
  const double dth = real(data, 7) - real(data, 6), th = real(data, 6) + (*w - *offset) * dth;
  const double ct = std::cos(th), st = std::sin(th);
  double F[6][3], R[6][3], B[6][3];
  for (int k = 0; k < 6; ++k) sweepAxisParts(A, D, surface + 3 * kSweepSurf[k], k == 0, F[k], R[k], B[k]);
  // Turned vector and its w derivative of surface vector k.
  auto turned = [&](int k, double* o) {
    // A turn about the axis leaves F alone and mixes R with B; it is linear and independent of u
    // and v, so it serves the surface's derivatives as well as its point.
    for (int c = 0; c < 3; ++c) o[c] = ct * R[k][c] + F[k][c] + st * B[k][c];
  };
  auto turning = [&](int k, double* o) {
    for (int c = 0; c < 3; ++c) o[c] = dth * (ct * B[k][c] - st * R[k][c]);
  };
  double full[11][3] = {};
  turned(0, full[kSwP]), turned(1, full[kSwU]), turned(2, full[kSwV]);
  turning(0, full[kSwW]);
  turned(5, full[kSwUV]), turning(1, full[kSwUW]), turning(2, full[kSwVW]);
  turned(3, full[kSwUU]), turned(4, full[kSwVV]);
  // Differentiating the turn twice gives back the turned radial part with its sign reversed, while
  // F, constant in w, drops out.
  for (int c = 0; c < 3; ++c) full[kSwWW][c] = -dth * dth * (ct * R[0][c] + st * B[0][c]);
  turning(5, full[kSwUVW]);
  sweepStore(full, *n, out);
  *status = 0;
}

void SolidSweepSurfaceEvalDbl(const int32_t* data, double a, const double* surface, double b, int order, double* out,
                              int* status) {
  const double A[3] = {real(data, 0), real(data, 1), real(data, 2)};
  const double D[3] = {real(data, 3), real(data, 4), real(data, 5)};
  const double kEnd = real(data, 6), theta = real(data, 7);
  const double len = std::sqrt(sgmsrf::dot(D, D));
  // The length is tested before the division and before out is touched, so status 1 leaves the
  // caller's buffer unchanged.
  if (len < 1e-10) {
    *status = 1;
    return;
  }
  const double e[3] = {D[0] / len, D[1] / len, D[2] / len};
  // With kEnd = 3, theta = 2 and s = 0.5, phi is 1, k is 2 and kd is 2; at s = 0 the surface is
  // unturned, unscaled and unmoved.
  const double s = b - a, phi = theta * s, k = 1.0 + s * (kEnd - 1.0), kd = kEnd - 1.0;
  const double cp = std::cos(phi), sp = std::sin(phi);
  // For each surface vector: F, Q (turned radial part) and Q' (its phi
  // derivative).
  double F[6][3], Q[6][3], Qd[6][3];
  for (int j = 0; j < 6; ++j) {
    double R[3], Rt[3];
    sweepAxisParts(A, e, surface + 3 * kSweepSurf[j], j == 0, F[j], R, Rt);
    for (int c = 0; c < 3; ++c) {
      Q[j][c] = cp * R[c] + sp * Rt[c];
      Qd[j][c] = cp * Rt[c] - sp * R[c];
    }
  }
  enum { S0, SU, SV, SUU, SVV, SUV };
  double full[11][3] = {};
  for (int c = 0; c < 3; ++c) {
    // Only the radial part is scaled. The shift uses the full D, not e, and does not depend on u
    // or v, so their derivatives carry no D term.
    full[kSwP][c] = F[S0][c] + k * Q[S0][c] + s * D[c];
    full[kSwU][c] = F[SU][c] + k * Q[SU][c];
    full[kSwV][c] = F[SV][c] + k * Q[SV][c];
    // Product rule on k Q(phi): kd is dk/ds and theta is dphi/ds; the last term comes from s D.
    full[kSwW][c] = k * theta * Qd[S0][c] + kd * Q[S0][c] + D[c];
    full[kSwUV][c] = F[SUV][c] + k * Q[SUV][c];
    full[kSwUW][c] = k * theta * Qd[SU][c] + kd * Q[SU][c];
    full[kSwVW][c] = k * theta * Qd[SV][c] + kd * Q[SV][c];
    full[kSwUU][c] = F[SUU][c] + k * Q[SUU][c];
    full[kSwVV][c] = F[SVV][c] + k * Q[SVV][c];
    // k is linear in s, so it adds no second derivative of its own, and the second phi derivative
    // of Q is -Q.
    full[kSwWW][c] = 2.0 * kd * theta * Qd[S0][c] - k * theta * theta * Q[S0][c];
    full[kSwUVW][c] = k * theta * Qd[SUV][c] + kd * Q[SUV][c];
  }
  sweepStore(full, order, out);
  *status = 0;
}

void SolevlDblForm2005(const int32_t* data, double q1, double q2, double q3, int order, double* result, int* status) {
  double surf[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  // The eight axis values fill words 0 to 7, so the surface blob starts at word 8. Order 3 is
  // requested even for a point, because the revolved body reads the second derivatives whatever
  // the order.
  SrfevlDbl(data + 8, q1, q2, 3, surf, &st);
  if (st == 1) {
    *status = 1;
    return;
  }
  const double offset = 0.0;
  // The clamp in place acts on q3, this function's own copy, so the caller's parameter stays as it
  // was.
  REVOLVED_SOLID_EVAL_DBL(data, &offset, surf, &q3, &order, result, status);
}

void SolevlDblForm2007(const int32_t* data, double q1, double q2, double q3, int order, double* result, int* status) {
  double surf[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  SrfevlDbl(data + 8, q1, q2, 3, surf, &st);
  if (st > 0) {
    *status = st;
    return;
  }
  SolidSweepSurfaceEvalDbl(data, 0.0, surf, q3, order, result, status);
}

void SolevlDblForm2009(const int32_t* data, double q1, double q2, double q3, int order, double* result, int* status) {
  double S[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  SrfevlDbl(data + 4, q1, q2, 3, S, &st);
  if (st == 1) {
    *status = 1;
    return;
  }
  const double f0 = real(data, 0), f1 = real(data, 1), f2 = real(data, 2), f3 = real(data, 3);
  // Bilinear in the corner order of the data, so f1 belongs to v = 1 and f3 to u = 1. Thicknesses
  // 1, 2, 5, 3 at (0.5, 0.5) give t = 2.75, tu = 2.5, tv = 1.5 and tuv = 1.
  const double t = f0 * (1 - q1) * (1 - q2) + f1 * (1 - q1) * q2 + f2 * q1 * q2 + f3 * q1 * (1 - q2);
  const double tu = (f3 - f0) * (1 - q2) + (f2 - f1) * q2, tv = (f1 - f0) * (1 - q1) + (f2 - f3) * q1;
  const double tuv = f0 - f1 + f2 - f3;
  const double *N = S + 3, *su = S + 6, *sv = S + 9, *suu = S + 12, *svv = S + 15, *suv = S + 18;
  const double len = std::sqrt(sgmsrf::dot(N, N));
  if (len < 1e-10) {
    *status = 1;
    return;
  }
  const double n[3] = {N[0] / len, N[1] / len, N[2] / len};
  double Nu[3], Nv[3], nu[3], nv[3];
  // The arguments pair up as the product rule for su x sv: one factor differentiated, the other
  // kept.
  sgmsrf::crossSum(suu, sv, su, suv, Nu);
  sgmsrf::crossSum(suv, sv, su, svv, Nv);
  const double au = sgmsrf::dot(n, Nu), av = sgmsrf::dot(n, Nv);
  // Removing the part along n before dividing by len gives the derivative of the unit normal,
  // which is perpendicular to n.
  for (int c = 0; c < 3; ++c) nu[c] = (Nu[c] - au * n[c]) / len, nv[c] = (Nv[c] - av * n[c]) / len;
  double full[11][3] = {};
  for (int c = 0; c < 3; ++c) {
    full[kSwP][c] = S[c] + q3 * t * n[c];
    full[kSwU][c] = su[c] + q3 * (tu * n[c] + t * nu[c]);
    full[kSwV][c] = sv[c] + q3 * (tv * n[c] + t * nv[c]);
    full[kSwW][c] = t * n[c];
    full[kSwUV][c] = suv[c] + q3 * tuv * n[c];
    full[kSwUW][c] = tu * n[c] + t * nu[c];
    full[kSwVW][c] = tv * n[c] + t * nv[c];
    full[kSwUU][c] = suu[c];
    full[kSwVV][c] = svv[c];
    full[kSwWW][c] = 0.0;
    full[kSwUVW][c] = tuv * n[c];
  }
  sweepStore(full, order, result);
  *status = 0;
}

void SgmEvalSurfaceById(int id, double u, double v, int order, double* result, int* status) {
  *status = 0;
  const int32_t* blob = nullptr;
  const int rc = GeomEvalSurfaceById(id, &blob);
  // A read that reports 0 but yields no blob becomes status 1, so the caller cannot mistake it for
  // success.
  if (rc != 0 || blob == nullptr) {
    *status = rc != 0 ? rc : 1;
    return;
  }
  SrfevlDbl(blob, u, v, order, result, status);
}

void SolevlDblForm2014(const int32_t* data, double q1, double q2, double q3, int order, double* result, int* status) {
  const int kind = data[3];
  if (kind != SGM_SOLID_FORM_REVOLVED && kind != SGM_SOLID_FORM_SCREW) {
    *status = 1;
    return;
  }
  // A surface that cannot be read leaves nothing to build on, whatever the
  // kind.
  const int32_t* blob = nullptr;
  const int rc = GeomEvalSurfaceById(data[4], &blob);
  if (rc != 0 || blob == nullptr) {
    *status = rc != 0 ? rc : 1;
    return;
  }
  double surf[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  SrfevlDbl(blob, q1, q2, 3, surf, &st);
  if (kind == SGM_SOLID_FORM_SCREW) {
    if (st > 0) {
      *status = st;
      return;
    }
    // Passing data + 5 makes the axis data start at index 0, where the shared body expects A.
    SolidSweepSurfaceEvalDbl(data + 5, 0.0, surf, q3, order, result, status);
    return;
  }
  if (st == 1) {
    *status = 1;
    return;
  }
  const double offset = 0.0;
  REVOLVED_SOLID_EVAL_DBL(data + 5, &offset, surf, &q3, &order, result, status);
}
