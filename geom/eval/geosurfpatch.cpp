// Bicubic patch surfaces: the patch evaluator with its Hermite, power and
// Bernstein entries, the single Bezier patch and the knot-grid patch
// network.
#include <algorithm>
#include <cmath>

#include "geom/eval/geosurfpatch.h"
#include "geom/eval/geobasis.h"
#include "geom/eval/geosurfutil.h"

namespace {

using sgmsrf::real;

// Evaluates bicubic surfaces from single-precision coefficients in double precision, giving a
// point, its derivatives and a normal. The three patch entries go straight to patchEval, while the
// grid entry first finds the knot rectangle and then picks an evaluator: kinds 1 and 4 run through
// gridEval, kinds 2 and 3 through patchEval with a rescaling afterwards. Both evaluators take the
// normal as the cross product of the first derivatives and turn to substitute directions when that
// product is too short. patchEval keeps its basis tables in one static cache, which gridEval
// neither reads nor changes.
enum PatchKind { kPatchHermite = 1, kPatchPower = 2, kPatchBezier = 4 };

// Three rows (value, first, second derivative) of the four cubic basis
// functions of a kind at x: rows[4 r + k].
void patchBasis(int kind, double x, double* rows) {
  if (kind == kPatchHermite) {
    HermiteBasisDbl(x, 3, rows);
  } else if (kind == kPatchPower) {
    CubicPowerTermsDbl(x, 3, rows);
  } else {
    BezierBasisDbl(x, 3, rows);
  }
}

// Basis cache shared by the entries.
struct PatchCache {
  // Zero matches no PatchKind, so the first evaluation fills both tables whatever its parameters
  // are.
  int entry = 0;
  double u = -100.0, v = -100.0;
  double bu[12] = {}, bv[12] = {};
};

PatchCache& patchCache() {
  static PatchCache cache;
  return cache;
}

// Point and derivatives (full record, normal not formed) of a patch from
// its two basis tables.
void patchSums(const int32_t* patch, const double* bu, const double* bv, double* full) {
  // Each row of four coefficients is first summed with the u basis into r (value, first and second
  // u derivative), and the four results are then summed with the v basis. Slots 3 to 5 of the
  // record stay untouched, because the normal is the caller's to form.
  for (int c = 0; c < 3; ++c) {
    const int32_t* blk = patch + 16 * c;
    double p = 0, pu = 0, pv = 0, puu = 0, pvv = 0, puv = 0;
    for (int m = 0; m < 4; ++m) {
      double r[3] = {};
      for (int k = 0; k < 4; ++k) {
        const double x = real(blk, 4 * m + k);
        for (int j = 0; j < 3; ++j) r[j] += bu[4 * j + k] * x;
      }
      p += bv[m] * r[0], pu += bv[m] * r[1], puu += bv[m] * r[2];
      pv += bv[4 + m] * r[0], puv += bv[4 + m] * r[1], pvv += bv[8 + m] * r[0];
    }
    full[c] = p, full[6 + c] = pu, full[9 + c] = pv, full[12 + c] = puu, full[15 + c] = pvv, full[18 + c] = puv;
  }
}

// Difference c(m1, k1) - c(m2, k2) of the three blocks (1-based indexes).
void patchDiff(const int32_t* patch, int m1, int k1, int m2, int k2, double* d) {
  for (int c = 0; c < 3; ++c)
    d[c] = real(patch, 16 * c + 4 * (m1 - 1) + k1 - 1) - real(patch, 16 * c + 4 * (m2 - 1) + k2 - 1);
}

void patchEval(int entry, const int32_t* patch, double u, double v, int n, float tol, double* out, int* status) {
  *status = 0;
  PatchCache& cache = patchCache();
  // The cached parameter changes only when its table is rebuilt, so small steps cannot add up:
  // after a table at 0.5, a call at 0.50000008 reuses it, and one at 0.50000016 rebuilds it.
  if (cache.entry != entry || std::fabs(u - cache.u) > 1e-7) patchBasis(entry, u, cache.bu), cache.u = u;
  if (cache.entry != entry || std::fabs(v - cache.v) > 1e-7) patchBasis(entry, v, cache.bv), cache.v = v;
  // Set only after both tests, since a change of entry has to rebuild the v table as well as the u
  // table.
  cache.entry = entry;
  const int order = n < 0 ? 0 : (n > 3 ? 3 : n);
  double full[SGM_SURFACE_RESULT_DOUBLES] = {};
  patchSums(patch, cache.bu, cache.bv, full);
  if (order >= 1) {
    double* N = full + 3;
    const double *pu = full + 6, *pv = full + 9, *W = full + 18;
    sgmsrf::cross(pu, pv, N);
    // The tolerance is held against the squared length, and the negated comparison sends a NaN
    // into the fallback too.
    if (!(sgmsrf::dot(N, N) > tol)) {
      const float S = 0.01f * tol;
      const double w2 = sgmsrf::dot(W, W), pu2 = sgmsrf::dot(pu, pu), pv2 = sgmsrf::dot(pv, pv);
      const bool puShort = !(pu2 > S), pvShort = !(pv2 > S);
      bool zero = false;
      // Next to an edge where one first derivative vanishes, the twist W tells how it grows away
      // from the edge. Near v = 0 Pu is about v W, so the normal points along W x Pv; near v = 1
      // Pu is about -(1 - v) W, which swaps the factors. The u edges work the same way with Pv.
      if (w2 > S) {
        if (puShort && v <= 1e-6)
          sgmsrf::cross(W, pv, N);
        else if (puShort && 1.0 - v <= 1e-6)
          sgmsrf::cross(pv, W, N);
        else if (!puShort && pvShort && u <= 1e-6)
          sgmsrf::cross(pu, W, N);
        else if (!puShort && pvShort && 1.0 - u <= 1e-6)
          sgmsrf::cross(W, pu, N);
        else {
          // The step stays inside the unit square: 0.98 moves up to 0.99, while 0.995 moves down
          // to 0.985.
          const double du = u < 0.99 ? 0.01 : -0.01, dv = v < 0.99 ? 0.01 : -0.01;
          sgmsrf::twistStep(full, du, dv, N);
        }
      } else if (puShort || pvShort) {
        // A fresh basis at the far edge, kept apart from the cache.
        const bool alongU = puShort;
        const double x = alongU ? u : v;
        const double edge = x > 0.5 ? 0.0 : 1.0;
        double eb[12], far[SGM_SURFACE_RESULT_DOUBLES] = {};
        patchBasis(entry, edge, eb);
        // Only the table of the vanishing direction is exchanged, so the far record lies at the
        // same value of the other parameter.
        patchSums(patch, alongU ? eb : cache.bu, alongU ? cache.bv : eb, far);
        const double* T = alongU ? pv : pu;
        const double* F = alongU ? far + 9 : far + 6;
        sgmsrf::crossScaled(T, F, x > 0.5 ? -1.0 : 1.0, N);
      } else if ((u == 0.0 || u == 1.0) && (v == 0.0 || v == 1.0)) {
        // Corner: control-value differences of the patch.
        static constexpr int kCorner[4][3][4] = {{{1, 2, 1, 1}, {2, 2, 1, 1}, {3, 3, 1, 1}},
                                                 {{4, 2, 4, 1}, {4, 1, 3, 2}, {4, 1, 2, 3}},
                                                 {{4, 4, 4, 3}, {4, 4, 3, 3}, {4, 4, 2, 2}},
                                                 {{1, 4, 1, 3}, {2, 3, 1, 4}, {3, 2, 1, 4}}};
        // Each table row holds m1, k1, m2, k2 for patchDiff. At u = 0, v = 0 A is c(1, 2) - c(1,
        // 1) and B is c(2, 2) - c(1, 1), and a B with squared length up to S gives way to c(3, 3)
        // - c(1, 1).
        const int which = u == 0.0 ? (v == 0.0 ? 0 : 1) : (v == 1.0 ? 2 : 3);
        const auto& k = kCorner[which];
        double A[3], B[3];
        patchDiff(patch, k[0][0], k[0][1], k[0][2], k[0][3], A);
        patchDiff(patch, k[1][0], k[1][1], k[1][2], k[1][3], B);
        if (!(sgmsrf::dot(B, B) > S)) patchDiff(patch, k[2][0], k[2][1], k[2][2], k[2][3], B);
        sgmsrf::cross(A, B, N);
      } else {
        zero = true;
      }
      // A substitute normal that passes leaves the status at 0. With status 2 the normal is zero,
      // but the point and derivatives are still copied out below.
      if (zero || !sgmsrf::scaleTo(N, 0.0001, 1e-20)) {
        sgmsrf::set(N, 0.0, 0.0, 0.0);
        *status = 2;
      }
    }
  }
  sgmsrf::copyRecord(full, order, out);
}

// Kinds 1 and 4 of the patch network: 48 coefficients c (x, y, z blocks,
// c[16 q + 4 r + k] multiplies U_k(s) V_r(t)) read in the ascending power
// basis 1, x, x^2, x^3 (hermite false) or the Hermite basis; fu, fv scale
// the derivatives.
void gridEval(const double* coef, bool hermite, double s, double t, double fu, double fv, int n, float tol, double* out,
              int* status) {
  auto rows = [hermite](double x, double* r) {
    if (hermite) {
      HermiteBasisDbl(x, 3, r);
      return;
    }
    // Powers ascend here, with the rows holding value, first and second derivative.
    const double p[12] = {1.0, x, x * x, x * x * x, 0.0, 1.0, 2 * x, 3 * x * x, 0.0, 0.0, 2.0, 6 * x};
    std::copy(p, p + 12, r);
  };
  double a[12], b[12];
  rows(s, a), rows(t, b);
  // Chain-rule factors in the order of kRows. The last sum, for example, has derivative orders (1,
  // 1), takes fu fv and lands in vector 6, which is full[18] to full[20]; kSlot skips vector 1,
  // the normal.
  const double f[6] = {1.0, fu, fv, fu * fu, fv * fv, fu * fv};
  static constexpr int kRows[6][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, 2}, {1, 1}};
  static constexpr int kSlot[6] = {0, 2, 3, 4, 5, 6};
  auto sums = [&](const double* ra, const double* rb, double* full) {
    for (int c = 0; c < 3; ++c)
      for (int q = 0; q < 6; ++q) {
        double x = 0.0;
        for (int r = 0; r < 4; ++r)
          for (int k = 0; k < 4; ++k) x += rb[4 * kRows[q][1] + r] * ra[4 * kRows[q][0] + k] * coef[16 * c + 4 * r + k];
        full[3 * kSlot[q] + c] = x * f[q];
      }
  };
  double full[SGM_SURFACE_RESULT_DOUBLES] = {};
  sums(a, b, full);
  *status = 0;
  const int order = n < 0 ? 0 : (n > 3 ? 3 : n);
  if (order >= 1) {
    double* N = full + 3;
    const double *pu = full + 6, *pv = full + 9, *W = full + 18;
    sgmsrf::cross(pu, pv, N);
    // The sums already carry fu and fv, so this test sees derivatives in the caller's parameters.
    // patchEval, by contrast, tests them in the patch's own parameters before the grid entry
    // rescales.
    if (!(sgmsrf::dot(N, N) > tol)) {
      const float S = 0.01f * tol;
      const double w2 = sgmsrf::dot(W, W), pu2 = sgmsrf::dot(pu, pu), pv2 = sgmsrf::dot(pv, pv);
      const bool puShort = !(pu2 > S), pvShort = !(pv2 > S);
      bool zero = false, unscaled = false;
      if (w2 > S) {
        if (puShort && t <= 1e-6)
          sgmsrf::cross(W, pv, N);
        else if (puShort && 1.0 - t <= 1e-6)
          sgmsrf::cross(pv, W, N);
        else if (!puShort && pvShort && s <= 1e-6)
          sgmsrf::cross(pu, W, N);
        else if (!puShort && pvShort && 1.0 - s <= 1e-6)
          sgmsrf::cross(W, pu, N);
        else if ((s == 0.0 || s == 1.0) && (t == 0.0 || t == 1.0)) {
          const double du = s == 0.0 ? 0.01 : -0.01, dv = t == 0.0 ? 0.01 : -0.01;
          sgmsrf::twistStep(full, du, dv, N);
        } else {
          // Away from the edges and corners handled above, the short cross product is returned as
          // it is with status 2, not replaced by zero.
          unscaled = true;
        }
      } else if (!puShort && !pvShort) {
        // Two derivatives of sufficient length that are parallel, with no twist to separate them,
        // give no direction, so the normal becomes zero.
        zero = true;
      } else {
        const bool alongU = puShort;
        const double x = alongU ? s : t;
        double e[12], far[SGM_SURFACE_RESULT_DOUBLES] = {};
        rows(x > 0.5 ? 0.0 : 1.0, e);
        sums(alongU ? e : a, alongU ? b : e, far);
        const double* T = alongU ? pv : pu;
        const double* F = alongU ? far + 6 : far + 9;
        sgmsrf::crossScaled(T, F, x > 0.5 ? -1.0 : 1.0, N);
      }
      if (unscaled) {
        *status = 2;
      } else if (zero || !sgmsrf::scaleTo(N, 0.0001, 1e-20)) {
        sgmsrf::set(N, 0.0, 0.0, 0.0);
        *status = 2;
      }
    }
  }
  sgmsrf::copyRecord(full, order, out);
}

}  // namespace

