// Parameter-space segment chains: seam splits, jumps, shifts, alignment,
// reversal, boxes and cuts, checked against straight segments worked by hand.
#include "geom/math/uvchain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/math/hermite.h"

namespace h53_uvchain_test {

// Straight segment from (u0, v0) to (u1, v1) with its box.
void line(std::vector<float>& chain, float u0, float v0, float u1, float v1) {
  // A record is twelve floats: start, end, start tangent and end tangent in u, the same four in v,
  // then the box as u min, u max, v min, v max. Tangents equal to the difference of the ends make
  // the Hermite curve a straight line run at even speed.
  const float r[12] = {u0,
                       u1,
                       u1 - u0,
                       u1 - u0,
                       v0,
                       v1,
                       v1 - v0,
                       v1 - v0,
                       std::min(u0, u1),
                       std::max(u0, u1),
                       std::min(v0, v1),
                       std::max(v0, v1)};
  chain.insert(chain.end(), r, r + 12);
}

// The expected split is 1 when the chain breaks into more than one run, and lengths holds the
// number of segments in each run, in chain order.
struct SplitCase {
  const char* what;
  int closedU, closedV;
  std::vector<float> pts;  // u0 v0 u1 v1 per segment
  int runs, split;
  std::vector<int> lengths;
};

TEST(UvChainSplitAtJumps, RunsEndAtSeamJumps) {
  // Only joints in a closed direction can break the chain, which is why the first two cases share
  // their points but not their result. In the half-span case the gap is 0.75 - 0.5 = 0.25, half of
  // each segment's 0.5 in u, and does not yet count. With two jumps the breaks are 1.0 to 0.0 and
  // 0.2 to 0.9, giving runs of 1, 2 and 1.
  const SplitCase cases[] = {
      {"seam in u", 1, 0, {0.8f, 0.2f, 0.9f, 0.3f, 0.9f, 0.3f, 1.0f, 0.4f, 0.0f, 0.4f, 0.1f, 0.5f}, 2, 1, {2, 1}},
      {"open surface", 0, 0, {0.8f, 0.2f, 0.9f, 0.3f, 0.9f, 0.3f, 1.0f, 0.4f, 0.0f, 0.4f, 0.1f, 0.5f}, 1, 0, {3}},
      {"seam in v", 0, 1, {0.1f, 0.9f, 0.2f, 1.0f, 0.2f, 0.0f, 0.3f, 0.1f, 0.3f, 0.1f, 0.4f, 0.2f}, 2, 1, {1, 2}},
      {"gap of exactly half the span", 1, 0, {0.0f, 0.0f, 0.5f, 0.0f, 0.75f, 0.0f, 1.25f, 0.0f}, 1, 0, {2}},
      {"one segment", 1, 1, {0.0f, 0.0f, 0.5f, 0.5f}, 1, 0, {1}},
      {"two jumps", 1, 0, {0.9f, 0, 1.0f, 0, 0.0f, 0, 0.1f, 0, 0.1f, 0, 0.2f, 0, 0.9f, 0, 1.0f, 0}, 3, 1, {1, 2, 1}},
  };
  for (const SplitCase& c : cases) {
    std::vector<float> chain;
    for (size_t i = 0; i < c.pts.size(); i += 4) line(chain, c.pts[i], c.pts[i + 1], c.pts[i + 2], c.pts[i + 3]);
    const int n = static_cast<int>(c.pts.size() / 4);
    // The -1 values cannot be results, so an output that is not written fails the comparison.
    int runs = -1, split = -1, lengths[UV_CHAIN_MAX_RUNS] = {};
    UV_CHAIN_SPLIT_AT_JUMPS(&c.closedU, &c.closedV, &n, chain.data(), &runs, lengths, &split);
    EXPECT_EQ(runs, c.runs) << c.what;
    EXPECT_EQ(split, c.split) << c.what;
    for (int i = 0; i < c.runs; ++i) EXPECT_EQ(lengths[i], c.lengths[i]) << c.what;
  }
}

TEST(UvChainSplitAtJumps, MoreThanAHundredJumpsGiveNoRuns) {
  std::vector<float> chain;
  // Segments alternate between 0.9 to 1.0 and 0.0 to 0.1, so each joint jumps by 1.0 or 0.8 and
  // every segment is a run of its own.
  for (int k = 0; k < 102; ++k) line(chain, k % 2 ? 0.0f : 0.9f, 0.5f, k % 2 ? 0.1f : 1.0f, 0.5f);
  const int n = 102, closed = 1, open = 0;
  int runs = -1, split = -1, lengths[UV_CHAIN_MAX_RUNS] = {};
  UV_CHAIN_SPLIT_AT_JUMPS(&closed, &open, &n, chain.data(), &runs, lengths, &split);
  // The 102 runs are more than can be listed: the count comes back as 0 while split still reports
  // the jumps. Callers must therefore look at both. The first 101 segments of the same chain just
  // fit.
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(split, 1);
  const int n101 = 101;
  UV_CHAIN_SPLIT_AT_JUMPS(&closed, &open, &n101, chain.data(), &runs, lengths, &split);
  EXPECT_EQ(runs, 101);
  EXPECT_EQ(lengths[100], 1);
}

TEST(UvChainFindBigJump, GapWiderThanThreeQuarters) {
  struct Case {
    // Expected segment numbers count from 1, and all three outputs are 0 when nothing is found. A
    // gap of exactly 0.75 is not wide enough.
    float gapStartU;
    int first, second, found;
  } cases[] = {{0.85f, 1, 2, 1}, {0.75f, 0, 0, 0}, {0.2f, 0, 0, 0}};
  for (const Case& c : cases) {
    std::vector<float> chain;
    line(chain, 0.0f, 0.5f, 0.0f, 0.5f);  // ends at u = 0
    line(chain, c.gapStartU, 0.5f, 1.0f, 0.5f);
    // The chain ends at u = 1 and starts at u = 0, yet the cases without a find show that this
    // closing gap is not examined.
    line(chain, 1.0f, 0.5f, 1.0f, 0.6f);
    const int n = 3;
    int first = -1, second = -1, found = -1;
    UV_CHAIN_FIND_BIG_JUMP(&n, chain.data(), &first, &second, &found);
    EXPECT_EQ(found, c.found) << c.gapStartU;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

TEST(UvSegmentsShiftIntoUnit, ShiftsOneDirectionChosenByClosedU) {
  std::vector<float> chain;
  line(chain, -0.2f, -0.3f, 0.1f, 0.2f);
  const int n = 1, one = 1, zero = 0;
  float box[4] = {-0.2f, 0.1f, -0.3f, 0.2f};
  // Both directions are closed and both start below 0, but only u moves, by one period. Records
  // and overall box move together, so the later call sees a consistent state.
  UV_SEGMENTS_SHIFT_INTO_UNIT(&n, chain.data(), box, &one, &one);
  EXPECT_FLOAT_EQ(chain[0], 0.8f);
  EXPECT_FLOAT_EQ(chain[1], 1.1f);
  EXPECT_FLOAT_EQ(chain[8], 0.8f);
  EXPECT_FLOAT_EQ(box[0], 0.8f);
  EXPECT_FLOAT_EQ(box[1], 1.1f);
  EXPECT_FLOAT_EQ(chain[4], -0.3f);  // v untouched
  // With u no longer marked closed the same data moves in v instead, from -0.3 to 0.7.
  UV_SEGMENTS_SHIFT_INTO_UNIT(&n, chain.data(), box, &zero, &one);
  EXPECT_FLOAT_EQ(chain[4], 0.7f);
  EXPECT_FLOAT_EQ(box[2], 0.7f);
  // Exactly -0.0001 does nothing.
  std::vector<float> edge;
  line(edge, -0.0001f, 0.0f, 0.5f, 0.0f);
  float ebox[4] = {-0.0001f, 0.5f, 0.0f, 0.0f};
  // The box minimum has to lie below -0.0001 for a shift; the exact comparisons afterwards show
  // that nothing was added and taken off again.
  UV_SEGMENTS_SHIFT_INTO_UNIT(&n, edge.data(), ebox, &one, &zero);
  EXPECT_EQ(edge[0], -0.0001f);
  EXPECT_EQ(ebox[0], -0.0001f);
}

TEST(UvChainAlign, ShiftsReversesOrLeavesTheChain) {
  std::vector<float> prev;
  line(prev, 0.2f, 0.0f, 0.5f, 0.25f);  // ends at (0.5, 0.25)
  const int one = 1, zero = 0, n = 2;
  // Shifted across the seam: starts at u = 1.5.
  std::vector<float> chain;
  line(chain, 1.5f, 0.25f, 1.75f, 0.5f);
  line(chain, 1.75f, 0.5f, 1.875f, 0.75f);
  // The start is one whole period past the previous end, 1.5 against 0.5, so 1 is taken off every
  // u value, the box words included: 1.875 becomes 0.875.
  UV_CHAIN_ALIGN(&one, &zero, &n, chain.data(), prev.data());
  EXPECT_FLOAT_EQ(chain[0], 0.5f);
  EXPECT_FLOAT_EQ(chain[12 + 1], 0.875f);
  EXPECT_FLOAT_EQ(chain[12 + 9], 0.875f);
  // Running backwards: its end meets the previous end.
  std::vector<float> back;
  line(back, 0.875f, 0.75f, 0.75f, 0.5f);
  line(back, 0.75f, 0.5f, 0.5f, 0.25f);
  // Here the end (0.5, 0.25) meets the previous end, so the chain is turned round and its old
  // start becomes the end of the second record.
  UV_CHAIN_ALIGN(&one, &zero, &n, back.data(), prev.data());
  EXPECT_FLOAT_EQ(back[0], 0.5f);
  EXPECT_FLOAT_EQ(back[4], 0.25f);
  EXPECT_FLOAT_EQ(back[12 + 1], 0.875f);
  // Start already meets: untouched even though the end meets as well.
  std::vector<float> loop;
  line(loop, 0.5f, 0.25f, 0.75f, 0.9f);
  line(loop, 0.75f, 0.9f, 0.5f, 0.25f);
  const std::vector<float> before = loop;
  // The start is tested before the end. Otherwise this closed loop, which meets at both, would be
  // turned round for no reason.
  UV_CHAIN_ALIGN(&one, &zero, &n, loop.data(), prev.data());
  EXPECT_EQ(loop, before);
  // Neither direction closed: untouched.
  std::vector<float> open = chain;
  open[0] = 3.0f;
  const std::vector<float> openBefore = open;
  UV_CHAIN_ALIGN(&zero, &zero, &n, open.data(), prev.data());
  EXPECT_EQ(open, openBefore);
}

TEST(UvChainReverse, RunsTheChainBackwardsAndTwiceRestoresIt) {
  std::vector<float> chain = {0.1f, 0.4f, 0.5f, 0.1f, 0.2f, 0.3f, 0.0f, 0.3f, 0.1f, 0.4f, 0.2f, 0.3f,
                              0.4f, 0.6f, 0.1f, 0.4f, 0.3f, 0.7f, 0.3f, 0.2f, 0.4f, 0.6f, 0.3f, 0.7f};
  const std::vector<float> original = chain;
  const int n = 2;
  int status = -1;
  UV_CHAIN_REVERSE(&n, chain.data(), &status);
  EXPECT_EQ(status, 0);
  // New segment 1 is old segment 2 run backwards.
  for (double t : {0.0, 0.3, 1.0}) {
    // Comparing at t and 1 - t checks the tangents as well as the ends: running backwards swaps
    // them and changes their signs.
    EXPECT_NEAR(HermiteValue(chain.data(), t), HermiteValue(original.data() + 12, 1 - t), 1e-6);
    EXPECT_NEAR(HermiteValue(chain.data() + 4, t), HermiteValue(original.data() + 16, 1 - t), 1e-6);
  }
  // A box does not depend on the direction of travel, so it moves with its record unchanged.
  for (int i = 8; i < 12; ++i) EXPECT_EQ(chain[i], original[12 + i]);
  UV_CHAIN_REVERSE(&n, chain.data(), &status);
  // Swaps and sign changes lose no precision, so an exact comparison is right here.
  EXPECT_EQ(chain, original);
}

TEST(SegmentTableScan, BoxesHoldTheCurves) {
  // u: 0 -> 1 bulging beyond 1; v: a line 0.2 -> 0.4.
  std::vector<float> seg = {0.0f, 1.0f, 3.0f, -3.0f, 0.2f, 0.4f, 0.2f, 0.2f, 0, 0, 0, 0};
  const int n = 1;
  float box[4];
  // Boxes come from the Bezier control values, a third of a tangent away from each end: 0, 0 + 3/3
  // = 1, 1 + 3/3 = 2 and 1. The curve stays within their range but need not reach it; at its
  // middle u is only 1.25.
  SEGMENT_TABLE_SCAN(&n, seg.data(), box);
  EXPECT_FLOAT_EQ(seg[8], 0.0f);
  EXPECT_FLOAT_EQ(seg[9], 2.0f);  // control values 0, 1, 2, 1
  EXPECT_FLOAT_EQ(seg[10], 0.2f);
  EXPECT_FLOAT_EQ(seg[11], 0.4f);
  for (int i = 0; i <= 100; ++i) {
    const double u = HermiteValue(seg.data(), i / 100.0);
    EXPECT_GE(u, box[0] - 1e-6);
    EXPECT_LE(u, box[1] + 1e-6);
  }
  const int zero = 0;
  // With no segments the box is inside out, minimum 1e9 and maximum -1e9, so it must not be used
  // as a range.
  SEGMENT_TABLE_SCAN(&zero, seg.data(), box);
  EXPECT_EQ(box[0], 1e9f);
  EXPECT_EQ(box[1], -1e9f);
}

TEST(PwcSegmentSplit, HalvesFollowTheOriginalCurve) {
  // These twelve floats are x, y and z with two ends and two tangents each; unlike the chain
  // records they hold no box.
  const std::vector<float> original = {0, 1, 2, -1, 1, 3, 0, 4, 2, -2, 1, 1};
  std::vector<float> a = original, b(12);
  const float t = 0.3f;
  // The first array is overwritten with the part from 0 to t and the second receives the rest.
  // Each part runs from 0 to 1 again, so at s they match the original at t * s and t + (1 - t) *
  // s.
  PWC_SEGMENT_SPLIT(a.data(), &t, b.data());
  for (int c = 0; c < 3; ++c)
    for (double s : {0.0, 0.25, 0.6, 1.0}) {
      EXPECT_NEAR(HermiteValue(a.data() + 4 * c, s), HermiteValue(original.data() + 4 * c, t * s), 1e-5);
      EXPECT_NEAR(HermiteValue(b.data() + 4 * c, s), HermiteValue(original.data() + 4 * c, t + (1 - t) * s), 1e-5);
    }
  std::vector<float> c = original, d(12, 9);
  const float one = 1.0f;
  // A cut at the very end leaves the first array as it was and puts a copy of the whole segment in
  // the second, not a part of zero length.
  PWC_SEGMENT_SPLIT(c.data(), &one, d.data());
  EXPECT_EQ(c, original);
  EXPECT_EQ(d, original);
}

}  // namespace h53_uvchain_test

namespace h53_uvchain_test {

TEST(TrimLoopIsClockwise, SignedAreaOfHermiteLoops) {
  // Four quarter arcs of radius 0.25 about (0.5, 0.5), counter-clockwise:
  // the area of the Hermite circle is within 0.1% of pi r^2.
  const double r = 0.25, k = 4 * std::tan(3.14159265358979 / 8) * r;
  std::vector<float> loop;
  for (int q = 0; q < 4; ++q) {
    const double a0 = q * 3.14159265358979 / 2, a1 = a0 + 3.14159265358979 / 2;
    const float u0 = static_cast<float>(0.5 + r * std::cos(a0)), u1 = static_cast<float>(0.5 + r * std::cos(a1));
    const float v0 = static_cast<float>(0.5 + r * std::sin(a0)), v1 = static_cast<float>(0.5 + r * std::sin(a1));
    loop.insert(loop.end(),
                {u0, u1, static_cast<float>(-k * std::sin(a0)), static_cast<float>(-k * std::sin(a1)), v0, v1,
                 static_cast<float>(k * std::cos(a0)), static_cast<float>(k * std::cos(a1)), 0, 1, 0, 1});
  }
  EXPECT_NEAR(UvLoopSignedArea(4, loop.data()), 3.14159265358979 * r * r, 2e-4);
  const int four = 4;
  EXPECT_EQ(TRIM_LOOP_IS_CLOCKWISE(&four, loop.data()), 0);
  int status = 0;
  // Reversing keeps the size of the area and flips its sign, which is what the clockwise answer
  // follows.
  UV_CHAIN_REVERSE(&four, loop.data(), &status);
  EXPECT_NEAR(UvLoopSignedArea(4, loop.data()), -3.14159265358979 * r * r, 2e-4);
  EXPECT_EQ(TRIM_LOOP_IS_CLOCKWISE(&four, loop.data()), 1);
  // There and back: zero area counts as clockwise.
  std::vector<float> flat;
  line(flat, 0.1f, 0.1f, 0.9f, 0.4f);
  line(flat, 0.9f, 0.4f, 0.1f, 0.1f);
  const int two = 2;
  // An area of 0 falls on the clockwise side, so the answer 1 does not prove that the loop
  // encloses anything.
  EXPECT_EQ(TRIM_LOOP_IS_CLOCKWISE(&two, flat.data()), 1);
}

}  // namespace h53_uvchain_test
