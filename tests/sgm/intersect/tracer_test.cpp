// The tracer's parts on small cases worked by hand: start points of two
// crossing planes, the start list's merge, pole drop and choice, record
// reversal, statuses and record modes of the tracer.
#include "sgm/intersect/tracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ixfixtures.h"
#include "sgm/intersect/tracestate.h"

namespace {

using ixtest::surface;

// z = 0 over the unit square, and the upright plane x = 0.3 with world
// point (0.3, s, t - 0.5) at parameters (s, t): they meet along x = 0.3,
// z = 0, where surface 1 has u = 0.3, v = y and surface 2 u = y, v = 0.5.
std::vector<int32_t> flatFloor() { return surface(SGM_SURFACE_FORM_PLANE, 0, 1, 0, 1); }
std::vector<int32_t> flatWall() {
  const double m[12] = {0, 0, 1, 0.3, 1, 0, 0, 0, 0, 1, 0, -0.5};
  return surface(SGM_SURFACE_FORM_PLANE, 0, 1, 0, 1, {}, m);
}

struct TraceRun {
  int status = -1, branches = 0, points = 0, tangential = 0;
  std::vector<int> counts;
  std::vector<float> records;
};

TraceRun runTrace(const std::vector<int32_t>& a, const std::vector<int32_t>& b, int mode, int width,
                  int maxBranches = 50, float tol = 0.005f, int maxPoints = 400) {
  TraceRun t;
  t.counts.assign(50, 0);
  t.records.assign(static_cast<size_t>(2 * maxPoints * 12), 0.0f);
  SgmTraceReleaseGeneralData();
  TRACE_SURFACE_INTERSECTION(a.data(), b.data(), &tol, &maxPoints, &maxBranches, &mode, &width, &t.branches,
                             t.counts.data(), &t.points, t.records.data(), &t.tangential, &t.status);
  SgmTraceReleaseGeneralData();
  return t;
}

TEST(TraceSurfaceIntersection, ModeAndWidthMustAgree) {
  const std::vector<int32_t> a = flatFloor(), b = flatWall();
  for (int mode : {1, 2, 3, 4})
    for (int width : {4, 6, 12}) {
      const TraceRun t = runTrace(a, b, mode, width);
      const bool good = (mode == 1 && width == 4) || (mode == 2 && width == 6) || (mode == 3 && width == 12);
      EXPECT_EQ(t.status, good ? 0 : 1) << mode << " " << width;
      EXPECT_EQ(t.branches, good ? 1 : 0) << mode << " " << width;
    }
}

TEST(TraceSurfaceIntersection, ParameterRecordsOfTwoPlanesLieOnTheirLine) {
  const TraceRun t = runTrace(flatFloor(), flatWall(), 1, 4);
  ASSERT_EQ(t.status, 0);
  ASSERT_EQ(t.branches, 1);
  ASSERT_GE(t.points, 2);
  float lo = 1, hi = 0;
  for (int i = 0; i < t.points; ++i) {
    const float* r = &t.records[static_cast<size_t>(4 * i)];
    EXPECT_NEAR(r[0], 0.3, 1e-5);
    EXPECT_NEAR(r[1], r[2], 1e-5);  // y on both
    EXPECT_NEAR(r[3], 0.5, 1e-5);
    lo = std::min(lo, r[1]), hi = std::max(hi, r[1]);
  }
  // From side to side of both squares.
  EXPECT_NEAR(lo, 0.0, 1e-6);
  EXPECT_NEAR(hi, 1.0, 1e-6);
}

TEST(TraceSurfaceIntersection, NormalRecordsCarryBothUnitNormals) {
  // Sphere of radius 2 and the plane z = 1: the circle of radius sqrt(3),
  // tangent horizontal, sphere normal (x, y, z) / 2, plane normal +z.
  std::vector<int32_t> sphere = surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {2.0});
  sphere[22] = 1;
  const double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1};
  const std::vector<int32_t> plane = surface(SGM_SURFACE_FORM_PLANE, -3, 3, -3, 3, {}, m);
  const TraceRun t = runTrace(sphere, plane, 3, 12);
  ASSERT_EQ(t.status, 0);
  ASSERT_EQ(t.branches, 1);
  for (int i = 0; i < t.points; ++i) {
    SCOPED_TRACE(i);
    const float* r = &t.records[static_cast<size_t>(12 * i)];
    EXPECT_NEAR(std::hypot(r[0], r[1]), std::sqrt(3.0), 1e-4);
    EXPECT_NEAR(r[2], 1.0, 1e-4);
    EXPECT_NEAR(r[5], 0.0, 1e-4);                       // tangent horizontal
    EXPECT_NEAR(r[3] * r[0] + r[4] * r[1], 0.0, 1e-3);  // and across the radius
    EXPECT_NEAR(std::fabs(r[6] * r[0] + r[7] * r[1] + r[8] * r[2]), 2.0, 1e-3);
    EXPECT_NEAR(std::fabs(r[11]), 1.0, 1e-6);
  }
}

