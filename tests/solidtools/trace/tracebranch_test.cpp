// Whole branches traced through two cylinders in a T and around the circle
// where a plane cuts a sphere, checked against the surfaces' closed forms:
// every record lies on both surfaces, a loop comes back to its start, a
// branch ends on a seam or a bound, and a start blocked by a bound gives no
// branch.
#include "solidtools/trace/tracebranch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "solidtools/trace/tracecontext.h"
#include "tests/sgm/intersect/ixocct.h"

namespace tracebranch_test {
namespace {

constexpr double kPi = 3.141592653589793238462643;
constexpr int kMode = 2, kWidth = 6, kCapacity = 4000;

class TraceBranch : public ::testing::Test {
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
};

// Largest gap between the sorted angles (radians), around the circle.
double largestGap(std::vector<double> a) {
  std::sort(a.begin(), a.end());
  double gap = a.front() + 2 * kPi - a.back();
  for (size_t i = 1; i < a.size(); ++i) gap = std::max(gap, a[i] - a[i - 1]);
  return gap;
}

TEST_F(TraceBranch, PlaneAroundASphereClosesItsLoop) {
  // The plane y = 0.8 cuts the unit sphere in the circle of radius 0.6
  // about (0, 0.8, 0), away from the sphere's seam and poles.
  const auto sphere = ixocct::sphere(1.0);
  IntersectTraceContext& c = IntersectTraceContextGet();
  c.closedU = 1;
  c.collapseKind[0] = 2, c.collapseLow[0] = c.collapseHigh[0] = 1;
  const float plane[4] = {0, 1, 0, 0.8f};
  const float starts[2] = {0.25f, static_cast<float>((std::asin(0.6) + kPi / 2) / kPi)};
  int visited[1] = {1}, nStart = 1, iStart = 1, spare = 0, dir = 1, count = 0, closed = -1;
  const int capacity = kCapacity, mode = kMode, width = kWidth;
  std::vector<float> out(kCapacity * kWidth, 0.0f);
  SP_TRACE_BRANCH(plane, sphere.blob.data(), &nStart, &iStart, starts, visited, &spare, &dir, &capacity, &mode, &width,
                  out.data(), &count, &closed);
  EXPECT_EQ(closed, 1);
  ASSERT_GT(count, 10);
  std::vector<double> angles;
  for (int k = 0; k < count; ++k) {
    const float* p = &out[static_cast<size_t>(k * kWidth)];
    EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), 1.0, 1e-4) << k;
    EXPECT_NEAR(p[1], 0.8, 1e-4) << k;
    // The unit tangent lies in the plane and along the circle.
    EXPECT_NEAR(p[4], 0.0, 1e-3);
    EXPECT_NEAR(p[0] * p[3] + p[2] * p[5], 0.0, 1e-3);
    angles.push_back(std::atan2(p[2], p[0]));
  }
  EXPECT_LT(largestGap(angles), 0.3);
}

// The main pipe (radius 1 about z, its seam on the +x side turned away)
// and the branch (radius 0.6 about x over the angles [a0, a1], from x = 0
// to 2).
struct Tee {
  ixocct::Surface main, branch;
  double a0, a1;
  // The start of the curve point at the branch's angle th (u2 given when
  // not negative).
  void start(double th, float* s, double u2 = -1.0) const {
    const double y = 0.6 * std::cos(th), z = 0.6 * std::sin(th), x = std::sqrt(1 - y * y);
    const double a = std::atan2(-y, -x);  // main angle from -x towards -y
    s[0] = static_cast<float>((a < 0 ? a + 2 * kPi : a) / (2 * kPi));
    s[1] = static_cast<float>((z + 2) / 4);
    s[2] = static_cast<float>(u2 >= 0.0 ? u2 : (th - a0) / (a1 - a0));
    s[3] = static_cast<float>(x / 2);
  }
};
Tee tee(bool branchClosed) {
  Tee t;
  t.main = ixocct::cylinder(1.0, gp_Ax3(gp_Pnt(0, 0, 0), gp::DZ(), gp_Dir(-1, 0, 0)), 0.0, 2 * kPi, -2.0, 2.0, true);
  t.a0 = branchClosed ? 0.0 : 1.0, t.a1 = branchClosed ? 2 * kPi : 5.0;
  t.branch = ixocct::cylinder(0.6, gp_Ax3(gp_Pnt(0, 0, 0), gp::DX(), gp::DY()), t.a0, t.a1, 0.0, 2.0, branchClosed);
  return t;
}

