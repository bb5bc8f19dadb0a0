// Marching direction and step length on closed-form surfaces: planes, and a
// cylinder cut by a plane in a circle whose curvature is known.
#include "solidtools/trace/tracemarch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "solidtools/trace/tracecontext.h"

namespace tracemarch_test {

using Record = std::array<float, TRACE_EVAL_RECORD>;
using Vec = std::array<double, 3>;
constexpr double kTwoPi = 6.283185307179586;

Vec crossV(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A flat surface O + u A + v B.
Record flat(const Vec& o, const Vec& a, const Vec& b, double u, double v) {
  const Vec n = crossV(a, b);
  Record r{};
  for (int i = 0; i < 3; ++i) {
    r[i] = static_cast<float>(o[i] + u * a[i] + v * b[i]);
    r[3 + i] = static_cast<float>(n[i]);
    r[6 + i] = static_cast<float>(a[i]);
    r[9 + i] = static_cast<float>(b[i]);
  }
  return r;
}

// The cylinder (R cos 2 pi u, R sin 2 pi u, H v).
Record cylinder(double radius, double height, double u, double v) {
  const double th = kTwoPi * u, c = std::cos(th), s = std::sin(th);
  const Vec pu = {-kTwoPi * radius * s, kTwoPi * radius * c, 0.0};
  const Vec pv = {0.0, 0.0, height};
  const Vec n = crossV(pu, pv);
  const Vec puu = {-kTwoPi * kTwoPi * radius * c, -kTwoPi * kTwoPi * radius * s, 0.0};
  Record r{};
  for (int i = 0; i < 3; ++i) {
    r[3 + i] = static_cast<float>(n[i]);
    r[6 + i] = static_cast<float>(pu[i]);
    r[9 + i] = static_cast<float>(pv[i]);
    r[12 + i] = static_cast<float>(puu[i]);
  }
  r[0] = static_cast<float>(radius * c);
  r[1] = static_cast<float>(radius * s);
  r[2] = static_cast<float>(height * v);
  return r;
}

Vec along(const Record& r, float du, float dv) {
  return {r[6] * du + r[9] * dv, r[7] * du + r[10] * dv, r[8] * du + r[11] * dv};
}

class TraceMarch : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = IntersectTraceContextGet();
    IntersectTraceContextGet() = IntersectTraceContext{};
  }
  void TearDown() override { IntersectTraceContextGet() = saved_; }
  IntersectTraceContext saved_;
};

TEST_F(TraceMarch, TwoSurfaceRatesFollowTheUnitTangentOnBothSurfaces) {
  // A cylinder (R 0.5, H 2) and a tilted plane through its axis region.
  const Record r1 = cylinder(0.5, 2.0, 0.1, 0.4);
  const Vec o = {-1.0, -1.0, 0.3}, a = {2.0, 0.0, 0.4}, b = {0.0, 2.0, 0.2};
  const Record r2 = flat(o, a, b, 0.6, 0.45);
  for (const int direction : {1, -1}) {
    SCOPED_TRACE(direction);
    std::array<float, 8> state = {0.1f, 0.4f, 0, 0, 0.6f, 0.45f, 0, 0};
    int stop = 0, tangent = 7;
    SS_TRACE_DIRECTION(state.data(), r1.data(), r2.data(), &direction, &stop, &tangent);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(tangent, 0);
    const Vec t1 = along(r1, state[SS_DU1], state[SS_DV1]);
    const Vec t2 = along(r2, state[SS_DU2], state[SS_DV2]);
    // The same unit vector on both surfaces, along n1 x n2 by the sign.
    const Vec n1 = {r1[3], r1[4], r1[5]}, n2 = crossV(a, b);
    const Vec t = crossV(n1, n2);
    const double lt = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(t1[i], direction * t[i] / lt, 1e-5) << i;
      EXPECT_NEAR(t2[i], direction * t[i] / lt, 1e-5) << i;
    }
  }
}

