// One predictor-corrector step along the circle where a plane cuts a
// cylinder (surface blobs evaluated by the geometry evaluators), checked
// against the circle itself; bounds, starts, poles and bad surfaces.
#include "solidtools/trace/tracestep.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"
#include "solidtools/trace/tracecontext.h"
#include "solidtools/trace/tracemarch.h"

namespace tracestep_test {

constexpr double kPi = 3.141592653589793;
using Record = std::array<float, TRACE_EVAL_RECORD>;

int32_t word(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

std::vector<int32_t> surfaceBlob(int32_t form, double a0, double a1, double b0, double b1, double tz,
                                 const std::vector<int32_t>& data) {
  std::vector<int32_t> b(27, 0);
  b[0] = form;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = word(1.0);
  b[3] = tz != 0.0 ? 1 : 0;  // placed
  b[17] = word(tz);
  b[18] = word(a0), b[19] = word(a1), b[20] = word(b0), b[21] = word(b1);
  b[26] = word(-1.0);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// Unit cylinder of height 1 around z, and the plane z = 0.5 over
// [-2, 2] x [y0, y1].
std::vector<int32_t> cylinderBlob() { return surfaceBlob(SGM_SURFACE_FORM_CYLINDER, 0, 2 * kPi, 0, 1, 0, {word(1.0)}); }
std::vector<int32_t> lidBlob(double y0, double y1) {
  return surfaceBlob(SGM_SURFACE_FORM_PLANE, -2, 2, y0, y1, 0.5, {});
}

std::array<double, 3> pointOf(const std::vector<int32_t>& blob, float u, float v) {
  double r[SGM_SURFACE_RESULT_DOUBLES];
  int st = -1;
  SrfevlDbl(blob.data(), u, v, 0, r, &st);
  return {r[0], r[1], r[2]};
}

double gap(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

class TraceStep : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = IntersectTraceContextGet();
    IntersectTraceContext& c = IntersectTraceContextGet();
    c = IntersectTraceContext{};
    c.pointTol = 1e-5f;
    c.baseStep = 0.1f;
    c.epsilon = 1.1920929e-7f;
  }
  void TearDown() override { IntersectTraceContextGet() = saved_; }
  IntersectTraceContext saved_;

  // The state at angle th on the circle (lid over [-2, 2] x [y0, y1]) with
  // the rates of the march direction.
  std::array<float, 8> onCircle(double th, double y0, double y1, const std::vector<int32_t>& cyl,
                                const std::vector<int32_t>& lid) {
    std::array<float, 8> s = {static_cast<float>(th / (2 * kPi)),
                              0.5f,
                              0,
                              0,
                              static_cast<float>((std::cos(th) + 2) / 4),
                              static_cast<float>((std::sin(th) - y0) / (y1 - y0)),
                              0,
                              0};
    Record r1{}, r2{};
    int st = 0;
    const int order = 3, direction = 1;
    SGM_SURFACE_EVALUATE(cyl.data(), &s[0], &s[1], &order, r1.data(), &st);
    SGM_SURFACE_EVALUATE(lid.data(), &s[4], &s[5], &order, r2.data(), &st);
    int stop = 0, tangent = 0;
    SS_TRACE_DIRECTION(s.data(), r1.data(), r2.data(), &direction, &stop, &tangent);
    EXPECT_EQ(stop, 0);
    return s;
  }
};

TEST_F(TraceStep, TwoSurfaceStepLandsOnTheCircleOneStepOn) {
  const auto cyl = cylinderBlob();
  const auto lid = lidBlob(-2, 2);
  std::array<float, 8> state = onCircle(0.9, -2, 2, cyl, lid);
  const double th0 = 2 * kPi * state[SS_U1];
  Record r1{}, r2{};
  int closed = 0, stop = 0, fail = 7;
  const int n = 0, iStart = 0, spare = 0;
  SS_TRACE_STEP(cyl.data(), lid.data(), state.data(), r1.data(), r2.data(), &n, &iStart, nullptr, nullptr, &spare,
                &spare, &closed, &stop, &fail);
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(stop, 0);
  const auto p1 = pointOf(cyl, state[SS_U1], state[SS_V1]);
  const auto p2 = pointOf(lid, state[SS_U2], state[SS_V2]);
  EXPECT_LE(gap(p1, p2), 1e-5);
  EXPECT_NEAR(p1[2], 0.5, 1e-5);
  EXPECT_NEAR(std::hypot(p1[0], p1[1]), 1.0, 1e-6);
  // The circle of radius 1 bends with curvature 1: the step is the base step,
  // an arc of about 0.1 whichever way the march runs.
  EXPECT_NEAR(std::fabs(2 * kPi * state[SS_U1] - th0), 0.1, 0.01);
  // The records are the evaluations at the new point.
  EXPECT_NEAR(r1[0], p1[0], 1e-5);
  EXPECT_NEAR(r2[1], p2[1], 1e-5);
}

TEST_F(TraceStep, TwoSurfaceStepMarksStartsOnTheWayAndClosesOnItsOwn) {
  const auto cyl = cylinderBlob();
  const auto lid = lidBlob(-2, 2);
  const std::array<float, 8> start = onCircle(0.9, -2, 2, cyl, lid);
  // Where the march goes: one trial step without starts.
  std::array<float, 8> probe = start;
  Record r1{}, r2{};
  int closed = 0, stop = 0, fail = 0;
  const int none = 0, spare = 0;
  SS_TRACE_STEP(cyl.data(), lid.data(), probe.data(), r1.data(), r2.data(), &none, &none, nullptr, nullptr, &spare,
                &spare, &closed, &stop, &fail);
  ASSERT_EQ(fail, 0);
  // A start half way (on the circle) and one far away.
  const double thMid = kPi * (start[SS_U1] + probe[SS_U1]);
  const std::vector<float> starts = {static_cast<float>(thMid / (2 * kPi)),
                                     0.5f,
                                     static_cast<float>((std::cos(thMid) + 2) / 4),
                                     static_cast<float>((std::sin(thMid) + 2) / 4),
                                     0.9f,
                                     0.5f,
                                     0.1f,
                                     0.1f};
  const int n = 2;
  for (const int own : {0, 1}) {
    SCOPED_TRACE(own);
    std::array<float, 8> state = start;
    std::vector<int> visited = {own, 0};
    closed = stop = fail = 0;
    SS_TRACE_STEP(cyl.data(), lid.data(), state.data(), r1.data(), r2.data(), &n, &own, starts.data(), visited.data(),
                  &spare, &spare, &closed, &stop, &fail);
    EXPECT_EQ(fail, 0);
    EXPECT_EQ(visited, (std::vector<int>{1, 0}));
    EXPECT_EQ(closed, own);
    EXPECT_EQ(stop, own);
  }
}

TEST_F(TraceStep, TwoSurfaceMarchStopsAtTheEdgeOfTheLid) {
  const auto cyl = cylinderBlob();
  // The lid ends at y = 0.5; the march from y = 0.45 runs up to it (the
  // rates turned when they point away); near the bound each step covers the
  // step length's fraction of the distance left, until the bound stop.
  const auto lid = lidBlob(-2, 0.5);
  std::array<float, 8> state = onCircle(std::asin(0.45), -2, 0.5, cyl, lid);
  int direction = 1;
  if (state[SS_DV2] < 0) {
    direction = -1;
    for (const int p : {SS_DU1, SS_DV1, SS_DU2, SS_DV2}) state[p] = -state[p];
  }
  Record r1{}, r2{};
  int closed = 0, stop = 0, fail = 0, tangent = 0, steps = 0;
  const int n = 0, iStart = 0, spare = 0;
  for (; steps < 200 && !stop && !fail; ++steps) {
    SS_TRACE_STEP(cyl.data(), lid.data(), state.data(), r1.data(), r2.data(), &n, &iStart, nullptr, nullptr, &spare,
                  &spare, &closed, &stop, &fail);
    if (!stop) SS_TRACE_DIRECTION(state.data(), r1.data(), r2.data(), &direction, &stop, &tangent);
  }
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(stop, 1);
  EXPECT_LT(steps, 200);
  EXPECT_EQ(state[SS_V2], 1.0f);
  const auto p1 = pointOf(cyl, state[SS_U1], state[SS_V1]);
  const auto p2 = pointOf(lid, state[SS_U2], state[SS_V2]);
  EXPECT_NEAR(p2[1], 0.5, 1e-6);
  // The bound stop snaps v2 by at most 1e-4 (2.5e-4 on the lid) without a
  // further correction.
  EXPECT_LE(gap(p1, p2), 2.5e-4 + 10 * 1e-5);
}

TEST_F(TraceStep, CrossingWithoutProgressOnSurfaceOneFails) {
  // Only surface 2 moves: its u2 runs into its bound onto a start point, and
  // (u1, v1) stays where it was however often the step is doubled. The
  // bound factor of the step length lets a prediction reach the bound only
  // with a band step of 1 or more: base step 5, a straight line (lid flat,
  // surface 1 at rest).
  IntersectTraceContextGet().baseStep = 5.0f;
  const auto cyl = cylinderBlob();
  const auto lid = lidBlob(-2, 2);
  const std::vector<float> starts = {0.1f, 0.5f, 1.0f, 0.5f};
  const int n = 1, iStart = 0, spare = 0;
  std::vector<int> visited = {0};
  std::array<float, 8> state = {0.1f, 0.5f, 0.0f, 0.0f, 0.999f, 0.5f, 1.0f, 0.0f};
  Record r1{}, r2{};
  int closed = 0, stop = 0, fail = 0;
  SS_TRACE_STEP(cyl.data(), lid.data(), state.data(), r1.data(), r2.data(), &n, &iStart, starts.data(), visited.data(),
                &spare, &spare, &closed, &stop, &fail);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(visited[0], 1);
  EXPECT_EQ(state[SS_U2], 1.0f);
  EXPECT_EQ(state[SS_U1], 0.1f);
  // The records are the evaluations at the point the step ended on.
  const auto p2 = pointOf(lid, state[SS_U2], state[SS_V2]);
  EXPECT_NEAR(r2[0], p2[0], 1e-6);
}

TEST_F(TraceStep, UnevaluableSurfaceFailsAndKeepsTheState) {
  const auto cyl = cylinderBlob();
  std::vector<int32_t> bad = lidBlob(-2, 2);
  bad[0] = 77;
  std::array<float, 8> state = {0.1f, 0.5f, 0.1f, 0, 0.5f, 0.5f, 0, 0.1f};
  const std::array<float, 8> before = state;
  Record r1{}, r2{};
  int closed = 0, stop = 0, fail = 0;
  const int n = 0, iStart = 0, spare = 0;
  SS_TRACE_STEP(cyl.data(), bad.data(), state.data(), r1.data(), r2.data(), &n, &iStart, nullptr, nullptr, &spare,
                &spare, &closed, &stop, &fail);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(state, before);
  std::array<float, 6> foot{};
  const float plane[4] = {0, 0, 1, 0.5f};
  std::array<float, 4> sp = {0.1f, 0.5f, 0.1f, 0.0f};
  fail = 0;
  SP_TRACE_STEP(plane, bad.data(), sp.data(), r1.data(), foot.data(), &n, &iStart, nullptr, nullptr, &spare, &closed,
                &stop, &fail);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(sp, (std::array<float, 4>{0.1f, 0.5f, 0.1f, 0.0f}));
}

TEST_F(TraceStep, SurfacePlaneStepLandsOnTheCircle) {
  const auto cyl = cylinderBlob();
  // The plane z = 0.45 and a first point a little off it (v = 0.46).
  const float plane[4] = {0, 0, 1, 0.45f};
  std::array<float, 4> state = {0.2f, 0.46f, 0, 0};
  Record r{};
  std::array<float, 6> foot = {0, 0, 0, 0, 0, 1};
  int st = 0;
  const int order = 3, direction = 1;
  SGM_SURFACE_EVALUATE(cyl.data(), &state[0], &state[1], &order, r.data(), &st);
  int stop = 0, tangent = 0;
  SP_TRACE_DIRECTION(state.data(), r.data(), foot.data(), &direction, &stop, &tangent);
  const double th0 = 2 * kPi * state[0];
  int closed = 0, fail = 7;
  const int n = 0, iStart = 0, spare = 0;
  SP_TRACE_STEP(plane, cyl.data(), state.data(), r.data(), foot.data(), &n, &iStart, nullptr, nullptr, &spare, &closed,
                &stop, &fail);
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(stop, 0);
  const auto p = pointOf(cyl, state[0], state[1]);
  EXPECT_NEAR(p[2], 0.45, 1e-5);
  EXPECT_NEAR(std::fabs(2 * kPi * state[0] - th0), 0.1, 0.01);
  // The foot record is the projection of the new point, then the normal.
  EXPECT_NEAR(foot[0], p[0], 1e-5);
  EXPECT_NEAR(foot[2], 0.45, 1e-6);
  EXPECT_EQ(foot[5], 1.0f);
}

TEST_F(TraceStep, SurfacePlaneStepEndsOnAPoleOnThePlane) {
  // A unit sphere cut by the plane x = 0 along a meridian through both poles.
  const auto sphere = surfaceBlob(SGM_SURFACE_FORM_SPHERE, 0, 2 * kPi, -kPi / 2, kPi / 2, 0, {word(1.0)});
  IntersectTraceContext& c = IntersectTraceContextGet();
  c.baseStep = 0.2f;
  c.collapseKind[0] = 2;
  c.collapseLow[0] = c.collapseHigh[0] = 1;
  c.poleOnPlane = c.poleLowOnPlane = c.poleHighOnPlane = 1;
  const float plane[4] = {1, 0, 0, 0};
  // On the meridian u = 0.25, marching north at unit speed: dv = 1 / pi.
  std::array<float, 4> state = {0.25f, 0.992f, 0.0f, static_cast<float>(1 / kPi)};
  Record r{};
  std::array<float, 6> foot{};
  int closed = 0, stop = 0, fail = 0;
  const int n = 0, iStart = 0, spare = 0;
  SP_TRACE_STEP(plane, sphere.data(), state.data(), r.data(), foot.data(), &n, &iStart, nullptr, nullptr, &spare,
                &closed, &stop, &fail);
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(state[1], 1.0f);
  EXPECT_NEAR(r[2], 1.0, 1e-6);
  EXPECT_NEAR(std::hypot(r[0], r[1]), 0.0, 1e-6);
}

}  // namespace tracestep_test
