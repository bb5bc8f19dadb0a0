// Newton foot-point search on power-form geometry: solver, linear solve,
// objectives and evaluators.
#include "geom/eval/evrec/evfoot.h"

#include <cmath>

#include "geom/math/mathvec.h"

namespace {

// Finds the parameters where a cubic curve, bicubic patch or polynomial solid has a stationary
// distance to a target point. A load routine copies the coefficients into one of these blocks with
// the target subtracted, and the matching objective evaluates the block and returns the gradient
// and second-derivative matrix of the squared distance. NONLINEAR_SOLVE_NEWTON calls that
// objective and steps with SOLVE_LINEAR_SCALED_PIVOT until the gradient is small. The objectives
// take no geometry argument, so these blocks are shared state: load before solving, and do not
// load another geometry of the same kind until the search ends.
float gEvfCurve[12];
float gEvfPatch[48];
float gEvfSolid[192];

// Power row of t and its first and second derivatives: (t^3, t^2, t, 1).
void evfRows(float t, float r0[4], float r1[4], float r2[4]) {
  // The trailing zeros matter: the derivative rows keep the positions of the power row, so the
  // same coefficient sums work for every order.
  const float t2 = t * t;
  r0[0] = t2 * t, r0[1] = t2, r0[2] = t, r0[3] = 1.0f;
  r1[0] = 3.0f * t2, r1[1] = 2.0f * t, r1[2] = 1.0f, r1[3] = 0.0f;
  r2[0] = 6.0f * t, r2[1] = 2.0f, r2[2] = 0.0f, r2[3] = 0.0f;
}

// Sum over a 4 x 4 patch (by columns, entry (i, j) times a_i b_j).
float evfPatchSum(const float* c, const float a[4], const float b[4]) {
  // Collapses the u direction column by column, then weights the columns by the v row.
  float s = 0.0f;
  for (int j = 0; j < 4; ++j) {
    float col = 0.0f;
    for (int i = 0; i < 4; ++i) col += c[i + 4 * j] * a[i];
    s += col * b[j];
  }
  return s;
}

float evfDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Gradient and matrix of |D|^2 from D, its n first partials (3 reals each)
// and the second partials in the order 11, 12, .., 1n, 22, .., nn.
void evfObjective(int n, const float* D, const float (*Di)[3], const float (*Dij)[3], float* F, float* H, bool withH) {
  // D is geometry minus target, so F(i) = 2 D.Di and H(i, j) = 2 (Di.Dj + D.Dij). The second term
  // makes this the full Newton matrix, which can be indefinite away from a minimum.
  for (int i = 0; i < n; ++i) F[i] = 2.0f * evfDot3(D, Di[i]);
  if (!withH) return;
  // Steps through the packed upper triangle; for n = 3 the positions 0 to 5 are 11, 12, 13, 22,
  // 23, 33. Both halves of H are filled because the elimination reads the whole matrix.
  int at = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j, ++at) {
      const float h = 2.0f * (evfDot3(Di[i], Di[j]) + evfDot3(D, Dij[at]));
      H[i + n * j] = h;
      H[j + n * i] = h;
    }
}

void evfSolidObjective(const int order, const float* x, float* F, float* H, const int* flag, bool full) {
  float p[3], d1[3][3], d2[6][3];
  float out[10][3];
  const int three = 3;
  // The full path has its order built in and does not read the order argument.
  if (full)
    TRICUBIC_EVAL_SECOND_ORDER(gEvfSolid, &x[0], &x[1], &x[2], &three, out[0], out[1], out[2], out[3], out[4], out[5],
                               out[6], out[7], out[8], out[9]);
  else
    TRIVARIATE_POWER_EVAL_D2(&order, gEvfSolid, &x[0], &x[1], &x[2], &three, out[0], out[1], out[2], out[3], out[4],
                             out[5], out[6], out[7], out[8], out[9]);
  // The evaluator output is already in the packed order evfObjective expects: point, three first
  // partials, then uu, uv, uw, vv, vw, ww.
  for (int c = 0; c < 3; ++c) {
    p[c] = out[0][c];
    for (int k = 0; k < 3; ++k) d1[k][c] = out[1 + k][c];
    for (int k = 0; k < 6; ++k) d2[k][c] = out[4 + k][c];
  }
  evfObjective(3, p, d1, d2, F, H, *flag != 0);
}

}  // namespace

