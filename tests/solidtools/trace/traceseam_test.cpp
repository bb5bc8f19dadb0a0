// Seam twins of start points, the seam jump at a trace's start, and the
// correction of a trace point onto the intersection of flat surfaces, where
// one linear correction lands exactly.
#include "solidtools/trace/traceseam.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "solidtools/trace/tracecontext.h"

namespace traceseam_test {

// Checks the seam and correction steps of an intersection trace against hand-made start points and
// flat surfaces. The seam routines take their closed flags and tolerance from the shared context
// behind IntersectTraceContextGet(), so a seam test fills that context before calling them, and
// the fixture saves, clears and restores it around each test. Start points travel as one flat
// float array with 1-based indices and a parallel visited array. The correction tests build their
// input records with Flat and then apply the returned increments to see whether the points meet
// their target.
class TraceSeam : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = IntersectTraceContextGet();
    IntersectTraceContextGet() = IntersectTraceContext{};
  }
  void TearDown() override { IntersectTraceContextGet() = saved_; }
  IntersectTraceContext saved_;
};

// index counts start points from 1, while expectedVisited is zero-based, so a mark on start 2 is
// its second element. The start named by index stays unmarked itself.
struct TwinCase {
  const char* what;
  int closedU1, closedV1, closedU2, closedV2;
  int index;
  std::vector<int> expectedVisited;
};

