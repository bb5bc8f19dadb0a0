// Iso-parameter lines traced on a cylinder, a sphere and a plane against
// closed forms: the sagitta of every chord on the circles within the
// tolerance, the outputs of every kind, and the edge cases of the walk.
#include "sgm/toolkit/sgmisoline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_isoline_test {

using namespace tktest;

std::vector<int32_t> plane() {
  std::vector<int32_t> b = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, {}, 1, 1);
  return b;
}

TEST(SgmIsoLine, CirclesOfACylinderKeepWithinTheTolerance) {
  const double R = 2;
  const std::vector<int32_t> cyl = cylinder(R, 3);
  for (double tol : {0.01, 0.001}) {
    std::vector<double> pts(3 * 2000), w(2000);
    int n = 0;
    // v fixed at 0.5, u running over half the circle.
    ASSERT_EQ(SgmTraceIsoLine(4, 0, cyl.data(), 2, 0.5, 0.0, 0.5, tol, 2000, &n, pts.data(), w.data()), 0);
    ASSERT_GT(n, 3);
    EXPECT_EQ(w[0], 0.0);
    EXPECT_EQ(w[n - 1], 0.5);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(std::hypot(pts[3 * i], pts[3 * i + 1]), R, 1e-9);
      EXPECT_NEAR(pts[3 * i + 2], 1.5, 1e-9);
      if (i + 1 == n) continue;
      ASSERT_LT(w[i], w[i + 1]);
      // The chord over the angle 2 pi dw has sagitta R (1 - cos(pi dw)).
      EXPECT_LE(R * (1 - std::cos(kPi * (w[i + 1] - w[i]))), tol) << i;
    }
    // Not many more points than the fewest chords of that sagitta.
    const double fewest = 0.5 / (std::acos(1 - tol / R) / kPi);
    EXPECT_LE(n, 1.6 * fewest + 3) << tol;
  }
}

TEST(SgmIsoLine, OutputKindsAndPrecision) {
  const std::vector<int32_t> cyl = cylinder(2, 3);
  std::vector<float> p(300), t(300), w(100), uv(200);
  int n = 0, m = 0;
  // v running at u = 0.25 (a straight line up the cylinder at (0, 2)).
  ASSERT_EQ(SgmTraceIsoLine(1, 1, cyl.data(), 1, 0.25, 0.0, 1.0, 0.001, 100, &n, p.data(), t.data()), 0);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(p[0], 0.0, 1e-6);
  EXPECT_NEAR(p[1], 2.0, 1e-6);
  EXPECT_NEAR(p[5], 3.0, 1e-6);
  EXPECT_NEAR(t[2], 1.0, 1e-6);  // the unit tangent up the axis
  ASSERT_EQ(SgmTraceIsoLine(3, 1, cyl.data(), 2, 0.2, 0.1, 0.6, 0.001, 100, &m, uv.data(), nullptr), 0);
  ASSERT_GT(m, 2);
  for (int i = 0; i < m; ++i) EXPECT_FLOAT_EQ(uv[2 * i + 1], 0.2f);
  EXPECT_FLOAT_EQ(uv[0], 0.1f);
  EXPECT_FLOAT_EQ(uv[2 * (m - 1)], 0.6f);
  ASSERT_EQ(SgmTraceIsoLine(2, 1, cyl.data(), 2, 0.2, 0.1, 0.6, 0.001, 100, &n, w.data(), nullptr), 0);
  EXPECT_EQ(n, m);
  EXPECT_EQ(SgmTraceIsoLine(5, 1, cyl.data(), 2, 0.2, 0.1, 0.6, 0.001, 100, &n, w.data(), nullptr), 1);
  EXPECT_EQ(n, 0);
}