// ---- Solvers ----

void NONLINEAR_SOLVE_NEWTON(float* x, const int* n, NewtonResidualFn residual, const float* tol, float* work,
                            float* step, int* pivot, float* scale, const int* minIter, const int* maxIter, int* iter,
                            int* status) {
  // Convergence is tested before a step, at iteration counts 0 to *maxIter - 1, so *minIter must
  // be below *maxIter for success to be possible. On success the work array still holds the matrix
  // at the returned x, because the solve that overwrites it has not run.
  const int N = *n;
  *iter = 0;
  if (*maxIter < 1) {
    *status = 1;
    return;
  }
  // The residual is compared as a sum of squares, so the tolerance is squared once here.
  const float tol2 = *tol * *tol;
  float previous = 0.0f;
  *status = 0;
  float* J = work;
  float* F = work + N * N;
  // Undoes the last step, returning x to the previous iterate when the new one proves unusable.
  // Before the first step there is nothing to undo.
  auto takeBack = [&]() {
    if (*iter > 0)
      for (int i = 0; i < N; ++i) x[i] += step[i];
  };
  const int withJacobian = 1;
  for (;;) {
    int st = 0;
    residual(x, F, J, &withJacobian, &st);
    if (st != 0) {
      *status = 1;
      takeBack();
      return;
    }
    float s = 0.0f;
    for (int i = 0; i < N; ++i) {
      // The negated comparison also catches NaN. The bound keeps the squares near 1e30, within
      // single precision range.
      if (!(std::fabs(F[i]) <= 1e15f)) {
        *status = 1;
        takeBack();
        return;
      }
      s = s + F[i] * F[i];
    }
    // A residual that grows by more than the tolerance counts as divergence; there is no step
    // halving.
    if (*iter >= 1 && s > static_cast<float>(previous + tol2)) {
      *status = 1;
      takeBack();
      return;
    }
    if (*iter >= *minIter && s < tol2) return;
    const float pivotTol = 0.0001f;
    int solved = 0;
    SOLVE_LINEAR_SCALED_PIVOT(J, step, F, n, &pivotTol, pivot, scale, &solved);
    // No step was taken from this x, so it is left as it is.
    if (solved != 0) {
      *status = 1;
      return;
    }
    for (int i = 0; i < N; ++i) x[i] -= step[i];
    previous = s;
    ++*iter;
    // The last step has been applied but not evaluated, so x is returned with failure even if it
    // happens to be a solution.
    if (*iter >= *maxIter) {
      *status = 1;
      return;
    }
  }
}

