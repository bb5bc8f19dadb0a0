// Inner loops meeting the seam of a surface closed in u or v: cuts at the
// seam lines, wraps, one-period moves and merges with the outer loop, on
// loops laid out by hand.
#include "geom/math/uvinner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/math/hermite.h"
#include "geom/math/uvchain.h"

namespace h53_uvinner_test {

using Rec = std::vector<float>;

// A straight record from (u0, v0) to (u1, v1) with its box.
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

// A set of loops, each a list of pieces of records, flattened with room.
struct LoopSet {
  int n = 0;
  std::vector<int> np, table, ns;
  std::vector<float> segs;
  explicit LoopSet(const std::vector<std::vector<std::vector<Rec>>>& loops) {
    n = static_cast<int>(loops.size());
    np.assign(8, 0), ns.assign(8, 0), table.assign(8 * 64, 0);
    for (int l = 0; l < n; ++l) {
      np[l] = static_cast<int>(loops[l].size());
      for (size_t p = 0; p < loops[l].size(); ++p) {
        table[p * n + l] = static_cast<int>(loops[l][p].size());
        for (const Rec& r : loops[l][p]) segs.insert(segs.end(), r.begin(), r.end()), ++ns[l];
      }
    }
    segs.resize(segs.size() + 12 * 64, 0.0f);
  }
  const float* rec(int loop, int k) const {
    int g = 0;
    for (int l = 0; l < loop - 1; ++l) g += ns[l];
    return &segs[12 * (g + k)];
  }
  int pieceSize(int loop, int p) const { return table[p * n + loop - 1]; }
};

TEST(UvLoopCutAtSeamLines, RecordsCrossingASeamAreSplitThere) {
  // Loop 2: one piece of three records: 0.5 -> 0.9 (v 0.2), 0.9 -> 1.2
  // (crosses u = 1), then 1.2 -> 1.0 ending on the seam line, then on.
  LoopSet s({{{line(0, 0, 1, 0)}},
             {{line(0.5f, 0.2f, 0.9f, 0.3f), line(0.9f, 0.3f, 1.2f, 0.5f), line(1.2f, 0.5f, 1.0f, 0.6f),
               line(1.0f, 0.6f, 0.5f, 0.2f)}}});
  const int L = 2, cu = 1, cv = 0;
  UV_LOOP_CUT_AT_SEAM_LINES(&s.n, &L, s.np.data(), s.table.data(), s.ns.data(), &cu, &cv, s.segs.data());
  // Cut after the record ending on u = 1, and the crossing record split.
  EXPECT_EQ(s.ns[1], 5);
  ASSERT_EQ(s.np[1], 3);
  EXPECT_EQ(s.pieceSize(2, 0), 2);
  EXPECT_EQ(s.pieceSize(2, 1), 2);
  EXPECT_EQ(s.pieceSize(2, 2), 1);
  const float* a = s.rec(2, 1);
  const float* b = s.rec(2, 2);
  EXPECT_EQ(a[1], 1.0f);
  EXPECT_EQ(b[0], 1.0f);
  // The two parts trace the original straight record: v at the cut is
  // 0.3 + 0.2 / 3.
  EXPECT_NEAR(a[5], 0.3 + 0.2 / 3.0, 1e-6);
  EXPECT_NEAR(b[4], 0.3 + 0.2 / 3.0, 1e-6);
  EXPECT_NEAR(HermiteValue(a, 0.5), 0.95, 1e-6);
  EXPECT_NEAR(HermiteValue(b, 0.5), 1.1, 1e-6);
  // Fresh boxes.
  EXPECT_NEAR(a[8], 0.9, 1e-6);
  EXPECT_NEAR(a[9], 1.0, 1e-6);
  EXPECT_NEAR(b[9], 1.2, 1e-6);
  // Loop 1 is untouched.
  EXPECT_EQ(s.ns[0], 1);
  EXPECT_EQ(s.rec(1, 0)[1], 1.0f);
}

TEST(UvInnerLoopReconcile, InsideLoopsStayAndSeamRecordsWrap) {
  const float box[4] = {0, 1, 0, 1};
  int status = 0;
  const int L = 2, cu = 1, cv = 0, shift = 0, none[2] = {0, 0};
  {
    LoopSet s({{{line(0, 0, 1, 0)}}, {{line(0.2f, 0.2f, 0.8f, 0.3f), line(0.8f, 0.3f, 0.2f, 0.2f)}}});
    const std::vector<float> before = s.segs;
    const int g1 = 0;
    UV_INNER_LOOP_RECONCILE(&s.n, &L, s.np.data(), s.table.data(), s.ns.data(), &cu, &cv, box, &g1, none, s.segs.data(),
                            &shift, &status);
    EXPECT_EQ(s.n, 2);
    EXPECT_EQ(s.segs, before);
    EXPECT_EQ(status, 0);
  }
  {
    // 1.0 -> 1.2 goes to 0.0 .. 0.2; 1.5 -> 2.3 to 0.5 .. 1.3, then its end
    // and upper box word to 0.3. With G1 set the one seam value found
    // merges nothing.
    LoopSet s({{{line(0, 0, 1, 0)}}, {{line(1.0f, 0.4f, 1.2f, 0.5f), line(1.5f, 0.5f, 2.3f, 0.4f)}}});
    const int g1 = 1;
    UV_INNER_LOOP_RECONCILE(&s.n, &L, s.np.data(), s.table.data(), s.ns.data(), &cu, &cv, box, &g1, none, s.segs.data(),
                            &shift, &status);
    ASSERT_EQ(s.n, 2);
    const float* a = s.rec(2, 0);
    const float* b = s.rec(2, 1);
    EXPECT_FLOAT_EQ(a[0], 0.0f);
    EXPECT_FLOAT_EQ(a[1], 0.2f);
    EXPECT_FLOAT_EQ(a[8], 0.0f);
    EXPECT_FLOAT_EQ(a[9], 0.2f);
    EXPECT_FLOAT_EQ(b[0], 0.5f);
    EXPECT_NEAR(b[1], 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(b[8], 0.5f);
    EXPECT_NEAR(b[9], 0.3f, 1e-6);
  }
}

// The outer loop of a surface closed in u: the bottom, the seam u = 1
// upwards, the top, the seam u = 0 downwards, one record each.
std::vector<std::vector<Rec>> outerSquare() {
  return {{line(0, 0, 1, 0)}, {line(1, 0, 1, 1)}, {line(1, 1, 0, 1)}, {line(0, 1, 0, 0)}};
}

TEST(UvInnerLoopReconcile, TwoSeamValuesMergeTheOuterLoopAroundThem) {
  // An inner loop from the seam at v = 0.3 into the square and back to the
  // seam at v = 0.6.
  LoopSet s({outerSquare(), {{line(0.0f, 0.3f, 0.2f, 0.45f), line(0.2f, 0.45f, 0.0f, 0.6f)}}});
  const float box[4] = {0, 1, 0, 1};
  int status = 0;
  const int L = 2, cu = 1, cv = 0, shift = 0, none[2] = {0, 0}, g1 = 0;
  UV_INNER_LOOP_RECONCILE(&s.n, &L, s.np.data(), s.table.data(), s.ns.data(), &cu, &cv, box, &g1, none, s.segs.data(),
                          &shift, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(s.n, 1);
  // The inner piece, the bottom, the two outer parts of each seam, the top.
  EXPECT_EQ(s.np[0], 7);
  EXPECT_EQ(s.ns[0], 8);
  int seamParts = 0;
  for (int k = 0; k < s.ns[0]; ++k) {
    const float* r = s.rec(1, k);
    const bool seam = (r[0] == r[1]) && (r[0] == 0.0f || r[0] == 1.0f);
    if (!seam) continue;
    ++seamParts;
    // No seam part runs between 0.3 and 0.6.
    const float lo = std::min(r[4], r[5]), hi = std::max(r[4], r[5]);
    EXPECT_TRUE(hi <= 0.3f + 1e-6f || lo >= 0.6f - 1e-6f) << lo << " " << hi;
  }
  EXPECT_EQ(seamParts, 4);
}

TEST(UvInnerLoopReconcile, OneSeamValueMergesOneSideOrNothing) {
  const float box[4] = {0, 1, 0, 1};
  const int L = 2, shift = 0, none[2] = {0, 0};
  // Two values 0.70 and 0.705 count as one; closed in u without a
  // collapsing boundary the outer pieces on one side come in.
  {
    LoopSet s({outerSquare(), {{line(0.0f, 0.70f, 0.3f, 0.8f), line(0.3f, 0.8f, 0.0f, 0.705f)}}});
    const int cu = 1, cv = 0, g1 = 0;
    int status = 0;
    UV_INNER_LOOP_RECONCILE(&s.n, &L, s.np.data(), s.table.data(), s.ns.data(), &cu, &cv, box, &g1, none, s.segs.data(),
                            &shift, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s.n, 1);
    EXPECT_GT(s.np[0], 1);
  }
  // Closed in v with G1 = 0: nothing merged.
  {
    LoopSet s({{{line(0, 0, 0, 1)}}, {{line(0.3f, 0.0f, 0.5f, 0.3f), line(0.5f, 0.3f, 0.6f, 0.2f)}}});
    const int cu = 0, cv = 1, g1 = 0;
    int status = 0;
    UV_INNER_LOOP_RECONCILE(&s.n, &L, s.np.data(), s.table.data(), s.ns.data(), &cu, &cv, box, &g1, none, s.segs.data(),
                            &shift, &status);
    EXPECT_EQ(s.n, 2);
    EXPECT_EQ(status, 0);
  }
}

TEST(UvInnerLoopReconcile, StrictEntryRefusesTwoOrThreeSeamRecords) {
  const float box[4] = {0, 1, 0, 1};
  const int L = 2, cu = 1, cv = 0, shift = 0, none[2] = {0, 0}, g1 = 1;
  // Two records touch the seam: refused, nothing changed.
  LoopSet s({outerSquare(), {{line(0.0f, 0.3f, 0.2f, 0.45f), line(0.2f, 0.45f, 0.0f, 0.6f)}}});
  const std::vector<float> before = s.segs;
  int status = 0;
  UV_INNER_LOOP_RECONCILE_STRICT(&s.n, &L, s.np.data(), s.table.data(), s.ns.data(), &cu, &cv, box, &g1, none,
                                 s.segs.data(), &shift, &status);
  EXPECT_EQ(status, 99);
  EXPECT_EQ(s.segs, before);
  // One record: it goes on as the other entry (G1 set: nothing merged).
  LoopSet one({outerSquare(), {{line(0.0f, 0.3f, 0.2f, 0.45f), line(0.2f, 0.45f, 0.3f, 0.3f)}}});
  status = 0;
  UV_INNER_LOOP_RECONCILE_STRICT(&one.n, &L, one.np.data(), one.table.data(), one.ns.data(), &cu, &cv, box, &g1, none,
                                 one.segs.data(), &shift, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(one.n, 2);
}

TEST(UvInnerLoopReconcile, StrictEntryCountsVSeamRecordsByTheirDistanceFromTheSeam) {
  const float box[4] = {0, 1, 0, 1};
  const int L = 2, cu = 0, cv = 1, shift = 0, none[2] = {0, 0}, g1 = 1;
  // Closed in v: two records whose v lies well below 0 are not on the seam at 0 (in u the
  // same values would count): the loop goes on as with the other entry.
  LoopSet below({outerSquare(), {{line(0.3f, -0.3f, 0.45f, -0.2f), line(0.45f, -0.2f, 0.6f, -0.3f)}}});
  int status = 0;
  UV_INNER_LOOP_RECONCILE_STRICT(&below.n, &L, below.np.data(), below.table.data(), below.ns.data(), &cu, &cv, box, &g1,
                                 none, below.segs.data(), &shift, &status);
  EXPECT_EQ(status, 0);
  // Two records within 0.0001 of the seam at v = 0 are refused, nothing changed.
  LoopSet on({outerSquare(), {{line(0.3f, 0.0f, 0.45f, 0.2f), line(0.45f, 0.2f, 0.6f, 0.00005f)}}});
  const std::vector<float> before = on.segs;
  UV_INNER_LOOP_RECONCILE_STRICT(&on.n, &L, on.np.data(), on.table.data(), on.ns.data(), &cu, &cv, box, &g1, none,
                                 on.segs.data(), &shift, &status);
  EXPECT_EQ(status, 99);
  EXPECT_EQ(on.segs, before);
}

TEST(UvInnerLoopReconcile, SeamShiftMovesPiecesBeforeTheBoxAndMergeFailureKeepsLoopOne) {
  // The outer loop's seam pieces moved: loop 2's piece lying wholly below
  // the outer box's u minimum moves by one period.
  const float box[4] = {0.5f, 1.5f, 0, 1};
  const int L = 2, cu = 1, cv = 0, shift = 1, none[2] = {0, 0}, g1 = 0;
  LoopSet s({outerSquare(), {{line(0.1f, 0.2f, 0.3f, 0.3f)}, {line(0.6f, 0.3f, 0.7f, 0.2f)}}});
  int status = 0;
  UV_INNER_LOOP_RECONCILE(&s.n, &L, s.np.data(), s.table.data(), s.ns.data(), &cu, &cv, box, &g1, none, s.segs.data(),
                          &shift, &status);
  EXPECT_FLOAT_EQ(s.rec(2, 0)[0], 1.1f);
  EXPECT_FLOAT_EQ(s.rec(2, 0)[9], 1.3f);
  EXPECT_FLOAT_EQ(s.rec(2, 1)[0], 0.6f);
  // Merging loop 3 (two records) into an outer loop of four: loop 3 ends
  // with fewer records than loop 1 when no piece of loop 1 comes in.
  LoopSet m({outerSquare(), {{line(0.2f, 0.2f, 0.3f, 0.3f)}}, {{line(0.4f, 0.4f, 0.5f, 0.5f)}}});
  const int three = 3;
  const float seam = 2.0f, side = 1.0f;
  status = 0;
  UV_LOOP_MERGE_ONE_SIDE(&m.n, &three, m.np.data(), m.table.data(), m.ns.data(), &cu, &cv, m.segs.data(), &seam, &side,
                         &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(m.n, 3);
  EXPECT_EQ(m.ns[0], 4);
}

}  // namespace h53_uvinner_test
