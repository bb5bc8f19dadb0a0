// Chaining the pieces of a splitting curve from the low seam side: a table
// of piece sets laid out by hand, each with the chain it must give (order,
// sense, piece counts) or the failure it must report.
#include "solidtools/trace/tracesplitchain.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "solidtools/trace/tracesplitloops.h"

namespace tracesplitchain_test {
namespace {

using Pt = std::array<float, 2>;
using Poly = std::vector<Pt>;

// Straight segments along a polyline, one per leg.
std::vector<float> segmentsOf(const Poly& p) {
  std::vector<float> out;
  // Only the segments are wanted here. The box starts inverted, low 2 and high -1, so that any
  // point of the unit square would replace its limits, and it is then dropped.
  float box[4] = {2, -1, 2, -1}, seg[12];
  for (size_t k = 0; k + 1 < p.size(); ++k) {
    UV_LINE_SEGMENT(&p[k][0], &p[k][1], &p[k + 1][0], &p[k + 1][1], box, seg);
    out.insert(out.end(), seg, seg + 12);
  }
  return out;
}

// Reversing the vertices before the segments are built flips both the order of the legs and the
// sense of each.
Poly reversedOf(Poly p) { return Poly(p.rbegin(), p.rend()); }

struct Case {
  const char* name;
  int closedU;
  std::vector<Poly> pieces;
  int status;
  std::vector<std::pair<int, bool>> chain;  // placed pieces: index, reversed
};

TEST(TraceSplitChain, ChainsFromTheLowSeamSide) {
  // Status 0 means that every piece was placed, 2 that none touches the seam side, 3 that the
  // chain broke off after at least one. In the third case piece 0 goes first although only its end
  // lies on u = 0. Reversed, it runs to (0.3, 0.3), where piece 1 joins by its end and leads back
  // to (0, 0.5); piece 2 does not touch that point, hence 3.
  const std::vector<Case> cases = {
      {"second piece starts on u = 0",
       1,
       {{{0.5f, 0.5f}, {1.0f, 0.7f}}, {{0.0f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.5f}}},
       0,
       {{1, false}, {0, false}}},
      {"piece ending at u = 5e-7 goes first, reversed",
       1,
       {{{0.4f, 0.5f}, {1.0f, 0.6f}}, {{0.4f, 0.5f}, {0.2f, 0.4f}, {0.0000005f, 0.3f}}},
       0,
       {{1, true}, {0, false}}},
      {"start test before end test, lowest piece first",
       1,
       {{{0.3f, 0.3f}, {0.0f, 0.1f}}, {{0.0f, 0.5f}, {0.3f, 0.3f}}, {{1.0f, 0.2f}, {0.6f, 0.8f}}},
       3,
       {{0, true}, {1, true}}},
      {"a later piece joined by its end is reversed",
       1,
       {{{0.0f, 0.5f}, {0.3f, 0.5f}}, {{1.0f, 0.1f}, {0.6f, 0.4f}}, {{0.6f, 0.4f}, {0.3f, 0.5f}}},
       0,
       {{0, false}, {2, true}, {1, true}}},
      {"joins within 1e-5",
       1,
       {{{0.5f, 0.5f}, {1.0f, 0.5f}}, {{0.0f, 0.5f}, {0.499994f, 0.500006f}}},
       0,
       {{1, false}, {0, false}}},
      {"gap of 2e-5 breaks the chain",
       1,
       {{{0.50002f, 0.5f}, {1.0f, 0.5f}}, {{0.0f, 0.5f}, {0.5f, 0.5f}}},
       3,
       {{1, false}}},
      {"no piece on the seam side", 1, {{{0.2f, 0.2f}, {0.8f, 0.9f}}}, 2, {}},
      {"closed in v: the chain starts on v = 0",
       0,
       {{{0.0f, 0.5f}, {0.3f, 0.7f}}, {{0.3f, 0.0f}, {0.0f, 0.5f}}},
       0,
       {{1, false}, {0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> segs;
    std::vector<int> counts;
    for (const Poly& p : c.pieces) {
      const std::vector<float> s = segmentsOf(p);
      segs.insert(segs.end(), s.begin(), s.end());
      counts.push_back(static_cast<int>(p.size()) - 1);
    }
    const std::vector<float> before = segs;
    const std::vector<int> countsBefore = counts;
    const int nSeg = static_cast<int>(segs.size() / 12), nPiece = static_cast<int>(counts.size());
    const int closedV = 1 - c.closedU;
    int status = -9;
    SPLIT_PIECES_CHAIN(&nSeg, &nPiece, &c.closedU, &closedV, segs.data(), counts.data(), &status);
    EXPECT_EQ(status, c.status);
    std::vector<float> want;
    size_t k = 0;
    // k outlives this loop: it then equals the number of placed pieces, and the check of the
    // untouched counts goes on from there.
    for (; k < c.chain.size(); ++k) {
      const auto [j, reversed] = c.chain[k];
      const std::vector<float> s = segmentsOf(reversed ? reversedOf(c.pieces[j]) : c.pieces[j]);
      want.insert(want.end(), s.begin(), s.end());
      EXPECT_EQ(counts[k], static_cast<int>(c.pieces[j].size()) - 1) << k;
    }
    if (status != 0) {
      // Behind the placed pieces the arrays keep what they held.
      for (; k < counts.size(); ++k) EXPECT_EQ(counts[k], countsBefore[k]) << k;
      // After a break the arrays need not be a reordering of the input. With the gap of 2e-5,
      // piece 1 is written to the front while the tail still holds piece 1, so it appears twice
      // and piece 0 is gone.
      want.insert(want.end(), before.begin() + static_cast<long>(want.size()), before.end());
    }
    ASSERT_EQ(want.size(), segs.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(segs[i], want[i]) << "real " << i;
  }
}

TEST(TraceSplitChain, InconsistentCountsLeaveTheArraysUnchanged) {
  std::vector<float> segs = segmentsOf({{0.0f, 0.2f}, {0.5f, 0.5f}, {1.0f, 0.4f}});
  const std::vector<float> before = segs;
  const int one = 1, zero = 0;
  // Two segments are passed, but the counts add up to 3, 1 and 1. The mismatch has to be found
  // before any piece is moved, since both arrays are compared with their input afterwards.
  for (const std::vector<int>& given : {std::vector<int>{3}, std::vector<int>{1, 0}, std::vector<int>{1}}) {
    std::vector<int> counts = given;
    const int nSeg = 2, nPiece = static_cast<int>(counts.size());
    int status = -9;
    SPLIT_PIECES_CHAIN(&nSeg, &nPiece, &one, &zero, segs.data(), counts.data(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(counts, given);
    EXPECT_EQ(segs, before);
  }
}

}  // namespace
}  // namespace tracesplitchain_test