void SOLVE_LINEAR_SCALED_PIVOT(float* A, float* x, float* b, const int* n, const float* tol, int* pivot, float* scale,
                               int* status) {
  // Rows are never moved: pivot lists them in elimination order, and matrix, right side and scale
  // are all read through it. Unknowns keep their natural order because columns are not exchanged.
  const int N = *n;
  auto a = [A, N](int r, int c) -> float& { return A[r + N * c]; };
  for (int r = 0; r < N; ++r) {
    float m = 0.0f;
    for (int k = 0; k < N; ++k) m = std::fmax(m, std::fabs(a(r, k)));
    scale[r] = m;
    // A row whose largest entry is below the tolerance makes the system singular, and this also
    // keeps the later divisions by scale away from zero.
    if (!(m >= *tol)) {
      *status = 1;
      return;
    }
    pivot[r] = r;
  }
  for (int j = 0; j < N - 1; ++j) {
    int best = j;
    // Candidates are compared relative to their row's original size. For rows (1, 100) and (1, 1)
    // the ratios are 0.01 and 1, so the second row becomes the pivot.
    float ratio = std::fabs(a(pivot[j], j)) / scale[pivot[j]];
    for (int k = j + 1; k < N; ++k) {
      const float q = std::fabs(a(pivot[k], j)) / scale[pivot[k]];
      if (q > ratio) ratio = q, best = k;
    }
    // The choice is relative but the acceptance is absolute, on the entry itself.
    if (!(std::fabs(a(pivot[best], j)) >= *tol)) {
      *status = 1;
      return;
    }
    const int t = pivot[j];
    pivot[j] = pivot[best];
    pivot[best] = t;
    const int p = pivot[j];
    for (int k = j + 1; k < N; ++k) {
      const int q = pivot[k];
      // The factor is taken before the row changes, since the loop below starts at column 0 and
      // clears the entry it came from.
      const float f = a(q, j) / a(p, j);
      for (int l = 0; l < N; ++l) a(q, l) -= f * a(p, l);
      b[q] -= f * b[p];
    }
  }
  // The last pivot has no elimination step, so it is checked here; for n = 1 this is the only
  // pivot check.
  const int last = pivot[N - 1];
  if (!(std::fabs(a(last, N - 1)) >= *tol)) {
    *status = 1;
    return;
  }
  x[N - 1] = b[last] / a(last, N - 1);
  // Back substitution from the last unknown up, each row using the values already found.
  for (int i = N - 2; i >= 0; --i) {
    float h = b[pivot[i]];
    for (int k = i + 1; k < N; ++k) h = h - a(pivot[i], k) * x[k];
    x[i] = h / a(pivot[i], i);
  }
  *status = 0;
}

float DETERMINANT_3X3(const float* A) {
  // One-based access to column storage; the determinant is expanded along the first row.
  auto a = [A](int i, int j) { return A[(i - 1) + 3 * (j - 1)]; };
  const float t1 = a(1, 1) * (a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3));
  const float t2 = a(1, 2) * (a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3));
  const float t3 = a(1, 3) * (a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2));
  return t1 - t2 + t3;
}

// For a symmetric matrix of order up to 3, positive leading minors mean positive definite, which
// tells a distance minimum from a saddle or maximum. With diagonal 2, -4 the first minor passes,
// the second is -8 and the result is 0.
int MATRIX_LEADING_MINORS_POSITIVE(const float* A, const int* n, const float* tol) {
  const int N = *n;
  if (A[0] <= *tol) return 0;
  if (N >= 2 && A[0] * A[N + 1] - A[1] * A[N] <= *tol) return 0;
  // DETERMINANT_3X3 expects a stride of 3, so the leading block is copied out of the stride N
  // matrix.
  if (N >= 3) {
    float m[9];
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) m[i + 3 * j] = A[i + N * j];
    if (DETERMINANT_3X3(m) <= *tol) return 0;
  }
  return 1;
}

// ---- Evaluators ----

void CUBIC_CURVE_TANGENT(const float* c, const float* t, float* tangent) {
  // Derivative of the power form, with four coefficients per coordinate: 1, 0, 0, 0 at t = 2 gives
  // 12.
  const float s = *t;
  for (int k = 0; k < 3; ++k) tangent[k] = 3.0f * c[4 * k] * s * s + 2.0f * c[4 * k + 1] * s + c[4 * k + 2];
}

void BICUBIC_POWER_EVAL(const float* c, const float* u, const float* v, const int* n, float* point) {
  // x1 and x2 only absorb the derivative rows, which are not needed for a point.
  float a[4], b[4], x1[4], x2[4];
  evfRows(*u, a, x1, x2);
  evfRows(*v, b, x1, x2);
  for (int k = 0; k < *n; ++k) point[k] = evfPatchSum(c + 16 * k, a, b);
}

