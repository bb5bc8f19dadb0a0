// Spline surface forms: the tensor-product B-spline surface, the piecewise
// rational power-basis surface and the piecewise rational Bezier net, with
// the span search and the power and Hermite basis tables they share.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/eval/geosurfspline.h"
#include "geom/eval/geobasis.h"
#include "geom/eval/geobsplinebasis.h"
#include "geom/eval/geosurfgrid.h"
#include "geom/eval/geosurfutil.h"

namespace {

using sgmsrf::real;

// x^e for a small non-negative integer e, by running products.
double splsrfPow(double x, int e) {
  double r = 1.0;
  for (int i = 0; i < e; ++i) r *= x;
  return r;
}

// e! / (e - r)!, 0 when r > e.
double splsrfFalling(int e, int r) {
  if (r > e) return 0.0;
  double f = 1.0;
  for (int q = 0; q < r; ++q) f *= e - q;
  return f;
}

// Scratch of the B-spline surface: grows to the largest surface seen and is
// kept for the run.
std::vector<double>& splsrfScratch() {
  static std::vector<double> scratch(2000);
  return scratch;
}

// Derivative pairs (u order, v order) of the tensor sums, in the order of
// the record's vectors 0, 2, 3, 4, 5, 6.
constexpr int kSplsrfPairs[6][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, 2}, {1, 1}};
constexpr int kSplsrfSlot[6] = {0, 2, 3, 4, 5, 6};

// Quotient rule of a rational surface for one coordinate: x and w hold the
// six sums of kSplsrfPairs; p receives P, Pu, Pv, Puu, Pvv, Puv.
void splsrfQuotient(const double* x, const double* w, double* p) {
  p[0] = x[0] / w[0];
  p[1] = (x[1] - w[1] * p[0]) / w[0];
  p[2] = (x[2] - w[2] * p[0]) / w[0];
  p[3] = (x[3] - 2.0 * w[1] * p[1] - w[3] * p[0]) / w[0];
  p[4] = (x[4] - 2.0 * w[2] * p[2] - w[4] * p[0]) / w[0];
  p[5] = (x[5] - w[1] * p[2] - w[2] * p[1] - w[5] * p[0]) / w[0];
}

// Writes the vectors of full that order n asks for into out.
void splsrfStore(const double* full, int n, double* out) { sgmsrf::copyRecord(full, n, out); }

int splsrfClampOrder(int n) { return n < 0 ? 0 : (n > 3 ? 3 : n); }

// Power basis table of one direction kept between calls.
struct SplsrfPowerTable {
  int order = -1;
  double param = -100.0;
  std::vector<double> rows;
};

// Fills (or reuses) a three-row power basis of order k at x.
const double* splsrfPowerRows(SplsrfPowerTable& t, int k, double x) {
  if (t.order != k || std::fabs(x - t.param) > 1e-7) {
    t.rows.assign(static_cast<size_t>(4) * k, 0.0);
    const int m = 2;
    POWER_BASIS_DBL(&k, &x, &m, t.rows.data());
    t.order = k, t.param = x;
  }
  return t.rows.data();
}

SplsrfPowerTable& splsrfPowerU() {
  static SplsrfPowerTable t;
  return t;
}
SplsrfPowerTable& splsrfPowerV() {
  static SplsrfPowerTable t;
  return t;
}

// Point and derivatives (full 21-double record, normal not formed) of a
// power-basis patch with d coordinates (x, y, z homogeneous and w when d is
// 4) from two three-row basis tables.
void splsrfPowerSums(int ku, int kv, int d, const int32_t* coeffs, const double* bu, const double* bv, double* full) {
  double sums[4][6] = {};
  for (int c = 0; c < d; ++c)
    for (int j = 0; j < kv; ++j)
      for (int i = 0; i < ku; ++i) {
        const double x = real(coeffs, c * ku * kv + j * ku + i);
        for (int q = 0; q < 6; ++q) sums[c][q] += bu[kSplsrfPairs[q][0] * ku + i] * bv[kSplsrfPairs[q][1] * kv + j] * x;
      }
  for (int c = 0; c < 3; ++c) {
    double p[6];
    if (d == 4 && std::fabs(sums[3][0]) > 1e-20)
      splsrfQuotient(sums[c], sums[3], p);
    else
      std::copy(sums[c], sums[c] + 6, p);
    for (int q = 0; q < 6; ++q) full[3 * kSplsrfSlot[q] + c] = p[q];
  }
}