TEST_F(TraceSeam, TwoSurfaceTwinsAcrossEverySeam) {
  // Start points (u1, v1, u2, v2).
  const std::vector<float> starts = {
      0.0f, 0.3f,    0.5f, 0.5f,     // 1: u1 at 0
      1.0f, 0.3f,    0.6f, 0.6f,     // 2: u1 at 1, same v1: twin of 1 in u1
      1.0f, 0.3001f, 0.7f, 0.7f,     // 3: u1 at 1, v1 not exactly equal
      0.4f, 1.0f,    0.2f, 0.0f,     // 4: v1 at 1; v2 at 0
      0.4f, 0.0005f, 0.8f, 0.3f,     // 5: v1 near 0, same u1 as 4: twin of 4 in v1
      0.9f, 0.9f,    0.2f, 0.9995f,  // 6: same u2 as 4, v2 near 1: twin of 4 in v2
      0.5f, 0.0f,    0.5f, 0.5f,     // 7: interior u1, v1 at 0
      0.5f, 1.0f,    0.1f, 0.1f,     // 8: twin of 7 in v1 when u1 is not closed
  };
  const int n = static_cast<int>(starts.size() / 4);
  // An interior value in a closed u parameter suppresses the twin. Start 7 has u1 = 0.5 and v1 =
  // 0: with only v1 closed it finds start 8, with u1 closed as well it finds nothing. Likewise
  // start 1 would find start 2 through u1, but its u2 = 0.5 is interior to a closed u2.
  const std::vector<TwinCase> cases = {
      {"u1 seam at 0 finds 1", 1, 0, 0, 0, 1, {0, 1, 0, 0, 0, 0, 0, 0}},
      {"u1 seam at 1 finds 0", 1, 0, 0, 0, 2, {1, 0, 0, 0, 0, 0, 0, 0}},
      {"v1 seam", 0, 1, 0, 0, 4, {0, 0, 0, 0, 1, 0, 0, 0}},
      {"v2 seam", 0, 0, 0, 1, 4, {0, 0, 0, 0, 0, 1, 0, 0}},
      {"v1 seam when u1 is not closed", 0, 1, 0, 0, 7, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"interior closed u1 disables the v1 seam", 1, 1, 0, 0, 7, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"interior closed u2 ends the search", 1, 0, 1, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"no closed parameter", 0, 0, 0, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IntersectTraceContext& ctx = IntersectTraceContextGet();
    ctx.closedU1 = c.closedU1;
    ctx.closedV1 = c.closedV1;
    ctx.closedU2 = c.closedU2;
    ctx.closedV2 = c.closedV2;
    std::vector<int> visited(n, 0);
    SS_TRACE_MARK_SEAM_TWIN(&c.index, &n, starts.data(), visited.data());
    EXPECT_EQ(visited, c.expectedVisited);
  }
}

TEST_F(TraceSeam, SurfacePlaneTwins) {
  const std::vector<float> starts = {0.0f, 0.25f, 1.0f, 0.25f, 1.0f, 0.2501f, 0.6f, 1.0f, 0.6f, 0.0f, 0.5f, 0.5f};
  const int n = 6;
  struct Case {
    int closedU, closedV, index;
    std::vector<int> expected;
  };
  for (const Case& c :
       {Case{1, 0, 1, {0, 1, 0, 0, 0, 0}}, Case{0, 1, 4, {0, 0, 0, 0, 1, 0}}, Case{1, 1, 4, {0, 0, 0, 0, 0, 0}},
        Case{0, 0, 1, {0, 0, 0, 0, 0, 0}}, Case{1, 0, 6, {0, 0, 0, 0, 0, 0}}}) {
    IntersectTraceContextGet().closedU = c.closedU;
    IntersectTraceContextGet().closedV = c.closedV;
    std::vector<int> visited(n, 0);
    SP_TRACE_MARK_SEAM_TWIN(&c.index, &n, starts.data(), visited.data());
    EXPECT_EQ(visited, c.expected) << c.closedU << c.closedV << c.index;
  }
}

TEST_F(TraceSeam, TwoSurfaceJumpOntoTheTwin) {
  IntersectTraceContextGet().pointTol = 1e-4f;
  IntersectTraceContextGet().closedV2 = 1;
  const std::vector<float> starts = {0.2f, 0.3f, 0.4f,     1.0f,       // 1: v2 at 1
                                     0.7f, 0.8f, 0.40005f, 0.0f,       // 2: its twin at v2 = 0
                                     0.7f, 0.8f, 0.6f,     0.00005f};  // 3: v2 near 0, other u2
  const int n = 3, direction = 1;
  struct Case {
    const char* what;
    float dv2;
    std::vector<int> visitedIn;
    int iStartOut, stopOut;
    std::vector<int> visitedOut;
    bool moved;
  };
  // A jump moves the visited mark along, so {1, 0, 0} becomes {0, 1, 0}. A twin that is already
  // visited leaves stop at 0, unlike the search that finds no twin at all, where stop becomes 1.
  const std::vector<Case> cases = {
      {"leaving through 1 jumps", 0.5f, {1, 0, 0}, 2, 0, {0, 1, 0}, true},
      {"a visited twin changes nothing", 0.5f, {1, 1, 0}, 1, 0, {1, 1, 0}, false},
      {"moving inwards changes nothing", -0.5f, {1, 0, 0}, 1, 0, {1, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each surface has its position first and its derivatives behind it: u1, v1, two slots, u2,
    // v2, two slots. At v2 = 1 the sign of the last slot decides: 0.5 points out of the square,
    // -0.5 back into it.
    std::array<float, 8> state = {0.2f, 0.3f, 0.1f, 0.1f, 0.4f, 1.0f, 0.0f, c.dv2};
    int iStart = 1, stop = 0;
    std::vector<int> visited = c.visitedIn;
    SS_TRACE_SEAM_JUMP(&n, starts.data(), state.data(), &iStart, visited.data(), &direction, &stop);
    EXPECT_EQ(iStart, c.iStartOut);
    EXPECT_EQ(stop, c.stopOut);
    EXPECT_EQ(visited, c.visitedOut);
    const std::array<float, 8> moved = {0.7f, 0.8f, 0.1f, 0.1f, 0.40005f, 0.0f, 0.0f, c.dv2};
    const std::array<float, 8> kept = {0.2f, 0.3f, 0.1f, 0.1f, 0.4f, 1.0f, 0.0f, c.dv2};
    EXPECT_EQ(state, c.moved ? moved : kept);
  }
  // Without a twin across the seam the trace stops where it is.
  std::array<float, 8> state = {0.7f, 0.8f, 0.0f, 0.0f, 0.6f, 0.00005f, 0.0f, -1.0f};
  int iStart = 3, stop = 0;
  std::vector<int> visited = {0, 0, 1};
  SS_TRACE_SEAM_JUMP(&n, starts.data(), state.data(), &iStart, visited.data(), &direction, &stop);
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(iStart, 3);
  EXPECT_EQ(visited, (std::vector<int>{0, 0, 1}));
}

TEST_F(TraceSeam, SurfacePlaneJumpAcrossU) {
  IntersectTraceContextGet().pointTol = 1e-3f;
  IntersectTraceContextGet().closedU = 1;
  const std::vector<float> starts = {0.0f, 0.5f, 0.9995f, 0.5005f};
  const int n = 2, direction = -1;
  // The derivative -1 at u = 0 points out of the square, and a jump is expected although direction
  // is -1 too, so the slot is read as it stands and not multiplied by direction.
  std::array<float, 4> state = {0.0f, 0.5f, -1.0f, 0.0f};
  int iStart = 1, stop = 0;
  std::vector<int> visited = {1, 0};
  SP_TRACE_SEAM_JUMP(&n, starts.data(), state.data(), &iStart, visited.data(), &direction, &stop);
  EXPECT_EQ(iStart, 2);
  EXPECT_EQ(stop, 0);
  EXPECT_EQ(visited, (std::vector<int>{0, 1}));
  EXPECT_EQ(state, (std::array<float, 4>{0.9995f, 0.5005f, -1.0f, 0.0f}));
}

// A flat surface O + u A + v B as a double-precision evaluation record.
struct Flat {
  std::array<double, 3> o, a, b;
  std::array<double, 3> at(double u, double v) const {
    return {o[0] + u * a[0] + v * b[0], o[1] + u * a[1] + v * b[1], o[2] + u * a[2] + v * b[2]};
  }
  // Twelve of the 21 slots are given: point, normal, a and b; aggregate initialisation makes the
  // other nine zero. The normal is the plain cross product, not scaled to unit length: a = (1, 0,
  // 0.5) and b = (0, 1, 0) give (-0.5, 0, 1).
  std::array<double, 21> record(double u, double v) const {
    const auto p = at(u, v);
    const std::array<double, 3> n = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return {p[0], p[1], p[2], n[0], n[1], n[2], a[0], a[1], a[2], b[0], b[1], b[2]};
  }
};

// Three coordinate equations face four unknown increments, so one is held at zero. The candidates
// are the products of each surface's normal with the other's derivatives. For the tilted plane n2
// = (-0.025, 1, 0), so n2 . Pv1 = 1 beats 0.5, 0.1 and -0.025.
TEST_F(TraceSeam, TwoSurfaceCorrectionLandsOnTheCommonLine) {
  const Flat floor{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  struct Case {
    const char* what;
    Flat other;
    int fixed;  // 0 du1, 1 dv1, 2 du2, 3 dv2
  };
  const std::vector<Case> cases = {
      // Candidates |D2| = |D3| = 1: the lower number (du2 fixed) wins.
      {"wall x = 0.5", Flat{{0.5, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2},
      // All four candidates are -1: dv2 is held fixed.
      {"all candidates equal", Flat{{0.1, 0.2, -0.3}, {1, 0, 1}, {0, 1, 1}}, 3},
      // D4 = n2 . Pv1 dominates: du1 fixed.
      {"plane y = 0.4 tilted", Flat{{0, 0.4, 0}, {0, 0, 0.5}, {2, 0.05, 0.1}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double u1 = 0.3, v1 = 0.6, u2 = 0.45, v2 = 0.2;
    const auto r1 = floor.record(u1, v1);
    const auto r2 = c.other.record(u2, v2);
    // For the wall, e = (0.3, 0.6, 0) - (0.5, 0.45, 0.2) = (-0.2, 0.15, -0.2). With du2 = 0 the
    // solution is du1 = 0.2, dv1 = -0.15, dv2 = -0.2, and both points become (0.5, 0.45, 0).
    const double e[3] = {r1[0] - r2[0], r1[1] - r2[1], r1[2] - r2[2]};
    float d[4] = {9, 9, 9, 9};
    int fail = -1;
    SS_TRACE_CORRECT(r1.data(), r2.data(), e, &d[0], &d[1], &d[2], &d[3], &fail);
    ASSERT_EQ(fail, 0);
    EXPECT_EQ(d[c.fixed], 0.0f);
    const auto p1 = floor.at(u1 + d[0], v1 + d[1]);
    const auto p2 = c.other.at(u2 + d[2], v2 + d[3]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p1[i], p2[i], 1e-6);
  }
}

TEST_F(TraceSeam, TwoSurfaceCorrectionFailsOnParallelTangentPlanes) {
  const Flat floor{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The planes are not quite parallel: the normals are (0, 0, 1) and about (0, -1e-7, 0.5), so the
  // largest candidate is only 1e-7. Failure is therefore expected for tiny values and not just for
  // an exact zero.
  const Flat lid{{0, 0, 1}, {1, 0, 0}, {0, 0.5 + 1e-7, 1e-7}};
  const auto r1 = floor.record(0.5, 0.5);
  const auto r2 = lid.record(0.5, 0.5);
  const double e[3] = {0, 0, -1};
  float d[4] = {9, 9, 9, 9};
  int fail = 0;
  SS_TRACE_CORRECT(r1.data(), r2.data(), e, &d[0], &d[1], &d[2], &d[3], &fail);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ((std::array<float, 4>{d[0], d[1], d[2], d[3]}), (std::array<float, 4>{9, 9, 9, 9}));
}

TEST_F(TraceSeam, SurfacePlaneCorrectionMovesAlongTheSteepestApproach) {
  const Flat slope{{0, 0, 0}, {1, 0, 0.5}, {0, 1, 0}};
  const double s = std::sqrt(0.5);
  struct Case {
    const char* what;
    std::array<float, 4> plane;
  };
  for (const Case& c :
       {Case{"y = 0.3", {0, 1, 0, 0.3f}},
        Case{"x + z = 0.4", {static_cast<float>(s), 0, static_cast<float>(s), static_cast<float>(0.4 * s)}},
        Case{"slanted", {0.48f, 0.6f, 0.64f, 0.25f}}}) {
    SCOPED_TRACE(c.what);
    const double u = 0.2, v = 0.5;
    const auto rec = slope.record(u, v);
    const double n[3] = {c.plane[0], c.plane[1], c.plane[2]};
    const double off = n[0] * rec[0] + n[1] * rec[1] + n[2] * rec[2] - c.plane[3];
    // The plane normals have unit length up to rounding, so off is the signed distance. For y =
    // 0.3 the point (0.2, 0.5, 0.1) gives off = 0.2 and e = (0, 0.2, 0), which dv = -0.2 removes.
    const double e[3] = {off * n[0], off * n[1], off * n[2]};
    float du = 9, dv = 9;
    int fail = -1;
    SP_TRACE_CORRECT(c.plane.data(), rec.data(), e, &du, &dv, &fail);
    ASSERT_EQ(fail, 0);
    const auto p = slope.at(u + du, v + dv);
    EXPECT_NEAR(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], c.plane[3], 1e-6);
    // The move is parallel to the part of e in the tangent plane.
    const std::array<double, 3> m = {du * 1.0, dv * 1.0, du * 0.5};
    const double nn[3] = {-0.5 / std::sqrt(1.25), 0, 1 / std::sqrt(1.25)};
    // One equation leaves two increments open, so the direction is checked as well. Taking the
    // normal part out of e gives et, and a zero cross product with m shows that the two are
    // parallel.
    const double en = e[0] * nn[0] + e[1] * nn[1] + e[2] * nn[2];
    const std::array<double, 3> et = {e[0] - en * nn[0], e[1] - en * nn[1], e[2] - en * nn[2]};
    const std::array<double, 3> x = {m[1] * et[2] - m[2] * et[1], m[2] * et[0] - m[0] * et[2],
                                     m[0] * et[1] - m[1] * et[0]};
    EXPECT_NEAR(std::hypot(x[0], x[1], x[2]), 0.0, 1e-6);
  }
}

TEST_F(TraceSeam, SurfacePlaneCorrectionFailures) {
  const Flat floor{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const auto rec = floor.record(0.5, 0.5);
  const std::array<float, 4> wallX = {1, 0, 0, 0.2f};
  struct Case {
    const char* what;
    std::array<double, 3> e;
  };
  // These offsets are set by hand, not computed from the wall. The first two have no part in the
  // tangent plane to move along; the third allows a move along y only, which leaves x at 0.5 and
  // cannot reach 0.2.
  for (const Case& c : {Case{"on the plane", {0, 0, 0}}, Case{"offset along the normal", {0, 0, 0.3}},
                        Case{"move does not change the offset", {0, 0.3, 0}}}) {
    float du = 9, dv = 9;
    int fail = 0;
    SP_TRACE_CORRECT(wallX.data(), rec.data(), c.e.data(), &du, &dv, &fail);
    EXPECT_EQ(fail, 1) << c.what;
    EXPECT_EQ(du, 9.0f) << c.what;
  }
}

}  // namespace traceseam_test
