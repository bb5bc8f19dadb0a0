// Loops of boundary curves in a surface's parameters: head-to-tail order,
// joins across small gaps and the straight pieces along degenerate edges,
// on loops laid out by hand.
#include "geom/build/loopchain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/build/curveforms.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/uvchain.h"

namespace h53_loopchain_test {

// Curve blobs laid end to end. positions holds 1-based starts with one more entry than there are
// curves, the last being one past the end, and at() takes a 0-based index. Adding a line may move
// the storage, so pointers from at() must be taken after the last line is added.
struct Curves {
  std::vector<int32_t> words;
  std::vector<int> positions{1};
  void line(float x0, float y0, float x1, float y1, int pad = 0) {
    const float p[3] = {x0, y0, 0}, q[3] = {x1, y1, 0};
    const int tf = 0, origin = GEOM_ORIGIN_OWN;
    // The padding is zero words behind the blob. They count in positions, so the next curve starts
    // after them.
    std::vector<int32_t> b(GEOM_LINE_WORDS + pad, 0);
    SGM_BUILD_FORM106_BLOB(p, q, &tf, nullptr, &origin, b.data());
    words.insert(words.end(), b.begin(), b.end());
    positions.push_back(static_cast<int>(words.size()) + 1);
  }
  int32_t* at(int i) { return words.data() + positions[i] - 1; }
};

// The point is in the first three of the twelve values. The direction word is honoured: t = 0 on a
// turned curve gives its stored end.
std::vector<double> point(const int32_t* c, double t) {
  std::vector<double> r(12);
  int st = -1;
  CrvevlDbl(c, t, 0, r.data(), &st);
  return r;
}

// Reorders the curves of c in place, words and positions alike, so at(i) is the i-th curve of the
// loop afterwards. The other arrays are work space, dropped on return.
void chain(Curves& c) {
  const int n = static_cast<int>(c.positions.size()) - 1;
  std::vector<int> used(n), savedPos(n + 1);
  std::vector<float> s(3 * n), e(3 * n), t(6 * n);
  std::vector<int32_t> saved(c.words.size());
  SGM_CHAIN_LOOP_CURVES(&n, c.positions.data(), c.words.data(), used.data(), s.data(), e.data(), t.data(), saved.data(),
                        savedPos.data());
}

TEST(ChainLoopCurves, ASquareGivenOutOfOrderComesBackHeadToTail) {
  Curves c;
  c.line(0, 0, 1, 0);
  c.line(0, 1, 1, 1);  // the top, backwards
  c.line(1, 0, 1, 1);
  c.line(0, 1, 0, 0);
  chain(c);
  // The expected starts follow the order bottom, right, top, left, so the right side given third
  // has moved ahead of the top.
  const double expect[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    const std::vector<double> s = point(c.at(i), 0.0);
    EXPECT_NEAR(s[0], expect[i][0], 1e-6) << i;
    EXPECT_NEAR(s[1], expect[i][1], 1e-6) << i;
  }
  // The top was given from (0, 1) to (1, 1) and has to be run from (1, 1), so its direction word
  // is set.
  EXPECT_EQ(c.at(2)[GEOM_BLOB_DIRECTION], 1);
}

TEST(ChainLoopCurves, AGapWiderThanTheToleranceIsJoined) {
  Curves c;
  c.line(0, 0, 1, 0);
  c.line(1.02f, 0, 1.02f, 1);
  chain(c);
  // The first line now runs on to x = 1.02, where the second starts.
  const std::vector<double> e = point(c.at(0), 1.0), s = point(c.at(1), 0.0);
  EXPECT_NEAR(e[0], 1.02, 1e-4);
  EXPECT_NEAR(s[1], 0.0, 1e-4);
  // Word 19 is the stored end x of the line. Moving the end makes the old length stale, so the
  // length word goes back to -1.
  EXPECT_NEAR(GeomBlobReal(c.at(0), 19), 1.02, 1e-4);
  EXPECT_EQ(GeomBlobReal(c.at(0), GEOM_CURVE_LENGTH), -1.0f);
  // Nearly parallel ends are not joined.
  Curves p;
  p.line(0, 0, 1, 0);
  p.line(1.05f, 0.001f, 2, 0.002f);
  // The gap of 0.05 is well above the tolerance, but the second line rises only 0.001 over 0.95.
  // The join reports status 2 and must leave the first end at x = 1.
  int32_t* first = p.at(0);
  int32_t* second = p.at(1);
  const int index = 1;
  const float tol = 0.005f;
  int st = -1;
  CURVE_JOIN_2D(&index, first, second, &tol, &st);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(GeomBlobReal(first, 19), 1.0f);
}

TEST(CloseOuterLoopAtPoles, AStraightCurveAlongTheDegenerateEdge) {
  const float box[4] = {0, 1, 0, 1};
  const int kind = 1, flags[2] = {1, 0}, loops = 1;
  const auto run = [&](Curves& c, int* perLoop) {
    std::vector<int> saved(16);
    std::vector<float> s(48), e(48);
    // The call inserts curves in place, so words gets room for two more pole curves and positions
    // two more entries beforehand. perLoop goes in as the curve count and comes back with the
    // additions.
    c.words.resize(c.words.size() + 2 * GEOM_POLE_CURVE_WORDS, 0);
    c.positions.resize(c.positions.size() + 2, 0);
    SGM_CLOSE_OUTER_LOOP_AT_POLES(box, &kind, flags, &loops, perLoop, c.positions.data(), c.words.data(), saved.data(),
                                  s.data(), e.data());
  };
  {
    Curves c;
    c.line(0, 0.2f, 0.6f, 0.2f, 1);
    c.line(0.6f, 0.2f, 0.6f, 0.8f, 1);
    c.line(0.6f, 0.8f, 0, 0.8f, 1);
    int perLoop = 3;
    run(c, &perLoop);
    ASSERT_EQ(perLoop, 4);
    // The loop touches u = 0 at v = 0.2 and v = 0.8. The new straight curve between these points
    // is put first, so the curve given first is now at index 1.
    EXPECT_EQ(c.at(0)[0], 106);
    EXPECT_EQ(c.positions[1] - c.positions[0], GEOM_POLE_CURVE_WORDS);
    const std::vector<double> s = point(c.at(0), 0.0), e = point(c.at(0), 1.0);
    EXPECT_NEAR(s[0], 0.0, 1e-6);
    EXPECT_NEAR(s[1], 0.2, 1e-6);
    EXPECT_NEAR(e[1], 0.8, 1e-6);
    // The loop's own curves follow, unchanged.
    EXPECT_NEAR(point(c.at(1), 1.0)[0], 0.6, 1e-6);
  }
  {
    // The contacts are 0.005 apart, too close for a curve of their own, so the count stays 3.
    Curves c;  // touching at 0.200 and 0.205: nothing
    c.line(0, 0.2f, 0.6f, 0.2f, 1);
    c.line(0.6f, 0.2f, 0.6f, 0.205f, 1);
    c.line(0.6f, 0.205f, 0, 0.205f, 1);
    int perLoop = 3;
    run(c, &perLoop);
    EXPECT_EQ(perLoop, 3);
  }
  {
    Curves c;  // a curve already along the edge
    c.line(0, 0.2f, 0.6f, 0.2f, 1);
    c.line(0.6f, 0.2f, 0, 0.8f, 1);
    c.line(0, 0.8f, 0, 0.2f, 1);
    int perLoop = 3;
    // Copied before run() enlarges the array, so the comparison covers the three given curves and
    // not the added room.
    const std::vector<int32_t> before(c.words);
    run(c, &perLoop);
    EXPECT_EQ(perLoop, 3);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), c.words.begin()));
  }
}

