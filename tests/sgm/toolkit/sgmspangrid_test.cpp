// Trimming loops sampled as parameter pairs and as points: a square loop of
// iso segments, a circle of general segments against its radius, windows
// and single loops.
#include "sgm/toolkit/sgmspangrid.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "tests/sgm/trimclassfixtures.h"

namespace h57_spangrid_test {

trimclass::Loop polygon(const std::vector<std::array<double, 2>>& c) {
  trimclass::Loop l;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const auto& a = c[i];
    const auto& b = c[(i + 1) % c.size()];
    const double t[2] = {b[0] - a[0], b[1] - a[1]};
    l.push_back({{a[0], a[1]}, {b[0], b[1]}, {t[0], t[1]}, {t[0], t[1]}});
  }
  return l;
}

TEST(SgmSpanGrid, IsoSegmentsGiveEachCornerOnce) {
  trimclass::Surface s = trimclass::trimmedPlane({polygon({{0.2, 0.1}, {0.8, 0.1}, {0.8, 0.7}, {0.2, 0.7}})});
  const float tol = 0.001f;
  const int flag = 0, room = 100;
  std::vector<float> work(6 * room), uv(2 * room);
  int count = 0, loops = 0, starts[4] = {};
  SPAN_GRID_BUILD_E1(s.blob.data(), &tol, &flag, &room, work.data(), uv.data(), &count, &loops, starts);
  EXPECT_EQ(loops, 1);
  EXPECT_EQ(starts[0], 1);
  ASSERT_EQ(count, 5);
  const float want[5][2] = {{0.2f, 0.1f}, {0.8f, 0.1f}, {0.8f, 0.7f}, {0.2f, 0.7f}, {0.2f, 0.1f}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(uv[2 * i], want[i][0], 1e-6) << i;
    EXPECT_NEAR(uv[2 * i + 1], want[i][1], 1e-6) << i;
  }
  // As points of the plane (u, v, 0), one loop asked for by number.
  std::vector<float> pts(3 * room);
  const int one = 1, two = 2;
  SPAN_GRID_BUILD_E4(s.blob.data(), &tol, &flag, &one, &room, work.data(), pts.data(), &count);
  ASSERT_EQ(count, 5);
  EXPECT_NEAR(pts[3], 0.8, 1e-6);
  EXPECT_NEAR(pts[7], 0.7, 1e-6);
  SPAN_GRID_BUILD_E4(s.blob.data(), &tol, &flag, &two, &room, work.data(), pts.data(), &count);
  EXPECT_EQ(count, 0);
}

TEST(SgmSpanGrid, CurvedLoopsKeepWithinTheToleranceAndWindowsScale) {
  // A circle of radius 0.3 about (0.5, 0.5) in 4 Hermite arcs, and a square
  // hole inside it.
  trimclass::Surface s = trimclass::trimmedPlane(
      {trimclass::circle(0.5, 0.5, 0.3, 4, false), polygon({{0.45, 0.45}, {0.45, 0.55}, {0.55, 0.55}, {0.55, 0.45}})});
  const float tol = 0.0005f;
  const int flag = 0, room = 400;
  std::vector<float> work(6 * room), uv(2 * room);
  int count = 0, loops = 0, starts[4] = {};
  SPAN_GRID_BUILD_E1(s.blob.data(), &tol, &flag, &room, work.data(), uv.data(), &count, &loops, starts);
  EXPECT_EQ(loops, 2);
  ASSERT_GT(starts[1], 8);
  for (int i = 0; i + 1 < starts[1] - 1; ++i) {
    // On the Hermite arcs (within their own approximation of the circle),
    // each chord's middle within the tolerance of the radius.
    const double mu = 0.5 * (uv[2 * i] + uv[2 * i + 2]) - 0.5, mv = 0.5 * (uv[2 * i + 1] + uv[2 * i + 3]) - 0.5;
    EXPECT_NEAR(std::hypot(uv[2 * i] - 0.5, uv[2 * i + 1] - 0.5), 0.3, 2e-3) << i;
    EXPECT_GT(std::hypot(mu, mv), 0.3 - 2e-3 - 1.1 * tol) << i;
  }
  EXPECT_EQ(count - starts[1] + 1, 5);  // the hole's corners and its start again
  // The window of the trimming data is the unit square here: flag 1 gives
  // the same pairs.
  std::vector<float> uv1(2 * room);
  int count1 = 0;
  const int windowed = 1;
  SPAN_GRID_BUILD_E1(s.blob.data(), &tol, &windowed, &room, work.data(), uv1.data(), &count1, &loops, starts);
  EXPECT_EQ(count1, count);
  EXPECT_EQ(uv1[2], uv[2]);
  // Exchanged parameters: (v, u).
  std::vector<int32_t> swapped = s.blob;
  swapped[4] = 1;
  SPAN_GRID_BUILD_E1(swapped.data(), &tol, &flag, &room, work.data(), uv1.data(), &count1, &loops, starts);
  ASSERT_EQ(count1, count);
  EXPECT_EQ(uv1[0], uv[1]);
  EXPECT_EQ(uv1[1], uv[0]);
}

TEST(SgmSpanGrid, IsoSegmentsOfAClosedSurfaceAreSampledAcrossTheSeam) {
  // An iso-v segment from u = -0.3 to 0.2 at v = 0.5 and back, and an
  // iso-u segment at u = -0.2, on a plane whose parent says closed in u.
  trimclass::Surface s =
      trimclass::trimmedPlane({polygon({{-0.3, 0.5}, {0.2, 0.5}}), polygon({{-0.2, 0.2}, {-0.2, 0.6}})});
  const int F = s.blob[5], parent = F + s.blob[F] - 2;
  s.blob[parent + 22] = 1;
  const float tol = 0.001f;
  const int flag = 0, room = 100, one = 1, two = 2;
  std::vector<float> work(6 * room), uv(2 * room);
  int count = 0;
  SPAN_GRID_BUILD_E3(s.blob.data(), &tol, &flag, &one, &room, work.data(), uv.data(), &count);
  // Out: [0.7, 1] then [0, 0.2]; back: the same pieces in reverse, its
  // first sample (the end of the first segment) skipped.
  const float want[7] = {0.7f, 1.0f, 0.0f, 0.2f, 0.0f, 1.0f, 0.7f};
  ASSERT_EQ(count, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(uv[2 * i], want[i], 1e-6) << i;
    EXPECT_NEAR(uv[2 * i + 1], 0.5, 1e-6) << i;
  }
  SPAN_GRID_BUILD_E3(s.blob.data(), &tol, &flag, &two, &room, work.data(), uv.data(), &count);
  ASSERT_EQ(count, 3);
  const float wantV[3] = {0.2f, 0.6f, 0.2f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(uv[2 * i], 0.8, 1e-6) << i;
    EXPECT_NEAR(uv[2 * i + 1], wantV[i], 1e-6) << i;
  }
}

}  // namespace h57_spangrid_test
