// Recording traced points: the records of every output mode on two planes
// meeting in a line and a plane cut by a plane, and the drop, repeat and
// overflow rules of both families.
#include "solidtools/trace/tracecontext.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tracecontext_test {

using Record = std::array<float, TRACE_EVAL_RECORD>;

// Plane z = 0 as (u, v) -> (u, v, 0) with a normal of length 2.
Record floorAt(float u, float v) { return {u, v, 0, 0, 0, 2, 1, 0, 0, 0, 1, 0}; }
// Plane x = 0.5 as (u, v) -> (0.5, u, v); normal (1, 0, 0) with length 3.
Record wallAt(float u, float v) { return {0.5f, u, v, 3, 0, 0, 0, 1, 0, 0, 0, 1}; }

class TraceRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = IntersectTraceContextGet();
    IntersectTraceContextGet().pointTol = 1e-4f;
  }
  void TearDown() override { IntersectTraceContextGet() = saved_; }
  IntersectTraceContext saved_;
};

// The point (0.5, s, 0) of the line where floor and wall meet, marching +y.
struct SsPoint {
  Record r1, r2;
  std::array<float, 8> state;
};
SsPoint onLine(float s) { return {floorAt(0.5f, s), wallAt(s, 0.0f), {0.5f, s, 0.0f, 1.0f, s, 0.0f, 1.0f, 0.0f}}; }

TEST_F(TraceRecord, TwoSurfaceRecordsOfEveryMode) {
  struct Case {
    int mode;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {1, {0.5f, 0.25f, 0.25f, 0.0f}},
      {2, {0.5f, 0.25f, 0.0f, 0.0f, 1.0f, 0.0f}},
      {3, {0.5f, 0.25f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const int width = SsTraceRecordWidth(c.mode);
    ASSERT_EQ(width, static_cast<int>(c.expected.size()));
    std::vector<float> out(3 * width, -7.0f);
    const int capacity = 3;
    int count = 0, full = 0;
    const SsPoint p = onLine(0.25f);
    SS_TRACE_RECORD_POINT(p.r1.data(), p.r2.data(), p.state.data(), out.data(), &capacity, &c.mode, &width, &count,
                          &full);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(full, 0);
    for (int i = 0; i < width; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-7) << i;
    EXPECT_EQ(out[width], -7.0f);
    // The next point along the line goes behind it.
    const SsPoint q = onLine(0.5f);
    SS_TRACE_RECORD_POINT(q.r1.data(), q.r2.data(), q.state.data(), out.data(), &capacity, &c.mode, &width, &count,
                          &full);
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(out[width + 1], 0.5f, 1e-7);
    // The same point again is not written.
    SS_TRACE_RECORD_POINT(q.r1.data(), q.r2.data(), q.state.data(), out.data(), &capacity, &c.mode, &width, &count,
                          &full);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[2 * width], -7.0f);
  }
}

TEST_F(TraceRecord, TwoSurfaceDropsPointsOffTheOtherSurface) {
  // 10 x pointTol = 1e-3: a gap of 9e-4 is kept, 1.1e-3 dropped, even as the
  // trace's first point.
  const int mode = 2, width = 6, capacity = 4;
  for (const auto& [gap, kept] : std::vector<std::pair<float, int>>{{9e-4f, 1}, {1.1e-3f, 0}}) {
    std::vector<float> out(capacity * width, 0.0f);
    int count = 0, full = 0;
    SsPoint p = onLine(0.25f);
    p.r2[2] += gap;
    SS_TRACE_RECORD_POINT(p.r1.data(), p.r2.data(), p.state.data(), out.data(), &capacity, &mode, &width, &count,
                          &full);
    EXPECT_EQ(count, kept) << gap;
    if (kept) {
      EXPECT_NEAR(out[2], gap / 2, 1e-7);
    }
  }
}

TEST_F(TraceRecord, OverflowSetsFullAndTheCountsOfBothFamilies) {
  struct Case {
    int capacity, countIn, ssCount, spCount;
  };
  for (const Case c : {Case{0, 0, 0, 0}, Case{2, 2, 2, 2}, Case{1, 3, 1, 3}}) {
    std::vector<float> out(6 * 4, 0.0f);
    const int mode = 2, width = 6;
    int count = c.countIn, full = 0;
    const SsPoint p = onLine(0.9f);
    SS_TRACE_RECORD_POINT(p.r1.data(), p.r2.data(), p.state.data(), out.data(), &c.capacity, &mode, &width, &count,
                          &full);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(count, c.ssCount);
    count = c.countIn;
    full = 0;
    const std::array<float, 6> foot = {0.5f, 0.9f, 0.0f, 1, 0, 0};
    SP_TRACE_RECORD_POINT(p.r1.data(), foot.data(), p.state.data(), out.data(), &c.capacity, &mode, &width, &count,
                          &full);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(count, c.spCount);
  }
}

TEST_F(TraceRecord, ShortTangentRepeatsThePreviousOrPointsAlongX) {
  for (int family = 0; family < 2; ++family) {
    SCOPED_TRACE(family);
    const int mode = 2, width = 6, capacity = 3;
    std::vector<float> out(capacity * width, 0.0f);
    int count = 0, full = 0;
    // Rates too small for a tangent (length 5e-7 <= 1e-6).
    SsPoint p = onLine(0.1f);
    p.state = {0.5f, 0.1f, 0.0f, 5e-7f, 0.1f, 0.0f, 5e-7f, 0.0f};
    const std::array<float, 6> foot = {0.5f, 0.1f, 0.0f, 1, 0, 0};
    const std::array<float, 4> spState = {0.5f, 0.1f, 0.0f, 5e-7f};
    auto record = [&](const SsPoint& q, const std::array<float, 4>& sp) {
      std::array<float, 6> f = foot;
      f[1] = q.r1[1];
      if (family == 0) {
        SS_TRACE_RECORD_POINT(q.r1.data(), q.r2.data(), q.state.data(), out.data(), &capacity, &mode, &width, &count,
                              &full);
      } else {
        SP_TRACE_RECORD_POINT(q.r1.data(), f.data(), sp.data(), out.data(), &capacity, &mode, &width, &count, &full);
      }
    };
    record(p, spState);
    ASSERT_EQ(count, 1);
    EXPECT_EQ((std::array<float, 3>{out[3], out[4], out[5]}), (std::array<float, 3>{1, 0, 0}));
    // A real tangent along y (a slanted rate pair) is normalised ...
    SsPoint q = onLine(0.2f);
    q.state[SS_DU1] = 3.0f;
    q.state[SS_DV1] = 4.0f;
    q.state[SS_DU2] = 4.0f;
    q.state[SS_DV2] = 3.0f;
    // two-surface: 0.5 ((3,4,0) + (0,4,3)) -> (3,8,3)/sqrt(82); plane: (3,4,0)/5
    record(q, {0.5f, 0.2f, 3.0f, 4.0f});
    ASSERT_EQ(count, 2);
    const std::array<double, 3> t = family == 0 ? std::array<double, 3>{3 / 9.0553851, 8 / 9.0553851, 3 / 9.0553851}
                                                : std::array<double, 3>{0.6, 0.8, 0.0};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[width + 3 + i], t[i], 1e-6);
    // ... and a later short one repeats it.
    SsPoint r = onLine(0.3f);
    r.state = {0.5f, 0.3f, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f};
    record(r, {0.5f, 0.3f, 0.0f, 0.0f});
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(out[2 * width + 3 + i], out[width + 3 + i]);
  }
}

