// Plane/surface intersection chains against closed forms: a circle of a
// sphere, two circles of a torus, two generators of a cylinder; statuses.
#include "sgm/intersect/planetrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "ixfixtures.h"
#include "sgm/intersect/tracestate.h"

namespace {

using ixtest::surface;

struct Chains {
  int status = -1, chains = 0, count = 0, tangential = -1;
  std::vector<int> counts;
  std::vector<float> records;
};

Chains planeTrace(const float plane[4], const std::vector<int32_t>& s, int mode = 2, int width = 6,
                  int maxChains = 50) {
  Chains c;
  const int maxPoints = 400;
  const float tol = 0.005f;
  c.counts.assign(60, 0);
  c.records.assign(2 * maxPoints * 9, 0.0f);
  PLANE_SURFACE_TRACE(plane, s.data(), &tol, &maxPoints, &maxChains, &mode, &width, &c.chains, c.counts.data(),
                      &c.count, c.records.data(), &c.tangential, &c.status);
  return c;
}

std::vector<int32_t> wholeSphere() {
  std::vector<int32_t> s = surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {2.0});
  s[22] = 1;
  return s;
}

TEST(PlaneSurfaceTrace, ChainsAgainstClosedForms) {
  std::vector<int32_t> torus = surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {3, 1, 0, 2 * M_PI, 0, 2 * M_PI});
  torus[22] = torus[23] = 1;
  std::vector<int32_t> cylinder = surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 4, {1.0});
  cylinder[22] = 1;
  const float z1[4] = {0, 0, 1, 1}, zHalf[4] = {0, 0, 1, 0.5f}, x0[4] = {1, 0, 0, 0};
  struct Case {
    const char* name;
    const float* plane;
    std::vector<int32_t> s;
    int chains;
    bool closedChains;
    std::function<double(const float*)> off;
  };
  const Case cases[] = {
      {"sphere", z1, wholeSphere(), 1, true,
       [](const float* p) {
         return std::max(std::fabs(std::hypot(p[0], p[1]) - std::sqrt(3.0)), std::fabs(p[2] - 1.0));
       }},
      {"torus", zHalf, torus, 2, true,
       [](const float* p) {
         const double rho = std::hypot(p[0], p[1]), r = std::sqrt(0.75);
         return std::max(std::min(std::fabs(rho - 3 - r), std::fabs(rho - 3 + r)), std::fabs(p[2] - 0.5));
       }},
      {"cylinder", x0, cylinder, 2, false,
       [](const float* p) { return std::max(std::fabs(static_cast<double>(p[0])), std::fabs(std::fabs(p[1]) - 1.0)); }},
  };
  for (const Case& c : cases) {
    const Chains t = planeTrace(c.plane, c.s);
    ASSERT_EQ(t.status, 0) << c.name;
    ASSERT_EQ(t.chains, c.chains) << c.name;
    EXPECT_EQ(t.tangential, 0) << c.name;
    int first = 0;
    for (int k = 0; k < t.chains; ++k) {
      const int n = t.counts[static_cast<size_t>(k)];
      ASSERT_GE(n, 3) << c.name;
      for (int i = 0; i < n; ++i) {
        const float* r = &t.records[static_cast<size_t>(6 * (first + i))];
        EXPECT_LT(c.off(r), 1e-4) << c.name << " " << i;
        EXPECT_NEAR(std::hypot(r[3], r[4], r[5]), 1.0, 1e-5);
      }
      const float* a = &t.records[static_cast<size_t>(6 * first)];
      const float* b = &t.records[static_cast<size_t>(6 * (first + n - 1))];
      const double gap = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
      if (c.closedChains)
        EXPECT_LT(gap, 1e-4) << c.name;
      else
        EXPECT_NEAR(gap, 4.0, 1e-4) << c.name;  // a generator from end to end
      first += n;
    }
  }
}

