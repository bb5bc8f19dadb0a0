// Roots of one coordinate of a Hermite trimming segment, the nearest point
// of a loop of segments and the row sort of the interval classification,
// against hand values and a dense sampling of the segments.
#include "geom/eval/geotrimintervals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace sgmtrimintervals_test {
namespace {

// A 12-word segment from the Hermite data of u and v (box words left 0).
std::vector<int32_t> segment(const float (&u)[4], const float (&v)[4]) {
  std::vector<int32_t> w(12, 0);
  std::memcpy(w.data(), u, sizeof u);
  std::memcpy(w.data() + 4, v, sizeof v);
  return w;
}

double hermite(const float (&c)[4], double t) {
  return (2 * t * t * t - 3 * t * t + 1) * c[0] + (3 * t * t - 2 * t * t * t) * c[1] +
         (t * t * t - 2 * t * t + t) * c[2] + (t * t * t - t * t) * c[3];
}

TEST(SgmTrimSegmentLineRoots, HandValues) {
  const float line[4] = {0, 1, 1, 1};  // v = t
  double table[9], roots[3];
  int count = -1;
  // u = (t - 0.2)(t - 0.5)(t - 0.8): three roots, with v and the slopes.
  const float cubic[4] = {-0.08f, 0.08f, 0.66f, 0.66f};
  const std::vector<int32_t> c = segment(cubic, line);
  EXPECT_EQ(SgmTrimSegmentLineRoots(c.data(), 1, 0.0, 1e-4, &count, table, roots), 0);
  ASSERT_EQ(count, 3);
  std::vector<double> r(roots, roots + 3);
  std::sort(r.begin(), r.end());
  const double expect[3] = {0.2, 0.5, 0.8};
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(r[j], expect[j], 1e-6);
    EXPECT_NEAR(table[j], roots[j], 1e-12);  // v = t
    EXPECT_NEAR(table[3 + j], 1.0, 1e-6);
    EXPECT_NEAR(table[6 + j], 3 * roots[j] * roots[j] - 3 * roots[j] + 0.66, 1e-6);
  }
  // Coordinate 2 of the same segment: v = t = 0.3.
  EXPECT_EQ(SgmTrimSegmentLineRoots(c.data(), 2, 0.3, 1e-4, &count, table, roots), 0);
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(roots[0], 0.3, 1e-12);
  EXPECT_NEAR(table[0], hermite(cubic, 0.3), 1e-6);
  // A bad coordinate.
  EXPECT_EQ(SgmTrimSegmentLineRoots(c.data(), 3, 0.3, 1e-4, &count, table, roots), 1);
  EXPECT_EQ(count, 0);
  // u constant at the line value within tol: the segment lies on the line.
  const float flat[4] = {0.5f, 0.5f, 0, 0};
  const std::vector<int32_t> f = segment(flat, line);
  EXPECT_EQ(SgmTrimSegmentLineRoots(f.data(), 1, 0.50005, 1e-4, &count, table, roots), -1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(roots[0], 0.0);
  EXPECT_EQ(roots[1], 1.0);
  EXPECT_EQ(SgmTrimSegmentLineRoots(f.data(), 1, 0.5002, 1e-4, &count, table, roots), 1);
  // (t - 0.5)^2: a double root found twice; t^2 at 0: once (|q| tiny).
  const float twice[4] = {0.25f, 0.25f, -1, 1}, once[4] = {0, 1, 0, 2};
  const std::vector<int32_t> q2 = segment(twice, line), q1 = segment(once, line);
  EXPECT_EQ(SgmTrimSegmentLineRoots(q2.data(), 1, 0.0, 1e-4, &count, table, roots), 0);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(roots[0], 0.5, 1e-7);
  EXPECT_NEAR(roots[1], 0.5, 1e-7);
  EXPECT_EQ(SgmTrimSegmentLineRoots(q1.data(), 1, 0.0, 1e-4, &count, table, roots), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(SgmTrimSegmentLineRoots(q2.data(), 1, -0.1, 1e-4, &count, table, roots), 0);  // no real root
  EXPECT_EQ(count, 0);
  // u = t: a root 0.00005 before the start is clamped to 0, one 0.0002
  // before it is dropped.
  const std::vector<int32_t> s = segment(line, line);
  EXPECT_EQ(SgmTrimSegmentLineRoots(s.data(), 1, -0.00005, 1e-4, &count, table, roots), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(roots[0], 0.0);
  EXPECT_EQ(SgmTrimSegmentLineRoots(s.data(), 1, -0.0002, 1e-4, &count, table, roots), 1);
  EXPECT_EQ(count, 0);
}

TEST(SgmTrimLoopClosestPoint, EndsAndInteriorsAgainstSampling) {
  // A curved segment and a straight one.
  const float u1[4] = {0.1f, 0.8f, 1.2f, 0.2f}, v1[4] = {0.2f, 0.6f, -0.3f, 1.1f};
  const float u2[4] = {0.8f, 0.1f, -0.7f, -0.7f}, v2[4] = {0.6f, 0.2f, -0.4f, -0.4f};
  std::vector<int32_t> loop = segment(u1, v1);
  const std::vector<int32_t> second = segment(u2, v2);
  loop.insert(loop.end(), second.begin(), second.end());
  const double queries[][2] = {{0.6, 0.1}, {0.3, 0.6}, {1.2, 0.9}, {0.45, 0.42}, {-0.3, 0.0}};
  for (const auto& q : queries) {
    double best = 1e30, bx = 0, by = 0;
    int bk = 0;
    bool interior = false;
    for (int k = 0; k < 2; ++k) {
      const float(&cu)[4] = k == 0 ? u1 : u2;
      const float(&cv)[4] = k == 0 ? v1 : v2;
      for (int i = 0; i <= 200000; ++i) {
        const double t = i / 200000.0, x = hermite(cu, t), y = hermite(cv, t);
        const double d = (x - q[0]) * (x - q[0]) + (y - q[1]) * (y - q[1]);
        if (d < best) best = d, bx = x, by = y, bk = k + 1, interior = i > 0 && i < 200000;
      }
    }
    double X, Y;
    int k = 0;
    const int rc = SgmTrimLoopClosestPoint(loop.data(), 2, q[0], q[1], &X, &Y, &k);
    EXPECT_EQ(rc, interior ? 0 : 1) << q[0] << " " << q[1];
    EXPECT_EQ(k, bk) << q[0] << " " << q[1];
    EXPECT_NEAR(X, bx, 1e-5) << q[0] << " " << q[1];
    EXPECT_NEAR(Y, by, 1e-5) << q[0] << " " << q[1];
  }
  double X, Y;
  int k = 5;
  EXPECT_EQ(SgmTrimLoopClosestPoint(loop.data(), 0, 0.3, 0.4, &X, &Y, &k), 1);
  EXPECT_EQ(X, 0.3);
  EXPECT_EQ(k, 0);
}

TEST(SgmSortRowsByColumn, SortsAndMerges) {
  // Rows of three by the second column.
  std::vector<double> rows = {1, 0.5, 9, 2, 0.1, 8, 3, 0.30005, 7, 4, 0.3, 6};
  int n = 4;
  EXPECT_EQ(SgmSortRowsByColumn(0, 2, rows.data(), &n, 3, 0.0), 0);
  const double sorted[12] = {2, 0.1, 8, 4, 0.3, 6, 3, 0.30005, 7, 1, 0.5, 9};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(rows[k], sorted[k]) << k;
  // Merging drops the row within 1e-4 of the one before it.
  EXPECT_EQ(SgmSortRowsByColumn(1, 2, rows.data(), &n, 3, 1e-4), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(rows[3], 4);
  EXPECT_EQ(rows[6], 1);
  // Nothing done: 22 columns, a key outside the row, one row.
  std::vector<double> wide(44, 1.0);
  wide[22] = 0.0;
  n = 2;
  EXPECT_EQ(SgmSortRowsByColumn(0, 1, wide.data(), &n, 22, 0.0), 1);
  EXPECT_EQ(wide[0], 1.0);
  EXPECT_EQ(SgmSortRowsByColumn(0, 4, rows.data(), &n, 3, 0.0), 1);
  n = 1;
  EXPECT_EQ(SgmSortRowsByColumn(0, 1, rows.data(), &n, 3, 0.0), 1);
}

}  // namespace
}  // namespace sgmtrimintervals_test