TEST_F(TraceRecord, SurfacePlaneRecordsOfEveryMode) {
  // The floor cut by the plane y = 0.25 ((0, 1, 0), d = 0.25), marching +x.
  // The surface point lies 4e-4 above the plane's foot to show the midpoint.
  const Record rec = floorAt(0.3f, 0.2504f);
  const std::array<float, 6> foot = {0.3f, 0.25f, 0.0f, 0, 1, 0};
  const std::array<float, 4> state = {0.3f, 0.2504f, 2.0f, 0.0f};
  struct Case {
    int mode;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {1, {0.3f, 0.2504f}},
      {2, {0.3f, 0.2502f, 0.0f, 1.0f, 0.0f, 0.0f}},
      {3, {0.3f, 0.2502f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
      {4, {0.3f, 0.2504f, 0.0f, 2.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const int width = SpTraceRecordWidth(c.mode);
    ASSERT_EQ(width, static_cast<int>(c.expected.size()));
    std::vector<float> out(2 * width, -7.0f);
    const int capacity = 2;
    int count = 0, full = 0;
    SP_TRACE_RECORD_POINT(rec.data(), foot.data(), state.data(), out.data(), &capacity, &c.mode, &width, &count, &full);
    ASSERT_EQ(count, 1);
    for (int i = 0; i < width; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-7) << i;
    // A point on the plane, recorded twice, is written once.
    const Record onPlane = floorAt(0.4f, 0.25f);
    const std::array<float, 6> onFoot = {0.4f, 0.25f, 0.0f, 0, 1, 0};
    const std::array<float, 4> onState = {0.4f, 0.25f, 2.0f, 0.0f};
    for (int k = 0; k < 2; ++k) {
      SP_TRACE_RECORD_POINT(onPlane.data(), onFoot.data(), onState.data(), out.data(), &capacity, &c.mode, &width,
                            &count, &full);
    }
    EXPECT_EQ(count, 2) << "a repeated point is dropped";
    EXPECT_EQ(full, 0);
  }
}

TEST_F(TraceRecord, SurfacePlaneKeepsItsFirstTwoPointsOffThePlane) {
  const int mode = 1, width = 2, capacity = 5;
  std::vector<float> out(capacity * width, 0.0f);
  int count = 0, full = 0;
  for (int i = 0; i < 3; ++i) {
    const float u = 0.1f * (i + 1);
    const Record rec = floorAt(u, 0.5f);
    const std::array<float, 6> foot = {u, 0.25f, 0.0f, 0, 1, 0};  // 0.25 away
    const std::array<float, 4> state = {u, 0.5f, 1.0f, 0.0f};
    SP_TRACE_RECORD_POINT(rec.data(), foot.data(), state.data(), out.data(), &capacity, &mode, &width, &count, &full);
  }
  EXPECT_EQ(count, 2);
  EXPECT_FLOAT_EQ(out[2], 0.2f);
  EXPECT_EQ(full, 0);
}

TEST(TraceRecordWidth, UnknownModesHaveNoWidth) {
  EXPECT_EQ(SsTraceRecordWidth(4), 0);
  EXPECT_EQ(SpTraceRecordWidth(0), 0);
  EXPECT_EQ(SpTraceRecordWidth(5), 0);
}

}  // namespace tracecontext_test
