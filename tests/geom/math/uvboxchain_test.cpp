// Pieces of a loop put into one closed chain: order and turning, gap
// closing within the limits, the final gap and the move across a seam, on
// loops worked by hand.
#include "geom/math/uvboxchain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace h53_uvboxchain_test {

using Rec = std::vector<float>;

Rec line(float u0, float v0, float u1, float v1) {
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

struct Chain {
  std::vector<float> segs, ends, work;
  std::vector<int> counts;
  int n = 0, p = 0, status = -1;
  explicit Chain(const std::vector<std::vector<Rec>>& pieces) {
    p = static_cast<int>(pieces.size());
    for (const auto& piece : pieces) {
      counts.push_back(static_cast<int>(piece.size()));
      for (const Rec& r : piece) segs.insert(segs.end(), r.begin(), r.end()), ++n;
    }
    ends.assign(4 * p, 0.0f);
    work.assign(UvBoxChainWorkWords(n, p), 0.0f);
  }
  void run(int cu, int cv) {
    const int ld = 1, row = 1;
    BOX_OF_SEGMENTS(&ld, &row, &n, &p, counts.data(), &cu, &cv, segs.data(), ends.data(), work.data(), &status);
  }
  int order(int i) const {
    int k;
    std::memcpy(&k, &work[12 * n + i], sizeof k);
    return k;
  }
  const float* seg(int i) const { return &segs[12 * i]; }
};

TEST(BoxOfSegments, SquarePiecesComeOutInChainOrderWithTheBackwardOneTurned) {
  // Stored A, C, B, D; C runs backwards.
  Chain c({{line(0, 0, 1, 0)}, {line(0, 1, 1, 1)}, {line(1, 0, 1, 1)}, {line(0, 1, 0, 0)}});
  c.run(0, 0);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.order(0), 1);
  EXPECT_EQ(c.order(1), 3);
  EXPECT_EQ(c.order(2), 2);
  EXPECT_EQ(c.order(3), 4);
  // The third segment is C turned round: (1, 1) -> (0, 1), tangents -1.
  const float* s = c.seg(2);
  EXPECT_EQ(s[0], 1.0f);
  EXPECT_EQ(s[1], 0.0f);
  EXPECT_EQ(s[2], -1.0f);
  EXPECT_EQ(s[3], -1.0f);
  EXPECT_EQ(s[4], 1.0f);
  EXPECT_EQ(s[5], 1.0f);
  EXPECT_EQ(c.work[0], 1.0f);
}

TEST(BoxOfSegments, GapsBetweenTheLimitsCloseAtTheirMidpoint) {
  // Shortest piece 0.2: R = 0.1, G = 0.2. The top starts 0.15 above the
  // right side's end.
  Chain c({{line(0, 0, 0.2f, 0)},
           {line(0.2f, 0, 1, 0)},
           {line(1, 0, 1, 1)},
           {line(1, 1.15f, 0, 1.15f)},
           {line(0, 1.15f, 0, 0)}});
  c.run(0, 0);
  EXPECT_EQ(c.status, 0);
  EXPECT_FLOAT_EQ(c.seg(2)[5], 1.075f);
  EXPECT_FLOAT_EQ(c.seg(3)[4], 1.075f);
  EXPECT_FLOAT_EQ(c.seg(3)[10], 1.075f);  // box widened
  // A last end 0.5 from the first start: beyond G.
  Chain open({{line(0, 0, 1, 0)}, {line(1, 0, 1, 1)}, {line(1, 1, 0, 1)}, {line(0, 1, 0, 0.5f)}});
  open.run(0, 0);
  EXPECT_EQ(open.status, 2);
  // A piece far from every end: no next piece.
  Chain apart({{line(0, 0, 1, 0)}, {line(1, 0.6f, 1, 1)}, {line(1, 1, 0, 0)}});
  apart.run(0, 0);
  EXPECT_EQ(apart.status, 1);
}

TEST(BoxOfSegments, ALoopAcrossTheSeamStartsAtTheLargestUAndMovesPiecesByOnePeriod) {
  Chain c({{line(0.8f, 0.2f, 1.0f, 0.2f)},
           {line(0.0f, 0.2f, 0.2f, 0.2f)},
           {line(0.2f, 0.2f, 0.2f, 0.6f)},
           {line(0.2f, 0.6f, 0.0f, 0.6f)},
           {line(1.0f, 0.6f, 0.8f, 0.6f)},
           {line(0.8f, 0.6f, 0.8f, 0.2f)}});
  c.run(1, 0);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.work[0], -1.0f);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c.order(i), i + 1);
  EXPECT_FLOAT_EQ(c.seg(1)[0], 1.0f);
  EXPECT_FLOAT_EQ(c.seg(1)[1], 1.2f);
  EXPECT_FLOAT_EQ(c.seg(2)[0], 1.2f);
  EXPECT_FLOAT_EQ(c.seg(2)[9], 1.2f);
  EXPECT_FLOAT_EQ(c.seg(3)[1], 1.0f);
  EXPECT_FLOAT_EQ(c.seg(4)[0], 1.0f);
  // Closed both ways counts as closed in neither: no seam search.
  Chain both({{line(0.8f, 0.2f, 1.0f, 0.2f)}, {line(0.0f, 0.2f, 0.2f, 0.2f)}});
  both.run(1, 1);
  EXPECT_EQ(both.status, 1);
}

}  // namespace h53_uvboxchain_test