void expectOnBoth(const float* out, int count) {
  for (int k = 0; k < count; ++k) {
    const float* p = out + k * kWidth;
    EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 1e-4) << k;
    EXPECT_NEAR(std::hypot(p[1], p[2]), 0.6, 1e-4) << k;
    EXPECT_GT(p[0], 0.0f);
  }
}

TEST_F(TraceBranch, TwoCylindersBothWaysFromOneStart) {
  Tee t = tee(true);
  IntersectTraceContext& c = IntersectTraceContextGet();
  c.closedU1 = c.closedU2 = 1;
  // The start at angle 2 and the two starts on the branch's seam.
  float starts[12];
  t.start(2.0, starts), t.start(0.0, starts + 4, 0.0), t.start(0.0, starts + 8, 1.0);
  int visited[3] = {1, 0, 0}, nStart = 3, iStart = 1, spare = 0, count = 0, closed = -1;
  const int capacity = kCapacity, mode = kMode, width = kWidth;
  std::vector<float> out(kCapacity * kWidth, 0.0f);
  int dir = 1;
  SS_TRACE_BRANCH(t.main.blob.data(), t.branch.blob.data(), &nStart, &iStart, starts, visited, &spare, &dir, &capacity,
                  &mode, &width, &spare, out.data(), &count, &closed);
  EXPECT_EQ(closed, 0);  // it ends on the branch's seam
  ASSERT_GT(count, 5);
  expectOnBoth(out.data(), count);
  const int first = count;
  // The second direction starts behind the first trace's records and does
  // not record the start again.
  dir = -1;
  int second = first;
  const int room = kCapacity - first;
  SS_TRACE_BRANCH(t.main.blob.data(), t.branch.blob.data(), &nStart, &iStart, starts, visited, &spare, &dir, &room,
                  &mode, &width, &spare, &out[static_cast<size_t>(first * kWidth)], &second, &closed);
  ASSERT_GT(second, 5);
  expectOnBoth(&out[static_cast<size_t>(first * kWidth)], second);
  EXPECT_EQ(closed, 0);
  // The seam starts were reached.
  EXPECT_EQ(visited[1] + visited[2], 2);
  // No record of the second trace repeats the start (the first record).
  for (int k = first; k < first + second; ++k)
    EXPECT_GT(
        std::hypot(out[static_cast<size_t>(k * kWidth)] - out[0], out[static_cast<size_t>(k * kWidth) + 1] - out[1],
                   out[static_cast<size_t>(k * kWidth) + 2] - out[2]),
        1e-4);
  // Together the two traces go all round the branch, from its seam to its
  // seam.
  std::vector<double> angles;
  for (int k = 0; k < first + second; ++k)
    angles.push_back(std::atan2(out[static_cast<size_t>(k * kWidth) + 2], out[static_cast<size_t>(k * kWidth) + 1]));
  EXPECT_LT(largestGap(angles), 0.3);
}

TEST_F(TraceBranch, AStartOnABoundBlocksOneDirection) {
  // The branch cylinder open from angle 1 to 5, the start on its bound at
  // angle 1: one direction leaves the square at once (no branch), the other
  // traces to the far bound.
  Tee t = tee(false);
  float start[8];
  t.start(1.0, start, 0.0), t.start(5.0, start + 4, 1.0);
  const int capacity = kCapacity, mode = kMode, width = kWidth;
  std::vector<int> counts, closeds;
  for (int dir : {1, -1}) {
    int visited[2] = {1, 0}, nStart = 2, iStart = 1, spare = 0, count = 0, closed = -1;
    std::vector<float> out(kCapacity * kWidth, 0.0f);
    SS_TRACE_BRANCH(t.main.blob.data(), t.branch.blob.data(), &nStart, &iStart, start, visited, &spare, &dir, &capacity,
                    &mode, &width, &spare, out.data(), &count, &closed);
    counts.push_back(count), closeds.push_back(closed);
    expectOnBoth(out.data(), count);
    if (count > 0) {
      // It ends on the far bound, angle 5.
      const float* p = &out[static_cast<size_t>((count - 1) * kWidth)];
      EXPECT_NEAR(std::atan2(p[2], p[1]), 5.0 - 2 * kPi, 1e-3);
    }
  }
  EXPECT_EQ(std::min(counts[0], counts[1]), 0);
  EXPECT_GT(std::max(counts[0], counts[1]), 10);
  EXPECT_EQ(closeds[0], 0);
  EXPECT_EQ(closeds[1], 0);
}

}  // namespace
}  // namespace tracebranch_test