void BICUBIC_POWER_EVAL_D2(const float* c, const float* u, const float* v, const int* n, float* point, float* su,
                           float* sv, float* suu, float* suv, float* svv) {
  float a0[4], a1[4], a2[4], b0[4], b1[4], b2[4];
  evfRows(*u, a0, a1, a2);
  evfRows(*v, b0, b1, b2);
  // Each output pairs a u row and a v row of the wanted orders over the same 16 coefficients.
  for (int k = 0; k < *n; ++k) {
    const float* q = c + 16 * k;
    point[k] = evfPatchSum(q, a0, b0);
    su[k] = evfPatchSum(q, a1, b0);
    sv[k] = evfPatchSum(q, a0, b1);
    suu[k] = evfPatchSum(q, a2, b0);
    suv[k] = evfPatchSum(q, a1, b1);
    svv[k] = evfPatchSum(q, a0, b2);
  }
}

float BICUBIC_PARTIAL_U(const float* c, const float* u, const float* v) {
  const float s = *u, t = *v;
  const float row[4] = {3.0f * s * s, 2.0f * s, 1.0f, 0.0f};
  const float col[4] = {t * t * t, t * t, t, 1.0f};
  // MATH_MAT_MULT reads its operands row by row: the patch stored by columns
  // is read as its transpose, so the v row goes first.
  float tmp[4], out = 0.0f;
  const int one = 1, four = 4;
  // The first product collapses v and leaves a cubic in u; the second applies the differentiated u
  // row to it.
  MATH_MAT_MULT(col, c, tmp, &one, &four, &four);
  MATH_MAT_MULT(tmp, row, &out, &one, &four, &one);
  return out;
}

float BICUBIC_PARTIAL_V(const float* c, const float* u, const float* v) {
  const float s = *u, t = *v;
  const float row[4] = {s * s * s, s * s, s, 1.0f};
  const float col[4] = {3.0f * t * t, 2.0f * t, 1.0f, 0.0f};
  // MATH_MAT_MULT reads its operands row by row: the patch stored by columns
  // is read as its transpose, so the v row goes first.
  float tmp[4], out = 0.0f;
  const int one = 1, four = 4;
  MATH_MAT_MULT(col, c, tmp, &one, &four, &four);
  MATH_MAT_MULT(tmp, row, &out, &one, &four, &one);
  return out;
}

void BICUBIC_POINT_AND_PARTIALS(const float* c, const float* u, const float* v, const int* n, float* point, float* su,
                                float* sv) {
  BICUBIC_POWER_EVAL(c, u, v, n, point);
  for (int k = 0; k < *n; ++k) {
    su[k] = BICUBIC_PARTIAL_U(c + 16 * k, u, v);
    sv[k] = BICUBIC_PARTIAL_V(c + 16 * k, u, v);
  }
}

void TRIVARIATE_POWER_EVAL_D2(const int* order, const float* c, const float* u, const float* v, const float* w,
                              const int* n, float* p, float* su, float* sv, float* sw, float* suu, float* suv,
                              float* suw, float* svv, float* svw, float* sww) {
  float a[3][4], b[3][4], d[3][4];
  evfRows(*u, a[0], a[1], a[2]);
  evfRows(*v, b[0], b[1], b[2]);
  evfRows(*w, d[0], d[1], d[2]);
  // Order 2 starts at position 2 and sums 8 terms, order 3 sums 27 and order 4 all 64. The order
  // must lie in 1 to 4 to stay inside the rows.
  const int first = 4 - *order;  // the trailing positions of each direction
  float* out[10] = {p, su, sv, sw, suu, suv, suw, svv, svw, sww};
  // Derivative orders in u, v, w of each output.
  static constexpr int kOrd[10][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0},
                                      {1, 1, 0}, {1, 0, 1}, {0, 2, 0}, {0, 1, 1}, {0, 0, 2}};
  for (int k = 0; k < *n; ++k) {
    const float* q = c + 64 * k;
    // The table picks the derivative row for each direction, so one triple sum yields every
    // output. For order 2 the pure second partials come out zero, as the trailing two entries of
    // those rows are 0.
    for (int o = 0; o < 10; ++o) {
      float s = 0.0f;
      for (int kk = first; kk < 4; ++kk)
        for (int j = first; j < 4; ++j)
          for (int i = first; i < 4; ++i)
            s += q[16 * kk + i + 4 * j] * a[kOrd[o][0]][i] * b[kOrd[o][1]][j] * d[kOrd[o][2]][kk];
      out[o][k] = s;
    }
  }
}