// The weight sum of a rational power-basis patch (its fourth coordinate).
double splsrfPowerWeight(int ku, int kv, const int32_t* coeffs, const double* bu, const double* bv) {
  double w = 0.0;
  for (int j = 0; j < kv; ++j)
    for (int i = 0; i < ku; ++i) w += bu[i] * bv[j] * real(coeffs, 3 * ku * kv + j * ku + i);
  return w;
}

// Unscaled Bernstein functions t^(k-1) (1 - t)^(f-k), k = 1..f, with three
// derivative rows: rows[r * f + k - 1].
void splsrfBernstein(int f, double t, double* rows) {
  for (int k = 1; k <= f; ++k) {
    const int a = k - 1, b = f - k;
    for (int r = 0; r <= 3; ++r) {
      double sum = 0.0, binom = 1.0;
      for (int i = 0; i <= r; ++i) {
        const int j = r - i;
        if (i <= a && j <= b) {
          const double dt = splsrfFalling(a, i) * splsrfPow(t, a - i);
          const double ds = splsrfFalling(b, j) * splsrfPow(1.0 - t, b - j) * (j % 2 == 0 ? 1.0 : -1.0);
          sum += binom * dt * ds;
        }
        binom = binom * (r - i) / (i + 1);
      }
      rows[r * f + k - 1] = sum;
    }
  }
}

struct SplsrfBezierTable {
  int order = -1;
  double param = -100.0;
  double rows[400] = {};
};

SplsrfBezierTable& splsrfBezierU() {
  static SplsrfBezierTable t;
  return t;
}
SplsrfBezierTable& splsrfBezierV() {
  static SplsrfBezierTable t;
  return t;
}

const double* splsrfBezierRows(SplsrfBezierTable& t, int f, double x) {
  if (t.order != f || !(std::fabs(x - t.param) < 1e-7)) {
    splsrfBernstein(f, x, t.rows);
    t.order = f, t.param = x;
  }
  return t.rows;
}

// Layout of form-1001 data.
struct SplsrfData {
  int a, b, d, c, e;
  const int32_t* uk;
  const int32_t* vk;
  const int32_t* weights;
  const int32_t* points;
};

SplsrfData splsrfData(const int32_t* data) {
  SplsrfData s;
  s.a = data[0], s.b = data[1], s.d = data[2], s.c = data[3], s.e = data[4] == 1 ? 1 : 0;
  s.uk = data + 5;
  s.vk = s.uk + s.a + s.d;
  s.weights = s.vk + s.b + s.c;
  s.points = s.weights + s.e * s.a * s.b;
  return s;
}

// Control point idx (0-based) times its weight, and the weight: q[0..3].
inline void splsrfWeighted(const SplsrfData& s, int idx, double* q) {
  const double wt = s.e == 1 ? real(s.weights, idx) : 1.0;
  for (int k = 0; k < 3; ++k) q[k] = real(s.points, 3 * idx + k) * wt;
  q[3] = wt;
}

// Basis rows of the u and v spans up to derivative order nd: nu holds
// (nd + 1) * d doubles, nv (nd + 1) * c. Knot differences of magnitude up
// to 1e-8 count as empty.
template <class OU, class OV>
void splsrfBases(const SplsrfData& s, int su, int sv, OU d, OV c, double u, double v, int nd, double* nu, double* nv,
                 double* work) {
  sgmbsp::basisDers(s.uk, su - 1, d, u, nd, 1e-8, nu, work);
  sgmbsp::basisDers(s.vk, sv - 1, c, v, nd, 1e-8, nv, work);
}

