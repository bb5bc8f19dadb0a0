// Least-squares planes against closed forms: points on planes, circles in
// placed planes, the area centroid of a hemisphere, and the kernels' sums
// and solves worked by hand.
#include "sgm/toolkit/sgmlsqplane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geosurface.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_lsqplane_test {

using namespace tktest;

void expectNormal(const float* plane, const double* n, const char* what) {
  // The normal's sign is the fit's choice.
  const double dot = plane[3] * n[0] + plane[4] * n[1] + plane[5] * n[2];
  EXPECT_NEAR(std::fabs(dot), 1.0, 1e-5) << what;
  EXPECT_NEAR(plane[3] * plane[3] + plane[4] * plane[4] + plane[5] * plane[5], 1.0, 1e-5) << what;
}

TEST(SgmLsqPlane, KernelsWorkedByHand) {
  const float pts[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float m[10];
  const int three = 3;
  LSQ_PLANE_POINT_SUMS(&three, pts, m);
  const float want[10] = {1, 1, 1, 0, 0, 0, 1, 1, 1, 3};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(m[k], want[k]) << k;
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[9] = {};
  double r[3] = {2, -3, 5};
  int singular = -1;
  LSQ_PLANE_SOLVE(identity, r, &singular);
  EXPECT_EQ(singular, 0);
  EXPECT_EQ(r[0], 2.0);
  EXPECT_EQ(r[2], 5.0);
  LSQ_PLANE_SOLVE(zero, r, &singular);
  EXPECT_EQ(singular, 1);
  EXPECT_EQ(r[1], 0.0);
  // A symmetric system with the solution (1, 2, 3).
  const double M[9] = {4, 1, 2, 1, 3, 0, 2, 0, 5};
  double b[3] = {4 + 2 + 6, 1 + 6, 2 + 15};
  LSQ_PLANE_SOLVE(M, b, &singular);
  EXPECT_NEAR(b[0], 1, 1e-12);
  EXPECT_NEAR(b[1], 2, 1e-12);
  EXPECT_NEAR(b[2], 3, 1e-12);
}

TEST(SgmLsqPlane, PointListsFitTheirPlane) {
  struct Case {
    const char* what;
    std::vector<float> pts;
    double normal[3];
    double point[3];
  };
  std::vector<Case> cases = {
      {"square in z = 0", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 0, 1}, {0.5, 0.5, 0}},
      {"square in x = 0", {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1}, {1, 0, 0}, {0, 0.5, 0.5}},
      {"square in y = 2", {0, 2, 0, 1, 2, 0, 0, 2, 1, 1, 2, 1}, {0, 1, 0}, {0.5, 2, 0.5}},
  };
  // Points of the tilted plane x + 2y + 2z = 6 (unit normal (1, 2, 2) / 3).
  Case tilted{"tilted", {}, {1 / 3.0, 2 / 3.0, 2 / 3.0}, {0, 0, 0}};
  double cx = 0, cy = 0, cz = 0;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) {
      const double x = i - 1.5 * j, y = 0.5 * i + j, z = (6 - x - 2 * y) / 2;
      tilted.pts.insert(tilted.pts.end(), {float(x), float(y), float(z)});
      cx += x / 20, cy += y / 20, cz += z / 20;
    }
  tilted.point[0] = cx, tilted.point[1] = cy, tilted.point[2] = cz;
  cases.push_back(tilted);
  for (Case& c : cases) {
    const std::vector<float> before = c.pts;
    const int n = static_cast<int>(c.pts.size() / 3);
    float plane[6] = {};
    int status = -1;
    LSQ_PLANE_FIT(&n, c.pts.data(), plane, &status);
    ASSERT_EQ(status, 0) << c.what;
    expectNormal(plane, c.normal, c.what);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(plane[k], c.point[k], 1e-4) << c.what;
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_NEAR(c.pts[k], before[k], 1e-6) << c.what;
  }
  const int none = 0;
  float plane[6];
  int status = 0;
  LSQ_PLANE_FIT(&none, nullptr, plane, &status);
  EXPECT_EQ(status, 1);
}

