// Trimming-loop assembly: chaining pieces, inside tests and seam shifts, on
// loops worked by hand.
#include "geom/math/uvloops.h"

#include <gtest/gtest.h>

#include <vector>

namespace h53_uvloops_test {

void line(std::vector<float>& s, float u0, float v0, float u1, float v1) {
  s.insert(s.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::min(u0, u1), std::max(u0, u1),
                     std::min(v0, v1), std::max(v0, v1)});
}

struct Chained {
  int result = -1;
  std::vector<int> order;
  std::vector<float> ends;
};

Chained chain(const std::vector<float>& segs, std::vector<int> counts, int cu = 0, int cv = 0) {
  Chained c;
  const int ld = 1, loop = 1, np = static_cast<int>(counts.size()), n = static_cast<int>(segs.size() / 12);
  c.order.assign(np, 0);
  c.ends.assign(4 * np, 0);
  UV_PIECES_CHAIN_LOOP(&ld, &loop, &n, &np, counts.data(), segs.data(), c.ends.data(), c.order.data(), &cu, &cv,
                       &c.result);
  return c;
}

TEST(UvPiecesChainLoop, OrdersTurnsAndClosesPieces) {
  // A square in three pieces: bottom+right, top (backwards), left.
  std::vector<float> s;
  line(s, 0.1f, 0.1f, 0.9f, 0.1f);
  line(s, 0.9f, 0.1f, 0.9f, 0.9f);
  line(s, 0.1f, 0.1f, 0.1f, 0.9f);  // left, given upwards: runs backwards
  line(s, 0.1f, 0.9f, 0.9f, 0.9f);  // top, given left to right: backwards
  Chained c = chain(s, {2, 1, 1});
  EXPECT_EQ(c.result, 0);
  EXPECT_EQ(c.order, (std::vector<int>{1, 3, 2}));
  // Piece 3 (top) turned in the end table: starts at (0.9, 0.9).
  EXPECT_EQ(c.ends[8], 0.9f);
  EXPECT_EQ(c.ends[9], 0.9f);
  // One closed piece, and one with a gap.
  std::vector<float> one;
  line(one, 0.1f, 0.1f, 0.9f, 0.1f);
  line(one, 0.9f, 0.1f, 0.1f, 0.1f);
  EXPECT_EQ(chain(one, {2}).result, 0);
  std::vector<float> open;
  line(open, 0.1f, 0.1f, 0.9f, 0.1f);
  line(open, 0.9f, 0.1f, 0.5f, 0.6f);
  EXPECT_EQ(chain(open, {2}).result, 2);
  // The first piece's end meets nothing: it is turned once and the chain
  // goes on from its start (here it stays open).
  std::vector<float> first;
  line(first, 0.1f, 0.1f, 0.9f, 0.1f);
  line(first, 0.1f, 0.1f, 0.1f, 0.9f);
  c = chain(first, {1, 1});
  EXPECT_EQ(c.result, 2);
  EXPECT_EQ(c.order, (std::vector<int>{1, 2}));
  EXPECT_EQ(c.ends[0], 0.9f);
  EXPECT_EQ(c.ends[2], 0.1f);
  // Pieces that do not meet: result 1.
  std::vector<float> apart;
  line(apart, 0.1f, 0.1f, 0.2f, 0.1f);
  line(apart, 0.6f, 0.6f, 0.7f, 0.6f);
  EXPECT_EQ(chain(apart, {1, 1}).result, 1);
}

