// Uniform patch-grid power-basis surface and its degenerate-normal rule.
#include "geom/eval/geosurfgrid.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "geom/eval/geobasis.h"
#include "geom/eval/geosurfutil.h"

namespace {

// Power basis table of one direction (rows 0..3) with the order and the
// parameter it was computed for.
struct GridTable {
  // An order of -1 matches no real basis order, so the first lookup fills the table.
  int order = -1;
  double param = -100.0;
  std::vector<double> rows;
};

// One table per direction, because an evaluation holds pointers into both at once; with a shared
// table the v lookup would refill the rows the u pointer still reads.
GridTable& gridTableU() {
  static GridTable t;
  return t;
}
GridTable& gridTableV() {
  static GridTable t;
  return t;
}

// Row r starts at rows[r * k]; the table is zeroed before the basis values up to derivative 3 go
// in.
void gridRows(int k, double x, std::vector<double>& rows) {
  rows.assign(static_cast<size_t>(4) * k, 0.0);
  const int m = 3;
  POWER_BASIS_DBL(&k, &x, &m, rows.data());
}

// The rows are reused while x stays within 1e-7 of the parameter they were built for. That
// parameter, not the last one asked for, remains the key, so small steps cannot add up to a drift.
// The pointer holds until the same table is refilled.
const double* gridCached(GridTable& t, int k, double x) {
  if (t.order != k || std::fabs(x - t.param) > 1e-7) {
    gridRows(k, x, t.rows);
    t.order = k, t.param = x;
  }
  return t.rows.data();
}

// i counts doubles while coeffs counts 32-bit words, hence the factor 2; memcpy is used because
// the words need not be aligned for a double.
double gridCoef(const int32_t* coeffs, int i) {
  double d;
  std::memcpy(&d, coeffs + 2 * i, sizeof d);
  return d;
}

// Derivative pairs (u rows, v rows) of the record's vectors 0, 2, 3, 4, 5, 6.
constexpr int kGridPairs[6][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, 2}, {1, 1}};
// Vector 1, the normal, is left out because it is formed from the tangents afterwards. The last
// pair, {1, 1}, is the twist and lands in full[18..20].
constexpr int kGridSlot[6] = {0, 2, 3, 4, 5, 6};

// Point and all derivatives (normal not formed) of the patch from a u and a
// v table, the sums taken in (j, i) order.
void gridSums(int p, int q, const int32_t* coeffs, const double* bu, const double* bv, double* full) {
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 6; ++k) {
      const double* ru = bu + kGridPairs[k][0] * p;
      const double* rv = bv + kGridPairs[k][1] * q;
      double x = 0.0;
      // With p = 4 and q = 3, the y block (c = 1) at j = 2, i = 1 reads double 12 + 8 + 1 = 21.
      for (int j = 0; j < q; ++j)
        for (int i = 0; i < p; ++i) x += ru[i] * rv[j] * gridCoef(coeffs, c * p * q + j * p + i);
      full[3 * kGridSlot[k] + c] = x;
    }
}

}  // namespace

// The edge cases rest on a first-order expansion: where pu vanishes at t = 0 it grows like t W, so
// the normal points along W x pv; near t = 1 it is (t - 1) W, which swaps the factors. The record
// must therefore hold the twist as well as both tangents on entry.
int SgmDegenerateNormal(double* full, double s, double t, float tol, const SgmDegenerateRule& rule,
                        const std::function<void(bool, double, double*)>& farEdge, double* edge) {
  double* N = full + 3;
  const double *pu = full + 6, *pv = full + 9, *W = full + 18;
  sgmsrf::cross(pu, pv, N);
  if (sgmsrf::dot(N, N) > tol) return 0;
  // tol bounds squared lengths, so 0.01 tol is a tenth of the length: tol = 1e-6 makes a tangent
  // short at about 1e-4.
  const float S = 0.01f * tol;
  const double w2 = sgmsrf::dot(W, W), pu2 = sgmsrf::dot(pu, pu), pv2 = sgmsrf::dot(pv, pv);
  const bool shortU = rule.shortInclusive ? pu2 <= S : pu2 < S;
  bool step = false, zero = false;
  if (w2 > S && shortU && t <= 1e-6)
    sgmsrf::cross(W, pv, N);
  else if (w2 > S && shortU && 1.0 - t <= 1e-6)
    sgmsrf::cross(pv, W, N);
  else if (w2 > S && !shortU && pv2 <= S && s <= 1e-6)
    sgmsrf::cross(pu, W, N);
  else if (w2 > S && !shortU && pv2 <= S && 1.0 - s <= 1e-6)
    sgmsrf::cross(W, pu, N);
  else if (w2 <= S && (pu2 <= S || pv2 <= S)) {
    // The far edge across the short tangent.
    const bool alongU = pu2 <= S;
    const double x = alongU ? s : t;
    // The edge farther from the point is taken: 0.2 goes to edge 1, 0.8 to edge 0.
    const double at = x > 0.5 ? 0.0 : 1.0;
    double far[SGM_SURFACE_RESULT_DOUBLES] = {};
    farEdge(alongU, at, far);
    const double* T = alongU ? pv : pu;
    const double* F = alongU ? far + 6 : far + 9;
    sgmsrf::crossScaled(T, F, x > 0.5 ? -1.0 : 1.0, N);
    if (edge) edge[alongU ? 0 : 1] = at;
  } else if (w2 <= S && rule.zeroWithoutTwist) {
    zero = true;
  } else {
    step = true;
  }
  if (step) {
    // The step stays inside the patch: s = 0.5 moves to 0.51, s = 0.995 back to 0.985.
    const double du = s < 0.99 ? 0.01 : -0.01, dv = t < 0.99 ? 0.01 : -0.01;
    sgmsrf::twistStep(full, du, dv, N);
  }
  const double r2 = sgmsrf::dot(N, N);
  // The test for exactly 0 is needed because zeroBelow may itself be 0, and no length lies below
  // that.
  if (zero || r2 == 0.0 || std::sqrt(r2) < rule.zeroBelow) {
    sgmsrf::set(N, 0.0, 0.0, 0.0);
    return 2;
  }
  sgmsrf::scaleTo(N, 0.0001, 0.0);
  return 0;
}

