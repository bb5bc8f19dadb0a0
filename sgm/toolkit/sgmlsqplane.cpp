/*
 * Fits a plane, given as a point and a unit normal, by least squares to a list of points or to a
 * whole curve or surface. The data are reduced to ten weighted sums, four linear systems built
 * from them each propose a plane, and the one with the smallest squared distances at the sample
 * points wins. LSQ_PLANE_FIT sums the points themselves; LEAST_SQUARES_PLANE integrates over
 * length or area and uses samples only to compare the proposals. Both first move the data so that
 * one of its points lies at the origin, and move the result back afterwards.
 */
#include "sgm/toolkit/sgmlsqplane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geopsderiv.h"
#include "geom/eval/geosurfbreaks.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmmassprop.h"
#include "sgm/toolkit/sgmbreakpoints.h"
#include "sgm/toolkit/sgmtkreport.h"

namespace {

// The nodes lie on -1 to 1 and the weights add up to 2, so every use scales by half the interval
// width.
constexpr double kLsqGaussX[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
constexpr double kLsqGaussW[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
constexpr int kLsqSurfaceCells = 8;
// Upper limit on the points at which LEAST_SQUARES_PLANE compares the candidate planes.
constexpr int kLsqCheckPoints = 1000;

// Adds one weighted point to the sums in the order xx, yy, zz, xy, xz, yz, x, y, z, 1, which
// lsqFitPlane relies on. The last sum collects the weight itself: a count, a length or an area.
void lsqAddMoments(const float* p, float w, double* m) {
  const double x = p[0], y = p[1], z = p[2];
  const double v[10] = {x * x, y * y, z * z, x * y, x * z, y * z, x, y, z, 1.0};
  for (int k = 0; k < 10; ++k) m[k] += w * v[k];
}

float lsqCurvePoint(const int32_t* blob, float t, float* p) {
  float r[48];
  int st = 0;
  const int zero = 0;
  SGM_CURVE_EVALUATE(blob, &t, &zero, r, &st);
  std::copy(r, r + 3, p);
  return static_cast<float>(st);
}

// Moments of a curve: 4-point Gauss over each span between its break points.
void lsqCurveMoments(const int32_t* blob, double* m) {
  // Room for every break point the curve's stored pieces or members give.
  int capacity = 0;
  CURVE_BREAK_CAPACITY(blob, &capacity);
  std::vector<float> breaks;
  try {
    breaks.assign(static_cast<size_t>(std::max(capacity, SGM_BREAKPOINTS_SAMPLED_MAX + 1200)) + 2, 0.0f);
  } catch (const std::bad_alloc&) {
    // m stays zero here, so the total weight is 0 and lsqFitPlane answers with status 1.
    return;
  }
  const int room = static_cast<int>(breaks.size());
  int nb = 0;
  const float tol = SgmToolkitGeoTol();
  CURVE_BREAK_POINTS(blob, &tol, &room, &nb, breaks.data());
  // A Gauss rule is accurate on a smooth piece only, so none may reach across a break point. Fewer
  // than two break points leave the sums at zero.
  for (int s = 0; s + 1 < nb; ++s) {
    const double a = breaks[s], h = breaks[s + 1] - breaks[s];
    for (int g = 0; g < 4; ++g) {
      // For a span from 0 to 0.5 the first node is 0.25 * (1 - 0.8611) = 0.0347. The four weights
      // times 0.5 * h add up to 0.5, the span width.
      const float t = static_cast<float>(a + h * 0.5 * (1.0 + kLsqGaussX[g]));
      float r[48], mom[10];
      int st = 0;
      const int one = 1;
      SGM_CURVE_EVALUATE(blob, &t, &one, r, &st);
      // A failed sample is left out of all ten sums, its weight included, so the centroid still
      // matches the samples used.
      if (st == 1) continue;
      LSQ_PLANE_CURVE_MOMENTS(r, mom);
      for (int k = 0; k < 10; ++k) m[k] += 0.5 * h * kLsqGaussW[g] * mom[k];
    }
  }
}

// Moments of a surface: 4 x 4 Gauss points on each cell of an 8 x 8 grid of
// its parameter square.
void lsqSurfaceMoments(const int32_t* blob, double* m) {
  // This makes 8 x 8 x 16 = 1024 evaluations. The factor 0.25 * h * h below is the product of the
  // two half widths of a cell.
  const double h = 1.0 / kLsqSurfaceCells;
  for (int cj = 0; cj < kLsqSurfaceCells; ++cj)
    for (int ci = 0; ci < kLsqSurfaceCells; ++ci)
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const float u = static_cast<float>(h * (ci + 0.5 * (1.0 + kLsqGaussX[i])));
          const float v = static_cast<float>(h * (cj + 0.5 * (1.0 + kLsqGaussX[j])));
          float r[24], mom[10];
          int st = 0;
          const int one = 1;
          SGM_SURFACE_EVALUATE(blob, &u, &v, &one, r, &st);
          if (st == 1) continue;
          LSQ_PLANE_SURFACE_MOMENTS(r, mom);
          for (int k = 0; k < 10; ++k) m[k] += 0.25 * h * h * kLsqGaussW[i] * kLsqGaussW[j] * mom[k];
        }
}

// The fit of the moments S (shifted coordinates) with the residual points:
// status and plane (before the shift back).
int lsqFitPlane(const double* S, const float* pts, int np, float* plane) {
  // The total weight divides the centroid below, so a curve or surface with practically no length
  // or area is turned away.
  if (S[9] <= 1e-6) return 1;
  const double c[3] = {S[6] / S[9], S[7] / S[9], S[8] / S[9]};
  struct LsqCand {
    double M[9], r[3];
    int kind;
  };
  // Normal equations for n·p + d = 0 with one coefficient fixed at 1: that of z, y, x, and last d.
  // Each choice fails for some planes: x = 2 has no z part, so the first cannot express it, while
  // the third gives (1, 0, 0) with d = -2. The last cannot express a plane through the origin.
  const LsqCand cands[4] = {
      {{S[0], S[3], S[6], S[3], S[1], S[7], S[6], S[7], S[9]}, {-S[4], -S[5], -S[8]}, 1},
      {{S[0], S[4], S[6], S[4], S[2], S[8], S[6], S[8], S[9]}, {-S[3], -S[5], -S[7]}, 2},
      {{S[1], S[5], S[7], S[5], S[2], S[8], S[7], S[8], S[9]}, {-S[3], -S[4], -S[6]}, 3},
      {{S[0], S[3], S[4], S[3], S[1], S[5], S[4], S[5], S[2]}, {-S[6], -S[7], -S[8]}, 4},
  };
  float best = 0.0f;
  double bestN[3] = {}, bestD = 0.0;
  for (int k = 0; k < 4; ++k) {
    double x[3] = {cands[k].r[0], cands[k].r[1], cands[k].r[2]};
    int singular = 0;
    // x goes in as the right-hand side and comes back as the solution.
    LSQ_PLANE_SOLVE(cands[k].M, x, &singular);
    // A candidate that is singular or has no usable normal keeps the residual 1e12, above the
    // limit of 1e10 tested after the loop.
    double n[3], d = 0.0, residual = 1e12;
    switch (cands[k].kind) {
      case 1:
        n[0] = x[0], n[1] = x[1], n[2] = 1.0, d = x[2];
        break;
      case 2:
        n[0] = x[0], n[1] = 1.0, n[2] = x[1], d = x[2];
        break;
      case 3:
        n[0] = 1.0, n[1] = x[0], n[2] = x[1], d = x[2];
        break;
      default:
        n[0] = x[0], n[1] = x[1], n[2] = x[2], d = 1.0;
        break;
    }
    const float N = static_cast<float>(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
    const bool rejected = cands[k].kind == 4 ? N <= 1e-12f : N <= 1e-6f;
    if (!singular && !rejected) {
      // d must be divided along with n. Only then is n·p + d a true distance, and only then can
      // the residuals of the four candidates be compared.
      for (double& a : n) a /= N;
      d /= N;
      residual = 0.0;
      for (int i = 0; i < np; ++i) {
        const double e = n[0] * pts[3 * i] + n[1] * pts[3 * i + 1] + n[2] * pts[3 * i + 2] + d;
        residual += e * e;
      }
    }
    if (k == 0 || residual < best) {
      // Compared again after narrowing to float, so a candidate that is better only beyond float
      // precision does not displace an earlier one.
      if (k == 0 || static_cast<float>(residual) < best) {
        best = static_cast<float>(residual);
        std::copy(n, n + 3, bestN);
        bestD = d;
      }
    }
  }
  // Fails when no candidate could be solved. The negated form also catches a residual that is not
  // a number.
  if (!(best < 1e10f)) return 1;
  // s is the distance of the centroid from the plane, and taking s * n away drops the centroid
  // onto it. With n = (0, 0, 1), d = -1 and centroid (2, 3, 1.2), s is 0.2 and the plane's point
  // (2, 3, 1).
  const float s = static_cast<float>(bestN[0] * c[0] + bestN[1] * c[1] + bestN[2] * c[2] + bestD);
  for (int k = 0; k < 3; ++k) {
    plane[k] = static_cast<float>(c[k] - s * bestN[k]);
    plane[3 + k] = static_cast<float>(bestN[k]);
  }
  return 0;
}

}  // namespace

// Adds in double and narrows only at the end, so small terms are not lost beside a large running
// sum.
void LSQ_PLANE_POINT_SUMS(const int* n, const float* points, float* moments) {
  double m[10] = {};
  for (int i = 0; i < *n; ++i) lsqAddMoments(points + 3 * i, 1.0f, m);
  for (int k = 0; k < 10; ++k) moments[k] = static_cast<float>(m[k]);
  moments[9] = static_cast<float>(*n);
}

// The derivative follows the position in the sample. Its length as weight turns an integral over
// the parameter into one over arc length, so the fit does not depend on how fast the parameter
// runs, and moments[9] integrates to the length.
void LSQ_PLANE_CURVE_MOMENTS(const float* sample, float* moments) {
  const float* d = sample + 3;
  const float ds = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double m[10] = {};
  lsqAddMoments(sample, ds, m);
  for (int k = 0; k < 10; ++k) moments[k] = static_cast<float>(m[k]);
}

// The length of the cross product of the u and v derivatives is the area element, so moments[9]
// integrates to the area. Where the derivatives are parallel or zero the sample has no weight.
void LSQ_PLANE_SURFACE_MOMENTS(const float* sample, float* moments) {
  const float* a = sample + 6;
  const float* b = sample + 9;
  const float N[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const float dA = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
  double m[10] = {};
  lsqAddMoments(sample, dA, m);
  for (int k = 0; k < 10; ++k) moments[k] = static_cast<float>(m[k]);
}

// Solves a 3 x 3 system by cofactors, replacing the right-hand side r by the solution. m must be
// symmetric: six cofactors stand for all nine. The products are formed in long double because the
// determinant of a nearly flat data set is a small difference of large terms.
void LSQ_PLANE_SOLVE(const double* m, double* r, int* singular) {
  const long double c1 = static_cast<long double>(m[4]) * m[8] - static_cast<long double>(m[7]) * m[5];
  const long double c2 = static_cast<long double>(m[5]) * m[6] - static_cast<long double>(m[3]) * m[8];
  const long double c3 = static_cast<long double>(m[3]) * m[7] - static_cast<long double>(m[4]) * m[6];
  long double det = m[0] * c1 + m[1] * c2 + m[2] * c3;
  // Only an exact zero is reported as singular, with a zero solution.
  if (det == 0.0L) {
    r[0] = r[1] = r[2] = 0.0;
    *singular = 1;
    return;
  }
  // A tiny determinant is raised to 1e-20 with its sign kept, which bounds the division and leaves
  // the candidate to be judged by its residual.
  if (std::fabs(static_cast<double>(det)) <= 1e-20) det = det < 0.0L ? -1e-20L : 1e-20L;
  *singular = 0;
  // The adjugate of the symmetric matrix.
  const long double a11 = c1, a12 = c2, a13 = c3;
  const long double a22 = static_cast<long double>(m[0]) * m[8] - static_cast<long double>(m[2]) * m[6];
  const long double a23 = static_cast<long double>(m[2]) * m[3] - static_cast<long double>(m[0]) * m[5];
  const long double a33 = static_cast<long double>(m[0]) * m[4] - static_cast<long double>(m[1]) * m[3];
  const long double x1 = (r[0] * a11 + r[1] * a12 + r[2] * a13) / det;
  const long double x2 = (r[0] * a12 + r[1] * a22 + r[2] * a23) / det;
  const long double x3 = (r[0] * a13 + r[1] * a23 + r[2] * a33) / det;
  r[0] = static_cast<double>(x1), r[1] = static_cast<double>(x2), r[2] = static_cast<double>(x3);
}

// Fills list with nu values of u followed directly by nv values of v, so the v values start at
// list + nu. list needs space for at least four values even when room is smaller, as the fallback
// may write two per direction.
void SURFACE_SPLIT_UV(const int32_t* blob, const float* tol, const int* room, int* nu, int* nv, float* list,
                      int* status) {
  *status = 0;
  *nu = *nv = 0;
  // The modeller tools' sampling routine, second entry, u then v.
  if (SgmPsGetDerivHooks().paramBreaksB != nullptr) {
    const int u = 1, v = 2;
    SRF_PARAM_BREAKS_B(blob, &u, tol, room, list, nu, status);
    if (*status != 0) return;
    // The v values get only what the u values left over.
    const int left = *room - *nu;
    SRF_PARAM_BREAKS_B(blob, &v, tol, &left, list + *nu, nv, status);
    return;
  }
  // Without them: the span subdivision of the middle iso-lines.
  const int half = std::max(*room / 2, 2);
  // Along the middle iso-lines of the parameter square.
  const float lines[2][12] = {{0, 1, 1, 1, 0.5f, 0.5f, 0, 0, 0, 1, 0.5f, 0.5f},
                              {0.5f, 0.5f, 0, 0, 0, 1, 1, 1, 0.5f, 0.5f, 0, 1}};
  const float t0 = 0.0f, t1 = 1.0f;
  const int zero = 0;
  int n = 0;
  GEOM_SPAN_SUBDIVIDE_E7(&t0, &t1, tol, lines[0], blob, &zero, &zero, &zero, &half, list, &n);
  // Without a usable subdivision the whole range 0 to 1 serves as one span.
  if (n < 2) list[0] = 0.0f, list[1] = 1.0f, n = 2;
  *nu = n;
  GEOM_SPAN_SUBDIVIDE_E7(&t0, &t1, tol, lines[1], blob, &zero, &zero, &zero, &half, list + *nu, &n);
  if (n < 2) list[*nu] = 0.0f, list[*nu + 1] = 1.0f, n = 2;
  *nv = n;
}

// Collects at most cap points of a curve (kind 1) or surface. On a curve the first point is the
// start and, once spans are found, the last is a span end, which the straightness test in
// LEAST_SQUARES_PLANE uses.
void LSQ_PLANE_SAMPLE(const int32_t* blob, const int* kind, const int* cap, int* m, float* points) {
  *m = 0;
  const float tol = SgmToolkitGeoTol();
  if (*cap < 1) return;
  if (*kind == 1) {
    std::vector<float> p(static_cast<std::size_t>(std::max(*cap, 2)));
    lsqCurvePoint(blob, 0.0f, points);
    *m = 1;
    const float t0 = 0.0f, t1 = 1.0f;
    int k = 0;
    GEOM_SPAN_SUBDIVIDE_E4(&t0, &t1, &tol, blob, cap, p.data(), &k);
    // Each span gives its middle and its end: parameters 0, 0.4, 1 yield points at 0, 0.2, 0.4,
    // 0.7 and 1. When the middle takes the last free slot, the span end overwrites it.
    for (int i = 0; i + 1 < k && *m < *cap; ++i) {
      *m += 1;
      lsqCurvePoint(blob, 0.5f * (p[i] + p[i + 1]), points + 3 * (*m - 1));
      *m = std::min(*m + 1, *cap);
      lsqCurvePoint(blob, p[i + 1], points + 3 * (*m - 1));
    }
    return;
  }
  // Each direction gets about the square root of cap, so the grid stays near cap: 1000 gives n =
  // 31 and a room of 62. The 4 extra values cover the minimum that SURFACE_SPLIT_UV may write.
  const int n = static_cast<int>(std::sqrt(static_cast<float>(*cap)));
  std::vector<float> list(2 * static_cast<std::size_t>(n) + 4);
  int nu = 0, nv = 0, st = 0, room = 2 * n;
  SURFACE_SPLIT_UV(blob, &tol, &room, &nu, &nv, list.data(), &st);
  if (st != 0) return;
  for (int j = 0; j < nv && *m < *cap; ++j)
    for (int i = 0; i < nu && *m < *cap; ++i) {
      float r[24];
      int est = 0;
      const int zero = 0;
      SGM_SURFACE_EVALUATE(blob, &list[i], &list[nu + j], &zero, r, &est);
      bool keep = true;
      // Points within tol of an earlier one are skipped, so a collapsed edge or a closed seam does
      // not count several times in the residual.
      for (int k = 0; k < *m && keep; ++k) {
        const float* q = points + 3 * k;
        const float d2 = (q[0] - r[0]) * (q[0] - r[0]) + (q[1] - r[1]) * (q[1] - r[1]) + (q[2] - r[2]) * (q[2] - r[2]);
        keep = d2 > tol * tol;
      }
      if (!keep) continue;
      *m = std::min(*m + 1, *cap);
      std::copy(r, r + 3, points + 3 * (*m - 1));
    }
}

// plane is written only with status 0. The points array is changed during the call and shifted
// back before every return after the shift, so it must be writable.
void LSQ_PLANE_FIT(const int* n, float* points, float* plane, int* status) {
  *status = 1;
  if (*n <= 0) return;
  // Copied first, because the loop turns points[0..2] into zeros. The shift keeps the squares
  // small: near 1000 a square is about 1e6, where neighbouring floats are 0.06 apart.
  const float p0[3] = {points[0], points[1], points[2]};
  for (int i = 0; i < *n; ++i)
    for (int c = 0; c < 3; ++c) points[3 * i + c] -= p0[c];
  float mom[10];
  LSQ_PLANE_POINT_SUMS(n, points, mom);
  double S[10];
  for (int k = 0; k < 10; ++k) S[k] = mom[k];
  float out[6];
  *status = lsqFitPlane(S, points, *n, out);
  for (int i = 0; i < *n; ++i)
    for (int c = 0; c < 3; ++c) points[3 * i + c] += p0[c];
  if (*status != 0) return;
  for (int c = 0; c < 3; ++c) plane[c] = out[c] + p0[c], plane[3 + c] = out[3 + c];
}

// Status 0 comes with a plane, 1 means no fit, and -1 a straight curve, through which no single
// plane is determined. The blob's transform is changed during the call, so nothing else may
// evaluate the blob meanwhile.
void LEAST_SQUARES_PLANE(int32_t* blob, const int* isCurve, float* plane, int* status) {
  *status = 0;
  std::vector<float> pts;
  try {
    pts.resize(3 * kLsqCheckPoints);
  } catch (const std::bad_alloc&) {
    *status = 1;
    return;
  }
  float p0[24];
  int st = 0;
  const int zero = 0;
  const float origin = 0.0f;
  // The start point has to be taken before the transform is altered, since it defines the shift.
  if (*isCurve)
    SGM_CURVE_EVALUATE(blob, &origin, &zero, p0, &st);
  else
    SGM_SURFACE_EVALUATE(blob, &origin, &origin, &zero, p0, &st);
  if (st == 1) {
    *status = 1;
    return;
  }
  // Moved so that the start point lies at the origin; put back below.
  const int32_t flag = blob[GEOM_BLOB_TRANSFORM];
  int32_t saved[12];
  std::memcpy(saved, blob + GEOM_BLOB_MATRIX, sizeof saved);
  // With the flag at 0 the stored matrix is not in force, so the shift has to start from the
  // identity.
  if (flag == 0) {
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    GeomBlobSetReals(blob, GEOM_BLOB_MATRIX, identity, 12);
  }
  for (int r = 0; r < 3; ++r) GeomBlobSetReal(blob, 9 + 4 * r, GeomBlobReal(blob, 9 + 4 * r) - p0[r]);
  blob[GEOM_BLOB_TRANSFORM] = 1;
  const int kind = *isCurve ? 1 : 2, cap = kLsqCheckPoints;
  int m = 0;
  LSQ_PLANE_SAMPLE(blob, &kind, &cap, &m, pts.data());
  double S[10] = {};
  if (*isCurve)
    lsqCurveMoments(blob, S);
  else
    lsqSurfaceMoments(blob, S);
  float out[6];
  bool straight = false;
  if (*isCurve && m >= 1) {
    const float* a = pts.data();
    const float* b = pts.data() + 3 * (m - 1);
    const double chord = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                   static_cast<double>(a[2] - b[2]) * (a[2] - b[2]));
    // A curve as long as the chord between its ends is straight. For length 2 the two may differ
    // by less than 0.000002. A length of 0 does not pass and ends as status 1 in the fit.
    straight = std::fabs(chord - S[9]) < 1e-6 * S[9];
  }
  const int fit = straight ? -1 : lsqFitPlane(S, pts.data(), m, out);
  // Flag and matrix words go back before the status is looked at, so a failed fit also leaves the
  // blob as it came.
  blob[GEOM_BLOB_TRANSFORM] = flag;
  std::memcpy(blob + GEOM_BLOB_MATRIX, saved, sizeof saved);
  *status = fit;
  if (fit != 0) return;
  // Only the point is moved back; a shift does not turn the normal.
  for (int c = 0; c < 3; ++c) plane[c] = out[c] + p0[c], plane[3 + c] = out[3 + c];
}