TEST_F(TraceMarch, TouchingSurfacesReportATangent) {
  const Record floor = flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.5, 0.5);
  // Normal (0, 5e-5, 1): a sine of 5e-5.
  const Record lid = flat({0, 0, 0}, {1, 0, 0}, {0, 1, -5e-5}, 0.5, 0.5);
  std::array<float, 8> state = {0.5f, 0.5f, 0.3f, 0.4f, 0.5f, 0.5f, 0.6f, 0.7f};
  const std::array<float, 8> before = state;
  const int direction = 1;
  int stop = 0, tangent = 0;
  SS_TRACE_DIRECTION(state.data(), floor.data(), lid.data(), &direction, &stop, &tangent);
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(tangent, 1);
  EXPECT_EQ(state, before);
  // The plane twin against a plane parallel to the floor's tangent plane.
  std::array<float, 4> sp = {0.5f, 0.5f, 0.3f, 0.4f};
  const std::array<float, 6> foot = {0.5f, 0.5f, 0.0f, 0, 0, 1};
  stop = 0;
  tangent = 0;
  SP_TRACE_DIRECTION(sp.data(), floor.data(), foot.data(), &direction, &stop, &tangent);
  EXPECT_EQ(stop + tangent, 2);
  EXPECT_EQ(sp, (std::array<float, 4>{0.5f, 0.5f, 0.3f, 0.4f}));
}

TEST_F(TraceMarch, SmallOutwardRateAtABoundIsDroppedLargeOneStops) {
  // Floor (u, v, 0) and a vertical plane along d = (x, 1, 0): the curve
  // leaves u1 = 0 with du1 = x / |d| and dv1 = 1 / |d|.
  struct Case {
    double x;
    int closedU1, stop;
    bool dropped;
  };
  for (const Case& c : {Case{-0.005, 0, 0, true}, Case{-0.02, 0, 1, false}, Case{-0.02, 1, 0, false}}) {
    SCOPED_TRACE(c.x);
    IntersectTraceContextGet().closedU1 = c.closedU1;
    const double l = std::hypot(c.x, 1.0);
    const Record floor = flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.0, 0.5);
    const Record wall = flat({0, 0.5, 0}, {c.x / l, 1 / l, 0}, {0, 0, 1}, 0.0, 0.0);
    std::array<float, 8> state = {0.0f, 0.5f, 0, 0, 0.0f, 0.0f, 0, 0};
    const int direction = 1;
    int stop = 0, tangent = 0;
    SS_TRACE_DIRECTION(state.data(), floor.data(), wall.data(), &direction, &stop, &tangent);
    EXPECT_EQ(stop, c.stop);
    EXPECT_NEAR(state[SS_DV1], 1 / l, 1e-6);
    EXPECT_NEAR(state[SS_DU1], c.dropped ? 0.0 : c.x / l, 1e-6);
  }
}

TEST_F(TraceMarch, DegenerateDerivativeGivesAPureRate) {
  // Surface 1 has Pv = 0 (a pole) with its own normal (0, 0, 1); the curve
  // runs along (1, 1, 0) / sqrt 2 against Pu = (2, 0, 0).
  Record pole = flat({0, 0, 0}, {2, 0, 0}, {0, 0, 0}, 0.5, 0.5);
  pole[5] = 1.0f;
  const double s = std::sqrt(0.5);
  const Record wall = flat({0, 0, 0}, {s, s, 0}, {0, 0, 1}, 0.5, 0.5);
  for (const int direction : {1, -1}) {
    std::array<float, 8> state = {0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0};
    int stop = 0, tangent = 0;
    SS_TRACE_DIRECTION(state.data(), pole.data(), wall.data(), &direction, &stop, &tangent);
    EXPECT_FLOAT_EQ(state[SS_DU1], 0.5f * direction);
    EXPECT_EQ(state[SS_DV1], 0.0f);
  }
}

TEST_F(TraceMarch, SurfacePlaneDirectionAndPole) {
  // The cylinder cut by z = 0.8: the circle runs along Pu.
  const Record cyl = cylinder(0.5, 2.0, 0.25, 0.4);
  const std::array<float, 6> foot = {cyl[0], cyl[1], 0.8f, 0, 0, 1};
  const int direction = 1;
  std::array<float, 4> state = {0.25f, 0.4f, 0, 0};
  int stop = 0, tangent = 0;
  SP_TRACE_DIRECTION(state.data(), cyl.data(), foot.data(), &direction, &stop, &tangent);
  // n x (0, 0, 1) with n along +x at u = 0.25... n = Pu x Pv points outwards
  // (0, 1, 0) at a quarter turn: t = (1, 0, 0), against Pu = (-pi, 0, 0).
  EXPECT_NEAR(state[2], -1.0 / (kTwoPi * 0.5), 1e-6);
  EXPECT_NEAR(state[3], 0.0, 1e-6);
  EXPECT_EQ(stop, 0);
  // Near a collapsed bound at u = 0 a march mostly towards it reaches it.
  IntersectTraceContextGet().collapseKind[0] = 1;
  IntersectTraceContextGet().collapseLow[0] = 1;
  std::array<float, 4> nearPole = {0.003f, 0.4f, -1.0f, 0.001f};
  tangent = 5;
  SP_TRACE_DIRECTION(nearPole.data(), cyl.data(), foot.data(), &direction, &stop, &tangent);
  EXPECT_FLOAT_EQ(nearPole[2], -0.003f);
  EXPECT_FLOAT_EQ(nearPole[3], 0.001f);
  EXPECT_EQ(tangent, 5);
}