void POWER_PATCH_EVAL_DBL(const int* p, const int* q, const int32_t* coeffs, const double* s, const double* t,
                          const int* n, const float* tol, double* out, int* status) {
  *status = 0;
  const int ku = *p, kv = *q;
  const double* bu = gridCached(gridTableU(), ku, *s);
  const double* bv = gridCached(gridTableV(), kv, *t);
  double full[SGM_SURFACE_RESULT_DOUBLES] = {};
  // The derivatives are summed whatever the order, since the normal rule needs the twist even at
  // order 1; copyRecord then passes on what the order asks for.
  gridSums(ku, kv, coeffs, bu, bv, full);
  const int order = *n < 0 ? 0 : (*n > 3 ? 3 : *n);
  if (order >= 1) {
    // The degenerate-normal rule, in the local parameters of the patch; the
    // far edge gets a fresh table.
    const SgmDegenerateRule rule = {true, false, 0.0};
    *status = SgmDegenerateNormal(full, *s, *t, *tol, rule, [&](bool alongU, double edge, double* far) {
      // Going through gridCached here would overwrite the rows that bu or bv still points to.
      std::vector<double> rows;
      gridRows(alongU ? ku : kv, edge, rows);
      gridSums(ku, kv, coeffs, alongU ? rows.data() : bu, alongU ? bv : rows.data(), far);
    });
  }
  sgmsrf::copyRecord(full, order, out);
}

namespace {

// The grid's evaluation; a cell entry whose coefficients reach past `words`
// words of form data gives status 1.
void patchGridEval(const int32_t* data, long long words, const double* u, const double* v, const int* n,
                   const int* extrapolate, const float* tol, double* out, int* status) {
  const int a = data[0], b = data[1];
  if (a < 1 || b < 1) {
    *status = 1;
    return;
  }
  const double U = *u * a, V = *v * b;
  // One-based cell index. Of 4 cells, x = 2.3 gives cell 3 (local parameter 0.3) and x = 4 gives
  // cell 4 (local parameter 1). The fmin before the cast keeps a huge parameter from overflowing
  // int.
  auto strip = [](double x, int count) {
    const double tr = std::trunc(x);
    int i = tr < 1.0 ? 1 : static_cast<int>(std::fmin(tr, count)) + 1;
    return i > count ? count : i;
  };
  const int i = strip(U, a), j = strip(V, b);
  double s = U + 1 - i, t = V + 1 - j;
  if (*extrapolate == 0) {
    for (double* x : {&s, &t}) {
      // Written as a negated range test so that NaN is refused too.
      if (!(*x >= -1.0 && *x <= 2.0)) {
        *status = 1;
        return;
      }
      if (*x < 0.0) *x = 0.0;
      if (*x > 1.0) *x = 1.0;
    }
  }
  // With b = 3, cell i = 2, j = 1 is number 4 and its entry starts at word 14.
  const int32_t* entry = data + 4 * ((i - 1) * b + j) - 2;
  const int offset = entry[0], p = entry[2], q = entry[3];
  // The reach is counted in words, in 64 bits: offset 10 with p = q = 4 needs 18 + 96 = 114 words.
  if (offset < 1 || offset > words || p > words || q > words ||
      (p >= 1 && q >= 1 && 2 * (static_cast<long long>(offset) - 1) + 6LL * p * q > words)) {
    *status = 1;
    return;
  }
  *status = 0;
  const int32_t* coeffs = data + 2 * (offset - 1);
  POWER_PATCH_EVAL_DBL(&p, &q, coeffs, &s, &t, n, tol, out, status);
  const int order = *n < 0 ? 0 : (*n > 3 ? 3 : *n);
  // The patch was differentiated by its local parameters s = u a + const and t = v b + const, so
  // each vector takes a factor a or b per derivative. With a = 4 and b = 2, P_uu takes 16 and the
  // twist 8. The normal takes a b as a product of both tangents, so a substitute normal ends up
  // 0.0001 a b long.
  const double scale[7] = {1.0,
                           static_cast<double>(a) * b,
                           static_cast<double>(a),
                           static_cast<double>(b),
                           static_cast<double>(a) * a,
                           static_cast<double>(b) * b,
                           static_cast<double>(a) * b};
  for (int k = 1; k < sgmsrf::surfaceVectors(order); ++k)
    for (int c = 0; c < 3; ++c) out[3 * k + c] *= scale[k];
}

}  // namespace

void PATCH_GRID_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n,
                                 const int* extrapolate, const float* tol, double* out, int* status) {
  // With the largest possible word count the upper limits cannot be exceeded, so the caller
  // vouches for the data; an offset below 1 still gives status 1.
  patchGridEval(data, std::numeric_limits<long long>::max(), u, v, n, extrapolate, tol, out, status);
}

void SrfevlDblForm1020(const int32_t* data, double s, double t, int order, int extrapolate, float tol, double* work,
                       int* status) {
  PATCH_GRID_SURFACE_EVAL_DBL(data, &s, &t, &order, &extrapolate, &tol, work, status);
}

void SrfevlDblForm1020InWords(const int32_t* data, long long words, double s, double t, int order, int extrapolate,
                              float tol, double* work, int* status) {
  patchGridEval(data, words, &s, &t, &order, &extrapolate, &tol, work, status);
}
