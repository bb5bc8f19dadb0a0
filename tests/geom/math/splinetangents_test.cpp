// Tangents through point rows by the local circle rules: values worked by
// hand, circles and lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/math/pwcfit.h"

namespace splinetangents_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A row of points for one SPLINE_TANGENTS call, three floats per point in p, g and t. In the cases
// below f = 1 fixes the tangent along g, f = 2 keeps it perpendicular to g, and f = 0 leaves it
// free.
struct Row {
  std::vector<float> p, g, t;
  std::vector<int> f;
  // p takes over the points before g, t and f are sized from it, because members initialise in the
  // order they are declared. The -9 in t marks tangents that were not written.
  explicit Row(std::vector<float> pts) : p(std::move(pts)), g(p.size(), 0.0f), t(p.size(), -9.0f), f(p.size() / 3) {}
  int m() const { return static_cast<int>(p.size() / 3); }
  void run() {
    std::vector<float> work(SplineTangentsWorkWords(m()));
    const int n = m();
    SPLINE_TANGENTS(p.data(), g.data(), t.data(), f.data(), &n, work.data());
  }
  void expect(int i, double x, double y, double z, double tol = 1e-3) const {
    EXPECT_NEAR(t[3 * i], x, tol) << i;
    EXPECT_NEAR(t[3 * i + 1], y, tol) << i;
    EXPECT_NEAR(t[3 * i + 2], z, tol) << i;
  }
};

TEST(SplineTangents, TwoPoints) {
  Row r({0, 0, 0, 1, 0, 0});
  r.f[0] = 1, r.g[1] = 2;
  r.run();
  // The given direction is brought to unit length in g itself, here from 2 to 1.
  EXPECT_FLOAT_EQ(r.g[1], 1.0f);
  r.expect(0, 0, 1, 0);
  // This is the unit vector of (2, -1), twice the chord (1, 0) less the fixed tangent (0, 1).
  r.expect(1, 0.894, -0.447, 0);
  Row s({0, 0, 0, 1, 0, 0});
  s.f[1] = 1, s.g[4] = 1;
  s.run();
  s.expect(0, 0.894, -0.447, 0);
  Row free({0, 0, 0, 1, 1, 0});
  free.f[0] = 2, free.g[2] = 1;
  free.run();
  free.expect(0, 0.7071, 0.7071, 0);
  free.expect(1, 0.7071, 0.7071, 0);
  Row one({1, 2, 3});
  one.run();
  EXPECT_EQ(one.t[0], -9.0f) << "fewer than two points are left alone";
}

TEST(SplineTangents, ThreePointsAndPerpendicularConstraint) {
  // The circle through these points has its centre at (0.5, 1.5), so the tangent at (1, 0) runs
  // along (3, 1), which is 0.949, 0.316 at unit length.
  Row r({0, 0, 0, 1, 0, 0, 2, 1, 0});
  r.run();
  r.expect(1, 0.949, 0.316, 0);
  r.expect(0, 0.949, -0.316, 0);
  r.expect(2, 0.316, 0.949, 0);
  Row c({0, 0, 0, 1, 0, 0, 2, 1, 0});
  // Removing the x part of that free tangent (3, 1) leaves (0, 1).
  c.f[1] = 2, c.g[3] = 1;
  c.run();
  c.expect(1, 0, 1, 0);
}

TEST(SplineTangents, CirclesAndLines) {
  // Evenly spaced points on a circle: the circle's tangents.
  for (int n : {3, 4, 7}) {
    std::vector<float> pts;
    for (int i = 0; i < n; ++i) {
      const double a = kPi / 2 * i / (n - 1);
      pts.insert(pts.end(), {static_cast<float>(3 * std::cos(a)), static_cast<float>(3 * std::sin(a)), 1});
    }
    Row r(pts);
    r.run();
    for (int i = 0; i < n; ++i) {
      const double a = kPi / 2 * i / (n - 1);
      r.expect(i, -std::sin(a), std::cos(a), 0, 2e-4);
    }
  }
  // Collinear points, also with the first tangent fixed along the line.
  for (int fixed : {0, 1}) {
    Row r({0, 0, 0, 1, 1, 1, 3, 3, 3, 4, 4, 4, 7, 7, 7});
    if (fixed) r.f[0] = 1, r.g[0] = r.g[1] = r.g[2] = 5;
    r.run();
    for (int i = 0; i < 5; ++i) r.expect(i, 0.57735, 0.57735, 0.57735, 1e-5);
  }
}

TEST(SplineTangents, UnevenCircleSettlesWithinThePassLimit) {
  // Unevenly spaced points on a circle: close to the circle's tangents.
  const double angles[6] = {0, 0.1, 0.5, 0.6, 1.2, 1.5};
  std::vector<float> pts;
  for (double a : angles) pts.insert(pts.end(), {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0});
  Row r(pts);
  r.run();
  // Uneven spacing only approximates the circle, so the tolerance is a hundred times that of the
  // even rows.
  for (int i = 0; i < 6; ++i) r.expect(i, -std::sin(angles[i]), std::cos(angles[i]), 0, 2e-2);
}

}  // namespace
}  // namespace splinetangents_test
