// The Newton foot-point search: the solver's stopping rules and failures,
// the scaled-pivot solve, the minors test, the power-form evaluators, and
// foot points on a bicubic patch against the modelling library's point
// projection onto the same patch.
#include "geom/eval/evrec/evfoot.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// x^2 - 4 = 0 (n = 1), counting the calls.
int gCalls = 0;
int gFailOn = -1;
void squareResidual(const float* x, float* F, float* J, const int*, int* status) {
  *status = gCalls++ == gFailOn ? 1 : 0;
  F[0] = x[0] * x[0] - 4.0f;
  J[0] = 2.0f * x[0];
}

struct NewtonRun {
  float x;
  int iter = -1, status = -1;
};

NewtonRun runSquare(float x0, int minIter, int maxIter, float tol = 1e-4f) {
  NewtonRun r{x0};
  float work[2], step[1], scale[1];
  int pivot[1];
  const int n = 1;
  gCalls = 0;
  NONLINEAR_SOLVE_NEWTON(&r.x, &n, squareResidual, &tol, work, step, pivot, scale, &minIter, &maxIter, &r.iter,
                         &r.status);
  return r;
}

TEST(EvFootPoint, NewtonStoppingRules) {
  // Maximum 0: status 1, no call, x unchanged.
  NewtonRun r = runSquare(3.0f, 0, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.iter, 0);
  EXPECT_EQ(gCalls, 0);
  EXPECT_EQ(r.x, 3.0f);
  // Converges to 2 from 3.
  r = runSquare(3.0f, 0, 30);
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.x, 2.0f, 3e-5);  // |F| < tol
  EXPECT_GT(r.iter, 2);
  // Already converged, minimum 0: one evaluation, no step.
  r = runSquare(2.0f, 0, 30);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.iter, 0);
  EXPECT_EQ(gCalls, 1);
  // Minimum 1 at the exact root: one (zero) step first.
  r = runSquare(2.0f, 1, 30);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.iter, 1);
  EXPECT_EQ(r.x, 2.0f);
  // A residual routine that fails on the first call: x unchanged.
  gFailOn = 0;
  r = runSquare(3.0f, 0, 30);
  gFailOn = -1;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.x, 3.0f);
  // Failing on the third call takes back the last step: x is the second iterate.
  gFailOn = 2;
  r = runSquare(3.0f, 0, 30);
  gFailOn = -1;
  const float x1 = 3.0f - (9.0f - 4.0f) / 6.0f;
  EXPECT_EQ(r.status, 1);
  EXPECT_FLOAT_EQ(r.x, x1);
  // The maximum reached: status 1 with the last, unevaluated update.
  r = runSquare(3.0f, 0, 1);
  EXPECT_EQ(r.status, 1);
  EXPECT_FLOAT_EQ(r.x, x1);
  // A singular Jacobian at x = 0: status 1, x the current iterate.
  r = runSquare(0.0f, 0, 30);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.x, 0.0f);
}

// A residual whose measure equals tol^2 exactly: F = 0.5 with tol 0.5.
void constantResidual(const float*, float* F, float* J, const int*, int* status) {
  F[0] = 0.5f;
  J[0] = 1e6f;
  *status = 0;
}