TEST(SgmLsqPlane, CurvesAndSurfacesFitTheirPlane) {
  float plane[6];
  int status = -1;
  const int curve = 1, surface = 0;
  // A circle of radius 1 about (2, 3) at z = 5.
  std::vector<int32_t> c = arc(1, 0, 2 * kPi, 2, 3, 5);
  const std::vector<int32_t> before = c;
  LEAST_SQUARES_PLANE(c.data(), &curve, plane, &status);
  ASSERT_EQ(status, 0);
  const double z[3] = {0, 0, 1};
  expectNormal(plane, z, "circle");
  EXPECT_NEAR(plane[0], 2, 1e-4);
  EXPECT_NEAR(plane[1], 3, 1e-4);
  EXPECT_NEAR(plane[2], 5, 1e-4);
  EXPECT_EQ(c, before);
  // The same circle turned into the plane y = 7: placement rows (x, z, y).
  const double place[12] = {1, 0, 0, 0, 0, 0, 1, 7, 0, 1, 0, 0};
  std::vector<int32_t> turned =
      curveBlob(SGM_CURVE_FORM_ARC, {word(0), word(1), word(2), word(1), word(0), word(6)}, 0, 1, 0, place);
  LEAST_SQUARES_PLANE(turned.data(), &curve, plane, &status);
  ASSERT_EQ(status, 0);
  const double y[3] = {0, 1, 0};
  expectNormal(plane, y, "turned arc");
  EXPECT_NEAR(plane[1], 7, 1e-4);
  // A straight line has no plane.
  std::vector<int32_t> l = line(0, 0, 0, 3, 4, 12);
  LEAST_SQUARES_PLANE(l.data(), &curve, plane, &status);
  EXPECT_EQ(status, -1);
  // A hemisphere of radius 2: normal along z through its area centroid
  // (0, 0, r / 2).
  std::vector<int32_t> h = geomtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, {word(2)}, 2 * kPi, kPi / 2);
  LEAST_SQUARES_PLANE(h.data(), &surface, plane, &status);
  ASSERT_EQ(status, 0);
  expectNormal(plane, z, "hemisphere");
  EXPECT_NEAR(plane[0], 0, 1e-4);
  EXPECT_NEAR(plane[1], 0, 1e-4);
  EXPECT_NEAR(plane[2], 1.0, 1e-4);
  // A surface that cannot be evaluated.
  h[0] = 1999;
  LEAST_SQUARES_PLANE(h.data(), &surface, plane, &status);
  EXPECT_EQ(status, 1);
}

TEST(SgmLsqPlane, ACurveOfManySegmentsFitsItsPlane) {
  // The circle of radius 1 about (2, 3) at z = 5 as 2000 straight Hermite
  // segments (form 101): 2001 stored break points, all of them read.
  const int n = 2000;
  std::vector<int32_t> data = {n};
  for (int i = 0; i <= n; ++i) data.push_back(word(static_cast<double>(i) / n));
  for (int i = 0; i < n; ++i) {
    const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
    const double p0[3] = {2 + std::cos(a0), 3 + std::sin(a0), 5}, p1[3] = {2 + std::cos(a1), 3 + std::sin(a1), 5};
    for (int c = 0; c < 3; ++c)
      for (double x : {p0[c], p1[c], p1[c] - p0[c], p1[c] - p0[c]}) data.push_back(word(x));
  }
  std::vector<int32_t> c = curveBlob(SGM_CURVE_FORM_HERMITE, data);
  float plane[6];
  int status = -1;
  const int curve = 1;
  LEAST_SQUARES_PLANE(c.data(), &curve, plane, &status);
  ASSERT_EQ(status, 0);
  const double z[3] = {0, 0, 1};
  expectNormal(plane, z, "polygon");
  EXPECT_NEAR(plane[0], 2, 1e-4);
  EXPECT_NEAR(plane[1], 3, 1e-4);
  EXPECT_NEAR(plane[2], 5, 1e-4);
}

TEST(SgmLsqPlane, CheckPointsOfACurveAreItsSpanEndsAndMiddles) {
  std::vector<int32_t> l = line(0, 0, 0, 2, 0, 0);
  std::vector<float> pts(30);
  const int kind = 1, cap = 10;
  int m = 0;
  LSQ_PLANE_SAMPLE(l.data(), &kind, &cap, &m, pts.data());
  ASSERT_EQ(m, 3);
  EXPECT_EQ(pts[0], 0.0f);
  EXPECT_EQ(pts[3], 1.0f);
  EXPECT_EQ(pts[6], 2.0f);
}

}  // namespace h57_lsqplane_test