// Point, normal and first derivatives of the B-spline surface of form
// 1001 with the basis rows of order 1 only; false (out untouched) when the
// normal is short, so that the caller forms the second derivatives of the
// degenerate-normal fallback.
template <class OU, class OV>
bool splsrfFirstDerivatives(const SplsrfData& s, int su, int sv, OU d, OV c, double u, double v, float tol, double* nu,
                            double* nv, double* work, double* out) {
  splsrfBases(s, su, sv, d, c, u, v, 1, nu, nv, work);
  const int ou = su - d, ov = sv - c;
  double x[3][3] = {}, w[3] = {};
  for (int j = 0; j < c; ++j) {
    double row[2][4] = {};
    const int first = ou + s.a * (ov + j);
    for (int i = 0; i < d; ++i) {
      double q[4];
      splsrfWeighted(s, first + i, q);
      const double px = q[0], py = q[1], pz = q[2], wt = q[3];
      const double f0 = nu[i], f1 = nu[d + i];
      row[0][0] += f0 * px, row[0][1] += f0 * py, row[0][2] += f0 * pz, row[0][3] += f0 * wt;
      row[1][0] += f1 * px, row[1][1] += f1 * py, row[1][2] += f1 * pz, row[1][3] += f1 * wt;
    }
    const double g0 = nv[j], g1 = nv[c + j];
    for (int k = 0; k < 3; ++k) {
      x[k][0] += g0 * row[0][k];
      x[k][1] += g0 * row[1][k];
      x[k][2] += g1 * row[0][k];
    }
    w[0] += g0 * row[0][3], w[1] += g0 * row[1][3], w[2] += g1 * row[0][3];
  }
  double full[12];
  for (int k = 0; k < 3; ++k) {
    if (s.e == 0) {
      full[k] = x[k][0], full[6 + k] = x[k][1], full[9 + k] = x[k][2];
    } else if (std::fabs(w[0]) > 1e-20) {
      const double p = x[k][0] / w[0];
      full[k] = p, full[6 + k] = (x[k][1] - w[1] * p) / w[0], full[9 + k] = (x[k][2] - w[2] * p) / w[0];
    } else {
      return false;
    }
  }
  sgmsrf::cross(full + 6, full + 9, full + 3);
  if (static_cast<float>(sgmsrf::dot(full + 3, full + 3)) < tol) return false;
  std::copy(full, full + 12, out);
  return true;
}

// Orders up to which the points alone are evaluated with stack rows.
constexpr int kSplsrfStackOrder = 10;

// The point of the B-spline surface of form 1001 from the basis rows of
// order 0 alone; a rational point whose weight sum vanishes leaves out
// untouched.
template <class OU, class OV>
void splsrfPointOnly(const SplsrfData& s, int su, int sv, OU d, OV c, double u, double v, double* nu, double* nv,
                     double* work, double* out) {
  splsrfBases(s, su, sv, d, c, u, v, 0, nu, nv, work);
  const int ou = su - d, ov = sv - c;
  double x[4] = {};
  if (s.e == 0) {
    for (int j = 0; j < c; ++j) {
      double row[3] = {};
      const int32_t* pole = s.points + 3 * (ou + s.a * (ov + j));
      for (int i = 0; i < d; ++i, pole += 3) {
        float q[3];
        std::memcpy(q, pole, sizeof q);
        const double f = nu[i];
        row[0] += f * q[0], row[1] += f * q[1], row[2] += f * q[2];
      }
      const double g = nv[j];
      x[0] += g * row[0], x[1] += g * row[1], x[2] += g * row[2];
    }
  } else {
    for (int j = 0; j < c; ++j) {
      double row[4] = {};
      const int first = ou + s.a * (ov + j);
      for (int i = 0; i < d; ++i) {
        double q[4];
        splsrfWeighted(s, first + i, q);
        const double f = nu[i];
        row[0] += f * q[0], row[1] += f * q[1], row[2] += f * q[2], row[3] += f * q[3];
      }
      const double g = nv[j];
      x[0] += g * row[0], x[1] += g * row[1], x[2] += g * row[2], x[3] += g * row[3];
    }
  }
  if (s.e == 0) {
    out[0] = x[0], out[1] = x[1], out[2] = x[2];
  } else if (std::fabs(x[3]) > 1e-20) {
    out[0] = x[0] / x[3], out[1] = x[1] / x[3], out[2] = x[2] / x[3];
  }
}