void TRICUBIC_POINT_BY_SLICES(const float* c, const float* u, const float* v, const float* w, const int* n,
                              float* point) {
  const float t = *w;
  const int one = 1;
  for (int k = 0; k < *n; ++k) {
    float Q[4];
    // Evaluating the four slices at (u, v) leaves a cubic in w, with slice 0 carrying w^3.
    for (int s = 0; s < 4; ++s) BICUBIC_POWER_EVAL(c + 64 * k + 16 * s, u, v, &one, &Q[s]);
    point[k] = Q[0] * t * t * t + Q[1] * t * t + Q[2] * t + Q[3];
  }
}

void TRICUBIC_POINT_AND_PARTIALS(const float* c, const float* u, const float* v, const float* w, const int* n,
                                 float* point, float* su, float* sv, float* sw) {
  TRICUBIC_POINT_BY_SLICES(c, u, v, w, n, point);
  const float t = *w;
  const float wp[4] = {t * t * t, t * t, t, 1.0f};
  const int one = 1;
  for (int k = 0; k < *n; ++k) {
    float Q[4];
    su[k] = sv[k] = 0.0f;
    // The u and v partials are the slice partials weighted by the powers of w. The slice values
    // are kept for the w partial, where the constant slice drops out.
    for (int s = 0; s < 4; ++s) {
      const float* slice = c + 64 * k + 16 * s;
      BICUBIC_POWER_EVAL(slice, u, v, &one, &Q[s]);
      su[k] += wp[s] * BICUBIC_PARTIAL_U(slice, u, v);
      sv[k] += wp[s] * BICUBIC_PARTIAL_V(slice, u, v);
    }
    sw[k] = 3.0f * t * t * Q[0] + 2.0f * t * Q[1] + Q[2];
  }
}

void TRICUBIC_EVAL_SECOND_ORDER(const float* c, const float* u, const float* v, const float* w, const int* n, float* p,
                                float* su, float* sv, float* sw, float* suu, float* suv, float* suw, float* svv,
                                float* svw, float* sww) {
  if (*n < 1) return;
  const int cubic = 4;
  TRIVARIATE_POWER_EVAL_D2(&cubic, c, u, v, w, n, p, su, sv, sw, suu, suv, suw, svv, svw, sww);
}