void BICUBIC_HERMITE_PATCH_EVAL_DBL(const int32_t* patch, const double* u, const double* v, const int* n,
                                    const float* tol, double* out, int* status) {
  patchEval(kPatchHermite, patch, *u, *v, *n, *tol, out, status);
}

void BICUBIC_POWER_PATCH_EVAL_DBL(const int32_t* patch, const double* u, const double* v, const int* n,
                                  const float* tol, double* out, int* status) {
  patchEval(kPatchPower, patch, *u, *v, *n, *tol, out, status);
}

void BICUBIC_BEZIER_PATCH_EVAL_DBL(const int32_t* patch, const double* u, const double* v, const int* n,
                                   const float* tol, double* out, int* status) {
  patchEval(kPatchBezier, patch, *u, *v, *n, *tol, out, status);
}

void SrfevlDblForm1009(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  BICUBIC_BEZIER_PATCH_EVAL_DBL(data, &s, &t, &order, &tol, work, status);
}

void BICUBIC_GRID_SURFACE_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n,
                                   const float* tol, double* out, int* status) {
  const int kind = data[0], nu = data[1], nv = data[2];
  // Kind 4 leaves before the count checks and the mapping to the knot range because its evaluator
  // checks its own counts and takes knot parameters directly.
  if (kind == 4) {
    BICUBIC_GRID_KIND4_EVAL_DBL(data + 1, u, v, n, tol, out, status);
    return;
  }
  if (kind < 1 || kind > 3 || nu < 2 || nv < 2) {
    *status = 1;
    return;
  }
  const int32_t* uk = data + 3;
  const int32_t* vk = uk + nu;
  const int32_t* patches = vk + nv;
  const double u1 = real(uk, 0), un = real(uk, nu - 1), v1 = real(vk, 0), vn = real(vk, nv - 1);
  // With u knots 0, 2, 10, u = 0.5 gives U = 5 in the second span (i = 2). The width wu is then 8,
  // the local s is 3 / 8 = 0.375 and the derivative factor eu is 10 / 8 = 1.25.
  const double U = u1 + *u * (un - u1), V = v1 + *v * (vn - v1);
  const int i = FindSpanDbl(nu, uk, U), j = FindSpanDbl(nv, vk, V);
  const double wu = real(uk, i) - real(uk, i - 1), wv = real(vk, j) - real(vk, j - 1);
  if (!(std::fabs(wu) > 1e-20) || !(std::fabs(wv) > 1e-20)) {
    *status = 1;
    return;
  }
  // A row holds nu - 1 patches. For nu = 4, i = 2 and j = 3 the patch number is 1 + 3 * 2 = 7, so
  // its data start at word 336.
  const int32_t* patch = patches + 48 * ((i - 1) + (nu - 1) * (j - 1));
  *status = 0;
  const int order = *n < 0 ? 0 : (*n > 3 ? 3 : *n);
  if (kind == 1) {
    double coef[48];
    for (int k = 0; k < 48; ++k) coef[k] = real(patch, k);
    // The offsets are not divided by the span widths, so the derivatives need only the factor of
    // the whole knot range to refer to the unit square.
    gridEval(coef, false, U - real(uk, i - 1), V - real(vk, j - 1), un - u1, vn - v1, order, *tol, out, status);
    return;
  }
  const double s = (U - real(uk, i - 1)) / wu, t = (V - real(vk, j - 1)) / wv;
  patchEval(kind == 2 ? kPatchHermite : kPatchPower, patch, s, t, order, *tol, out, status);
  const double eu = (un - u1) / wu, ev = (vn - v1) / wv;
  // The normal is a product of both first derivatives and so takes eu ev, as the mixed derivative
  // does; the loop starts at 1 to leave the point unscaled.
  const double scale[7] = {1.0, eu * ev, eu, ev, eu * eu, ev * ev, eu * ev};
  for (int k = 1; k < sgmsrf::surfaceVectors(order); ++k)
    for (int c = 0; c < 3; ++c) out[3 * k + c] *= scale[k];
}