// Tensor sums of the derivative pairs kSplsrfPairs of the weighted points
// (x) and the weights (w) from basis rows up to the second derivative.
template <class OU, class OV>
void splsrfSecondSums(const SplsrfData& s, int su, int sv, OU d, OV c, const double* nu, const double* nv,
                      double x[3][6], double w[6]) {
  const int ou = su - d, ov = sv - c;
  // Along each row of the span the u-derivative rows 0..2 of the weighted
  // points and weights, then across the rows with the v basis.
  for (int j = 0; j < c; ++j) {
    double row[3][4] = {};
    const int first = ou + s.a * (ov + j);
    for (int i = 0; i < d; ++i) {
      double q[4];
      splsrfWeighted(s, first + i, q);
      const double px = q[0], py = q[1], pz = q[2], wt = q[3];
      for (int r = 0; r < 3; ++r) {
        const double f = nu[r * d + i];
        row[r][0] += f * px, row[r][1] += f * py, row[r][2] += f * pz, row[r][3] += f * wt;
      }
    }
    for (int q = 0; q < 6; ++q) {
      const double g = nv[kSplsrfPairs[q][1] * c + j];
      const double* rq = row[kSplsrfPairs[q][0]];
      for (int k = 0; k < 3; ++k) x[k][q] += g * rq[k];
      w[q] += g * rq[3];
    }
  }
}

}  // namespace

void BSPLINE_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, const float* tol,
                              double* out, int* status) {
  // The counts are checked before the layout's offsets are taken from them: counts out of order
  // (negative, or past the int range in their products) name no surface.
  if (data[2] < 1 || data[3] < 1 || data[0] < data[2] || data[1] < data[3]) {
    *status = 1;
    return;
  }
  const SplsrfData sd = splsrfData(data);
  const int a = sd.a, b = sd.b, d = sd.d, c = sd.c, e = sd.e;
  // The u and v basis tables, the product blocks (the second for rational
  // surfaces only) and two 3 x 3 blocks.
  const size_t dd = static_cast<size_t>(d) * d, cc = static_cast<size_t>(c) * c;
  const size_t need = dd + cc + static_cast<size_t>(e + 1) * dd * cc + 18;
  std::vector<double>& scratch = splsrfScratch();
  if (scratch.size() < need) {
    try {
      scratch.assign(need + 10, 0.0);
    } catch (const std::bad_alloc&) {
      *status = 1;
      return;
    }
  }
  *status = 0;
  double* ub = scratch.data();
  double* vb = ub + dd;
  double* products = vb + cc;
  double* rationalProducts = products + dd * cc;
  double* block1 = rationalProducts + static_cast<size_t>(e) * dd * cc;
  double* block2 = block1 + 9;
  const int coords = 3, three = 3;
  SrfevlDblForm1001Core(&a, &b, &d, &c, sd.uk, sd.vk, u, v, ub, vb, &coords, sd.points, sd.weights, products,
                        rationalProducts, &e, &three, block1, block2, n, tol, out);
}