// One segment of 12 reals: end values and end derivatives of u, the same for v, then the box as u
// and v ranges. Both derivatives equal the difference of the ends, which makes the cubic a
// straight line at even speed.
std::vector<float> uvLine(float u0, float v0, float u1, float v1) {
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

TEST(LoopAddPoleSegments, OneSegmentEdgeAlongTheCollapsedSide) {
  std::vector<float> segs;
  for (const auto& s : {uvLine(0, 0.2f, 0.6f, 0.2f), uvLine(0.6f, 0.2f, 0.6f, 0.8f), uvLine(0.6f, 0.8f, 0, 0.8f)})
    segs.insert(segs.end(), s.begin(), s.end());
  // Room for two more segments of 12 reals, since the new one is written into the caller's array;
  // counts has spare entries for the same reason.
  segs.resize(segs.size() + 24, 0.0f);
  int edges = 3, counts[6] = {1, 1, 1, 0, 0, 0}, nseg = 3;
  const int kind = 1, flags[2] = {1, 0};
  const float box[4] = {0, 0.6f, 0.2f, 0.8f};
  UV_LOOP_ADD_POLE_SEGMENTS(&edges, counts, &kind, flags, &nseg, segs.data(), box);
  ASSERT_EQ(edges, 4);
  EXPECT_EQ(nseg, 4);
  EXPECT_EQ(counts[3], 1);
  // A start contact on edge 1: the new edge goes after the last edge.
  const float* s = &segs[UV_SEGMENT_WORDS * 3];
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_EQ(s[1], 0.0f);
  EXPECT_FLOAT_EQ(s[4], 0.2f);
  EXPECT_FLOAT_EQ(s[5], 0.8f);
  // The derivative along v is the difference of the contacts, 0.8 - 0.2 = 0.6, and the box repeats
  // the same v range.
  EXPECT_FLOAT_EQ(s[6], 0.6f);
  EXPECT_FLOAT_EQ(s[10], 0.2f);
  EXPECT_FLOAT_EQ(s[11], 0.8f);
}

}  // namespace h53_loopchain_test
