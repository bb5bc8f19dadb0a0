// The surface forms past the dispatcher's own switch, and the surface in
// cylindrical coordinates.
#include "geom/eval/geosurfmore.h"

#include <cmath>

#include "geom/eval/geobasis.h"
#include "geom/eval/geocubicseg.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geotol.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfpatch.h"
#include "geom/eval/geosurfutil.h"

namespace {

// A function-local static, so the hooks exist at first use whatever the order of static
// initialisation. There is one set for the whole process.
GeomEvalSurfaceFormHooks& formHooks() {
  static GeomEvalSurfaceFormHooks hooks;
  return hooks;
}

}  // namespace

// Replaces the whole set, so a caller changing one hook must supply the others again.
void GeomEvalSetSurfaceFormHooks(const GeomEvalSurfaceFormHooks& hooks) { formHooks() = hooks; }

// The form 1003 evaluation gives (rho, theta, z) as if they were x, y, z; the point and
// derivatives are then converted to Cartesian by the chain rule.
void SrfevlDblForm1019(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  double c[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  SrfevlDblForm1003(data, s, t, order, tol, c, &st);
  if (st == 1) {
    *status = 1;
    return;
  }
  // (rho, theta, z) and their derivatives by S and T.
  const double rho = c[0], th = c[1], cs = std::cos(th), sn = std::sin(th);
  // A status above 0 from the inner evaluation is kept unless the normal test below replaces it; a
  // negative one becomes 0.
  sgmsrf::set(work, rho * cs, rho * sn, c[2]);
  *status = st > 0 ? st : 0;
  if (order < 1) return;
  const double* dS = c + 6;
  const double* dT = c + 9;
  auto first = [&](const double* d, double* out) {
    // Differentiates rho cos(theta) and rho sin(theta). At rho = 2, theta = 0, a derivative (0, 1,
    // 0) becomes (0, 2, 0): turning moves the point in proportion to its radius.
    sgmsrf::set(out, d[0] * cs - rho * d[1] * sn, d[0] * sn + rho * d[1] * cs, d[2]);
  };
  first(dS, work + 6);
  first(dT, work + 9);
  sgmsrf::cross(work + 6, work + 9, work + 3);
  if (sgmsrf::dot(work + 3, work + 3) <= tol) {
    *status = 2;
    return;
  }
  auto second = [&](const double* da, const double* db, const double* dab, double* out) {
    // r is the part along the radius, including the pull towards the axis from turning, and q the
    // part along the circle. Passing the same derivative twice gives a pure second derivative,
    // passing dS and dT the mixed one.
    const double r = dab[0] - rho * da[1] * db[1];
    const double q = da[0] * db[1] + db[0] * da[1] + rho * dab[1];
    sgmsrf::set(out, r * cs - q * sn, r * sn + q * cs, dab[2]);
  };
  if (order >= 2) {
    second(dS, dS, c + 12, work + 12);
    second(dT, dT, c + 15, work + 15);
  }
  // The mixed derivative is written only from order 3; order 2 stops at the two pure ones.
  if (order >= 3) second(dS, dT, c + 18, work + 18);
}

namespace {

// Writes the vectors of the full record an order asks for; the normal of a
// full record is set by the caller.
void moreAxpy(double* out, double f, const double* v) {
  // Adds to what out already holds, so the caller has to set a starting value first.
  for (int c = 0; c < 3; ++c) out[c] += f * v[c];
}

}  // namespace

// Blends four terms running with t by the cubic Hermite basis in s, and four running with s by the
// basis in t, then takes away the bicubic patch Q that both sums contain. The data holds four
// 12-word cubics, Q at word 48 and four curves of varying length from word 96.
void SrfevlDblForm1018(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  // Boundary records R1, R2 (by T) and R3, R4 (by S): value, first and
  // second derivative, one 3-vector each.
  double rec[4][12] = {};
  const int d = 3, two = 2;
  for (int k = 0; k < 4; ++k) {
    const double x = k < 2 ? t : s;
    HERMITE_SEGMENT_EVAL_N_DBL(&d, reinterpret_cast<const float*>(data + 12 * k), &x, &two, rec[k]);
  }
  double crv[4][12] = {};
  const int32_t* c = data + 96;
  for (int k = 0; k < 4; ++k) {
    int st = 0;
    CrvevlDbl(c, k < 2 ? t : s, 2, crv[k], &st);
    // A failing curve ends the evaluation before work is touched.
    if (st != 0) {
      *status = st;
      return;
    }
    // Word 1 of a curve is its length in words, so the curves can only be reached one after the
    // other.
    c += c[1];
  }
  double q[SGM_SURFACE_RESULT_DOUBLES] = {};
  // From order 1 on, Q is asked for in full, because recovering the normal may need second
  // derivatives.
  const int qOrder = order >= 1 ? 3 : 0;
  int qst = 0;
  BICUBIC_HERMITE_PATCH_EVAL_DBL(data + 48, &s, &t, &qOrder, &tol, q, &qst);
  double a[12], b[12];
  // Four basis values per row, row r being the r-th derivative: two for the end values, then two
  // for the end slopes, which is why the curves come before the records in byT and byS.
  HermiteBasisDbl(s, 3, a);
  HermiteBasisDbl(t, 3, b);
  // The terms by T (C1, C2, R1, R2) and by S (C3, C4, R3, R4).
  const double* byT[4] = {crv[0], crv[1], rec[0], rec[1]};
  const double* byS[4] = {crv[2], crv[3], rec[2], rec[3]};
  // (vector of the record, basis row of S, derivative of the T terms, basis
  // row of T, derivative of the S terms, vector of Q).
  struct Term {
    int vec, rowS, derT, rowT, derS, qVec;
  };
  // Each entry builds one vector. The last one, the mixed derivative in vector 6, takes row 1 of
  // the s basis with the first t derivatives, row 1 of the t basis with the first s derivatives,
  // and Q's vector 6. Vector 1 has no entry, since a normal cannot be blended this way.
  static constexpr Term kTerms[6] = {{0, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 1, 2}, {3, 0, 1, 1, 0, 3},
                                     {4, 2, 0, 0, 2, 4}, {5, 0, 2, 2, 0, 5}, {6, 1, 1, 1, 1, 6}};
  for (const Term& term : kTerms) {
    double* out = work + 3 * term.vec;
    // Starting from minus Q does the subtraction and also clears old contents of work before the
    // sums are added.
    sgmsrf::set(out, -q[3 * term.qVec], -q[3 * term.qVec + 1], -q[3 * term.qVec + 2]);
    for (int j = 0; j < 4; ++j) {
      moreAxpy(out, a[4 * term.rowS + j], byT[j] + 3 * term.derT);
      moreAxpy(out, b[4 * term.rowT + j], byS[j] + 3 * term.derS);
    }
  }
  *status = 0;
  if (order < 1) return;
  SrfevlDblRecoverNormal(work, s, t, tol, status);
}

namespace {

// First derivatives m of the cubic spline through the n points p (3-vectors)
// at the increasing parameters x with zero second derivative at both ends.
void moreSplineSlopes(int n, const double* x, const double (*p)[3], double (*m)[3]) {
  // The arrays are fixed in size and the first row reads p[1], so n must lie between 2 and
  // SGM_SURFACE_MAX_SECTIONS and x must increase strictly. The form 1025 evaluation checks both
  // before calling.
  double diag[SGM_SURFACE_MAX_SECTIONS], upper[SGM_SURFACE_MAX_SECTIONS], rhs[SGM_SURFACE_MAX_SECTIONS][3];
  for (int k = 0; k < n; ++k) {
    const double hl = k > 0 ? x[k] - x[k - 1] : 0.0, hr = k + 1 < n ? x[k + 1] - x[k] : 0.0;
    if (k == 0) {
      // Zero second derivative at the end gives 2 m0 + m1 = 3 (p1 - p0) / h. For two points a unit
      // apart with values 0 and 2, both right sides are 6 and both slopes come out as 2, a
      // straight line.
      diag[k] = 2.0, upper[k] = 1.0;
      for (int c = 0; c < 3; ++c) rhs[k][c] = 3.0 * (p[1][c] - p[0][c]) / hr;
    } else if (k == n - 1) {
      diag[k] = 2.0, upper[k] = 0.0;
      for (int c = 0; c < 3; ++c) rhs[k][c] = 3.0 * (p[k][c] - p[k - 1][c]) / hl;
    } else {
      // Equal second derivatives on both sides of the point, multiplied by both steps: with x = 0,
      // 1, 3 the middle row is 2 m0 + 6 m1 + m2.
      diag[k] = 2.0 * (hl + hr), upper[k] = hl;
      for (int c = 0; c < 3; ++c)
        rhs[k][c] = 3.0 * (hr * (p[k][c] - p[k - 1][c]) / hl + hl * (p[k + 1][c] - p[k][c]) / hr);
    }
  }
  // Lower diagonal: 1 in the last row, h_k (the right step) in row k.
  for (int k = 1; k < n; ++k) {
    const double lower = k == n - 1 ? 1.0 : x[k + 1] - x[k];
    const double f = lower / diag[k - 1];
    diag[k] -= f * upper[k - 1];
    for (int c = 0; c < 3; ++c) rhs[k][c] -= f * rhs[k - 1][c];
  }
  // Runs backwards, since each slope needs the one after it; the last row has none.
  for (int k = n - 1; k >= 0; --k)
    for (int c = 0; c < 3; ++c) m[k][c] = (rhs[k][c] - (k + 1 < n ? upper[k] * m[k + 1][c] : 0.0)) / diag[k];
}

// The recovery rule with the T derivative counted short below the geometry
// tolerance g.
void moreRecover1025(double* w, double s, double t, float tol, double g, int* status) {
  double* n = w + 3;
  const double *ps = w + 6, *pt = w + 9, *pss = w + 12, *ptt = w + 15, *pst = w + 18;
  sgmsrf::cross(ps, pt, n);
  *status = 0;
  const double lps = sgmsrf::dot(ps, ps), lpt = sgmsrf::dot(pt, pt);
  // g is a length and tol a squared length, so only g is squared. A long enough normal is still
  // replaced when the T derivative is shorter than g.
  if (sgmsrf::dot(n, n) > tol && lpt > g * g) return;
  const float eps = 0.01f * tol;
  bool interior = true;
  if (lps >= eps && lpt <= g * g) {
    // Along a side where one tangent vanishes, that tangent grows with the distance times pst, so
    // pst takes its place in the product; on the opposite side the factors swap to keep the
    // direction.
    if (s <= 1e-6)
      sgmsrf::cross(ps, pst, n), interior = false;
    else if (1.0 - s <= 1e-6)
      sgmsrf::cross(pst, ps, n), interior = false;
  } else if (lps < eps) {
    if (t <= 1e-6)
      sgmsrf::cross(pst, pt, n), interior = false;
    else if (1.0 - t <= 1e-6)
      sgmsrf::cross(pt, pst, n), interior = false;
  }
  // Reached with both tangents long, and also when one is short away from its sides: N is then the
  // first-order change of the product over a step of 0.01 into the square.
  if (interior) {
    const double ds = s < 0.5 ? 0.01 : -0.01, dt = t < 0.5 ? 0.01 : -0.01;
    double a[3], b[3], c[3], d[3];
    sgmsrf::cross(pss, pt, a), sgmsrf::cross(ps, pst, b), sgmsrf::cross(pst, pt, c), sgmsrf::cross(ps, ptt, d);
    for (int k = 0; k < 3; ++k) n[k] = ds * (a[k] + b[k]) + dt * (c[k] + d[k]);
  }
  // tol is a squared length, so its root is passed as the length limit.
  if (!sgmsrf::scaleTo(n, 0.0001, std::sqrt(static_cast<double>(tol)))) *status = 2;
}

}  // namespace

// Surface through n section curves: a natural cubic spline in t joins the section points, while
// derivatives by s are blended linearly between the two sections around t. After the count and the
// n parameters, each section holds two reals and a curve blob.
void SrfevlDblForm1025(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  const int n = data[0];
  // The local arrays hold SGM_SURFACE_MAX_SECTIONS entries; a larger count gets -1, apart from the
  // status 1 of bad data.
  if (n > SGM_SURFACE_MAX_SECTIONS) {
    *status = -1;
    return;
  }
  if (n < 2) {
    *status = 1;
    return;
  }
  double x[SGM_SURFACE_MAX_SECTIONS];
  for (int k = 0; k < n; ++k) x[k] = sgmsrf::real(data, 1 + k);
  // Equal parameters would divide by a zero step in the spline; the negated test refuses NaN as
  // well.
  for (int k = 1; k < n; ++k)
    if (!(x[k] > x[k - 1])) {
      *status = 1;
      return;
    }
  const float tf = static_cast<float>(t);
  const int i = FIND_SPAN(&n, data + 1, &tf) - 1;  // 0-based first section of the span
  double hs[12];
  HermiteBasisDbl(s, 3, hs);
  double pts[SGM_SURFACE_MAX_SECTIONS][3];
  double near[2][9] = {};  // Q, Q', Q'' of sections i and i + 1 by S
  const int32_t* rec = data + n + 1;
  for (int k = 0; k < n; ++k) {
    const double a = sgmsrf::real(rec, 0), b = sgmsrf::real(rec, 1);
    const int32_t* curve = rec + 2;
    // s is first remapped by a cubic running from 0 to 1 with end slopes a and b, so sections can
    // be traversed at different speeds. hs[0] is missing because the start value is 0. With a = b
    // = 1, sigma equals s.
    const double sigma[3] = {hs[1] + a * hs[2] + b * hs[3], hs[5] + a * hs[6] + b * hs[7],
                             hs[9] + a * hs[10] + b * hs[11]};
    // The spline slopes depend on the points of all sections, but derivatives by s are needed only
    // from the two around t.
    const bool bounding = k == i || k == i + 1;
    double r[12] = {};
    int st = 0;
    CrvevlDbl(curve, sigma[0], bounding ? 2 : 0, r, &st);
    if (st != 0) {
      *status = 1;
      return;
    }
    sgmsrf::set(pts[k], r[0], r[1], r[2]);
    if (bounding) {
      double* q = near[k - i];
      for (int c = 0; c < 3; ++c) {
        q[c] = r[c];
        q[3 + c] = r[3 + c] * sigma[1];
        // Chain rule through sigma: the curve's second derivative times the squared speed, plus
        // its tangent times the remap's second derivative.
        q[6 + c] = r[6 + c] * sigma[1] * sigma[1] + r[3 + c] * sigma[2];
      }
    }
    // The next section begins where this curve ends, so the loop has to step through the curves in
    // order.
    rec = curve + curve[1];
  }
  double slopes[SGM_SURFACE_MAX_SECTIONS][3];
  moreSplineSlopes(n, x, pts, slopes);
  const double len = x[i + 1] - x[i], lambda = (t - x[i]) / len;
  double ht[12];
  HermiteBasisDbl(lambda, 3, ht);
  for (int c = 0; c < 3; ++c) {
    // The Hermite basis works on a unit interval, so slopes by t are multiplied by the span length
    // here, and the results divided by it once per derivative below.
    const double g[4] = {pts[i][c], pts[i + 1][c], slopes[i][c] * len, slopes[i + 1][c] * len};
    double v[3] = {0, 0, 0};
    for (int r = 0; r < 3; ++r)
      for (int j = 0; j < 4; ++j) v[r] += ht[4 * r + j] * g[j];
    work[c] = v[0];
    work[9 + c] = v[1] / len;
    work[15 + c] = v[2] / (len * len);
    work[6 + c] = (1.0 - lambda) * near[0][3 + c] + lambda * near[1][3 + c];
    work[12 + c] = (1.0 - lambda) * near[0][6 + c] + lambda * near[1][6 + c];
    // This is the t derivative of the linear blend used for P_S, so the two stay consistent.
    work[18 + c] = (near[1][3 + c] - near[0][3 + c]) / len;
  }
  *status = 0;
  if (order < 1) return;
  float g = SGM_GEO_TOL_FALLBACK;
  // The fallback is set again in case a failed call changed g.
  if (SgmGetGeoTol(0, &g) != 0) g = SGM_GEO_TOL_FALLBACK;
  moreRecover1025(work, s, t, tol, g, status);
}

// Offsets a curve point C(s) along a unit direction n(s) by w(t) = t rho(t), where rho runs
// linearly from r0 to r1. As w depends on t alone and C and n on s alone, each derivative is a
// simple product.
void SrfevlDblForm1028(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  const double r0 = sgmsrf::real(data, 0), r1 = sgmsrf::real(data, 1);
  double r[24] = {};
  int st = 0;
  CrvevlDbl(data + 2, s, 12, r, &st);
  if (st == 1) {
    *status = 1;
    return;
  }
  const double *C = r, *C1 = r + 3, *C2 = r + 6, *D = r + 12, *D1 = r + 15, *D2 = r + 18;
  const double L = std::sqrt(sgmsrf::dot(D, D));
  // A direction of almost no length cannot be normalised, so this ends with status 1 before work
  // is written.
  if (L < 1e-10) {
    *status = 1;
    return;
  }
  // n = D / L with L = |D|; L' = n.D', L'' = (D'.D' + D.D'') / L - L'^2 / L.
  double n[3], n1[3], n2[3];
  // The derivatives of the length are needed first, because n' and n'' below follow from the
  // quotient rule on D / L.
  const double L1 = sgmsrf::dot(D, D1) / L;
  const double L2 = (sgmsrf::dot(D1, D1) + sgmsrf::dot(D, D2)) / L - L1 * L1 / L;
  for (int c = 0; c < 3; ++c) {
    n[c] = D[c] / L;
    n1[c] = D1[c] / L - D[c] * L1 / (L * L);
    n2[c] = D2[c] / L - 2.0 * D1[c] * L1 / (L * L) - D[c] * L2 / (L * L) + 2.0 * D[c] * L1 * L1 / (L * L * L);
  }
  // With r0 = 1, r1 = 3 and t = 0.5: rho = 2, w = 1, wt = 2 + 0.5 * 2 = 3 and wtt = 4.
  const double rho = (1.0 - t) * r0 + t * r1, w = t * rho, wt = rho + t * (r1 - r0), wtt = 2.0 * (r1 - r0);
  for (int c = 0; c < 3; ++c) {
    work[c] = C[c] + w * n[c];
    work[6 + c] = C1[c] + w * n1[c];
    work[9 + c] = wt * n[c];
    work[12 + c] = C2[c] + w * n2[c];
    work[15 + c] = wtt * n[c];
    work[18 + c] = wt * n1[c];
  }
  *status = 0;
  if (order < 1) return;
  SrfevlDblRecoverNormal(work, s, t, tol, status);
}

// The answer tells whether the form is handled here, not whether it succeeded; failures show in
// status. For false, work and status are left untouched.
bool SrfevlDblMoreForms(const int32_t* blob, double s, double t, int order, float tol, double* work, int* status) {
  // Word 5 of the blob is a 1-based word index to the form data, hence the - 1.
  const int32_t* data = blob + blob[5] - 1;
  switch (blob[0]) {
    case SGM_SURFACE_FORM_CYLINDRICAL:
      SrfevlDblForm1019(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_FILLET:
      SrfevlDblForm1017(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_FENCE:
      SrfevlDblForm1023(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_ON_SOLID:
      SrfevlDblForm1024(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_EXTRUDED:
      SrfevlDblForm1026(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_GENERALIZED_COONS:
      SrfevlDblForm1018(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_CURVE_INTERPOLATING:
      SrfevlDblForm1025(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_SWEEP_NORMAL:
      SrfevlDblForm1028(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_CAD_FACE:
    case SGM_SURFACE_FORM_MDC_PARENT: {
      // A hook that is not set counts as a failure, as does a nonzero answer: both give status 1.
      const auto fn = formHooks().modellerFace;
      *status = fn != nullptr && fn(blob, order, s, t, work) == 0 ? 0 : 1;
      return true;
    }
    case SGM_SURFACE_FORM_COMPOSITE_TRIM:
    case SGM_SURFACE_FORM_ORDINARY_COMPOSITE_TRIM: {
      const auto fn = formHooks().compositeTrim;
      // Starting at 1 makes an unset hook report failure. Statuses up to 0 and 2 pass through;
      // others, such as 3, become 1.
      int st = 1;
      if (fn != nullptr) fn(blob, s, t, order, work, &st);
      *status = st <= 0 || st == 2 ? st : 1;
      return true;
    }
    default:
      return false;
  }
}