TEST_F(TraceMarch, StepLengthFollowsTheCurvatureOfTheCircle) {
  IntersectTraceContextGet().baseStep = 0.2f;
  // A circle of radius R has curvature 1/R: step 0.2 R within [0.02, 0.2].
  struct Case {
    double radius, step;
  };
  for (const Case& c : {Case{0.5, 0.1}, Case{0.05, 0.02}, Case{3.0, 0.2}}) {
    SCOPED_TRACE(c.radius);
    const double u = 0.1, th = kTwoPi * u;
    const Record cyl = cylinder(c.radius, 2.0, u, 0.4);
    const Record lid = flat({-4, -4, 0.8}, {8, 0, 0}, {0, 8, 0}, 0.5, 0.5);
    // Unit speed along the circle, in the sense of n1 x n2 = (sin, -cos, 0).
    const float rates[4] = {static_cast<float>(-1.0 / (kTwoPi * c.radius)), 0.0f, static_cast<float>(std::sin(th) / 8),
                            static_cast<float>(-std::cos(th) / 8)};
    const std::array<float, 8> state = {0.1f, 0.4f, rates[0], rates[1], 0.5f, 0.5f, rates[2], rates[3]};
    float step = 0.0f;
    SS_TRACE_STEP_LENGTH(state.data(), cyl.data(), lid.data(), &step);
    EXPECT_NEAR(step, c.step, 1e-5);
    const std::array<float, 4> sp = {0.1f, 0.4f, rates[0], rates[1]};
    const std::array<float, 6> foot = {cyl[0], cyl[1], 0.8f, 0, 0, 1};
    SP_TRACE_STEP_LENGTH(sp.data(), cyl.data(), foot.data(), &step);
    EXPECT_NEAR(step, c.step, 1e-5);
  }
}

TEST_F(TraceMarch, StepLengthOfLinesDegenerateNormalsAndBounds) {
  IntersectTraceContextGet().baseStep = 0.2f;
  const Record floor = flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.5, 0.5);
  const Record wall = flat({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.5, 0.5);
  const Record pinched = flat({0, 0, 0}, {1, 0, 0}, {1e-7, 0, 0}, 0.5, 0.5);
  const std::array<float, 6> foot = {0.5f, 0.0f, 0.0f, 0, 1, 0};
  struct Case {
    const char* what;
    const Record* r1;
    std::array<float, 8> state;
    float ss, sp;
  };
  const std::vector<Case> cases = {
      {"straight line", &floor, {0.5f, 0.5f, 1, 0, 0.5f, 0.5f, 1, 0}, 0.2f, 0.2f},
      {"vanishing normal", &pinched, {0.5f, 0.5f, 1, 0, 0.5f, 0.5f, 1, 0}, 0.02f, 0.02f},
      // u1 = 0.95, du1 = 0.5: factor 0.05 / 0.5 = 0.1 of the step 0.2.
      {"near the bound", &floor, {0.95f, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0}, 0.02f, 0.02f},
      // At u = 1 moving out the factor is 0: the plane twin keeps its step.
      {"on the bound", &floor, {1.0f, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0}, 0.0f, 0.2f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float step = -1.0f;
    SS_TRACE_STEP_LENGTH(c.state.data(), c.r1->data(), wall.data(), &step);
    EXPECT_NEAR(step, c.ss, 1e-6);
    SP_TRACE_STEP_LENGTH(c.state.data(), c.r1->data(), foot.data(), &step);
    EXPECT_NEAR(step, c.sp, 1e-6);
  }
}

}  // namespace tracemarch_test