void BSPLINE_SURFACE_EVAL_CORE_DBL(const int* na, const int* nb, const int* nd, const int* nc, const int32_t* uKnots,
                                   const int32_t* vKnots, const double* u, const double* v, double* uBasis,
                                   double* vBasis, const int* coords, const int32_t* points, const int32_t* weights,
                                   double* products, double* rationalProducts, const int* rational, const int* three,
                                   double* block1, double* block2, const int* n, const float* tol, double* out) {
  (void)uBasis, (void)vBasis, (void)coords, (void)rationalProducts, (void)three, (void)block1, (void)block2;
  SplsrfData sd;
  sd.a = *na, sd.b = *nb, sd.d = *nd, sd.c = *nc, sd.e = *rational == 1 ? 1 : 0;
  sd.uk = uKnots, sd.vk = vKnots, sd.weights = weights, sd.points = points;
  const int a = sd.a, b = sd.b, d = sd.d, c = sd.c, e = sd.e;
  if (d < 1 || c < 1 || a < d || b < c) return;
  const int order = splsrfClampOrder(*n);
  // Basis rows of three derivative orders in each direction and the work
  // space of the basis recursion: on the stack for orders up to
  // kSplsrfStackOrder, beyond that in the first product block (d^2 c^2
  // doubles, more than the rows need once an order exceeds 10).
  const size_t rows = 3u * (static_cast<size_t>(d) + c) + 7u * std::max(d, c);
  double stackRows[6 * kSplsrfStackOrder + 7 * kSplsrfStackOrder];
  double* nu = stackRows;
  if (d > kSplsrfStackOrder || c > kSplsrfStackOrder) {
    if (rows > static_cast<size_t>(d) * d * c * c) return;
    nu = products;
  }
  double* nv = nu + 3 * d;
  double* work = nv + 3 * c;
  const int su = sgmbsp::surfaceSpan(sd.uk, a, d, *u), sv = sgmbsp::surfaceSpan(sd.vk, b, c, *v);
  double x[3][6] = {}, w[6] = {};
  bool done = false;
  sgmbsp::withOrder(d, [&](auto od) {
    sgmbsp::withOrder(c, [&](auto oc) {
      if (order == 0) {
        splsrfPointOnly(sd, su, sv, od, oc, *u, *v, nu, nv, work, out);
        done = true;
        return;
      }
      if (order == 1 && splsrfFirstDerivatives(sd, su, sv, od, oc, *u, *v, *tol, nu, nv, work, out)) {
        done = true;
        return;
      }
      splsrfBases(sd, su, sv, od, oc, *u, *v, 2, nu, nv, work);
      splsrfSecondSums(sd, su, sv, od, oc, nu, nv, x, w);
    });
  });
  if (done) return;
  double full[SGM_SURFACE_RESULT_DOUBLES];
  std::copy(out, out + SGM_SURFACE_RESULT_DOUBLES, full);
  for (int k = 0; k < 3; ++k) {
    double p[6];
    if (e == 0) {
      std::copy(x[k], x[k] + 6, p);
    } else {
      if (!(std::fabs(w[0]) > 1e-20)) continue;
      splsrfQuotient(x[k], w, p);
    }
    for (int q = 0; q < 6; ++q) full[3 * kSplsrfSlot[q] + k] = p[q];
  }
  if (order >= 1) {
    double* N = full + 3;
    const double *pu = full + 6, *pv = full + 9, *puu = full + 12, *pvv = full + 15, *puv = full + 18;
    sgmsrf::cross(pu, pv, N);
    if (static_cast<float>(sgmsrf::dot(N, N)) < *tol) {
      const float S = 0.01f * *tol;
      const double pu2 = sgmsrf::dot(pu, pu), pv2 = sgmsrf::dot(pv, pv), w2 = sgmsrf::dot(puv, puv);
      bool changed = true;
      if (pu2 >= S && pv2 >= S)
        changed = false;
      else if (pu2 >= S)
        w2 >= S ? sgmsrf::crossScaled(pu, puv, 1.0 - 2.0 * *u, N) : sgmsrf::crossScaled(pu, pvv, 1.0 - 2.0 * *v, N);
      else
        w2 >= S ? sgmsrf::crossScaled(puv, pv, 1.0 - 2.0 * *v, N) : sgmsrf::crossScaled(puu, pv, 1.0 - 2.0 * *u, N);
      if (changed && sgmsrf::dot(N, N) > S) sgmsrf::scaleTo(N, 0.0001, 0.0);
    }
  }
  splsrfStore(full, order, out);
}

void SrfevlDblForm1001Core(const int* a, const int* b, const int* d, const int* c, const int32_t* uKnots,
                           const int32_t* vKnots, const double* u, const double* v, double* uBasis, double* vBasis,
                           const int* coords, const int32_t* points, const int32_t* weights, double* products,
                           double* rationalProducts, const int* rational, const int* three, double* block1,
                           double* block2, const int* n, const float* tol, double* out) {
  BSPLINE_SURFACE_EVAL_CORE_DBL(a, b, d, c, uKnots, vKnots, u, v, uBasis, vBasis, coords, points, weights, products,
                                rationalProducts, rational, three, block1, block2, n, tol, out);
}

