// Parameter-space piecewise cubics through points: boxes, seam repairs,
// caps at the bound 1 and the retrying entry.
#include "geom/math/uvpwc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/math/hermite.h"

namespace h53_uvpwc_test {

struct UvFit {
  std::vector<float> seg;
  int count = -1;
  float tol = 0;
};

UvFit run(std::vector<float> pts, std::vector<float> tan, float tol, int noClamp, int closedU = 0, int maxSeg = 0) {
  UvFit r;
  const int n = static_cast<int>(pts.size() / 3), cv = 0;
  std::vector<int> idx(n);
  r.seg.assign(12 * n, -9);
  r.tol = tol;
  if (maxSeg == 0)
    PWC_BUILD_FROM_POINTS(&n, pts.data(), tan.data(), &r.tol, &closedU, &cv, &noClamp, idx.data(), &r.count,
                          r.seg.data());
  else
    PWC_BUILD_FROM_POINTS_MAX(&n, pts.data(), tan.data(), &r.tol, &closedU, &cv, &noClamp, idx.data(), &maxSeg,
                              &r.count, r.seg.data());
  return r;
}

double maxOver(const float* cubic) {
  double m = -1e30;
  for (int i = 0; i <= 2000; ++i) m = std::max(m, HermiteValue(cubic, i / 2000.0));
  return m;
}

TEST(PwcBuildFromPoints, CollinearPointsGiveOneSegmentAndItsBox) {
  for (int noClamp : {0, 1}) {
    const UvFit r = run({0.1f, 0.1f, 0, 0.5f, 0.5f, 0, 0.9f, 0.9f, 0}, {1, 1, 0, 1, 1, 0, 1, 1, 0}, 1e-3f, noClamp);
    ASSERT_EQ(r.count, 1);
    EXPECT_NEAR(r.seg[8], 0.1f, 1e-6);
    EXPECT_NEAR(r.seg[9], 0.9f, 1e-6);
    EXPECT_NEAR(r.seg[10], 0.1f, 1e-6);
    EXPECT_NEAR(r.seg[11], 0.9f, 1e-6);
  }
  // Two coincident points, or one: nothing.
  EXPECT_EQ(run({0.3f, 0.3f, 0, 0.3f, 0.3f, 5}, {1, 0, 0, 1, 0, 0}, 1e-3f, 0).count, 0);
  EXPECT_EQ(run({0.3f, 0.3f, 0}, {1, 0, 0}, 1e-3f, 0).count, 0);
}

TEST(PwcBuildFromPoints, SegmentsAlongTheBoundOneKeepIt) {
  const UvFit flat = run({1, 0.2f, 0, 1, 0.8f, 0}, {0.005f, 1, 0, 0.005f, 1, 0}, 1e-3f, 1);
  ASSERT_EQ(flat.count, 1);
  EXPECT_EQ(flat.seg[2], 0.0f);
  EXPECT_EQ(flat.seg[3], 0.0f);
  const UvFit steep = run({1, 0.2f, 0, 1, 0.8f, 0}, {0.02f, 1, 0, 0.02f, 1, 0}, 1e-3f, 1);
  EXPECT_NE(steep.seg[2], 0.0f);
  EXPECT_NE(steep.seg[3], 0.0f);
}

TEST(PwcBuildFromPoints, CapsAnOvershootOnlyInTheFirstEntry) {
  // From (0.8, 0.1) heading +u to (0.85, 0.9) heading -u: the u cubic
  // bulges beyond 1.
  const std::vector<float> pts = {0.8f, 0.1f, 0, 0.85f, 0.9f, 0}, tan = {1, 0, 0, -1, 0, 0};
  const UvFit capped = run(pts, tan, 1e-3f, 0, 0, 0);
  const UvFit kept = run(pts, tan, 1e-3f, 0, 0, 5);
  ASSERT_EQ(capped.count, 1);
  ASSERT_EQ(kept.count, 1);
  EXPECT_GT(maxOver(kept.seg.data()), 1.05);
  EXPECT_NEAR(maxOver(capped.seg.data()), 1.0, 1e-3);
  // The box takes A clamped to 1 and C unclamped: the uncapped cubic's C.
  const float C = kept.seg[1] - kept.seg[3] / 3.0f;
  ASSERT_GT(C, 1.0f);
  EXPECT_EQ(kept.seg[9], C);
  EXPECT_GT(capped.seg[9], 1.0f);
  EXPECT_GE(capped.seg[8], 0.0f);
  // A closed direction is never capped.
  const UvFit closed = run(pts, tan, 1e-3f, 0, 1, 0);
  EXPECT_GT(maxOver(closed.seg.data()), 1.05);
}

TEST(PwcBuildFromPointsMax, GrowsTheToleranceAndGivesUp) {
  std::vector<float> zig, tan;
  for (int i = 0; i < 5; ++i) {
    zig.insert(zig.end(), {0.5f * i, i % 2 ? 1.0f : 0.0f, 0});
    tan.insert(tan.end(), {1, 0, 0});
  }
  const UvFit r = run(zig, tan, 1e-5f, 1, 0, 3);
  EXPECT_EQ(r.count, 0);
  EXPECT_NEAR(r.tol, 1e-5f * 3125, 1e-7);
  // With room for the four segments it succeeds at once.
  const UvFit ok = run(zig, tan, 1e-5f, 1, 0, 5);
  EXPECT_EQ(ok.count, 4);
  EXPECT_EQ(ok.tol, 1e-5f);
  // A tolerance that grows past the zigzag gives one segment: at 0.1 and 0.5
  // the apexes are absorbed two by two (two segments), at 2.5 all at once.
  const UvFit loose = run(zig, tan, 0.02f, 1, 0, 2);
  EXPECT_EQ(loose.count, 1);
  EXPECT_NEAR(loose.tol, 2.5f, 1e-5);
}

TEST(PwcCurveReverse, RunsTheChainBackwards) {
  const UvFit r = run({0.1f, 0.1f, 0, 0.4f, 0.7f, 0, 0.9f, 0.2f, 0}, {1, 1, 0, 1, 0, 0, 1, -1, 0}, 1e-6f, 1);
  ASSERT_EQ(r.count, 2);
  std::vector<float> back(24);
  const int n = 2;
  PWC_CURVE_REVERSE(r.seg.data(), back.data(), &n);
  for (double t : {0.0, 0.3, 1.0}) {
    EXPECT_NEAR(HermiteValue(back.data(), t), HermiteValue(r.seg.data() + 12, 1 - t), 1e-6);
    EXPECT_NEAR(HermiteValue(back.data() + 16, t), HermiteValue(r.seg.data() + 4, 1 - t), 1e-6);
  }
  for (int i = 8; i < 12; ++i) EXPECT_EQ(back[i], r.seg[12 + i]);
}

}  // namespace h53_uvpwc_test