TEST(EvFootPoint, NewtonStrictToleranceAndDivergence) {
  float x = 1.0f, work[2], step[1], scale[1], tol = 0.5f;
  int pivot[1], iter = 0, status = 0;
  const int n = 1, minIter = 0, maxIter = 3;
  NONLINEAR_SOLVE_NEWTON(&x, &n, constantResidual, &tol, work, step, pivot, scale, &minIter, &maxIter, &iter, &status);
  EXPECT_EQ(status, 1) << "a measure equal to tol^2 does not converge";
  // x^2 + 1 = 0 has no root: the measure grows and the step is taken back.
  auto noRoot = [](const float* x, float* F, float* J, const int*, int* st) {
    F[0] = x[0] * x[0] + 1.0f;
    J[0] = 2.0f * x[0];
    *st = 0;
  };
  x = 0.1f;
  tol = 1e-6f;
  const int many = 50;
  NONLINEAR_SOLVE_NEWTON(&x, &n, noRoot, &tol, work, step, pivot, scale, &minIter, &many, &iter, &status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(std::isfinite(x));
  EXPECT_LT(iter, many);
}

TEST(EvFootPoint, ScaledPivotSolve) {
  const float tol = 0.0001f;
  float scale[3], x[3] = {0, 0, 0};
  int pivot[3], status = -1;
  // n = 1.
  {
    float A[1] = {4.0f}, b[1] = {2.0f};
    const int n = 1;
    SOLVE_LINEAR_SCALED_PIVOT(A, x, b, &n, &tol, pivot, scale, &status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(x[0], 0.5f);
  }
  // [[0, 1], [1, 0]] x = (1, 2): x = (2, 1), the pivot from row 2.
  {
    float A[4] = {0, 1, 1, 0}, b[2] = {1, 2};
    const int n = 2;
    SOLVE_LINEAR_SCALED_PIVOT(A, x, b, &n, &tol, pivot, scale, &status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(x[0], 2.0f);
    EXPECT_FLOAT_EQ(x[1], 1.0f);
    EXPECT_EQ(pivot[0], 1);
  }
  // Rows (1, 1) and (2, 2.5): scaled ratios 1 and 0.8, the first row pivots.
  {
    float A[4] = {1, 2, 1, 2.5f}, b[2] = {2, 5};
    const int n = 2;
    SOLVE_LINEAR_SCALED_PIVOT(A, x, b, &n, &tol, pivot, scale, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pivot[0], 0) << "ratio 1 against 2/2.5: row 1 wins";
    EXPECT_NEAR(x[0] + x[1], 2.0f, 1e-5);
    EXPECT_NEAR(2 * x[0] + 2.5f * x[1], 5.0f, 1e-5);
  }
  {
    // Rows (1, 1) and (2, 2): equal ratios, and singular after the first column.
    float A[4] = {1, 2, 1, 2}, b[2] = {1, 2};
    const int n = 2;
    SOLVE_LINEAR_SCALED_PIVOT(A, x, b, &n, &tol, pivot, scale, &status);
    EXPECT_EQ(pivot[0], 0) << "the earlier of equal candidates";
    EXPECT_EQ(status, 1);
  }
  // A row of zeros: status 1 during scaling.
  {
    float A[9] = {1, 0, 3, 2, 0, 1, 1, 0, 5}, b[3] = {1, 2, 3};
    const int n = 3;
    x[0] = 7.0f;
    SOLVE_LINEAR_SCALED_PIVOT(A, x, b, &n, &tol, pivot, scale, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(x[0], 7.0f);
    EXPECT_EQ(A[0], 1.0f) << "no elimination";
  }
  // A 3 x 3 system against its hand solution.
  {
    // 2x + y - z = 8, -3x - y + 2z = -11, -2x + y + 2z = -3: x = (2, 3, -1).
    float A[9] = {2, -3, -2, 1, -1, 1, -1, 2, 2}, b[3] = {8, -11, -3};
    const int n = 3;
    SOLVE_LINEAR_SCALED_PIVOT(A, x, b, &n, &tol, pivot, scale, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(x[0], 2.0f, 1e-5);
    EXPECT_NEAR(x[1], 3.0f, 1e-5);
    EXPECT_NEAR(x[2], -1.0f, 1e-5);
  }
}

TEST(EvFootPoint, MinorsAndDeterminant) {
  const float tol = 1e-6f;
  const float spd[9] = {4, 1, 0, 1, 3, 1, 0, 1, 2};
  const float indef[9] = {1, 2, 0, 2, 1, 0, 0, 0, 1};
  const int one = 1, two = 2, three = 3;
  EXPECT_EQ(MATRIX_LEADING_MINORS_POSITIVE(spd, &three, &tol), 1);
  EXPECT_EQ(MATRIX_LEADING_MINORS_POSITIVE(indef, &three, &tol), 0);
  EXPECT_EQ(MATRIX_LEADING_MINORS_POSITIVE(indef, &one, &tol), 1) << "n = 1 checks a11 only";
  const float twoByTwo[4] = {1, 2, 2, 1};
  EXPECT_EQ(MATRIX_LEADING_MINORS_POSITIVE(twoByTwo, &two, &tol), 0);
  EXPECT_FLOAT_EQ(DETERMINANT_3X3(spd), 4 * (3 * 2 - 1 * 1) - 1 * (1 * 2 - 0 * 1) + 0);
}

TEST(EvFootPoint, PlaneAndTangentLeaves) {
  float plane[4];
  int status = -1;
  const float o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, x2[3] = {2, 0, 0};
  PLANE_FROM_THREE_POINTS(o, x, y, plane, &status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(plane[2], -1.0f);
  EXPECT_FLOAT_EQ(plane[3], 0.0f);
  PLANE_FROM_THREE_POINTS(o, x, x2, plane, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(plane[2], 1.0f);
  const float c[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  float tan[3];
  const float t0 = 0.0f, t1 = 2.0f;
  CUBIC_CURVE_TANGENT(c, &t0, tan);
  EXPECT_EQ(tan[0], 3.0f);
  EXPECT_EQ(tan[1], 7.0f);
  EXPECT_EQ(tan[2], 11.0f);
  CUBIC_CURVE_TANGENT(c, &t1, tan);
  EXPECT_EQ(tan[0], 3 * 1 * 4 + 2 * 2 * 2 + 3.0f);
}

// A Bezier patch given by 4 x 4 control points: its power-form coefficients
// and the library's surface.
const float kBez[4][4][3] = {
    {{0, 0, 0}, {0, 1, 0.2f}, {0, 2, -0.1f}, {0, 3, 0}},
    {{1, 0, 0.3f}, {1, 1, 1.0f}, {1, 2, 0.8f}, {1, 3, 0.1f}},
    {{2, 0, -0.2f}, {2, 1, 0.7f}, {2, 2, 1.1f}, {2, 3, 0.4f}},
    {{3, 0, 0}, {3, 1, 0.1f}, {3, 2, 0.3f}, {3, 3, 0}},
};

void bezierToPower(float coeffs[48]) {
  const float M[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0;
        for (int k = 0; k < 4; ++k)
          for (int l = 0; l < 4; ++l) s += M[i][k] * kBez[k][l][c] * M[j][l];
        coeffs[16 * c + i + 4 * j] = s;
      }
}

TEST(EvFootPoint, PatchEvaluatorsAndFootPointsAgainstLibrary) {
  float coeffs[48];
  bezierToPower(coeffs);
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l) poles.SetValue(k + 1, l + 1, gp_Pnt(kBez[k][l][0], kBez[k][l][1], kBez[k][l][2]));
  Handle(Geom_BezierSurface) lib = new Geom_BezierSurface(poles);
  const int three = 3;
  // Point and partials against the library.
  for (float u : {0.0f, 0.3f, 0.8f})
    for (float v : {0.1f, 0.5f, 1.0f}) {
      float p[3], su[3], sv[3], suu[3], suv[3], svv[3], q[3], qu[3], qv[3];
      BICUBIC_POWER_EVAL_D2(coeffs, &u, &v, &three, p, su, sv, suu, suv, svv);
      BICUBIC_POINT_AND_PARTIALS(coeffs, &u, &v, &three, q, qu, qv);
      gp_Pnt P;
      gp_Vec U, V, UU, VV, UV;
      lib->D2(u, v, P, U, V, UU, VV, UV);
      const double ref[6][3] = {{P.X(), P.Y(), P.Z()},    {U.X(), U.Y(), U.Z()},    {V.X(), V.Y(), V.Z()},
                                {UU.X(), UU.Y(), UU.Z()}, {UV.X(), UV.Y(), UV.Z()}, {VV.X(), VV.Y(), VV.Z()}};
      const float* got[6] = {p, su, sv, suu, suv, svv};
      for (int m = 0; m < 6; ++m)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[m][c], ref[m][c], 1e-4 * (1 + std::fabs(ref[m][c]))) << m;
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(q[c], p[c], 1e-5);
        EXPECT_NEAR(qu[c], su[c], 1e-5);
        EXPECT_NEAR(qv[c], sv[c], 1e-5);
      }
    }
  // Foot points of targets off the patch: the Newton search from the nearest
  // of a 3 x 3 grid of samples, accepted with positive minors, against the
  // library's projection.
  const std::vector<std::array<float, 3>> targets = {
      {1.2f, 1.4f, 1.5f}, {0.5f, 2.5f, -0.5f}, {2.2f, 0.6f, 0.9f}, {1.5f, 1.5f, 0.2f}};
  for (const auto& t : targets) {
    FootPointLoadPatch(coeffs, t.data());
    float x[2] = {0.5f, 0.5f}, best = 1e10f;
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 2; ++j) {
        float uv[2] = {i / 2.0f, j / 2.0f}, p[3];
        BICUBIC_POWER_EVAL(FootPointPatchBlock(), &uv[0], &uv[1], &three, p);
        const float d = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        if (d < best) best = d, x[0] = uv[0], x[1] = uv[1];
      }
    float work[6], step[2], scale[2], H[4], F[2];
    int pivot[2], iter = 0, status = -1;
    const int n = 2, minIter = 1, maxIter = 50;
    const float tol = 1e-5f;
    NONLINEAR_SOLVE_NEWTON(x, &n, PATCH_FOOT_POINT_RESIDUAL, &tol, work, step, pivot, scale, &minIter, &maxIter, &iter,
                           &status);
    ASSERT_EQ(status, 0) << t[0] << " " << t[1] << " " << t[2] << " iter " << iter << " at " << x[0] << ", " << x[1];
    const int flag = 1;
    int st = -1;
    PATCH_FOOT_POINT_RESIDUAL(x, F, H, &flag, &st);
    EXPECT_EQ(MATRIX_LEADING_MINORS_POSITIVE(H, &n, &tol), 1) << "a minimum";
    GeomAPI_ProjectPointOnSurf proj(gp_Pnt(t[0], t[1], t[2]), lib);
    ASSERT_GT(proj.NbPoints(), 0);
    double U, V;
    proj.LowerDistanceParameters(U, V);
    EXPECT_NEAR(x[0], U, 2e-4);
    EXPECT_NEAR(x[1], V, 2e-4);
  }
}

TEST(EvFootPoint, PatchObjectiveOnThePatchAndSolids) {
  float coeffs[48];
  bezierToPower(coeffs);
  // A target on the patch at (0.3, 0.6): F = 0 and H = 2 [Su.Su, Su.Sv; Sv.Su, Sv.Sv].
  const float u = 0.3f, v = 0.6f;
  float p[3], su[3], sv[3], suu[3], suv[3], svv[3];
  const int three = 3, flag = 1;
  BICUBIC_POWER_EVAL_D2(coeffs, &u, &v, &three, p, su, sv, suu, suv, svv);
  FootPointLoadPatch(coeffs, p);
  float F[2], H[4];
  int st = -1;
  const float x[2] = {u, v};
  PATCH_FOOT_POINT_RESIDUAL(x, F, H, &flag, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(F[0], 0, 1e-5);
  EXPECT_NEAR(F[1], 0, 1e-5);
  EXPECT_NEAR(H[0], 2 * (su[0] * su[0] + su[1] * su[1] + su[2] * su[2]), 1e-4);
  EXPECT_NEAR(H[1], 2 * (su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2]), 1e-4);
  EXPECT_EQ(H[1], H[2]);
  // A trilinear solid (order 2): x = u + 2, y = 2 v + u w, z = 3 w. Entry
  // (i, j) of slice k multiplies u^(4-i) v^(4-j) w^(4-k).
  float solid[192] = {};
  auto at = [](int c, int i, int j, int k) { return 64 * c + 16 * (k - 1) + (i - 1) + 4 * (j - 1); };
  solid[at(0, 3, 4, 4)] = 1, solid[at(0, 4, 4, 4)] = 2;
  solid[at(1, 4, 3, 4)] = 2, solid[at(1, 3, 4, 3)] = 1;
  solid[at(2, 4, 4, 3)] = 3;
  const float target[3] = {2.25f, 1.0f + 0.25f * 0.5f, 1.5f};  // (u, v, w) = (0.25, 0.5, 0.5)
  FootPointLoadSolid(solid, target);
  for (auto fn :
       {SOLID_FOOT_POINT_RESIDUAL_LINEAR, SOLID_FOOT_POINT_RESIDUAL_QUADRATIC, SOLID_FOOT_POINT_RESIDUAL_CUBIC}) {
    float xs[3] = {0.5f, 0.5f, 0.5f}, work[12], step[3], scale[3];
    int pivot[3], iter = 0, status = -1;
    const int n = 3, minIter = 1, maxIter = 50;
    const float tol = 1e-6f;
    NONLINEAR_SOLVE_NEWTON(xs, &n, fn, &tol, work, step, pivot, scale, &minIter, &maxIter, &iter, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(xs[0], 0.25f, 1e-5);
    EXPECT_NEAR(xs[1], 0.5f, 1e-5);
    EXPECT_NEAR(xs[2], 0.5f, 1e-5);
  }
  // The quadratic objective: 100 computes, 100.0001 reports status 1.
  float F3[3], H3[9];
  const float edge[3] = {100.0f, 0, 0}, beyond[3] = {100.0001f, 0, 0};
  SOLID_FOOT_POINT_RESIDUAL_QUADRATIC(edge, F3, H3, &flag, &st);
  EXPECT_EQ(st, 0);
  SOLID_FOOT_POINT_RESIDUAL_QUADRATIC(beyond, F3, H3, &flag, &st);
  EXPECT_EQ(st, 1);
  // The slice evaluators agree with the full second-order sum.
  for (int k = 0; k < 192; ++k) solid[k] = std::sin(0.37f * k);
  const float uu = 0.3f, vv = 0.7f, ww = 0.45f;
  float pa[3], sa[3], ta[3], wa[3], pb[3], sb[3], tb[3], wb[3], r[6][3];
  TRICUBIC_POINT_AND_PARTIALS(solid, &uu, &vv, &ww, &three, pa, sa, ta, wa);
  TRICUBIC_EVAL_SECOND_ORDER(solid, &uu, &vv, &ww, &three, pb, sb, tb, wb, r[0], r[1], r[2], r[3], r[4], r[5]);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(pa[c], pb[c], 1e-4);
    EXPECT_NEAR(sa[c], sb[c], 1e-4);
    EXPECT_NEAR(ta[c], tb[c], 1e-4);
    EXPECT_NEAR(wa[c], wb[c], 1e-4);
  }
}

}  // namespace