TEST(TraceSurfaceIntersection, SurfacesApartGiveNoBranch) {
  const double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5};
  const TraceRun t = runTrace(flatFloor(), surface(SGM_SURFACE_FORM_PLANE, 0, 1, 0, 1, {}, m), 2, 6);
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.branches, 0);
  EXPECT_EQ(t.points, 0);
}

TEST(TraceSurfaceIntersection, MoreBranchesThanAllowedKeepTheFirst) {
  std::vector<int32_t> torus = surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {3, 1, 0, 2 * M_PI, 0, 2 * M_PI});
  torus[22] = torus[23] = 1;
  const double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5};
  const std::vector<int32_t> plane = surface(SGM_SURFACE_FORM_PLANE, -5, 5, -5, 5, {}, m);
  const TraceRun two = runTrace(torus, plane, 2, 6);
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.branches, 2);
  const TraceRun one = runTrace(torus, plane, 2, 6, 1);
  EXPECT_EQ(one.status, 3);
  EXPECT_EQ(one.branches, 1);
  EXPECT_EQ(one.counts[0], two.counts[0]);
  // The closure of the torus does not leak into the next trace.
  runTrace(flatFloor(), flatWall(), 2, 6);
  const TraceState& st = SgmTraceState();
  EXPECT_EQ(st.closedU1 + st.closedV1 + st.closedU2 + st.closedV2, 0);
}

TEST(IsoLineStartPoints, CrossingOfTwoPlanesIsOneTransversalStart) {
  const std::vector<int32_t> a = flatFloor(), b = flatWall();
  float tol = 0.005f;
  int status = 1;
  SgmTraceReleaseGeneralData();
  SgmTraceState().smallTolerance = 0.01f * tol;
  TRACE_PREPARE_SURFACES(a.data(), b.data(), &tol, &status);
  ASSERT_EQ(status, 0);
  struct Case {
    int m, d;
    float t;
    int count;
    float rec[4];
  };
  // Surface 1 along v = 0.25 meets the wall at u = 0.3; along u = 0.5 it
  // stays beside it. Surface 2 along v = 0.25 (z = -0.25) never meets the
  // floor; along u = 0.75 (y = 0.75) it crosses it at v = 0.5.
  for (const Case& c : {Case{1, 2, 0.25f, 1, {0.3f, 0.25f, 0.25f, 0.5f}}, Case{1, 1, 0.5f, 0, {}},
                        Case{2, 2, 0.25f, 0, {}}, Case{2, 1, 0.75f, 1, {0.3f, 0.75f, 0.75f, 0.5f}}}) {
    float rec[40];
    int flags[10], count = -1;
    ISO_LINE_START_POINTS(a.data(), b.data(), &c.m, &c.d, &c.t, &count, rec, flags);
    ASSERT_EQ(count, c.count) << c.m << c.d;
    for (int k = 0; k < 4 * count; ++k) EXPECT_NEAR(rec[k], c.rec[k], 1e-5) << c.m << c.d << k;
    if (count == 1) {
      EXPECT_EQ(flags[0], 0);
    }
  }
  SgmTraceReleaseGeneralData();
}