void PLANE_FROM_THREE_POINTS(const float* p1, const float* p2, const float* p3, float* plane, int* status) {
  // The normal is (p3 - p1) x (p2 - p1), so exchanging p2 and p3 flips it. Points at the origin,
  // on +x and on +y, in that order, give (0, 0, -1).
  const float a[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  const float b[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const float nn[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const float len = std::sqrt(evfDot3(nn, nn));
  // The length is twice the triangle's area, so small triangles fail too: a right angle with legs
  // of 0.003 gives 0.000009 and is rejected.
  if (len < 0.00001f) {
    plane[0] = 0.0f, plane[1] = 0.0f, plane[2] = 1.0f, plane[3] = 0.0f;
    *status = 1;
    return;
  }
  for (int k = 0; k < 3; ++k) plane[k] = nn[k] / len;
  // Chosen so that n.x + d = 0 on the plane.
  plane[3] = -evfDot3(plane, p1);
  *status = 0;
}

// ---- Foot-point blocks and objectives ----

float* FootPointCurveBlock() { return gEvfCurve; }
float* FootPointPatchBlock() { return gEvfPatch; }
float* FootPointSolidBlock() { return gEvfSolid; }

// Only the constant term of each coordinate shifts: a constant 5 with target 2 becomes 3. The
// evaluated point is then the difference vector the objective needs.
void FootPointLoadCurve(const float* coeffs, const float* target) {
  for (int k = 0; k < 12; ++k) gEvfCurve[k] = coeffs[k];
  for (int c = 0; c < 3; ++c) gEvfCurve[4 * c + 3] -= target[c];
}

// The constant term of a bicubic coordinate is the last of its 16 entries.
void FootPointLoadPatch(const float* coeffs, const float* target) {
  for (int k = 0; k < 48; ++k) gEvfPatch[k] = coeffs[k];
  for (int c = 0; c < 3; ++c) gEvfPatch[16 * c + 15] -= target[c];
}

// The constant term is the last of 64 entries. Lower-order solids must therefore be stored in the
// trailing positions too.
void FootPointLoadSolid(const float* coeffs, const float* target) {
  for (int k = 0; k < 192; ++k) gEvfSolid[k] = coeffs[k];
  for (int c = 0; c < 3; ++c) gEvfSolid[64 * c + 63] -= target[c];
}

void CURVE_FOOT_POINT_RESIDUAL(const float* x, float* F, float* H, const int* flag, int* status) {
  float p[3], d1[3], d2[3];
  const int three = 3;
  CUBIC_CURVE_DERIV(gEvfCurve, x, &three, p, d1, d2);
  // Repacks the separate vectors into the row arrays evfObjective takes, here with one parameter
  // and one second derivative.
  const float Di[1][3] = {{d1[0], d1[1], d1[2]}};
  const float Dij[1][3] = {{d2[0], d2[1], d2[2]}};
  evfObjective(1, p, Di, Dij, F, H, *flag != 0);
  *status = 0;
}

void PATCH_FOOT_POINT_RESIDUAL(const float* x, float* F, float* H, const int* flag, int* status) {
  float p[3], su[3], sv[3], suu[3], suv[3], svv[3];
  const int three = 3;
  BICUBIC_POWER_EVAL_D2(gEvfPatch, &x[0], &x[1], &three, p, su, sv, suu, suv, svv);
  const float Di[2][3] = {{su[0], su[1], su[2]}, {sv[0], sv[1], sv[2]}};
  // The order suu, suv, svv must match the packed triangle order for n = 2.
  const float Dij[3][3] = {{suu[0], suu[1], suu[2]}, {suv[0], suv[1], suv[2]}, {svv[0], svv[1], svv[2]}};
  evfObjective(2, p, Di, Dij, F, H, *flag != 0);
  *status = 0;
}

// Order 2 means two coefficients per direction, so the geometry is linear in each parameter while
// the mixed partials remain.
void SOLID_FOOT_POINT_RESIDUAL_LINEAR(const float* x, float* F, float* H, const int* flag, int* status) {
  evfSolidObjective(2, x, F, H, flag, false);
  *status = 0;
}

void SOLID_FOOT_POINT_RESIDUAL_QUADRATIC(const float* x, float* F, float* H, const int* flag, int* status) {
  // A parameter beyond 100 in size is reported as failure before F or H is written; the Newton
  // iteration then takes back the step that led there.
  for (int k = 0; k < 3; ++k)
    if (x[k] < -100.0f || x[k] > 100.0f) {
      *status = 1;
      return;
    }
  evfSolidObjective(3, x, F, H, flag, false);
  *status = 0;
}

void SOLID_FOOT_POINT_RESIDUAL_CUBIC(const float* x, float* F, float* H, const int* flag, int* status) {
  evfSolidObjective(4, x, F, H, flag, true);
  *status = 0;
}
