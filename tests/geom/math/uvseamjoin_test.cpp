// Pieces of a loop joined across the seam of a closed surface, worked by
// hand on straight parameter-space segments.
#include "geom/math/uvseamjoin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace h59_uvseamjoin_test {

// A straight UvSegment with its box.
void seg(std::vector<float>& s, float u0, float v0, float u1, float v1) {
  s.insert(s.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::min(u0, u1), std::max(u0, u1),
                     std::min(v0, v1), std::max(v0, v1)});
}

struct Loop {
  std::vector<float> segments;
  std::vector<int> counts;  // records per piece
};

std::vector<float> join(Loop& loop, int cu, int cv) {
  const int n = 1, L = 1, pieces = static_cast<int>(loop.counts.size());
  std::vector<float> box(4, -7.0f);
  UV_LOOP_JOIN_PIECES_ACROSS_SEAM(&n, &L, &pieces, loop.counts.data(), &cu, &cv, loop.segments.data(), box.data());
  return box;
}

TEST(UvLoopJoinPiecesAcrossSeam, MovesAPieceByOnePeriod) {
  Loop loop;
  seg(loop.segments, 0.5f, 0.4f, 1.0f, 0.4f);
  seg(loop.segments, 0.0f, 0.4f, 0.3f, 0.6f);
  loop.counts = {1, 1};
  const std::vector<float> box = join(loop, 1, 0);
  EXPECT_FLOAT_EQ(loop.segments[12], 1.0f);
  EXPECT_FLOAT_EQ(loop.segments[13], 1.3f);
  EXPECT_FLOAT_EQ(loop.segments[20], 1.0f);
  EXPECT_FLOAT_EQ(loop.segments[21], 1.3f);
  EXPECT_FLOAT_EQ(loop.segments[0], 0.5f) << "piece 1 stays";
  EXPECT_EQ(box, (std::vector<float>{0.5f, 1.3f, 0.4f, 0.6f}));
}

TEST(UvLoopJoinPiecesAcrossSeam, TurnsAPieceRoundAndMovesTheLoopBackUp) {
  // Piece 2 runs from (1.3, 0.7) to (2.0, 0.4); only its end minus 1
  // meets piece 1's end (1.0, 0.4): turned, moved by -1, then the whole loop
  // by +1.
  Loop loop;
  seg(loop.segments, 0.5f, 0.4f, 1.0f, 0.4f);
  seg(loop.segments, 1.3f, 0.7f, 2.0f, 0.4f);
  loop.counts = {1, 1};
  const std::vector<float> box = join(loop, 1, 0);
  const float* p1 = loop.segments.data();
  const float* p2 = p1 + 12;
  EXPECT_FLOAT_EQ(p1[0], 1.5f);
  EXPECT_FLOAT_EQ(p1[1], 2.0f);
  EXPECT_FLOAT_EQ(p2[0], 2.0f) << "turned: starts where piece 1 ends";
  EXPECT_FLOAT_EQ(p2[4], 0.4f);
  EXPECT_FLOAT_EQ(p2[1], 1.3f);
  EXPECT_FLOAT_EQ(p2[5], 0.7f);
  EXPECT_FLOAT_EQ(p2[2], -0.7f) << "tangents turned";
  EXPECT_FLOAT_EQ(box[0], 1.3f);
  EXPECT_FLOAT_EQ(box[1], 2.0f);
}

TEST(UvLoopJoinPiecesAcrossSeam, FailuresAndTrivialLoops) {
  const std::vector<float> failure = {100, -100, 100, -100};
  {
    // Closed in v only: piece 2 is nowhere near a period away.
    Loop loop;
    seg(loop.segments, 0.2f, 0.5f, 0.2f, 1.0f);
    seg(loop.segments, 0.6f, 0.3f, 0.8f, 0.1f);
    loop.counts = {1, 1};
    const std::vector<float> before = loop.segments;
    EXPECT_EQ(join(loop, 0, 1), failure);
    EXPECT_EQ(loop.segments, before);
  }
  {
    // Closed both ways: the u step joins in u, then v finds no case.
    Loop loop;
    seg(loop.segments, 0.5f, 0.2f, 1.0f, 0.4f);
    seg(loop.segments, 0.0f, 0.7f, 0.3f, 0.6f);
    loop.counts = {1, 1};
    EXPECT_EQ(join(loop, 1, 1), failure);
  }
  {
    // One piece of two records: nothing moves; the box is its extent.
    Loop loop;
    seg(loop.segments, 0.1f, 0.2f, 0.6f, 0.2f);
    seg(loop.segments, 0.6f, 0.2f, 0.6f, 0.9f);
    loop.counts = {2};
    const std::vector<float> before = loop.segments;
    EXPECT_EQ(join(loop, 1, 1), (std::vector<float>{0.1f, 0.6f, 0.2f, 0.9f}));
    EXPECT_EQ(loop.segments, before);
  }
  {
    Loop loop;
    seg(loop.segments, 0.1f, 0.2f, 0.6f, 0.2f);
    loop.counts = {1};
    const int n = 1, L = 2, pieces = 1, cu = 1, cv = 0;
    std::vector<float> box(4, -7.0f);
    UV_LOOP_JOIN_PIECES_ACROSS_SEAM(&n, &L, &pieces, loop.counts.data(), &cu, &cv, loop.segments.data(), box.data());
    EXPECT_EQ(box, (std::vector<float>{0, 0, 0, 0}));
  }
}