TEST(PointRecordsReverse, TangentsChangeSignExceptForParameterRecords) {
  std::vector<float> r6 = {1, 1, 1, 1, 0, 0, 2, 2, 2, 0, 1, 0, 3, 3, 3, 0, 0, 1};
  const int n = 3, w6 = 6, w4 = 4;
  POINT_RECORDS_REVERSE(&n, &w6, r6.data());
  const std::vector<float> want6 = {3, 3, 3, -0.0f, -0.0f, -1, 2, 2, 2, -0.0f, -1, -0.0f, 1, 1, 1, -1, -0.0f, -0.0f};
  EXPECT_EQ(r6, want6);
  std::vector<float> r4 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  POINT_RECORDS_REVERSE(&n, &w4, r4.data());
  EXPECT_EQ(r4, (std::vector<float>{9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST(TraceStartsMerge, NearStartsKeepOneAndSidesWin) {
  const std::vector<int32_t> a = flatFloor(), b = flatWall();
  TraceState& st = SgmTraceState();
  st.closedU1 = st.closedV1 = st.closedU2 = st.closedV2 = 0;
  st.stepLength = 0.1f;
  // Two starts 0.05 apart in every parameter whose points lie 0.07 apart:
  // one survives; a start with a parameter exactly 1 then replaces it; a
  // start far off stays.
  std::vector<float> rec = {0.30f, 0.93f, 0.93f, 0.5f, 0.30f, 0.98f, 0.98f, 0.5f,
                            0.30f, 1.00f, 1.00f, 0.5f, 0.30f, 0.50f, 0.50f, 0.5f};
  std::vector<int> flags = {0, 0, 1, 0};
  int n = 4;
  TRACE_STARTS_MERGE(&n, rec.data(), a.data(), b.data(), flags.data());
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(rec[1], 1.0f);
  EXPECT_FLOAT_EQ(rec[2], 1.0f);
  EXPECT_EQ(flags[0], 1);
  EXPECT_FLOAT_EQ(rec[5], 0.50f);
  // Within 0.1 in parameters but farther apart than the step: both stay.
  st.stepLength = 0.01f;
  std::vector<float> apart = {0.30f, 0.50f, 0.50f, 0.5f, 0.30f, 0.55f, 0.55f, 0.5f};
  std::vector<int> f2 = {0, 0};
  n = 2;
  TRACE_STARTS_MERGE(&n, apart.data(), a.data(), b.data(), f2.data());
  EXPECT_EQ(n, 2);
}

TEST(TraceStartsDropAtPoles, StartsOnCollapsedEdgesGo) {
  std::vector<float> rec = {0.0005f, 0.5f, 0.5f, 0.5f, 0.5f, 0.9995f, 0.5f, 0.5f,
                            0.5f,    0.5f, 0.5f, 0.0f, 0.5f, 0.5f,    0.5f, 0.5f};
  std::vector<int> flags = {0, 1, 0, 1};
  int n = 4;
  const int deg1 = 1, deg2 = 2, c1[2] = {1, 0}, c2[2] = {1, 1};
  TRACE_STARTS_DROP_AT_POLES(&n, rec.data(), flags.data(), &deg1, c1, &deg2, c2);
  // The first lies on u1 = 0 (collapsed), the third on v2 = 0 (collapsed);
  // the second's v1 = 1 is not surface 1's degenerate direction.
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(rec[1], 0.9995f);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 1);
}

TEST(TraceNextStart, SkipsUsedAndTangentialAndAvoidsPoles) {
  TraceState& st = SgmTraceState();
  st.degenerate1 = 2, st.collapsedAt0First = 0, st.collapsedAt1First = 1;
  st.degenerate2 = 0;
  const std::vector<float> rec = {0.1f, 0.5f, 0, 0, 0.2f, 0.5f, 0, 0, 0.3f, 0.999f, 0, 0, 0.4f, 0.5f, 0, 0};
  struct Case {
    std::vector<int> used, tangential;
    int chosen;
  };
  const int n = 4;
  for (const Case& c : {Case{{0, 0, 0, 0}, {0, 0, 0, 0}, 1}, Case{{1, 0, 0, 0}, {0, 1, 0, 0}, 4},
                        Case{{1, 1, 0, 1}, {0, 0, 0, 0}, 3}, Case{{1, 1, 1, 1}, {0, 0, 0, 0}, 0}}) {
    int chosen = -1;
    TRACE_NEXT_START(&n, rec.data(), c.used.data(), c.tangential.data(), &chosen);
    EXPECT_EQ(chosen, c.chosen);
  }
  st.degenerate1 = 0, st.collapsedAt1First = 0;
}

TEST(TraceTangentialBranch, StartsSpreadOverBothSurfacesGiveNone) {
  const std::vector<int32_t> a = flatFloor(), b = flatWall();
  const std::vector<float> rec = {0.3f, 0.3f, 0.3f, 0.3f, 0.6f, 0.6f, 0.6f, 0.6f};
  std::vector<int> used = {0, 0};
  std::vector<float> out(600);
  const int n = 2, room = 50, mode = 2, width = 6, unused = 0;
  int count = -1;
  TRACE_TANGENTIAL_BRANCH(a.data(), b.data(), &n, rec.data(), used.data(), &room, &mode, &width, &unused, out.data(),
                          &count);
  EXPECT_EQ(count, 0);
}

TEST(TraceStepFromUv, TwoPercentOfTheSpreadOrTheTolerance) {
  const std::vector<int32_t> a = flatFloor();
  float scratch[12], step = 0;
  const std::vector<float> far = {0, 0, 1, 1};
  int n = 2;
  TRACE_STEP_FROM_UV(a.data(), &n, far.data(), scratch, &step);
  EXPECT_NEAR(step, 0.02 * std::sqrt(2.0), 1e-6);
  const std::vector<float> near = {0.5f, 0.5f, 0.51f, 0.5f};
  TRACE_STEP_FROM_UV(a.data(), &n, near.data(), scratch, &step);
  EXPECT_NEAR(step, 0.005, 1e-7);
  n = 1;
  TRACE_STEP_FROM_UV(a.data(), &n, far.data(), scratch, &step);
  EXPECT_NEAR(step, 0.05, 1e-7);
}

}  // namespace

namespace {

// Two cylinders in a T: the upright one of radius 1 about z (heights 0 to
// 4) and one of radius 0.5 along x through (0, 0, 2). With room for 400
// points their two branches are traced; with room for 2 no step fits a
// branch, and after its retries the tracer says so instead of answering
// "no intersection".
TEST(TraceSurfaceIntersection, BranchesThatNeverFitTheRoomAreAFailure) {
  std::vector<int32_t> upright = surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 4, {1.0});
  upright[22] = 1;
  // Frame: local x along y, local y along z, the axis along x, from (-2, 0, 2).
  const double m[12] = {0, 0, 1, -2, 1, 0, 0, 0, 0, 1, 0, 2};
  std::vector<int32_t> across = surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 4, {0.5}, m);
  across[22] = 1;
  const TraceRun room = runTrace(upright, across, 2, 6);
  ASSERT_EQ(room.status, 0);
  ASSERT_EQ(room.branches, 2);
  for (int i = 0; i < room.points; ++i) {
    const float* p = &room.records[static_cast<size_t>(6 * i)];
    EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 5e-3) << i;
    EXPECT_NEAR(std::hypot(p[1], p[2] - 2.0), 0.5, 5e-3) << i;
  }
  const TraceRun tight = runTrace(upright, across, 2, 6, 50, 0.005f, 2);
  EXPECT_EQ(tight.status, 4);
  EXPECT_EQ(tight.branches, 0);
  EXPECT_EQ(tight.points, 0);
}