TEST(PlaneSurfaceTrace, StatusesAndMisses) {
  const std::vector<int32_t> s = wholeSphere();
  const float z1[4] = {0, 0, 1, 1}, above[4] = {0, 0, 1, 9};
  EXPECT_EQ(planeTrace(z1, s, 2, 9).status, 1);
  EXPECT_EQ(planeTrace(z1, s, 5, 6).status, 1);
  const Chains none = planeTrace(above, s);
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.chains, 0);
  // Parameter records lie on the circle's latitude.
  const Chains uv = planeTrace(z1, s, 1, 2);
  ASSERT_EQ(uv.status, 0);
  ASSERT_EQ(uv.chains, 1);
  for (int i = 0; i < uv.count; ++i) EXPECT_NEAR(uv.records[static_cast<size_t>(2 * i + 1)], 2.0 / 3.0, 1e-5);
}

}  // namespace

namespace {

TEST(PlaneTraceAppend, RecordsRepeatsFarPointsAndAFullRoom) {
  struct Restore {
    TraceState saved = SgmTraceState();
    ~Restore() { SgmTraceState() = saved; }
  } restore;
  SgmTraceState().smallTolerance = 0.0005f;
  const int room = 2, mode = 2, width = 6;
  std::vector<float> records(6 * 3, 7.0f);
  int count = 0, full = -1;
  // Point (1, 2, 3) on the plane, normal (0, 0, 2), Su = x, Sv = y, walked
  // along u.
  const float e1[12] = {1, 2, 3, 0, 0, 2, 1, 0, 0, 0, 1, 0}, p1[3] = {1, 2, 3}, s1[4] = {0.5f, 0.5f, 1, 0};
  PLANE_TRACE_APPEND(e1, p1, s1, records.data(), &room, &mode, &width, &count, &full);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(full, 0);
  const float want1[6] = {1, 2, 3, 1, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(records[static_cast<size_t>(k)], want1[k]) << k;
  // The same point again, and a point 1 away from its projection: left out.
  PLANE_TRACE_APPEND(e1, p1, s1, records.data(), &room, &mode, &width, &count, &full);
  EXPECT_EQ(count, 1) << "a repeat";
  const float far[12] = {1, 2, 4, 0, 0, 2, 1, 0, 0, 0, 1, 0};
  PLANE_TRACE_APPEND(far, p1, s1, records.data(), &room, &mode, &width, &count, &full);
  EXPECT_EQ(count, 1) << "off the plane";
  // A second point walked along v: its record is the mid-point of the point
  // and its projection, its tangent along y.
  const float e2[12] = {2, 2, 3.0002f, 0, 0, 2, 1, 0, 0, 0, 1, 0}, p2[3] = {2, 2, 3}, s2[4] = {0.6f, 0.5f, 0, 1};
  PLANE_TRACE_APPEND(e2, p2, s2, records.data(), &room, &mode, &width, &count, &full);
  ASSERT_EQ(count, 2);
  const float want2[6] = {2, 2, 3.0001f, 0, 1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(records[static_cast<size_t>(6 + k)], want2[k], 1e-6) << k;
  // The room is used up: full, nothing written behind it.
  const float e3[12] = {3, 2, 3, 0, 0, 2, 1, 0, 0, 0, 1, 0}, p3[3] = {3, 2, 3};
  PLANE_TRACE_APPEND(e3, p3, s1, records.data(), &room, &mode, &width, &count, &full);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(records[12], 7.0f);
  // Parameter records (mode 1) hold (u, v).
  const int mode1 = 1, width1 = 4;
  int n1 = 0;
  std::vector<float> par(8, 0.0f);
  PLANE_TRACE_APPEND(e1, p1, s1, par.data(), &room, &mode1, &width1, &n1, &full);
  ASSERT_EQ(n1, 1);
  EXPECT_EQ(par[0], 0.5f);
  EXPECT_EQ(par[1], 0.5f);
}

TEST(PlaneWalk, FromItsStartToTheEdgeOfTheSquare) {
  // The plane x = 2 across the floor z = 0 over [0, 4]^2: each walk from
  // (2, 2) runs along the line to an edge of the square and stops on it.
  const std::vector<int32_t> floor = surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  const float plane[4] = {1, 0, 0, 2};
  struct Restore {
    TraceState saved = SgmTraceState();
    ~Restore() { SgmTraceState() = saved; }
  } restore;
  int prep = -1;
  PLANE_SURFACE_PREPARE(plane, floor.data(), &prep);
  ASSERT_EQ(prep, 0);
  SgmTraceState().smallTolerance = 0.0005f;
  SgmTraceState().stepLength = 0.1f;
  const float pairs[2] = {0.5f, 0.5f};
  const int count = 1, start = 1, tangential[1] = {0}, mode = 2, width = 6;
  double ends[2] = {};
  for (int direction : {1, -1}) {
    int used[1] = {1}, room = 400, written = -1, closed = -1;
    std::vector<float> records(6 * 400);
    PLANE_WALK(plane, floor.data(), &count, &start, pairs, used, tangential, &direction, &room, &mode, &width,
               records.data(), &written, &closed);
    ASSERT_GT(written, 10) << direction;
    EXPECT_EQ(room, 400 - written);
    EXPECT_EQ(closed, 0);
    for (int i = 0; i < written; ++i) EXPECT_NEAR(records[static_cast<size_t>(6 * i)], 2.0f, 1e-4) << i;
    EXPECT_NEAR(records[1], 2.0f, 1e-4) << "from the start";
    ends[direction > 0 ? 0 : 1] = records[static_cast<size_t>(6 * (written - 1) + 1)];
  }
  // The two walks end on opposite edges, y = 0 and y = 4.
  EXPECT_NEAR(std::min(ends[0], ends[1]), 0.0, 1e-4);
  EXPECT_NEAR(std::max(ends[0], ends[1]), 4.0, 1e-4);
}

TEST(PlaneTraceBranch, BothWalksTogetherStayWithinTheRoom) {
  // The plane x = 2 across the floor z = 0 over [0, 4]^2: an open line
  // through the start (2, 2), 0.1 a step both ways. With room for 10
  // records the forward walk fills it; the backward walk has what is left
  // (nothing), so no record lands behind the room.
  const std::vector<int32_t> floor = surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  const float plane[4] = {1, 0, 0, 2};
  struct Restore {
    TraceState saved = SgmTraceState();
    ~Restore() { SgmTraceState() = saved; }
  } restore;
  int prep = -1;
  PLANE_SURFACE_PREPARE(plane, floor.data(), &prep);
  ASSERT_EQ(prep, 0);
  SgmTraceState().smallTolerance = 0.0005f;
  SgmTraceState().stepLength = 0.1f;
  const float pairs[4] = {0.5f, 0.5f, 0.5f, 0.95f};
  int used[2] = {0, 0};
  const int tangential[2] = {0, 0}, count = 2, mode = 2, width = 6;
  for (int room : {10, 400}) {
    std::vector<float> records(static_cast<size_t>(6 * (room + 40)), 12345.0f);
    used[0] = used[1] = 0;
    int written = -1;
    PLANE_TRACE_BRANCH(plane, floor.data(), &count, pairs, used, tangential, &room, &mode, &width, records.data(),
                       &written);
    EXPECT_LE(written, room) << room;
    EXPECT_GT(written, 5) << room;
    for (size_t i = static_cast<size_t>(6 * room); i < records.size(); ++i)
      ASSERT_EQ(records[i], 12345.0f) << "word " << i << " behind a room of " << room;
    for (int i = 0; i < written; ++i) EXPECT_NEAR(records[static_cast<size_t>(6 * i)], 2.0f, 1e-4) << i;
  }
}

TEST(PlaneTraceBranch, OneBranchFromTheNextStartAndTheTangentialSegment) {
  // The plane z = 1 against the sphere of radius 2: start points (u, 2/3)
  // on the circle of latitude 30 degrees; one branch from the first start
  // walks the whole circle and uses every start it passes.
  const std::vector<int32_t> s = wholeSphere();
  const float plane[4] = {0, 0, 1, 1};
  struct Restore {
    TraceState saved = SgmTraceState();
    ~Restore() { SgmTraceState() = saved; }
  } restore;
  int prep = -1;
  PLANE_SURFACE_PREPARE(plane, s.data(), &prep);
  ASSERT_EQ(prep, 0);
  SgmTraceState().smallTolerance = 0.0005f;
  SgmTraceState().stepLength = 0.1f;
  const float v = static_cast<float>(2.0 / 3.0);
  const float pairs[8] = {0.1f, v, 0.35f, v, 0.6f, v, 0.85f, v};
  int used[4] = {0, 0, 0, 0};
  const int tangential[4] = {1, 0, 0, 0}, count = 4, mode = 2, width = 6, room = 400;
  std::vector<float> records(6 * 400);
  int written = -1;
  // Branches until no start is left: each from an unused start that is not
  // tangential, every point on the circle; the tangential start is never
  // walked from, so a walk that does not pass it leaves it unused.
  int calls = 0;
  for (;;) {
    const int before = used[1] + used[2] + used[3];
    PLANE_TRACE_BRANCH(plane, s.data(), &count, pairs, used, tangential, &room, &mode, &width, records.data(),
                       &written);
    if (written == 0) break;
    ++calls;
    EXPECT_GT(used[1] + used[2] + used[3], before) << "the branch marks its start used";
    ASSERT_GT(written, 5);
    for (int i = 0; i < written; ++i) {
      const float* p = records.data() + 6 * i;
      EXPECT_NEAR(std::hypot(p[0], p[1]), std::sqrt(3.0), 0.005) << i;
      EXPECT_NEAR(p[2], 1.0, 0.005) << i;
    }
    ASSERT_LE(calls, 3);
  }
  EXPECT_GE(calls, 1);
  EXPECT_EQ(used[1] + used[2] + used[3], 3) << "no start left";

  // Tangential starts along a short stretch of v = 2/3: the segment
  // between the extreme u values, both marked used; a spread of more than
  // 0.1 both ways builds nothing.
  const float near[6] = {0.3f, v, 0.2f, v, 0.25f, v};
  int nearUsed[3] = {0, 0, 0};
  const int three = 3;
  PLANE_TRACE_TANGENTIAL_BRANCH(plane, s.data(), &three, near, nearUsed, &room, &mode, &width, records.data(),
                                &written);
  ASSERT_GE(written, 2);
  EXPECT_EQ(nearUsed[0], 1);
  EXPECT_EQ(nearUsed[1], 1);
  EXPECT_EQ(nearUsed[2], 0);
  const double a0 = std::atan2(records[1], records[0]),
               a1 = std::atan2(records[6 * (written - 1) + 1], records[6 * (written - 1)]);
  EXPECT_NEAR(a0, 0.2 * 2 * M_PI, 1e-4);
  EXPECT_NEAR(a1, 0.3 * 2 * M_PI, 1e-4);
  const float spread[4] = {0.1f, 0.2f, 0.4f, 0.6f};
  int spreadUsed[2] = {0, 0};
  const int two = 2;
  PLANE_TRACE_TANGENTIAL_BRANCH(plane, s.data(), &two, spread, spreadUsed, &room, &mode, &width, records.data(),
                                &written);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(spreadUsed[0] + spreadUsed[1], 0);
}

}  // namespace

namespace {

TEST(PlaneSurfaceTrace, ClosedBranchGoesRoundBeforeItCloses) {
  // The circle of z = 1 on the sphere of radius 2, traced from a start on
  // the sphere's seam: the walk reaches its start's seam twin after a few
  // steps and must not close there; the chain goes round the whole circle.
  const float plane[4] = {0, 0, 1, 1};
  const Chains c = planeTrace(plane, wholeSphere());
  ASSERT_EQ(c.status, 0);
  ASSERT_EQ(c.chains, 1);
  const int n = c.counts[0];
  ASSERT_GT(n, 20);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(std::atan2(c.records[6 * i + 1], c.records[6 * i]));
  std::sort(angles.begin(), angles.end());
  double gap = angles.front() + 2 * M_PI - angles.back();
  for (size_t i = 1; i < angles.size(); ++i) gap = std::max(gap, angles[i] - angles[i - 1]);
  EXPECT_LT(gap, 0.3) << "largest angle between neighbours";
}

}  // namespace
