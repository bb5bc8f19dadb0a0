// Samples of curves on closed surfaces cut at the seams, on paths worked by
// hand.
#include "geom/math/seamcut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace h53_seamcut_test {

struct Samples {
  std::vector<float> p, t;
  int n = 0;
  int table[2 * UV_SEAM_MAX_PIECES + 2] = {};
  int count = 0, status = -1;
};

// Tangents default to the step to the next sample; `along` gives every
// sample the tangent (0, 1), a path with no motion across u.
Samples cut(const std::vector<float>& uv, int cu, int cv, float tol = 0.001f, bool along = false) {
  Samples s;
  s.n = static_cast<int>(uv.size() / 2);
  for (int i = 0; i < s.n; ++i) {
    s.p.insert(s.p.end(), {uv[2 * i], uv[2 * i + 1], 0});
    const int j = std::min(i + 1, s.n - 1), k = std::max(j - 1, 0);
    if (along)
      s.t.insert(s.t.end(), {0, 1, 0});
    else
      s.t.insert(s.t.end(), {uv[2 * j] - uv[2 * k], uv[2 * j + 1] - uv[2 * k + 1], 0});
  }
  s.p.resize(s.p.size() + 30, -9), s.t.resize(s.t.size() + 30, -9);
  s.status = UvSamplesCutAtSeams(cu, cv, &s.n, s.p.data(), s.t.data(), tol, s.table, &s.count);
  return s;
}

TEST(UvSamplesCutAtSeams, CircleOnACylinderIsCutAtItsJump) {
  std::vector<float> uv;
  for (int i = 0; i <= 23; ++i) uv.insert(uv.end(), {std::fmod(0.1f + i / 23.0f * 0.999f, 1.0f), 0.4f});
  // Find the jump: u drops from near 1 to near 0 between samples k and k+1.
  int k = 0;
  for (int i = 0; i + 1 < 24; ++i)
    if (uv[2 * i] - uv[2 * i + 2] > 0.5f) k = i + 1;
  const Samples s = cut(uv, 1, 0);
  ASSERT_EQ(s.status, 0);
  ASSERT_EQ(s.count, 2);
  EXPECT_EQ(s.table[0], 1);
  EXPECT_EQ(s.table[1], k);
  EXPECT_EQ(s.table[2], k + 1);
  EXPECT_EQ(s.table[3], s.n);
  EXPECT_EQ(s.p[3 * (k - 1)], 1.0f);
  EXPECT_EQ(s.p[3 * k], 0.0f);
  EXPECT_EQ(s.p[3 * (k - 1) + 1], s.p[3 * k + 1]);
}

TEST(UvSamplesCutAtSeams, JumpAtTheStartGetsASeamPointThenACut) {
  const Samples s = cut({0.99f, 0.2f, 0.01f, 0.4f, 0.05f, 0.5f, 0.1f, 0.6f}, 1, 0);
  ASSERT_EQ(s.status, 0);
  EXPECT_EQ(s.n, 5);
  // The seam point (1, 0.2 + 0.5 * 0.2) after the first sample.
  EXPECT_EQ(s.p[3], 1.0f);
  EXPECT_NEAR(s.p[4], 0.3f, 1e-6);
  ASSERT_EQ(s.count, 2);
  EXPECT_EQ(s.table[1], 2);
  EXPECT_EQ(s.table[2], 3);
  EXPECT_EQ(s.table[3], 5);
}

TEST(UvSamplesCutAtSeams, PathAlongTheSeamIsPinned) {
  const Samples s =
      cut({0.9995f, 0.1f, 0.0003f, 0.3f, 0.9998f, 0.5f, 0.0001f, 0.7f, 0.9999f, 0.9f}, 1, 0, 0.001f, true);
  ASSERT_EQ(s.count, 1);
  EXPECT_EQ(s.n, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.p[3 * i], 1.0f);  // mean above 0.5
    EXPECT_EQ(s.t[3 * i], 0.0f);
  }
}

TEST(UvSamplesCutAtSeams, JumpInTheLastStepGetsAnEndSeamPoint) {
  // The end seam point (0, ...) goes in before the last sample; the jump
  // from 0.95 to it then puts both onto the crossing and cuts there.
  const Samples s = cut({0.5f, 0.5f, 0.7f, 0.5f, 0.9f, 0.5f, 0.95f, 0.5f, 0.02f, 0.5f}, 1, 0);
  ASSERT_EQ(s.status, 0);
  EXPECT_EQ(s.n, 6);
  ASSERT_EQ(s.count, 2);
  EXPECT_EQ(s.table[1], 4);
  EXPECT_EQ(s.table[2], 5);
  EXPECT_EQ(s.table[3], 6);
  EXPECT_EQ(s.p[3 * 3], 1.0f);
  EXPECT_EQ(s.p[3 * 4], 0.0f);
  EXPECT_EQ(s.p[3 * 5], 0.02f);
}