TEST(UvPiecesChainLoop, SeamPiecesAcrossTheSeamAreReconciled) {
  // On a surface closed in u, a piece along u = 1 up to v = 0.5 and one
  // along u = 0 from there on: the second is taken over to u = 1 and the
  // two chain (the loop stays open); without closure they do not chain.
  std::vector<float> s;
  line(s, 1.0f, 0.2f, 1.0f, 0.5f);
  line(s, 0.0f, 0.5f, 0.0f, 0.8f);
  EXPECT_EQ(chain(s, {1, 1}, 0, 0).result, 1);
  const Chained closed = chain(s, {1, 1}, 1, 0);
  EXPECT_EQ(closed.result, 2);
  EXPECT_EQ(closed.ends[4], 1.0f);
  EXPECT_EQ(closed.ends[6], 1.0f);
  // A piece running across the whole square (u from 0 to 1) is no seam
  // piece and keeps its ends.
  std::vector<float> across;
  line(across, 0.0f, 0.2f, 1.0f, 0.2f);
  line(across, 1.0f, 0.2f, 1.0f, 0.5f);
  const Chained a = chain(across, {1, 1}, 1, 0);
  EXPECT_EQ(a.ends[0], 0.0f);
  EXPECT_EQ(a.ends[2], 1.0f);
}

TEST(UvLoopsInsideLoop, WindingAgainstTheControlPolygon) {
  std::vector<float> square;
  line(square, 0.1f, 0.1f, 0.9f, 0.1f);
  line(square, 0.9f, 0.1f, 0.9f, 0.9f);
  line(square, 0.9f, 0.9f, 0.1f, 0.9f);
  line(square, 0.1f, 0.9f, 0.1f, 0.1f);
  std::vector<float> cands;
  line(cands, 0.5f, 0.5f, 0.6f, 0.5f);   // inside
  line(cands, 0.95f, 0.5f, 0.9f, 0.5f);  // outside
  line(cands, 0.5f, 0.1f, 0.6f, 0.1f);   // on the boundary
  line(cands, 0.2f, 0.8f, 0.2f, 0.7f);   // inside
  const int n = 4, count = 4, positions[4] = {1, 13, 25, 37};
  int inside[4] = {}, insideCount = -1, status = -1;
  UV_LOOPS_INSIDE_LOOP(&n, square.data(), &count, positions, cands.data(), &insideCount, inside, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(insideCount, 2);
  EXPECT_EQ(inside[0], 1);
  EXPECT_EQ(inside[1], 4);
  float poly[26];
  UV_LOOP_CONTROL_POLYGON(&n, square.data(), poly);
  EXPECT_EQ(poly[0], 0.1f);
  EXPECT_NEAR(poly[2], 0.1f + 0.8f / 4, 1e-7);
  EXPECT_NEAR(poly[4], 0.9f - 0.8f / 4, 1e-7);
  EXPECT_EQ(poly[24], 0.1f);
}

TEST(UvSeamPiecesShift, MovesLowPiecesToMeetTheHighOnes) {
  // Closed in u: a piece at the high side (u 0.7 -> 1.0) and one that
  // continues from u = 0 (0.0 -> 0.3): the low one moves by +1.
  std::vector<float> s;
  line(s, 0.7f, 0.5f, 1.0f, 0.6f);
  line(s, 0.0f, 0.6f, 0.3f, 0.7f);
  const int ld = 1, np = 2, counts[2] = {1, 1}, dir = 1;
  float ends[8];
  int result = -1;
  UV_SEAM_PIECES_SHIFT(&ld, &np, counts, &dir, nullptr, s.data(), ends, &result);
  EXPECT_EQ(result, 1);
  EXPECT_FLOAT_EQ(s[12], 1.0f);
  EXPECT_FLOAT_EQ(s[13], 1.3f);
  EXPECT_FLOAT_EQ(s[20], 1.0f);
  // Never reaching 0.9999: only pieces below -0.0001 move.
  std::vector<float> t;
  line(t, -0.2f, 0.1f, 0.3f, 0.1f);
  line(t, 0.3f, 0.1f, 0.5f, 0.5f);
  UV_SEAM_PIECES_SHIFT(&ld, &np, counts, &dir, nullptr, t.data(), ends, &result);
  EXPECT_EQ(result, 0);
  EXPECT_FLOAT_EQ(t[0], 0.8f);
  EXPECT_FLOAT_EQ(t[12], 0.3f);
}

}  // namespace h53_uvloops_test
