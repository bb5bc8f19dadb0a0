// Closing trimming loops along collapsed boundaries and across seams, on
// loops worked by hand.
#include "geom/math/uvclose.h"

#include <gtest/gtest.h>

#include <vector>

namespace h53_uvclose_test {

void line(std::vector<float>& s, float u0, float v0, float u1, float v1) {
  s.insert(s.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::min(u0, u1), std::max(u0, u1),
                     std::min(v0, v1), std::max(v0, v1)});
}

struct LoopState {
  std::vector<float> segs;
  std::vector<int> counts;
  int np = 0, nseg = 0;
  float box[4] = {0, 1, 0, 1};
  void close(int g1, int g2, int g3, int cu, int cv) {
    counts.resize(counts.size() + 10, 0);
    segs.resize(segs.size() + 12 * 10, -9);
    const int ld = 1, row = 1, flags[2] = {g2, g3};
    UV_LOOP_CLOSE_ALONG_BOUNDARY(&ld, &row, &np, counts.data(), &g1, flags, &cu, &cv, &nseg, segs.data(), box);
  }
  const float* rec(int r) const { return segs.data() + 12 * (r - 1); }
};

TEST(UvLoopCloseAlongBoundary, CollapsedBoundaryGetsOneRecord) {
  LoopState l;
  line(l.segs, 0.0f, 0.2f, 0.5f, 0.45f);
  line(l.segs, 0.0f, 0.7f, 0.5f, 0.45f);
  l.counts = {1, 1};
  l.np = 2, l.nseg = 2;
  const float box[4] = {0, 0.5f, 0.2f, 0.7f};
  std::copy(box, box + 4, l.box);
  l.close(1, 1, 0, 0, 0);
  ASSERT_EQ(l.np, 3);
  EXPECT_EQ(l.nseg, 3);
  EXPECT_EQ(l.counts[2], 1);
  const float* r = l.rec(3);
  EXPECT_EQ(r[0], 0.0f);
  EXPECT_EQ(r[1], 0.0f);
  EXPECT_EQ(r[4], 0.2f);
  EXPECT_EQ(r[5], 0.7f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(l.box[i], box[i]);
  // Contacts within 0.0001 of each other: nothing changes.
  LoopState same;
  line(same.segs, 0.0f, 0.2f, 0.5f, 0.45f);
  line(same.segs, 0.0f, 0.20005f, 0.5f, 0.45f);
  same.counts = {1, 1};
  same.np = 2, same.nseg = 2;
  same.box[0] = 0;
  same.close(1, 1, 0, 0, 0);
  EXPECT_EQ(same.np, 2);
  EXPECT_EQ(same.nseg, 2);
}

TEST(UvLoopCloseAlongBoundary, SeamRecordsAreSplitWrappedOrKept) {
  LoopState l;
  line(l.segs, 0.3f, 0.5f, 0.3f, 0.9f);
  line(l.segs, 0.3f, 0.9f, 0.3f, 1.1f);  // crosses v = 1 at a half
  line(l.segs, 0.3f, 1.2f, 0.3f, 1.4f);  // wholly above
  l.counts = {3};
  l.np = 1, l.nseg = 3;
  l.close(0, 0, 0, 0, 1);
  // The crossing record was split: 0.9 -> 1.0 and 1.0 -> 1.1 (kept above).
  EXPECT_EQ(l.counts[0], 4);
  EXPECT_NEAR(l.rec(2)[5], 1.0f, 1e-6);
  EXPECT_NEAR(l.rec(3)[4], 1.0f, 1e-6);
  EXPECT_NEAR(l.rec(3)[5], 1.1f, 1e-6);
  // The record above was moved down by one with its v box words.
  EXPECT_NEAR(l.rec(4)[4], 0.2f, 1e-6);
  EXPECT_NEAR(l.rec(4)[5], 0.4f, 1e-6);
  EXPECT_NEAR(l.rec(4)[10], 0.2f, 1e-6);
  EXPECT_NEAR(l.rec(4)[11], 0.4f, 1e-6);
  EXPECT_EQ(l.rec(1)[5], 0.9f);  // 0.5 -> 0.9 untouched
}

TEST(UvLoopCloseAlongBoundary, LoopAroundAClosedSurfaceGetsThreeRecords) {
  LoopState l;
  line(l.segs, 0.3f, 0.0f, 0.3f, 0.5f);
  line(l.segs, 0.3f, 0.5f, 0.3f, 1.0f);
  l.counts = {2};
  l.np = 1, l.nseg = 2;
  l.close(0, 0, 0, 0, 1);
  ASSERT_EQ(l.np, 4);
  ASSERT_EQ(l.nseg, 5);
  const float want[3][4] = {{0.3f, 1, 0, 1}, {0, 1, 0, 0}, {0, 0, 0.3f, 0}};
  for (int i = 0; i < 3; ++i) {
    const float* r = l.rec(3 + i);
    EXPECT_EQ(r[0], want[i][0]) << i;
    EXPECT_EQ(r[4], want[i][1]) << i;
    EXPECT_EQ(r[1], want[i][2]) << i;
    EXPECT_EQ(r[5], want[i][3]) << i;
  }
  EXPECT_EQ(l.box[0], 0.0f);
  EXPECT_GE(l.box[1], 0.3f);
  EXPECT_EQ(l.box[2], 0.0f);
  EXPECT_EQ(l.box[3], 1.0f);
  // A seam value of exactly 0.001 selects the boundary case: with G2 not 1
  // (H = 1) the records run (0, 1) -> (1, 1) -> (1, 0) -> (0, 0).
  LoopState b;
  line(b.segs, 0.001f, 0.0f, 0.001f, 1.0f);
  b.counts = {1};
  b.np = 1, b.nseg = 1;
  b.close(0, 0, 0, 0, 1);
  ASSERT_EQ(b.nseg, 4);
  EXPECT_EQ(b.rec(2)[0], 0.0f);
  EXPECT_EQ(b.rec(2)[1], 1.0f);
  EXPECT_EQ(b.rec(3)[5], 0.0f);
  // An empty loop gets the three records of the boundary case.
  LoopState e;
  e.close(0, 1, 0, 0, 1);
  EXPECT_EQ(e.np, 3);
  EXPECT_EQ(e.nseg, 3);
  EXPECT_EQ(e.rec(1)[0], 1.0f);  // H = 0: (1, 1) -> (0, 1)
  EXPECT_EQ(e.rec(1)[1], 0.0f);
}

}  // namespace h53_uvclose_test
