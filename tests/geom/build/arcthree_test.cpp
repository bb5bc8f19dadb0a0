// Arcs through three points against circles worked in closed form.
#include "geom/build/arcthree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/build/arcconic.h"
#include "geom/build/buildhooks.h"
#include "geom/eval/geocurve.h"

namespace h53b_arcthree_test {

int gDeletes = 0;

struct Hook {
  Hook() {
    GeomBuildHooks h;
    h.deleteUnassociatedGeometry = [] { return ++gDeletes, 0; };
    GeomBuildSetHooks(h);
    gDeletes = 0;
  }
  ~Hook() { GeomBuildSetHooks(GeomBuildHooks{}); }
};

struct Arc {
  std::vector<int32_t> blob = std::vector<int32_t>(GEOM_ARC_WORDS, -7);
  float centre[3] = {-9, -9, -9};
  int status = -1;
};

Arc arc(std::vector<float> a, std::vector<float> b, std::vector<float> c, float minRadius = 1e-3f) {
  Arc r;
  ARC_THROUGH_THREE_POINTS(a.data(), b.data(), c.data(), &minRadius, r.centre, r.blob.data(), &r.status);
  return r;
}

std::vector<float> at(const Arc& a, float t) {
  float r[12];
  int st = 0;
  SgmCurveEvaluate(a.blob.data(), t, 0, r, &st);
  EXPECT_NE(st, 1);
  return {r[0], r[1], r[2]};
}

void expectPoint(const std::vector<float>& p, const std::vector<float>& q, float tol = 2e-4f) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], q[c], tol) << c;
}

TEST(ArcThroughThreePoints, QuarterCircleBothWays) {
  Hook hook;
  const float h = std::sqrt(0.5f);
  for (bool reversed : {false, true}) {
    const std::vector<float> a = {1, 0, 0}, m = {h, h, 0}, b = {0, 1, 0};
    const Arc r = reversed ? arc(b, m, a) : arc(a, m, b);
    ASSERT_EQ(r.status, 0);
    expectPoint({r.centre[0], r.centre[1], r.centre[2]}, {0, 0, 0});
    expectPoint(at(r, 0), reversed ? b : a);
    expectPoint(at(r, 1), reversed ? a : b);
    expectPoint(at(r, 0.5f), m);
  }
  EXPECT_EQ(gDeletes, 2);
}

TEST(ArcThroughThreePoints, TiltedCircleInSpace) {
  // Centre (1, 2, 3), radius 2, in the plane with normal (1, 1, 1): the
  // points at 10, 100 and 250 degrees about it.
  const double c[3] = {1, 2, 3}, e1[3] = {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0},
               e2[3] = {1 / std::sqrt(6.0), 1 / std::sqrt(6.0), -2 / std::sqrt(6.0)};
  auto on = [&](double deg) {
    const double a = deg * M_PI / 180;
    std::vector<float> p(3);
    for (int k = 0; k < 3; ++k) p[k] = float(c[k] + 2 * (std::cos(a) * e1[k] + std::sin(a) * e2[k]));
    return p;
  };
  const Arc r = arc(on(10), on(100), on(250));
  ASSERT_EQ(r.status, 0);
  expectPoint({r.centre[0], r.centre[1], r.centre[2]}, {1, 2, 3}, 5e-4f);
  expectPoint(at(r, 0), on(10), 5e-4f);
  expectPoint(at(r, 1), on(250), 5e-4f);
  // The arc passes the second point: the sweep is 240 degrees.
  expectPoint(at(r, 0.375f), on(100), 5e-4f);
  for (float t : {0.1f, 0.6f, 0.9f}) {
    const auto p = at(r, t);
    EXPECT_NEAR(std::hypot(p[0] - 1, p[1] - 2, p[2] - 3), 2.0, 5e-4) << t;
  }
}

TEST(ArcThroughThreePoints, DegenerateInputIsRefusedAndWritesNothing) {
  Hook hook;
  struct Case {
    std::vector<float> a, b, c;
    float minRadius;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 1e-3f},    // collinear
      {{1, 1, 1}, {1, 1, 1}, {0, 2, 0}, 1e-3f},    // first and second coincide
      {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, 1e-3f},    // one point
      {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 150.0f},  // radius 100 in the frame of the 100-unit box
      // The first two points 1.1e-6 apart in the 100-unit frame: the
      // circle system's last pivot, 5e-7, is below 1e-6.
      {{0, 0, 0}, {1e-6f, 5e-7f, 0}, {100, 0, 0}, 1e-3f},
  };
  for (const Case& c : cases) {
    const Arc r = arc(c.a, c.b, c.c, c.minRadius);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.blob, std::vector<int32_t>(GEOM_ARC_WORDS, -7));
    EXPECT_EQ(r.centre[0], -9.0f);
  }
  EXPECT_EQ(gDeletes, 5);
  // The minimum radius is compared in the normalised frame: a radius-1
  // circle passes a minimum of 50.
  EXPECT_EQ(arc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 50.0f).status, 0);
}

TEST(ArcThroughThreePoints, SmallRoutines) {
  float v = 7;
  for (auto [sel, want] : {std::pair{3, 7.0f}, std::pair{1, 1e-6f}, std::pair{2, -1e9f}}) {
    SELECT_SMALL_TOLERANCE(&sel, &v);
    EXPECT_EQ(v, want);
  }
  // Circle x^2 + y^2 = 25 through (5, 0), (0, 5), (-5, 0): counter-clockwise
  // from 0 to 180 degrees; through (0, -5) instead the arc is reversed.
  const float a[2] = {5, 0}, b[2] = {0, 5}, c[2] = {-5, 0}, d[2] = {0, -5}, minR = 1;
  float centre[2], radius, s, e;
  int status = -1;
  CIRCLE_THROUGH_THREE_POINTS_2D(a, b, c, &minR, centre, &radius, &s, &e, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(centre[0], 0, 1e-5);
  EXPECT_NEAR(radius, 5, 1e-5);
  EXPECT_NEAR(s, 0, 1e-3);
  EXPECT_NEAR(e, 180, 1e-3);
  CIRCLE_THROUGH_THREE_POINTS_2D(a, d, c, &minR, centre, &radius, &s, &e, &status);
  EXPECT_NEAR(s, 180 - 360, 1e-3);
  EXPECT_NEAR(e, 0, 1e-3);
  // The rotation takes the normal to z.
  const float n[3] = {0.6f, 0, 0.8f}, n2[3] = {0, -1, 0}, n3[3] = {1, 0, 0};
  for (const float* nn : {n, n2, n3}) {
    float R[9];
    ROTATION_NORMAL_TO_Z(nn, R);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(R[3 * i] * nn[0] + R[3 * i + 1] * nn[1] + R[3 * i + 2] * nn[2], i == 2 ? 1.0f : 0.0f, 1e-6f);
  }
}

}  // namespace h53b_arcthree_test