void BICUBIC_GRID_KIND4_EVAL_DBL(const int32_t* data, const double* u, const double* v, const int* n, const float* tol,
                                 double* out, int* status) {
  const int nu = data[0], nv = data[1];
  if (nu < 2 || nv < 2) {
    *status = 1;
    return;
  }
  const int32_t* uk = data + 2;
  const int32_t* vk = uk + nu;
  const int32_t* nodes = vk + nv;
  const int i = FindSpanDbl(nu, uk, *u), j = FindSpanDbl(nv, vk, *v);
  const double du = real(uk, i) - real(uk, i - 1), dv = real(vk, j) - real(vk, j - 1);
  if (!(std::fabs(du) > 1e-20) || !(std::fabs(dv) > 1e-20)) {
    *status = 1;
    return;
  }
  // Corner nodes A (i, j), B (i + 1, j), C (i, j + 1), D (i + 1, j + 1) as a
  // Hermite patch in the local parameters.
  auto node = [&](int di, int dj, int c, int part) {
    return real(nodes, 12 * ((i - 1 + di) + nu * (j - 1 + dj)) + 4 * c + part);
  };
  double coef[48];
  for (int c = 0; c < 3; ++c) {
    double* q = coef + 16 * c;
    for (int r = 0; r < 2; ++r) {
      q[4 * r] = node(0, r, c, 0), q[4 * r + 1] = node(1, r, c, 0);
      // Node slopes are per knot unit while the Hermite basis runs over 0 to 1, so they are
      // multiplied by the span width. For du = 2 a slope of 3 is stored as 6, and the factor 1 /
      // du given to gridEval brings the derivative back to 3.
      q[4 * r + 2] = du * node(0, r, c, 1), q[4 * r + 3] = du * node(1, r, c, 1);
      q[8 + 4 * r] = dv * node(0, r, c, 2), q[8 + 4 * r + 1] = dv * node(1, r, c, 2);
      q[8 + 4 * r + 2] = dv * du * node(0, r, c, 3), q[8 + 4 * r + 3] = dv * du * node(1, r, c, 3);
    }
  }
  const int order = *n < 0 ? 0 : (*n > 3 ? 3 : *n);
  gridEval(coef, true, (*u - real(uk, i - 1)) / du, (*v - real(vk, j - 1)) / dv, 1.0 / du, 1.0 / dv, order, *tol, out,
           status);
}

void SrfevlDblForm1003(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  BICUBIC_GRID_SURFACE_EVAL_DBL(data, &s, &t, &order, &tol, work, status);
}
