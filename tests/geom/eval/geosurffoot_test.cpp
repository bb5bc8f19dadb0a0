// Closed-form foot points on analytic surfaces: points placed on the normal
// through known parameters must give those parameters back, under every
// orientation code, with stored ranges and a placement.
#include "geom/eval/geosurffoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"

namespace sgmsurffoot_test {
namespace {

using geomtest::word;

constexpr double kPi = 3.14159265358979323846;

// Rotation by 0.7 about (1, 2, 2) / 3 and a shift, as a 3 x 4 placement.
void place(std::vector<int32_t>* blob) {
  const double a[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3}, c = std::cos(0.7), s = std::sin(0.7), shift[3] = {1, -2, 0.5};
  (*blob)[3] = 1;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double cross = (i == j) ? 0.0 : ((j == (i + 1) % 3) ? -a[3 - i - j] : a[3 - i - j]);
      (*blob)[6 + 4 * i + j] = word((i == j ? c : 0.0) + (1 - c) * a[i] * a[j] + s * cross);
    }
    (*blob)[9 + 4 * i] = word(shift[i]);
  }
}

void ranges(std::vector<int32_t>* blob, double a0, double a1, double b0, double b1) {
  (*blob)[18] = word(a0), (*blob)[19] = word(a1), (*blob)[20] = word(b0), (*blob)[21] = word(b1);
}

struct Shape {
  const char* name;
  std::vector<int32_t> blob;
  double reach;  // normal offsets stay within this distance
};

std::vector<Shape> shapes() {
  std::vector<Shape> out;
  auto plane = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  ranges(&plane, -2, 3, 1, 4);
  out.push_back({"plane", plane, 5.0});
  auto cylinder = geomtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, {word(2)});
  ranges(&cylinder, 0.3, 5.5, -1, 3);
  out.push_back({"cylinder", cylinder, 1.0});
  auto sphere = geomtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, {word(2)});
  ranges(&sphere, -2.5, 2.0, -1.2, 1.3);
  out.push_back({"sphere", sphere, 1.0});
  // Torus over angles [0.1, 6.0] x [-2, 3] of which the stored ranges keep
  // [0.1, 0.9] x [0, 1].
  auto torus =
      geomtest::surfaceBlob(SGM_SURFACE_FORM_TORUS, {word(3), word(1), word(0.1), word(6.0), word(-2), word(3)});
  ranges(&torus, 0.1, 0.9, 0, 1);
  out.push_back({"torus", torus, 0.5});
  return out;
}

TEST(AnalyticFootPoint, PointsOnTheNormalGiveTheirParametersBack) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> in(0.03, 0.97), off(-1.0, 1.0);
  for (Shape& sh : shapes()) {
    for (bool placed : {false, true}) {
      if (placed) place(&sh.blob);
      for (int code = 0; code < 8; ++code) {
        sh.blob[4] = code;
        for (int k = 0; k < 40; ++k) {
          const double u0 = in(rng), v0 = in(rng);
          double r[SGM_SURFACE_RESULT_DOUBLES];
          int st = 0;
          SrfevlDbl(sh.blob.data(), u0, v0, 1, r, &st);
          ASSERT_NE(st, 1);
          const double n = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
          const double h = sh.reach * off(rng);
          const double p[3] = {r[0] + h * r[3] / n, r[1] + h * r[4] / n, r[2] + h * r[5] / n};
          double u = -1, v = -1;
          ASSERT_TRUE(SgmAnalyticFootPoint(sh.blob.data(), p, &u, &v)) << sh.name << " code " << code;
          EXPECT_NEAR(u, u0, 2e-5) << sh.name << " code " << code << " placed " << placed;
          EXPECT_NEAR(v, v0, 2e-5) << sh.name << " code " << code << " placed " << placed;
        }
      }
    }
  }
}