TEST(TraceSurfaceIntersection, BranchAcrossTheSeamOfAClosedCylinder) {
  // The closed cylinder of radius 1 about z (angle 0 to 2 pi, its seam on
  // the x axis side, heights 0 to 4) and the tilted plane z = 2 + 0.5 x:
  // one closed ellipse through the seam at (1, 0, 2.5). In parameters the
  // angle wraps once from 1 to 0; in space no step jumps.
  std::vector<int32_t> cyl = surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 4, {1.0});
  cyl[22] = 1;
  const double c = 1.0 / std::sqrt(1.25);
  // Plane frame: x along (1, 0, 0.5), y along (0, 1, 0), from (-2, -2, 1).
  const double m[12] = {c, 0, -0.5 * c, -2, 0, 1, 0, -2, 0.5 * c, 0, c, 1};
  const std::vector<int32_t> plane = surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4, {}, m);
  const TraceRun pts = runTrace(cyl, plane, 2, 6);
  ASSERT_EQ(pts.status, 0);
  ASSERT_EQ(pts.branches, 1);
  const int n = pts.counts[0];
  ASSERT_GT(n, 20);
  double longest = 0.0;
  bool nearSeam = false;
  for (int i = 0; i < n; ++i) {
    const float* p = &pts.records[static_cast<size_t>(6 * i)];
    EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 1e-3) << i;
    EXPECT_NEAR(p[2], 2.0 + 0.5 * p[0], 1e-3) << i;
    nearSeam = nearSeam || (p[0] > 0.999 && std::fabs(p[1]) < 0.05);
    if (i > 0) {
      const float* q = p - 6;
      longest = std::max(longest, static_cast<double>(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2])));
    }
  }
  EXPECT_TRUE(nearSeam) << "the branch passes the seam";
  EXPECT_LT(longest, 0.5) << "no jump across the seam";
  const float* first = &pts.records[0];
  const float* last = &pts.records[static_cast<size_t>(6 * (n - 1))];
  EXPECT_LT(std::hypot(first[0] - last[0], first[1] - last[1], first[2] - last[2]), 1e-3) << "closed";

  const TraceRun uv = runTrace(cyl, plane, 1, 4);
  ASSERT_EQ(uv.status, 0);
  ASSERT_EQ(uv.branches, 1);
  int wraps = 0;
  for (int i = 1; i < uv.counts[0]; ++i) {
    const float du = uv.records[static_cast<size_t>(4 * i)] - uv.records[static_cast<size_t>(4 * (i - 1))];
    if (std::fabs(du) > 0.5f)
      ++wraps;
    else
      EXPECT_LT(std::fabs(du), 0.1f) << i;
  }
  EXPECT_LE(wraps, 1) << "the angle wraps at the seam at most once";
}

}  // namespace

