// Region loops on the parameter square: straight segments, runs along the
// sides in both senses (a table of walks worked by hand), and regions built
// as four-sided or trimmed surfaces of a plane, checked by evaluation.
#include "solidtools/trace/tracesplitloops.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "geom/eval/geosurface.h"
#include "tests/sgm/intersect/ixocct.h"

namespace tracesplitloops_test {
namespace {

using Pt = std::array<float, 2>;

TEST(TraceSplitLoops, LineSegmentAndItsBox) {
  float box[4] = {0.5f, 0.5f, 0.5f, 0.5f}, seg[12];
  const float ua = 0.7f, va = 0.2f, ub = 0.1f, vb = 0.9f;
  UV_LINE_SEGMENT(&ua, &va, &ub, &vb, box, seg);
  // The layout is start, end and twice the difference for u, the same for v, then the low and high
  // of u and of v. With u from 0.7 to 0.1 the difference is -0.6, while the range stays ordered as
  // 0.1, 0.7.
  const float want[12] = {0.7f, 0.1f, -0.6f, -0.6f, 0.2f, 0.9f, 0.7f, 0.7f, 0.1f, 0.7f, 0.2f, 0.9f};
  for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(seg[k], want[k]) << k;
  EXPECT_FLOAT_EQ(box[0], 0.1f);
  EXPECT_FLOAT_EQ(box[1], 0.7f);
  EXPECT_FLOAT_EQ(box[2], 0.2f);
  EXPECT_FLOAT_EQ(box[3], 0.9f);
}

TEST(TraceSplitLoops, WalksAlongTheSides) {
  struct Case {
    bool cw;
    int from;
    Pt a;
    int to;
    Pt b;
    std::vector<Pt> points;  // the walk's vertices, start to end
  };
  // Side 1 is u = 0, side 2 is v = 1, side 3 is u = 1 and side 4 is v = 0. Clockwise runs 1, 2, 3,
  // 4, so v grows on side 1, and a target at 0.3 behind a start at 0.5 gives no walk instead of a
  // full circuit. A start on the corner (0, 1) adds no zero-length leg. Side numbers 0 and 5 give
  // no walk either.
  const std::vector<Case> cases = {
      {true, 1, {0, 0.2f}, 2, {0.7f, 1}, {{0, 0.2f}, {0, 1}, {0.7f, 1}}},
      {true, 1, {0, 0.2f}, 1, {0, 0.20005f}, {}},                    // within 0.0001 ahead
      {true, 1, {0, 0.5f}, 1, {0, 0.3f}, {}},                        // behind the start
      {true, 1, {0, 1}, 3, {1, 0.5f}, {{0, 1}, {1, 1}, {1, 0.5f}}},  // from a corner
      {true, 3, {1, 0.5f}, 2, {0.3f, 1}, {{1, 0.5f}, {1, 0}, {0, 0}, {0, 1}, {0.3f, 1}}},
      {false, 4, {0.5f, 0}, 1, {0, 0.5f}, {{0.5f, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5f}}},
      {false, 2, {0.6f, 1}, 2, {0.2f, 1}, {{0.6f, 1}, {0.2f, 1}}},
      {true, 0, {0, 0.5f}, 2, {0.5f, 1}, {}},
      {false, 3, {1, 0.5f}, 5, {0.5f, 1}, {}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Room for four segments fits the longest walks in the table: clockwise from (1, 0.5) to (0.3,
    // 1) passes three corners, which makes four legs.
    float box[4] = {2, -1, 2, -1}, segs[12 * 4];
    int count = -1;
    (c.cw ? UV_BOUNDARY_WALK_CW : UV_BOUNDARY_WALK_CCW)(&c.from, &c.a[0], &c.a[1], &c.to, &c.b[0], &c.b[1], box, &count,
                                                        segs);
    const int want = c.points.empty() ? 0 : static_cast<int>(c.points.size()) - 1;
    // The count has to match before the loop reads segs, which holds nothing defined beyond what
    // the call wrote.
    ASSERT_EQ(count, want) << "case " << i;
    for (int k = 0; k < count; ++k) {
      const float* s = segs + 12 * k;
      EXPECT_FLOAT_EQ(s[0], c.points[static_cast<size_t>(k)][0]) << i << " " << k;
      EXPECT_FLOAT_EQ(s[4], c.points[static_cast<size_t>(k)][1]) << i << " " << k;
      EXPECT_FLOAT_EQ(s[1], c.points[static_cast<size_t>(k) + 1][0]) << i << " " << k;
      EXPECT_FLOAT_EQ(s[5], c.points[static_cast<size_t>(k) + 1][1]) << i << " " << k;
      EXPECT_FLOAT_EQ(s[2], s[1] - s[0]);
      EXPECT_FLOAT_EQ(s[6], s[5] - s[4]);
    }
  }
}

// A closed polygon of straight pieces, one segment each.
void polygon(const std::vector<Pt>& pts, std::vector<float>& segs, float* box) {
  for (size_t k = 0; k < pts.size(); ++k) {
    const Pt& a = pts[k];
    // The modulo joins the last vertex to the first, so n vertices give n segments.
    const Pt& b = pts[(k + 1) % pts.size()];
    float s[12];
    UV_LINE_SEGMENT(&a[0], &a[1], &b[0], &b[1], box, s);
    segs.insert(segs.end(), s, s + 12);
  }
}

TEST(TraceSplitLoops, RegionsOfAPlane) {
  // The plane z = 0 over [0, 4]^2.
  const auto plane = ixocct::plane(0.0, 0.0, 4.0, 0.0, 4.0);
  std::vector<int32_t> result(100000, 0);
  int id = 0, args[4] = {0, 0, 0, 0}, status = -1;
  const int noStore = 0;
  // A rectangle of four pieces: an untrimmed surface over [1, 3] x [0.5, 2].
  {
    std::vector<float> segs;
    float box[4] = {2, -1, 2, -1};
    // On a plane four units wide, u from 0.25 to 0.75 is x from 1 to 3, and v from 0.125 to 0.5 is
    // y from 0.5 to 2. The untrimmed result has its own parameters from 0 to 1 over that
    // rectangle, so its middle is (2, 1.25).
    polygon({{0.25f, 0.125f}, {0.75f, 0.125f}, {0.75f, 0.5f}, {0.25f, 0.5f}}, segs, box);
    const int loops = 1, groups[1] = {4}, nsegs[1] = {4}, pieces[4] = {1, 1, 1, 1};
    SPLIT_REGION_STORE(&id, args, &loops, groups, nsegs, pieces, segs.data(), plane.blob.data(), box, &noStore,
                       result.data(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(result[0], SGM_SURFACE_FORM_TRIMMED);
    for (const auto& [u, v, x, y] :
         std::vector<std::array<double, 4>>{{0, 0, 1, 0.5}, {1, 1, 3, 2}, {0.5, 0.5, 2, 1.25}}) {
      double r[21];
      int st = -1;
      SrfevlDbl(result.data(), u, v, 0, r, &st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(r[0], x, 1e-5);
      EXPECT_NEAR(r[1], y, 1e-5);
      EXPECT_NEAR(r[2], 0.0, 1e-6);
    }
  }
  // A triangle (three pieces) and a rectangle with a hole: trimmed.
  struct Region {
    std::vector<std::vector<Pt>> loops;
  };
  // The hole runs clockwise and the outer loops counterclockwise. The outer rectangle has four
  // pieces like the one above, but the second loop makes the region a trimmed surface.
  for (const Region& reg : {Region{{{{0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.8f}}}},
                            Region{{{{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}},
                                    {{0.4f, 0.4f}, {0.4f, 0.6f}, {0.6f, 0.6f}, {0.6f, 0.4f}}}}}) {
    std::vector<float> segs;
    float box[4] = {2, -1, 2, -1};
    std::vector<int> groups, nsegs, pieces;
    for (const auto& l : reg.loops) {
      // The same box is handed to every loop of the region, so it covers them together.
      polygon(l, segs, box);
      groups.push_back(static_cast<int>(l.size()));
      nsegs.push_back(static_cast<int>(l.size()));
      pieces.insert(pieces.end(), l.size(), 1);
    }
    const int loops = static_cast<int>(reg.loops.size());
    SPLIT_REGION_STORE(&id, args, &loops, groups.data(), nsegs.data(), pieces.data(), segs.data(), plane.blob.data(),
                       box, &noStore, result.data(), &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(result[0], SGM_SURFACE_FORM_TRIMMED);
    // result[5] is a 1-based word position, hence the - 1. The first word there is the loop count,
    // and the seventh matches the piece count of the outer loop: 3 for the triangle, 4 for the
    // holed rectangle.
    const int32_t* d = result.data() + result[5] - 1;
    EXPECT_EQ(d[0], loops);
    EXPECT_EQ(d[6], static_cast<int>(reg.loops[0].size()));
  }
}

}  // namespace
}  // namespace tracesplitloops_test