TEST(AnalyticFootPoint, NoAnswerOffTheBoundedSurfaceOrWithoutAUniqueFoot) {
  const std::vector<Shape> s = shapes();
  struct Case {
    size_t shape;
    double p[3];
  };
  const Case cases[] = {
      {0, {3.5, 2, 1}},                                // plane: beyond u = 3
      {0, {0, 0.5, -1}},                               // plane: below v = 1
      {1, {0, 0, 1}},                                  // cylinder: on the axis
      {1, {2, 0, 3.5}},                                // cylinder: above the stored height
      {1, {2 * std::cos(6.0), 2 * std::sin(6.0), 0}},  // cylinder: angle 6.0 outside [0.3, 5.5]
      {2, {0, 0, 0}},                                  // sphere: the centre
      {2, {0, 0, 5}},                                  // sphere: on the pole axis
      {2, {-2, 0, 0}},                                 // sphere: longitude pi outside [-2.5, 2.0]
      {3, {0, 0, 2}},                                  // torus: on the axis
      {3, {3, 0, 0}},                                  // torus: on the core circle
      {3, {4, 0.1, 0}},                                // torus: angle about the axis below the kept range
  };
  for (const Case& c : cases) {
    double u = 7, v = 7;
    EXPECT_FALSE(SgmAnalyticFootPoint(s[c.shape].blob.data(), c.p, &u, &v)) << s[c.shape].name << " " << c.p[0];
  }
  // Forms without a closed form.
  const double p[3] = {0.2, 0.3, 0.4};
  double u, v;
  for (int32_t form : {SGM_SURFACE_FORM_BSPLINE, SGM_SURFACE_FORM_CONE, SGM_SURFACE_FORM_TRIMMED}) {
    const auto b = geomtest::surfaceBlob(form);
    EXPECT_FALSE(SgmAnalyticFootPoint(b.data(), p, &u, &v)) << form;
  }
  // A spindle torus (minor radius above the major one) has no unique foot
  // along its axis region: refused as a whole.
  auto spindle =
      geomtest::surfaceBlob(SGM_SURFACE_FORM_TORUS, {word(1), word(2), word(0), word(kPi), word(0), word(kPi)});
  const double q[3] = {4, 0.5, 0.3};
  EXPECT_FALSE(SgmAnalyticFootPoint(spindle.data(), q, &u, &v));
}

// The bounded nearest point of planes and cylinders against the nearest of
// a dense sampling of the parameter square (an upper bound of the true
// distance), for points all round the surface, under every orientation
// code, with and without a placement; a partial cylinder is included so
// that the angle range ends are reached.
TEST(AnalyticFootPoint, BoundedFootIsNoFartherThanAnySampleOfTheSquare) {
  std::vector<Shape> all = shapes();
  auto half = geomtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, {word(-1.5)});
  ranges(&half, -0.5, 2.0, 0, 2);
  all.push_back({"negative-radius cylinder", half, 1.0});
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> box(-6.0, 6.0);
  const int n = 160;
  for (Shape& sh : all) {
    if (sh.blob[0] != SGM_SURFACE_FORM_PLANE && sh.blob[0] != SGM_SURFACE_FORM_CYLINDER) continue;
    for (bool placed : {false, true}) {
      if (placed) place(&sh.blob);
      for (int code = 0; code < 8; ++code) {
        sh.blob[4] = code;
        std::vector<double> grid;
        for (int j = 0; j <= n; ++j)
          for (int i = 0; i <= n; ++i) {
            double r[SGM_SURFACE_RESULT_DOUBLES];
            int st = 0;
            SrfevlDbl(sh.blob.data(), static_cast<double>(i) / n, static_cast<double>(j) / n, 0, r, &st);
            grid.insert(grid.end(), r, r + 3);
          }
        for (int k = 0; k < 12; ++k) {
          const double p[3] = {box(rng), box(rng), box(rng)};
          double sampled = HUGE_VAL;
          for (size_t g = 0; g < grid.size(); g += 3)
            sampled = std::min(sampled, std::hypot(p[0] - grid[g], p[1] - grid[g + 1], p[2] - grid[g + 2]));
          double u = -1, v = -1;
          ASSERT_TRUE(SgmAnalyticBoundedFootPoint(sh.blob.data(), p, &u, &v)) << sh.name;
          ASSERT_GE(u, 0.0);
          ASSERT_LE(u, 1.0);
          ASSERT_GE(v, 0.0);
          ASSERT_LE(v, 1.0);
          double r[SGM_SURFACE_RESULT_DOUBLES];
          int st = 0;
          SrfevlDbl(sh.blob.data(), u, v, 0, r, &st);
          EXPECT_LE(std::hypot(p[0] - r[0], p[1] - r[1], p[2] - r[2]), sampled + 1e-9)
              << sh.name << " code " << code << " placed " << placed;
        }
      }
    }
  }
  // Other forms and a placement that scales have no closed form here.
  const double p[3] = {0.2, 0.3, 0.4};
  double u, v;
  for (int32_t form : {SGM_SURFACE_FORM_BSPLINE, SGM_SURFACE_FORM_SPHERE, SGM_SURFACE_FORM_TORUS}) {
    const auto b = geomtest::surfaceBlob(form, {word(2), word(1), word(0), word(6), word(0), word(6)});
    EXPECT_FALSE(SgmAnalyticBoundedFootPoint(b.data(), p, &u, &v)) << form;
  }
  auto scaled = all[0].blob;
  place(&scaled);
  scaled[6] = word(2.0);
  EXPECT_FALSE(SgmAnalyticBoundedFootPoint(scaled.data(), p, &u, &v));
}

}  // namespace
}  // namespace sgmsurffoot_test