void SrfevlDblForm1001(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  BSPLINE_SURFACE_EVAL_DBL(data, &s, &t, &order, &tol, work, status);
}

void RATIONAL_POWER_PATCH_EVAL_DBL(const int* ku, const int* kv, const int* rational, const int32_t* coeffs, double* s,
                                   double* t, const int* n, const float* tol, double* out, int* status) {
  *status = 0;
  const int order = splsrfClampOrder(*n), d = *rational == 1 ? 4 : 3;
  const double* bu = splsrfPowerRows(splsrfPowerU(), *ku, *s);
  const double* bv = splsrfPowerRows(splsrfPowerV(), *kv, *t);
  // A weight sum of zero puts the point at infinity: no point.
  if (d == 4 && !(std::fabs(splsrfPowerWeight(*ku, *kv, coeffs, bu, bv)) > 1e-20)) {
    *status = 1;
    return;
  }
  double full[SGM_SURFACE_RESULT_DOUBLES] = {};
  splsrfPowerSums(*ku, *kv, d, coeffs, bu, bv, full);
  if (order >= 1) {
    // The far edge across a vanishing direction becomes the parameter.
    const SgmDegenerateRule rule = {false, true, 1e-20};
    double edge[2] = {*s, *t};
    *status = SgmDegenerateNormal(
        full, *s, *t, *tol, rule,
        [&](bool alongU, double at, double* far) {
          const int k = alongU ? *ku : *kv, m = 2;
          std::vector<double> etab(static_cast<size_t>(4) * k, 0.0);
          POWER_BASIS_DBL(&k, &at, &m, etab.data());
          splsrfPowerSums(*ku, *kv, d, coeffs, alongU ? etab.data() : bu, alongU ? bv : etab.data(), far);
        },
        edge);
    *s = edge[0], *t = edge[1];
  }
  splsrfStore(full, order, out);
}

void POWER_SPLINE_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n,
                                   const float* tol, double* out, int* status) {
  const int ku = data[0], kv = data[1], mu = data[2], mv = data[3], rational = data[4] == 1 ? 1 : 0;
  if (ku < 1 || kv < 1 || mu < 2 || mv < 2) {
    *status = 1;
    return;
  }
  const int32_t* ub = data + 5;
  const int32_t* vb = ub + mu;
  const int32_t* coeffs = vb + mv;
  int i = 1, j = 1;
  while (i < mu - 1 && *u >= real(ub, i)) ++i;
  while (j < mv - 1 && *v >= real(vb, j)) ++j;
  const double du = real(ub, i) - real(ub, i - 1), dv = real(vb, j) - real(vb, j - 1);
  if (std::fabs(du) <= 1e-20 || std::fabs(dv) <= 1e-20) {
    *status = 1;
    return;
  }
  double s = (*u - real(ub, i - 1)) / du, t = (*v - real(vb, j - 1)) / dv;
  const int block = (rational + 3) * ku * kv;
  *status = 0;
  RATIONAL_POWER_PATCH_EVAL_DBL(&ku, &kv, &rational, coeffs + block * ((i - 1) + (mu - 1) * (j - 1)), &s, &t, n, tol,
                                out, status);
  if (*status == 1) return;
  const int order = splsrfClampOrder(*n);
  const double scale[7] = {1.0, 1.0 / (du * dv), 1.0 / du, 1.0 / dv, 1.0 / (du * du), 1.0 / (dv * dv), 1.0 / (du * dv)};
  for (int k = 1; k < sgmsrf::surfaceVectors(order); ++k)
    for (int c = 0; c < 3; ++c) out[3 * k + c] *= scale[k];
}

void SrfevlDblForm1022(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  POWER_SPLINE_SURFACE_EVAL_DBL(data, &s, &t, &order, &tol, work, status);
}