namespace {

TEST(TracePlaneSurfaceIntersection, CircleClippedToThePlanesSquare) {
  // The sphere of radius 2 and the plane z = 1 over x in [-1, 1], y in
  // [-3, 3]: the circle of radius sqrt 3 leaves the square at x = -1 and
  // x = 1, two arcs whose ends lie on those sides. Chords within the
  // tolerance of the circle.
  std::vector<int32_t> sphere = surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {2.0});
  sphere[22] = 1;
  const double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1};
  const std::vector<int32_t> plane = surface(SGM_SURFACE_FORM_PLANE, -1, 1, -3, 3, {}, m);
  for (bool planeFirst : {false, true}) {
    SCOPED_TRACE(planeFirst);
    const TraceRun t = planeFirst ? runTrace(plane, sphere, 2, 6) : runTrace(sphere, plane, 2, 6);
    ASSERT_EQ(t.status, 0);
    ASSERT_EQ(t.branches, 2);
    EXPECT_EQ(t.tangential, 0);
    int first = 0;
    for (int b = 0; b < 2; ++b) {
      const int n = t.counts[static_cast<size_t>(b)];
      ASSERT_GT(n, 5);
      for (int i = 0; i < n; ++i) {
        const float* p = &t.records[static_cast<size_t>(6 * (first + i))];
        EXPECT_NEAR(std::hypot(p[0], p[1]), std::sqrt(3.0), 1e-4);
        EXPECT_NEAR(p[2], 1.0, 1e-4);
        EXPECT_LE(std::fabs(p[0]), 1.0 + 1e-4);
        EXPECT_NEAR(std::hypot(p[3], p[4], p[5]), 1.0, 1e-5);
        if (i > 0) {
          // The chord's middle within the tolerance of the circle.
          const float* q = p - 6;
          const double mx = 0.5 * (p[0] + q[0]), my = 0.5 * (p[1] + q[1]);
          EXPECT_LT(std::sqrt(3.0) - std::hypot(mx, my), 0.005 + 1e-5);
        }
      }
      const float* a = &t.records[static_cast<size_t>(6 * first)];
      const float* z = &t.records[static_cast<size_t>(6 * (first + n - 1))];
      EXPECT_NEAR(std::fabs(a[0]), 1.0, 1e-3);
      EXPECT_NEAR(std::fabs(z[0]), 1.0, 1e-3);
      first += n;
    }
    // Parameter records: the plane's parameters inside its square, in the
    // first or last pair after the order of the surfaces.
    const TraceRun uv = planeFirst ? runTrace(plane, sphere, 1, 4) : runTrace(sphere, plane, 1, 4);
    ASSERT_EQ(uv.branches, 2);
    for (int i = 0; i < uv.points; ++i) {
      const float* r = &uv.records[static_cast<size_t>(4 * i)] + (planeFirst ? 0 : 2);
      EXPECT_GE(r[0], -1e-6f);
      EXPECT_LE(r[0], 1.0f + 1e-6f);
      EXPECT_GE(r[1], -1e-6f);
      EXPECT_LE(r[1], 1.0f + 1e-6f);
      const double x = -1 + 2 * r[0], y = -3 + 6 * r[1];
      EXPECT_NEAR(std::hypot(x, y), std::sqrt(3.0), 1e-3);
    }
  }
}

}  // namespace

