// Trimming-loop routines of closed surfaces against hand-worked loops in
// the unit parameter square.
#include "geom/eval/numerics/uvseamloops.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/math/hermite.h"

namespace {

// Runs the loop routines on small hand-made tables and compares record ends, boxes and counts with
// worked values. A record is W floats: start, end, start slope and end slope of u, the same four
// for v, then the box as umin, umax, vmin, vmax. Records lie end to end, loop after loop and group
// after group. The size of loop k in group g, both counted from 1, is at (g - 1) + G * (k - 1), so
// G must stay the allocated group count even when fewer groups are in use.
constexpr int W = 12;

// A straight record from (u0, v0) to (u1, v1) with its box.
std::vector<float> line(float u0, float v0, float u1, float v1) {
  // Both slopes equal the difference of the ends, which makes the cubic a straight line at
  // constant speed: a cut at t = 0.5 falls halfway.
  return {u0,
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
}

// Joins the records in the order given, so record k starts at W * k; nothing checks that
// neighbours meet.
std::vector<float> chain(std::initializer_list<std::vector<float>> parts) {
  std::vector<float> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Start and end of record k as (u0, v0, u1, v1).
void expectEnds(const float* r, float u0, float v0, float u1, float v1) {
  // Only the end points are compared; tests that care about boxes read words 8 to 11 themselves.
  EXPECT_NEAR(r[0], u0, 1e-5);
  EXPECT_NEAR(r[4], v0, 1e-5);
  EXPECT_NEAR(r[1], u1, 1e-5);
  EXPECT_NEAR(r[5], v1, 1e-5);
}

TEST(UvSeamLoops, SplitFollowsTheCurveAndRecomputesBoxes) {
  // u = t^2, v = t, split at 1/2.
  float r[W] = {0, 1, 0, 2, 0, 1, 1, 1, 0, 1, 0, 1}, s[W];
  const float t = 0.5f;
  // r keeps the part before t and s receives the part after it, each running over 0 to 1 again.
  UV_SEGMENT_SPLIT_AT(r, &t, s);
  for (double x : {0.0, 0.3, 0.7, 1.0}) {
    // Parameter x of the first half is x / 2 of the old curve, so its end has u = 0.25.
    EXPECT_NEAR(HermiteValue(r, x), (x / 2) * (x / 2), 1e-6);
    EXPECT_NEAR(HermiteValue(s, x), (0.5 + x / 2) * (0.5 + x / 2), 1e-6);
    // HermiteValue reads four floats, so an offset of 4 selects v.
    EXPECT_NEAR(HermiteValue(s + 4, x), 0.5 + x / 2, 1e-6);
  }
  const float boxFirst[4] = {0, 0.25f, 0, 0.5f}, boxSecond[4] = {0.25f, 1, 0.5f, 1};
  for (int w = 0; w < 4; ++w) {
    EXPECT_NEAR(r[8 + w], boxFirst[w], 1e-6);
    EXPECT_NEAR(s[8 + w], boxSecond[w], 1e-6);
  }
  // At t = 1 the second record is a copy and nothing else changes.
  float a[W] = {0, 1, 0, 2, 0, 1, 1, 1, 9, 9, 9, 9}, b[W];
  const float one = 1.0f;
  UV_SEGMENT_SPLIT_AT(a, &one, b);
  for (int w = 0; w < W; ++w) EXPECT_EQ(a[w], b[w]);
  // The box of 9s does not fit the curve, so finding it unchanged shows that a split at t = 1 does
  // not recompute it.
  EXPECT_EQ(a[8], 9.0f);
}

TEST(UvSeamLoops, ClipKeepsOneSideOfTheLine) {
  struct Case {
    // d picks the coordinate compared with c, 0 for u and 1 for v; side 1 keeps values >= c and
    // side 0 values <= c.
    int d, side;
    std::vector<float> rec;
    int count;
    float u0, v0, u1, v1;
  };
  const Case cases[] = {
      {0, 1, line(0.2f, 0.3f, 0.8f, 0.3f), 1, 0.5f, 0.3f, 0.8f, 0.3f},  // rising, keep >= c: after
      {0, 0, line(0.2f, 0.3f, 0.8f, 0.3f), 1, 0.2f, 0.3f, 0.5f, 0.3f},  // rising, keep <= c: before
      {0, 1, line(0.8f, 0.3f, 0.2f, 0.3f), 1, 0.8f, 0.3f, 0.5f, 0.3f},  // falling, keep >= c: before
      {1, 1, line(0.3f, 0.2f, 0.3f, 0.8f), 1, 0.3f, 0.5f, 0.3f, 0.8f},  // v with d = 1
      {0, 1, line(0.6f, 0.3f, 0.9f, 0.3f), 1, 0.6f, 0.3f, 0.9f, 0.3f},  // wholly on the kept side
      {0, 0, line(0.6f, 0.3f, 0.9f, 0.3f), 0, 0, 0, 0, 0},              // wholly on the other side
      // Box ending exactly at c: solved; the kept side is the whole record.
      {0, 1, line(0.5f, 0.3f, 0.8f, 0.3f), 1, 0.5f, 0.3f, 0.8f, 0.3f},
      {0, 0, line(0.5f, 0.3f, 0.8f, 0.3f), 0, 0, 0, 0, 0},
  };
  const float c = 0.5f;
  for (const Case& k : cases) {
    float out[W];
    // count and status start at -1 so that a result left unwritten fails the checks.
    int n = 1, count = -1, status = -1;
    UV_SEGMENTS_CLIP_AT(&k.d, nullptr, &c, &k.side, k.rec.data(), &n, out, &count, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(count, k.count);
    if (count == 1) expectEnds(out, k.u0, k.v0, k.u1, k.v1);
  }
  // u = t - t^2 peaks at 0.25 while its box reaches 1/3: no root at 0.3.
  const float bump[W] = {0, 0, 1, -1, 0.5f, 0.5f, 0, 0, 0, 1.0f / 3, 0.5f, 0.5f};
  // 0.3 lies inside the box, but t^2 - t + 0.3 = 0 has discriminant 1 - 1.2 = -0.2, so the solve
  // finds nothing and the status is 1.
  const float c3 = 0.3f;
  const int d = 0, side = 1, n = 1;
  float out[W];
  int count = 0, status = 0;
  UV_SEGMENTS_CLIP_AT(&d, nullptr, &c3, &side, bump, &n, out, &count, &status);
  EXPECT_EQ(status, 1);
}

TEST(UvSeamLoops, HeadAndTailOfAChain) {
  const int d = 0, n = 3;
  const float c1 = 0.3f, c2 = 0.8f;
  // Head records come first in out and tail records follow directly; 6 records leave room for both
  // parts of a chain of 3.
  float out[6 * W];
  int head = 0, tail = 0, status = -1;
  const auto up = chain({line(0, 0.5f, 0.4f, 0.5f), line(0.4f, 0.5f, 0.7f, 0.5f), line(0.7f, 0.5f, 1, 0.5f)});
  // The head runs from the chain's start to c1 and the tail from c2 to its end. Here the first
  // record is cut at 0.3 and the last at 0.8, and what lies between is dropped.
  UV_SEGMENTS_HEAD_AND_TAIL(&d, nullptr, &c1, &c2, up.data(), &n, out, &head, &tail, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(head, 1);
  ASSERT_EQ(tail, 1);
  expectEnds(out, 0, 0.5f, 0.3f, 0.5f);
  expectEnds(out + W, 0.8f, 0.5f, 1, 0.5f);
  // Running the other way the head value is c2.
  const auto down = chain({line(1, 0.5f, 0.7f, 0.5f), line(0.7f, 0.5f, 0.4f, 0.5f), line(0.4f, 0.5f, 0, 0.5f)});
  UV_SEGMENTS_HEAD_AND_TAIL(&d, nullptr, &c1, &c2, down.data(), &n, out, &head, &tail, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(head, 1);
  ASSERT_EQ(tail, 1);
  expectEnds(out, 1, 0.5f, 0.8f, 0.5f);
  expectEnds(out + W, 0.3f, 0.5f, 0, 0.5f);
  // A head value the chain never reaches.
  const float far = 2.0f;
  UV_SEGMENTS_HEAD_AND_TAIL(&d, nullptr, &far, &c2, up.data(), &n, out, &head, &tail, &status);
  EXPECT_EQ(status, 1);
  float box[4];
  UV_SEGMENTS_BOX(&n, up.data(), box);
  EXPECT_FLOAT_EQ(box[0], 0);
  EXPECT_FLOAT_EQ(box[1], 1);
  EXPECT_FLOAT_EQ(box[2], 0.5f);
  EXPECT_FLOAT_EQ(box[3], 0.5f);
}

TEST(UvSeamLoops, CutAtBoundaryMakesPiecesAndSplitsCrossings) {
  // The unit square: four pieces at the corners.
  auto sq = chain({line(0, 0, 1, 0), line(1, 0, 1, 1), line(1, 1, 0, 1), line(0, 1, 0, 0)});
  // One loop becomes four, so sizes needs more room than the one entry it starts with. The corners
  // already separate the sides, so the record count stays 4.
  int G = 1, g = 1, loops[1] = {1}, sizes[8] = {4}, segs[1] = {4}, d = 1, status = -1;
  UV_LOOPS_CUT_AT_BOUNDARY(&G, &g, loops, sizes, segs, &d, nullptr, sq.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(loops[0], 4);
  EXPECT_EQ(segs[0], 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sizes[i], 1);

  // Group 2 of two: a loop crossing u = 0 twice becomes three pieces.
  auto recs = chain({line(0.5f, 0.5f, 0.6f, 0.5f), line(-0.5f, 0.2f, 0.5f, 0.2f), line(0.5f, 0.2f, -0.5f, 0.4f)});
  // Each crossing adds a record in place, so the array needs spare room: three records become five
  // here.
  recs.resize(static_cast<std::size_t>(W) * 8, 0.0f);
  // With G2 = 2, group 2 owns the odd entries of sizes2. Its loop has 2 records, and group 1's
  // single record lies ahead of them and must not move.
  int G2 = 2, g2 = 2, loops2[2] = {1, 1}, sizes2[2 * 8] = {1, 2}, segs2[2] = {1, 2};
  UV_LOOPS_CUT_AT_BOUNDARY(&G2, &g2, loops2, sizes2, segs2, &d, nullptr, recs.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(loops2[0], 1);
  EXPECT_EQ(segs2[0], 1);
  ASSERT_EQ(loops2[1], 3);
  // Both records are split at u = 0, the second at v = 0.3, halfway from 0.2 to 0.4. That gives
  // pieces of 1, 2 and 1 records.
  EXPECT_EQ(segs2[1], 4);
  EXPECT_EQ(sizes2[1], 1);
  EXPECT_EQ(sizes2[3], 2);
  EXPECT_EQ(sizes2[5], 1);
  expectEnds(recs.data(), 0.5f, 0.5f, 0.6f, 0.5f);
  expectEnds(recs.data() + W, -0.5f, 0.2f, 0, 0.2f);
  expectEnds(recs.data() + 2 * W, 0, 0.2f, 0.5f, 0.2f);
  expectEnds(recs.data() + 3 * W, 0.5f, 0.2f, 0, 0.3f);
  expectEnds(recs.data() + 4 * W, 0, 0.3f, -0.5f, 0.4f);
  EXPECT_NEAR(recs[W + 9], 0.0f, 1e-6);  // box of the first half
  EXPECT_NEAR(recs[4 * W + 8], -0.5f, 1e-6);
}

TEST(UvSeamLoops, ClipAtValueRebuildsTheFirstGroup) {
  // Group 1: the unit square (on the seam u = 0), a square above v = 0.5
  // and one below it; group 2 is the empty group that receives the result.
  auto recs = chain({line(0, 0, 1, 0), line(1, 0, 1, 1), line(1, 1, 0, 1), line(0, 1, 0, 0),
                     line(0.4f, 0.6f, 0.6f, 0.6f), line(0.6f, 0.6f, 0.6f, 0.8f), line(0.6f, 0.8f, 0.4f, 0.8f),
                     line(0.4f, 0.8f, 0.4f, 0.6f), line(0.4f, 0.1f, 0.6f, 0.1f), line(0.6f, 0.1f, 0.6f, 0.3f),
                     line(0.6f, 0.3f, 0.4f, 0.3f), line(0.4f, 0.3f, 0.4f, 0.1f)});
  // Twelve records are in use; the rest is room for the receiving group.
  recs.resize(static_cast<std::size_t>(W) * 40, 0.0f);
  int G = 2, groups = 2, loops[2] = {3, 0}, sizes[2 * 10] = {4, 0, 4, 0, 4, 0}, segs[2] = {12, 0};
  const int d = 1, side = 1;
  const float c = 0.5f;
  int status = -1;
  UV_LOOPS_CLIP_AT_VALUE(&G, &groups, loops, sizes, segs, &d, nullptr, recs.data(), &c, &side, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(groups, 1);
  // The lower square is gone. The unit square loses its bottom side and has its left and right
  // sides cut at 0.5, leaving an open chain of 3 records; with the 4 of the upper square that
  // makes 7.
  ASSERT_EQ(loops[0], 2);
  EXPECT_EQ(sizes[0], 3);
  EXPECT_EQ(sizes[2], 4);
  EXPECT_EQ(segs[0], 7);
  expectEnds(recs.data(), 1, 0.5f, 1, 1);
  expectEnds(recs.data() + W, 1, 1, 0, 1);
  expectEnds(recs.data() + 2 * W, 0, 1, 0, 0.5f);
  expectEnds(recs.data() + 3 * W, 0.4f, 0.6f, 0.6f, 0.6f);
  expectEnds(recs.data() + 6 * W, 0.4f, 0.8f, 0.4f, 0.6f);

  // One group only: nothing to receive the result.
  int one = 1;
  // With a group count of 1 the call reports status 1 and leaves the loop count as it was.
  UV_LOOPS_CLIP_AT_VALUE(&G, &one, loops, sizes, segs, &d, nullptr, recs.data(), &c, &side, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(loops[0], 2);
}

TEST(UvSeamLoops, HeadAndTailLoopsSplitSeamChains) {
  // Group 1: a chain starting on u = 0 and a free loop; group 2 receives.
  auto recs =
      chain({line(0, 0, 0, 0.4f), line(0, 0.4f, 0.2f, 0.7f), line(0.2f, 0.7f, 0.2f, 1), line(0.5f, 0.1f, 0.6f, 0.1f)});
  recs.resize(static_cast<std::size_t>(W) * 20, 0.0f);
  int G = 2, groups = 2, loops[2] = {2, 0}, sizes[2 * 10] = {3, 0, 1, 0}, segs[2] = {4, 0};
  const int d = 1;
  const float c1 = 0.3f, c2 = 0.8f;
  int status = -1;
  // The chain's v runs from 0 to 1. Its first record is cut at 0.3, its last at 0.8 (a third of
  // the way from 0.7 to 1), and the middle one is dropped. The free loop is kept whole, although
  // its v of 0.1 lies below c1.
  UV_LOOPS_HEAD_AND_TAIL(&G, &groups, loops, sizes, segs, &d, nullptr, recs.data(), &c1, &c2, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(groups, 1);
  ASSERT_EQ(loops[0], 3);
  EXPECT_EQ(sizes[0], 1);
  EXPECT_EQ(sizes[2], 1);
  EXPECT_EQ(sizes[4], 1);
  EXPECT_EQ(segs[0], 3);
  expectEnds(recs.data(), 0, 0, 0, 0.3f);
  expectEnds(recs.data() + W, 0.2f, 0.8f, 0.2f, 1);
  expectEnds(recs.data() + 2 * W, 0.5f, 0.1f, 0.6f, 0.1f);
}

TEST(UvSeamLoops, ShiftAndBoxMovesLoopsBeforeTheReference) {
  auto recs = chain({line(0.1f, 0.2f, 0.2f, 0.2f), line(0.6f, 0.3f, 0.7f, 0.3f)});
  const int G = 1, g = 1, loops[1] = {2}, sizes[2] = {1, 1}, segs[1] = {2}, cu = 1, cv = 0;
  const float ref[4] = {0.5f, 1, 0, 1};
  float box[4];
  // The first loop, at u 0.1 to 0.2, lies below the reference start 0.5 and moves up one period;
  // the second already lies inside. The box returned covers both after the move: u from 0.6 to
  // 1.2.
  UV_LOOPS_SHIFT_AND_BOX(&G, &g, loops, sizes, segs, &cu, &cv, ref, recs.data(), box);
  expectEnds(recs.data(), 1.1f, 0.2f, 1.2f, 0.2f);
  EXPECT_NEAR(recs[8], 1.1f, 1e-6);
  EXPECT_NEAR(box[0], 0.6f, 1e-6);
  EXPECT_NEAR(box[1], 1.2f, 1e-6);
  EXPECT_NEAR(box[2], 0.2f, 1e-6);
  EXPECT_NEAR(box[3], 0.3f, 1e-6);
}

TEST(UvSeamLoops, SeamLoopsMirrorTheLaterOfAPair) {
  auto recs = chain({line(0, 0.2f, 0, 0.8f), line(0.3f, 0.2f, 0.4f, 0.8f), line(0, 0.2f, 0, 0.8f)});
  // Four floats per loop: start u, start v, end u, end v. The routine has to keep them in step
  // with the records.
  float ends[12] = {0, 0.2f, 0, 0.8f, 0.3f, 0.2f, 0.4f, 0.8f, 0, 0.2f, 0, 0.8f};
  const int G = 1, g = 1, n = 3, sizes[3] = {1, 1, 1}, d = 1;
  // Loops 1 and 3 both lie on u = 0, so the later one goes to u = 1, with its box and its ends.
  // The loop between them is off the seam and stays.
  UV_SEAM_LOOPS_MIRROR(&G, &g, nullptr, &n, sizes, recs.data(), ends, &d);
  expectEnds(recs.data(), 0, 0.2f, 0, 0.8f);
  expectEnds(recs.data() + W, 0.3f, 0.2f, 0.4f, 0.8f);
  expectEnds(recs.data() + 2 * W, 1, 0.2f, 1, 0.8f);
  EXPECT_FLOAT_EQ(recs[2 * W + 8], 1);
  EXPECT_FLOAT_EQ(recs[2 * W + 9], 1);
  EXPECT_FLOAT_EQ(ends[8], 1);
  EXPECT_FLOAT_EQ(ends[10], 1);
  EXPECT_FLOAT_EQ(ends[0], 0);
}

TEST(UvSeamLoops, PiecesChainAcrossOnePeriod) {
  const int G = 1, g = 1, loops[1] = {2}, sizes[2] = {1, 1};
  float box[4];
  auto recs = chain({line(0.5f, 0.5f, 0.9f, 0.5f), line(1.9f, 0.5f, 1.95f, 0.6f)});
  // The second piece starts at 1.9, one period past the first one's end at 0.9, so it moves back
  // by 1.
  UV_PIECES_CHAIN(&G, &g, loops, sizes, recs.data(), box);
  expectEnds(recs.data() + W, 0.9f, 0.5f, 0.95f, 0.6f);
  EXPECT_NEAR(recs[W + 9], 0.95f, 1e-6);
  EXPECT_NEAR(box[0], 0.5f, 1e-6);
  EXPECT_NEAR(box[1], 0.95f, 1e-6);
  // A group wholly beyond u = 1 moves back into the square.
  auto beyond = chain({line(1.2f, 0.5f, 1.4f, 0.5f), line(1.4f, 0.5f, 1.5f, 0.7f)});
  // These pieces already meet at 1.4, so the group shifts as a whole.
  UV_PIECES_CHAIN(&G, &g, loops, sizes, beyond.data(), box);
  expectEnds(beyond.data(), 0.2f, 0.5f, 0.4f, 0.5f);
  EXPECT_NEAR(box[0], 0.2f, 1e-6);
  EXPECT_NEAR(box[1], 0.5f, 1e-6);
  // A gap of half a period cannot be chained.
  auto gap = chain({line(0.1f, 0.5f, 0.2f, 0.5f), line(0.7f, 0.5f, 0.8f, 0.5f)});
  UV_PIECES_CHAIN(&G, &g, loops, sizes, gap.data(), box);
  // There is no status argument: a failed chain shows as an inverted box, 100 to -100, and the
  // records stay where they were.
  EXPECT_EQ(box[0], 100.0f);
  EXPECT_EQ(box[1], -100.0f);
  expectEnds(gap.data() + W, 0.7f, 0.5f, 0.8f, 0.5f);
}

TEST(UvSeamLoops, ClosedChainMovesTheLowerPiece) {
  const int G = 1, g = 1, loops[1] = {2}, sizes[2] = {1, 1}, cu = 1, cv = 0;
  float box[4];
  auto recs = chain({line(0.1f, 0.5f, 0, 0.5f), line(1, 0.5f, 0.9f, 0.5f)});
  // u = 0 and u = 1 are the same point of the closed surface. The piece at the low side moves up
  // by 1 to meet the other, so the box may reach past 1, here to 1.1.
  UV_PIECES_CHAIN_CLOSED(&G, &g, loops, sizes, &cu, &cv, recs.data(), box);
  expectEnds(recs.data(), 1.1f, 0.5f, 1, 0.5f);
  expectEnds(recs.data() + W, 1, 0.5f, 0.9f, 0.5f);
  EXPECT_NEAR(box[0], 0.9f, 1e-6);
  EXPECT_NEAR(box[1], 1.1f, 1e-6);
  // Closed in v only: a jump in u is no seam jump.
  const int nu = 0, yv = 1;
  auto other = chain({line(0.1f, 0.5f, 0, 0.5f), line(1, 0.5f, 0.9f, 0.5f)});
  UV_PIECES_CHAIN_CLOSED(&G, &g, loops, sizes, &nu, &yv, other.data(), box);
  EXPECT_EQ(box[0], 100.0f);
}

TEST(UvSeamLoops, ShiftByPointAndMirror) {
  auto rec = line(0.2f, 0.4f, 0.3f, 0.5f);
  const float point[3] = {0.9f, 0, 0.45f}, box[4] = {0.2f, 0.3f, 0.4f, 0.5f};
  const int n = 1, cu = 1, cv = 0;
  // Only u is closed, so the loop moves by -1 in u, 0.2 to -0.8, and v keeps its values.
  UV_LOOP_SHIFT_BY_POINT(point, box, &n, rec.data(), &cu, &cv);
  EXPECT_NEAR(rec[0], -0.8f, 1e-6);
  EXPECT_NEAR(rec[1], -0.7f, 1e-6);
  EXPECT_NEAR(rec[8], -0.8f, 1e-6);
  EXPECT_NEAR(rec[9], 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(rec[4], 0.4f);

  auto recs = chain({line(0.1f, 0.1f, 0.2f, 0.2f), line(0.3f, 0.1f, 0.4f, 0.3f), line(0.4f, 0.3f, 0.5f, 0.4f)});
  const int G = 1, g = 1, k = 2, sizes[2] = {1, 2}, nu = 0, yv = 1;
  // k counts from 1, and sizes gives the records to skip before loop k. Only v is closed, so v
  // becomes 1 - v while u and the record order stay.
  UV_LOOP_MIRROR(&G, &g, &k, sizes, &nu, &yv, recs.data());
  expectEnds(recs.data(), 0.1f, 0.1f, 0.2f, 0.2f);
  expectEnds(recs.data() + W, 0.3f, 0.9f, 0.4f, 0.7f);
  expectEnds(recs.data() + 2 * W, 0.4f, 0.7f, 0.5f, 0.6f);
  // Mirroring swaps the box limits: the old maximum 0.3 gives the new minimum 0.7, and the old
  // minimum 0.1 the new maximum 0.9.
  EXPECT_NEAR(recs[W + 10], 0.7f, 1e-6);
  EXPECT_NEAR(recs[W + 11], 0.9f, 1e-6);
}

}  // namespace