TEST(SgmIsoLine, EdgeCasesOfTheWalk) {
  const std::vector<int32_t> pl = plane();
  std::vector<double> p(300);
  int n = 0;
  // A straight line keeps its two ends.
  ASSERT_EQ(SgmTraceIsoLine(0, 0, pl.data(), 2, 0.3, 0.0, 1.0, 0.001, 100, &n, p.data(), nullptr), 0);
  EXPECT_EQ(n, 2);
  // Room for one point: the start, and the end not reached.
  const std::vector<int32_t> cyl = cylinder(2, 3);
  EXPECT_EQ(SgmTraceIsoLine(0, 0, cyl.data(), 2, 0.5, 0.0, 0.5, 0.001, 1, &n, p.data(), nullptr), 1);
  EXPECT_EQ(n, 1);
  // Room filled before the end.
  EXPECT_EQ(SgmTraceIsoLine(0, 0, cyl.data(), 2, 0.5, 0.0, 0.5, 0.0001, 5, &n, p.data(), nullptr), 1);
  EXPECT_EQ(n, 5);
  // Start equal to the end: the end point stored.
  ASSERT_EQ(SgmTraceIsoLine(0, 0, cyl.data(), 2, 0.5, 0.3, 0.3, 0.001, 10, &n, p.data(), nullptr), 0);
  EXPECT_GE(n, 1);
  // A surface that cannot be evaluated.
  std::vector<int32_t> bad = cyl;
  bad[0] = 1999;
  EXPECT_EQ(SgmTraceIsoLine(0, 0, bad.data(), 2, 0.5, 0.0, 0.5, 0.001, 10, &n, p.data(), nullptr), 1);
}

TEST(SgmIsoLine, GridEntriesSampleTheLineWithinTheTolerance) {
  const double R = 2;
  const std::vector<int32_t> cyl = cylinder(R, 3);
  const int dir = 2, room = 500;
  const float fixed = 0.25f, start = 0.1f, end = 0.85f;
  for (float tol : {0.01f, 0.001f}) {
    std::vector<float> p(3 * room), t(3 * room), w(room);
    int n = 0, m = 0;
    SURFACE_GRID_EVAL_E2(&dir, &fixed, &start, &end, &tol, cyl.data(), &room, p.data(), t.data(), &n);
    SURFACE_GRID_EVAL_E3(&dir, &fixed, &start, &end, &tol, cyl.data(), &room, w.data(), &m);
    ASSERT_GT(n, 3);
    EXPECT_EQ(m, n);
    EXPECT_FLOAT_EQ(w[0], start);
    EXPECT_FLOAT_EQ(w[m - 1], end);
    for (int i = 0; i < n; ++i) {
      const double a = 2 * kPi * w[i];
      EXPECT_NEAR(p[3 * i], R * std::cos(a), 1e-5);
      EXPECT_NEAR(p[3 * i + 1], R * std::sin(a), 1e-5);
      EXPECT_NEAR(t[3 * i], -std::sin(a), 1e-5);
      if (i + 1 < n) {
        EXPECT_LE(R * (1 - std::cos(kPi * (w[i + 1] - w[i]))), 1.1 * tol) << i;
      }
    }
    // The double-precision trace starts and ends at the same points.
    std::vector<float> d(3 * room);
    int k = 0;
    POINT_DBL_FORWARD(&dir, &fixed, &start, &end, &tol, cyl.data(), &room, d.data(), &k);
    ASSERT_GT(k, 3);
    EXPECT_NEAR(d[0], p[0], 1e-5);
    EXPECT_NEAR(d[3 * (k - 1) + 1], p[3 * (n - 1) + 1], 1e-5);
  }
  // Equal steps: five points a quarter turn apart from u = 0 to 1.
  const float s0 = 0.0f, s1 = 1.0f;
  const int five = 5;
  std::vector<float> e(15);
  SURFACE_GRID_EVAL_E1(&dir, &fixed, &s0, &s1, cyl.data(), &five, e.data());
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(e[3 * i], R * std::cos(kPi * i / 2), 1e-5);
    EXPECT_NEAR(e[3 * i + 2], 0.75, 1e-6);
  }
  // A straight line keeps its ends; equal ends give one row; no room, none.
  const int up = 1;
  const float tol = 0.001f;
  std::vector<float> p(3 * room), w(room);
  int n = 0;
  SURFACE_GRID_EVAL_E4(&up, &fixed, &s0, &s1, &tol, cyl.data(), &room, p.data(), w.data(), &n);
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(p[5], 3.0, 1e-6);
  SURFACE_GRID_EVAL_E4(&dir, &fixed, &start, &start, &tol, cyl.data(), &room, p.data(), w.data(), &n);
  EXPECT_EQ(n, 1);
  const int one = 1;
  SURFACE_GRID_EVAL_E4(&dir, &fixed, &start, &end, &tol, cyl.data(), &one, p.data(), w.data(), &n);
  EXPECT_EQ(n, 0);
}

}  // namespace h57_isoline_test