namespace {

// Placement rows of the frame with origin o, unit axis z and x direction
// x (made normal to z).
std::vector<double> frame(const double o[3], const double z[3], const double x0[3]) {
  const double zz = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  const double Z[3] = {z[0] / zz, z[1] / zz, z[2] / zz};
  const double k = x0[0] * Z[0] + x0[1] * Z[1] + x0[2] * Z[2];
  double X[3] = {x0[0] - k * Z[0], x0[1] - k * Z[1], x0[2] - k * Z[2]};
  const double xx = std::sqrt(X[0] * X[0] + X[1] * X[1] + X[2] * X[2]);
  for (double& c : X) c /= xx;
  const double Y[3] = {Z[1] * X[2] - Z[2] * X[1], Z[2] * X[0] - Z[0] * X[2], Z[0] * X[1] - Z[1] * X[0]};
  return {X[0], Y[0], Z[0], o[0], X[1], Y[1], Z[1], o[1], X[2], Y[2], Z[2], o[2]};
}

TEST(TracePlaneSurfaceIntersection, PlaneNormalToATiltedTorusAxisGivesTwoCircles) {
  // Torus R = 3, r = 1 about a tilted axis through o; the plane normal to
  // the axis 0.5 above o cuts the tube in circles of radii 3 +- sqrt(0.75)
  // about the axis. Closed branches, points on the circles, chords within
  // the tolerance, unit tangents across the axis, at two tolerances.
  const double o[3] = {0.5, -0.4, 0.2}, z[3] = {0.3, 0.2, 1.0}, x[3] = {1, 0, 0};
  const std::vector<double> tm = frame(o, z, x);
  std::vector<int32_t> torus =
      surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {3.0, 1.0, 0, 2 * M_PI, 0, 2 * M_PI}, tm.data());
  torus[22] = torus[23] = 1;
  const double zz = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  const double d[3] = {z[0] / zz, z[1] / zz, z[2] / zz};
  const double po[3] = {o[0] + 0.5 * d[0], o[1] + 0.5 * d[1], o[2] + 0.5 * d[2]};
  const std::vector<double> pm = frame(po, z, x);
  const std::vector<int32_t> plane = surface(SGM_SURFACE_FORM_PLANE, -5, 5, -5, 5, {}, pm.data());
  for (float tol : {0.005f, 0.0005f})
    for (bool planeFirst : {false, true}) {
      SCOPED_TRACE(::testing::Message() << tol << " " << planeFirst);
      const TraceRun t = planeFirst ? runTrace(plane, torus, 2, 6, 50, tol) : runTrace(torus, plane, 2, 6, 50, tol);
      ASSERT_EQ(t.status, 0);
      ASSERT_EQ(t.branches, 2);
      EXPECT_EQ(t.tangential, 0);
      auto axial = [&](const double* p, double* h) {
        const double w[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
        *h = w[0] * d[0] + w[1] * d[1] + w[2] * d[2];
        return std::hypot(w[0] - *h * d[0], w[1] - *h * d[1], w[2] - *h * d[2]);
      };
      std::vector<double> radii;
      int first = 0;
      for (int b = 0; b < 2; ++b) {
        const int n = t.counts[static_cast<size_t>(b)];
        ASSERT_GT(n, 10);
        const float* a = &t.records[static_cast<size_t>(6 * first)];
        const double a0[3] = {a[0], a[1], a[2]};
        double h = 0.0;
        const double radius = axial(a0, &h);
        radii.push_back(radius);
        for (int i = 0; i < n; ++i) {
          const float* r = &t.records[static_cast<size_t>(6 * (first + i))];
          const double p[3] = {r[0], r[1], r[2]};
          EXPECT_NEAR(axial(p, &h), radius, 2e-5);
          EXPECT_NEAR(h, 0.5, 2e-5);
          EXPECT_NEAR(r[3] * d[0] + r[4] * d[1] + r[5] * d[2], 0.0, 1e-5);
          EXPECT_NEAR(std::hypot(r[3], r[4], r[5]), 1.0, 1e-5);
          if (i > 0) {
            const float* q = r - 6;
            const double m[3] = {0.5 * (p[0] + q[0]), 0.5 * (p[1] + q[1]), 0.5 * (p[2] + q[2])};
            EXPECT_LE(radius - axial(m, &h), tol + 1e-5);
          }
        }
        const float* e = a + 6 * (n - 1);
        EXPECT_LT(std::hypot(e[0] - a[0], e[1] - a[1], e[2] - a[2]), 1e-4) << "closed";
        first += n;
      }
      std::sort(radii.begin(), radii.end());
      EXPECT_NEAR(radii[0], 3.0 - std::sqrt(0.75), 2e-5);
      EXPECT_NEAR(radii[1], 3.0 + std::sqrt(0.75), 2e-5);
    }
}

TEST(TracePlaneSurfaceIntersection, PlaneAlongACylinderAxisGivesTwoGenerators) {
  // Cylinder of radius 1 about z for z in [-2, 2]; the plane x = 0.6 over
  // y, z in [-3, 3] meets it along y = +-0.8: two straight branches ending
  // on the cylinder's rims. Parameter records: the plane's (u, v) of
  // (y, z), the cylinder's angle fixed along each branch.
  std::vector<int32_t> cyl = surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, -2, 2, {1.0});
  cyl[22] = 1;
  const double m[12] = {0, 0, 1, 0.6, 1, 0, 0, 0, 0, 1, 0, 0};
  const std::vector<int32_t> plane = surface(SGM_SURFACE_FORM_PLANE, -3, 3, -3, 3, {}, m);
  const TraceRun t = runTrace(cyl, plane, 2, 6);
  ASSERT_EQ(t.status, 0);
  ASSERT_EQ(t.branches, 2);
  EXPECT_EQ(t.tangential, 0);
  std::vector<double> ys;
  int first = 0;
  for (int b = 0; b < 2; ++b) {
    const int n = t.counts[static_cast<size_t>(b)];
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; ++i) {
      const float* r = &t.records[static_cast<size_t>(6 * (first + i))];
      EXPECT_NEAR(r[0], 0.6, 1e-6);
      EXPECT_NEAR(std::fabs(r[1]), 0.8, 1e-6);
      EXPECT_NEAR(std::fabs(r[5]), 1.0, 1e-6);
    }
    const float* a = &t.records[static_cast<size_t>(6 * first)];
    const float* e = a + 6 * (n - 1);
    EXPECT_NEAR(std::fabs(a[2] - e[2]), 4.0, 1e-6);
    ys.push_back(a[1]);
    first += n;
  }
  EXPECT_NEAR(ys[0] + ys[1], 0.0, 1e-6);
  const TraceRun uv = runTrace(cyl, plane, 1, 4);
  ASSERT_EQ(uv.branches, 2);
  first = 0;
  for (int b = 0; b < 2; ++b) {
    const int n = uv.counts[static_cast<size_t>(b)];
    for (int i = 0; i < n; ++i) {
      const float* r = &uv.records[static_cast<size_t>(4 * (first + i))];
      const double angle = 2 * M_PI * r[0];
      EXPECT_NEAR(std::cos(angle), 0.6, 1e-5);
      EXPECT_NEAR(-3 + 6 * r[2], std::sin(angle), 1e-5);
      EXPECT_NEAR(-2 + 4 * r[1], -3 + 6 * r[3], 1e-5);
    }
    first += n;
  }
}

}  // namespace