TEST(UvSamplesCutAtSeams, OpenSurfaceAndBothDirections) {
  const Samples open = cut({0.9f, 0.1f, 0.1f, 0.2f, 0.2f, 0.3f}, 0, 0);
  EXPECT_EQ(open.count, 1);
  EXPECT_EQ(open.table[1], 3);
  EXPECT_EQ(open.p[0], 0.9f);
  // A path that crosses the u seam and then the v seam: three pieces, each
  // within the samples that remain.
  const Samples both = cut(
      {0.7f, 0.5f, 0.8f, 0.6f, 0.9f, 0.7f, 0.02f, 0.75f, 0.1f, 0.8f, 0.15f, 0.9f, 0.2f, 0.03f, 0.25f, 0.1f, 0.3f, 0.2f},
      1, 1);
  ASSERT_EQ(both.status, 0);
  ASSERT_EQ(both.count, 3);
  for (int k = 0; k < both.count; ++k) {
    EXPECT_LE(both.table[2 * k], both.table[2 * k + 1]);
    EXPECT_LE(both.table[2 * k + 1], both.n);
    // Within a piece no step jumps by more than half in either direction.
    for (int i = both.table[2 * k]; i < both.table[2 * k + 1]; ++i)
      for (int c = 0; c < 2; ++c) EXPECT_LE(std::fabs(both.p[3 * i + c] - both.p[3 * (i - 1) + c]), 0.5f);
  }
}

TEST(UvSamplesCutAtSeams, SamplesExactlyOnBothSidesOfTheSeam) {
  // Inside the list: no interpolation, only the cut.
  const Samples inside = cut({0.5f, 0.1f, 1.0f, 0.2f, 0.0f, 0.3f, 0.2f, 0.4f}, 1, 0);
  ASSERT_EQ(inside.status, 0);
  EXPECT_EQ(inside.n, 4);
  ASSERT_EQ(inside.count, 2);
  const int want[4] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(inside.table[i], want[i]);
  EXPECT_EQ(inside.p[3], 1.0f);
  EXPECT_EQ(inside.p[6], 0.0f);
  EXPECT_EQ(inside.p[4], 0.2f);
  EXPECT_EQ(inside.p[7], 0.3f);
  // At the start: the first step goes no way round the seam, so its seam
  // point lies halfway, (0, 0.1 + 0.5 x 0.2), with the mean of the two
  // tangents; the list is then cut after it.
  const Samples start = cut({0.0f, 0.1f, 1.0f, 0.3f, 0.9f, 0.5f, 0.8f, 0.7f}, 1, 0);
  ASSERT_EQ(start.status, 0);
  ASSERT_EQ(start.n, 5);
  for (int i = 0; i < 3 * start.n; ++i) {
    EXPECT_TRUE(std::isfinite(start.p[i])) << i;
    EXPECT_TRUE(std::isfinite(start.t[i])) << i;
  }
  EXPECT_EQ(start.p[3], 0.0f);
  EXPECT_NEAR(start.p[4], 0.2f, 1e-6);
  EXPECT_NEAR(start.t[3], 0.5f * (1.0f + -0.1f), 1e-6);
  ASSERT_EQ(start.count, 2);
  EXPECT_EQ(start.table[1], 2);
  EXPECT_EQ(start.table[2], 3);
  EXPECT_EQ(start.table[3], 5);
  EXPECT_EQ(start.p[6], 1.0f);
}

TEST(UvSamplesCutAtSeams, MoreThanAHundredPiecesFailTheCut) {
  // A path that crosses the seam at every step: 119 interior cuts.
  std::vector<float> uv;
  for (int i = 0; i < 120; ++i) uv.insert(uv.end(), {i % 2 == 0 ? 0.9f : 0.1f, i / 120.0f});
  EXPECT_EQ(cut(uv, 1, 0).status, 1);
  EXPECT_EQ(cut(uv, 0, 0).status, 0);
  // Sixty samples cross 59 times and fit in the table.
  uv.resize(120);
  const Samples fits = cut(uv, 1, 0);
  EXPECT_EQ(fits.status, 0);
  EXPECT_GT(fits.count, 50);
  EXPECT_LE(fits.count, UV_SEAM_MAX_PIECES);
}

TEST(IntervalListIntersect, OverlapsOfTwoLists) {
  int A[8] = {1, 5, 6, 10};
  const int B[4] = {1, 7, 8, 10};
  int a = 2;
  const int b = 2;
  INTERVAL_LIST_INTERSECT(&a, A, &b, B);
  ASSERT_EQ(a, 3);
  const int want[6] = {1, 5, 6, 7, 8, 10};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(A[i], want[i]);
}

}  // namespace h53_seamcut_test