void BEZIER_NET_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, const float* tol,
                                 double* out, int* status) {
  const int f = data[0], h = data[1], g = data[2], l = data[3], rational = data[4] == 1 ? 1 : 0;
  const int order = splsrfClampOrder(*n);
  if (f < 1 || h < 1 || g < 1 || l < 1 || f * (order + 1) > 100 || h * (order + 1) > 100) {
    *status = 1;
    return;
  }
  const int32_t* ub = data + 5;
  const int32_t* vb = ub + g + 1;
  const int32_t* uscale = vb + l + 1;
  const int32_t* vscale = uscale + f;
  const int32_t* net = vscale + h;
  const int nbu = g + 1, nbv = l + 1;
  const int i = FindSpanDbl(nbu, ub, *u), j = FindSpanDbl(nbv, vb, *v);
  const double du = real(ub, i) - real(ub, i - 1), dv = real(vb, j) - real(vb, j - 1);
  if (!(std::fabs(du) >= 1e-20) || !(std::fabs(dv) >= 1e-20)) {
    *status = 1;
    return;
  }
  const double s = (*u - real(ub, i - 1)) / du, t = (*v - real(vb, j - 1)) / dv;
  const double* bu = splsrfBezierRows(splsrfBezierU(), f, s);
  const double* bv = splsrfBezierRows(splsrfBezierV(), h, t);
  const int stride = rational + 3, row = g * (f - 1) + 1;
  const int c0 = (f - 1) * (i - 1), r0 = (h - 1) * (j - 1);
  double x[4][6] = {};
  for (int m = 0; m < h; ++m)
    for (int k = 0; k < f; ++k) {
      const int32_t* pt = net + stride * ((r0 + m) * row + c0 + k);
      const double w = rational == 1 ? real(pt, 3) : 1.0;
      const double fu = real(uscale, k), fv = real(vscale, m);
      for (int q = 0; q < 6; ++q) {
        const double b = fu * bu[kSplsrfPairs[q][0] * f + k] * fv * bv[kSplsrfPairs[q][1] * h + m];
        for (int c = 0; c < 3; ++c) x[c][q] += b * w * real(pt, c);
        x[3][q] += b * w;
      }
    }
  if (rational == 1 && !(std::fabs(x[3][0]) > 1e-20)) {
    *status = 1;
    return;
  }
  *status = 0;
  double full[SGM_SURFACE_RESULT_DOUBLES] = {};
  const double scale[6] = {1.0, 1.0 / du, 1.0 / dv, 1.0 / (du * du), 1.0 / (dv * dv), 1.0 / (du * dv)};
  for (int c = 0; c < 3; ++c) {
    double p[6];
    if (rational == 1)
      splsrfQuotient(x[c], x[3], p);
    else
      std::copy(x[c], x[c] + 6, p);
    for (int q = 0; q < 6; ++q) full[3 * kSplsrfSlot[q] + c] = p[q] * scale[q];
  }
  if (order >= 1) {
    double* N = full + 3;
    const double *pu = full + 6, *pv = full + 9, *puv = full + 18;
    sgmsrf::cross(pu, pv, N);
    const float S = 0.01f * *tol;
    const double w2 = sgmsrf::dot(puv, puv);
    if (!(sgmsrf::dot(N, N) > *tol) && w2 > S) {
      const double pu2 = sgmsrf::dot(pu, pu), pv2 = sgmsrf::dot(pv, pv);
      const double edge = 1e-6f;
      bool step = false;
      if (pu2 >= S && pv2 >= S)
        step = true;
      else if (pu2 >= S) {
        if (s <= edge)
          sgmsrf::cross(pu, puv, N);
        else if (1.0 - s <= edge)
          sgmsrf::cross(puv, pu, N);
        else
          step = true;
      } else {
        if (t <= edge)
          sgmsrf::cross(puv, pv, N);
        else if (1.0 - t <= edge)
          sgmsrf::cross(pv, puv, N);
        else
          step = true;
      }
      if (step) {
        const double ds = s < 0.5 ? 0.01f : -0.01f, dt = t < 0.5 ? 0.01f : -0.01f;
        sgmsrf::twistStep(full, ds, dt, N);
      }
      if (sgmsrf::dot(N, N) > *tol)
        sgmsrf::scaleTo(N, 0.0001, 0.0);
      else
        *status = 2;
    }
  }
  splsrfStore(full, order, out);
}

void SrfevlDblForm1007(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  BEZIER_NET_SURFACE_EVAL_DBL(data, &s, &t, &order, &tol, work, status);
}