// Piece k of the loop: its first record's start and last record's end, and
// the period moves of its records (u and v by the same amount everywhere).
void expectPiece(const Loop& loop, int piece, float u0, float v0, float u1, float v1) {
  int first = 0;
  for (int p = 0; p < piece; ++p) first += loop.counts[p];
  const float* a = &loop.segments[12 * first];
  const float* b = &loop.segments[12 * (first + loop.counts[piece] - 1)];
  EXPECT_NEAR(a[0], u0, 1e-6) << piece;
  EXPECT_NEAR(a[4], v0, 1e-6) << piece;
  EXPECT_NEAR(b[1], u1, 1e-6) << piece;
  EXPECT_NEAR(b[5], v1, 1e-6) << piece;
  EXPECT_NEAR(b[8], std::min(a[0], b[1]), 1e-6) << piece;
  EXPECT_NEAR(b[10], std::min(a[4], b[5]), 1e-6) << piece;
}

TEST(UvLoopSettle, BothClosedJoinsTheFourCornersOfTheSquare) {
  // A rectangle of angles -0.6 .. 0.5 by -0.7 .. 0.4 rad on a torus, cut
  // at both seams into eight pieces, each in [0, 1] x [0, 1].
  const float a0 = 0.9045f, a1 = 0.0796f, b0 = 0.8886f, b1 = 0.0637f;
  Loop loop;
  seg(loop.segments, a0, b0, 1.0f, b0);
  seg(loop.segments, 0.0f, b0, a1, b0);
  seg(loop.segments, a1, b0, a1, 1.0f);
  seg(loop.segments, a1, 0.0f, a1, b1);
  seg(loop.segments, a1, b1, 0.0f, b1);
  seg(loop.segments, 1.0f, b1, a0, b1);
  seg(loop.segments, a0, b1, a0, 0.0f);
  seg(loop.segments, a0, 1.0f, a0, b0);
  loop.counts = std::vector<int>(8, 1);
  const int n = 1, L = 1, pieces = 8;
  float box[4] = {-7, -7, -7, -7};
  UV_LOOP_SETTLE_BOTH_CLOSED(&n, &L, &pieces, loop.counts.data(), loop.segments.data(), box);
  // Worked by hand: the pieces beyond each seam move by one period.
  expectPiece(loop, 0, a0, b0, 1.0f, b0);
  expectPiece(loop, 1, 1.0f, b0, 1.0f + a1, b0);
  expectPiece(loop, 2, 1.0f + a1, b0, 1.0f + a1, 1.0f);
  expectPiece(loop, 3, 1.0f + a1, 1.0f, 1.0f + a1, 1.0f + b1);
  expectPiece(loop, 4, 1.0f + a1, 1.0f + b1, 1.0f, 1.0f + b1);
  expectPiece(loop, 5, 1.0f, 1.0f + b1, a0, 1.0f + b1);
  expectPiece(loop, 6, a0, 1.0f + b1, a0, 1.0f);
  expectPiece(loop, 7, a0, 1.0f, a0, b0);
  EXPECT_NEAR(box[0], a0, 1e-6);
  EXPECT_NEAR(box[1], 1.0f + a1, 1e-6);
  EXPECT_NEAR(box[2], b0, 1e-6);
  EXPECT_NEAR(box[3], 1.0f + b1, 1e-6);
}

TEST(UvLoopSettle, OneClosedMeetsAcrossACollapsedSideAndStartsInTheSquare) {
  // A cone closed in u with its apex at v = 0 (edge direction 2, flag at 0
  // set): two pieces of an arc cut at the seam, a line down to the apex
  // and one back up from it elsewhere on the collapsed side. The loop is
  // also given one period too far in u.
  Loop loop;
  seg(loop.segments, 1.9f, 0.5f, 2.0f, 0.5f);
  seg(loop.segments, 1.0f, 0.5f, 1.1f, 0.5f);
  seg(loop.segments, 1.1f, 0.5f, 1.1f, 0.0f);
  seg(loop.segments, 1.9f, 0.0f, 1.9f, 0.5f);
  loop.counts = {1, 1, 1, 1};
  const int n = 1, L = 1, pieces = 4, cu = 1, cv = 0, e = 2, flags[2] = {1, 0};
  float box[4];
  UV_LOOP_SETTLE_ONE_CLOSED(&n, &L, &pieces, loop.counts.data(), &cu, &cv, &e, flags, loop.segments.data(), box);
  expectPiece(loop, 0, 0.9f, 0.5f, 1.0f, 0.5f);
  expectPiece(loop, 1, 1.0f, 0.5f, 1.1f, 0.5f);
  expectPiece(loop, 2, 1.1f, 0.5f, 1.1f, 0.0f);
  expectPiece(loop, 3, 0.9f, 0.0f, 0.9f, 0.5f);
  EXPECT_NEAR(box[0], 0.9f, 1e-6);
  EXPECT_NEAR(box[1], 1.1f, 1e-6);
  EXPECT_NEAR(box[2], 0.0f, 1e-6);
  EXPECT_NEAR(box[3], 0.5f, 1e-6);
  // Closed in v only: a piece turned round (its end meets) moves in v.
  Loop turned;
  seg(turned.segments, 0.2f, 0.95f, 0.4f, 1.0f);
  seg(turned.segments, 0.6f, 0.1f, 0.4f, 0.0f);
  turned.counts = {1, 1};
  const int two = 2, noU = 0, closedV = 1, noE = 0, noFlags[2] = {0, 0};
  UV_LOOP_SETTLE_ONE_CLOSED(&n, &L, &two, turned.counts.data(), &noU, &closedV, &noE, noFlags, turned.segments.data(),
                            box);
  expectPiece(turned, 1, 0.6f, 1.1f, 0.4f, 1.0f);
  EXPECT_NEAR(box[2], 0.95f, 1e-6);
  EXPECT_NEAR(box[3], 1.1f, 1e-6);
}

}  // namespace h59_uvseamjoin_test