namespace {

// A form-1008 surface on a base over the unit square mapped onto itself:
// the four straight sides of the identity map and its corners.
std::vector<int32_t> onBase(const std::vector<int32_t>& base) {
  using ixtest::word;
  std::vector<int32_t> d = {0};
  // Sides u = 0 (running with v), v = 1, u = 1, v = 0 (running with u):
  // one segment each, its breakpoints 0 and 1, then u and v as Hermite
  // cubics (value at 0, value at 1, slope at 0, slope at 1).
  const float sides[4][8] = {
      {0, 0, 0, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 0, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 0, 0, 0, 0}};
  for (const auto& side : sides) {
    d.push_back(1);
    d.push_back(word(0.0)), d.push_back(word(1.0));
    for (float x : side) d.push_back(word(x));
  }
  for (float x : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f}) d.push_back(word(x));
  d[0] = static_cast<int32_t>(d.size());
  d.insert(d.end(), base.begin(), base.end());
  std::vector<int32_t> b = geomtest::surfaceBlob(1008, d);
  b[18] = word(0.0), b[19] = word(1.0), b[20] = word(0.0), b[21] = word(1.0);
  return b;
}

TEST(TraceState, ClosureOfAMappedSurfaceComesFromTheClosureTest) {
  // A cylinder closed in its angle, its closure words set: read from the
  // words. The same cylinder under a form-1008 map whose words say nothing
  // is closed by the test, and a plane under the map whose words claim
  // closure is open.
  std::vector<int32_t> cyl = surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 4, {1.0});
  cyl[22] = 1;
  int cu = -1, cv = -1;
  SgmTraceSurfaceClosure(cyl.data(), &cu, &cv);
  EXPECT_EQ(cu, 1);
  EXPECT_EQ(cv, 0);
  std::vector<int32_t> mappedCyl = onBase(cyl);
  mappedCyl[22] = mappedCyl[23] = 0;
  SgmTraceSurfaceClosure(mappedCyl.data(), &cu, &cv);
  EXPECT_EQ(cu, 1) << "closed by the test";
  EXPECT_EQ(cv, 0);
  std::vector<int32_t> mappedPlane = onBase(surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4));
  mappedPlane[22] = mappedPlane[23] = 1;
  SgmTraceSurfaceClosure(mappedPlane.data(), &cu, &cv);
  EXPECT_EQ(cu, 0) << "the words are not read for form 1008";
  EXPECT_EQ(cv, 0);
}

}  // namespace
