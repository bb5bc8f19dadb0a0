// Break points of spline curves at knots where the tangent turns, against
// kinks of known angle.
#include "geom/build/knotbreaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geom/math/blobheader.h"

namespace h53_knotbreaks_test {

const double kPi = 3.14159265358979323846;

// Two straight spans of form 116 (k = 2) meeting at 0.5 with a turn of the
// given angle in degrees.
std::vector<int32_t> kinked116(double degrees) {
  const double a = degrees * kPi / 180;
  const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
  const float p2[3] = {static_cast<float>(1 + std::cos(a)), static_cast<float>(std::sin(a)), 0};
  std::vector<int32_t> b(24 + 3 + 12, 0);
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 116, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  b[21] = 2, b[22] = 3, b[23] = 0;
  const float breaks[3] = {0, 0.5f, 1};
  GeomBlobSetReals(b.data(), 24, breaks, 3);
  int w = 27;
  const float* ends[3] = {p0, p1, p2};
  for (int s = 0; s < 2; ++s)
    for (int c = 0; c < 3; ++c) {
      GeomBlobSetReal(b.data(), w++, ends[s][c]);
      GeomBlobSetReal(b.data(), w++, ends[s + 1][c] - ends[s][c]);
    }
  b[1] = w;
  return b;
}

std::vector<float> breaks(const std::vector<int32_t>& blob) {
  std::vector<float> list(1002, -1);
  int count = 0;
  CURVE_KNOT_BREAKPOINTS(blob.data(), &count, list.data());
  list.resize(count);
  return list;
}

TEST(CurveKnotBreakpoints, KinksOfKnownAngleAtAKnotOfForm116) {
  struct Case {
    double degrees;
    bool breaks;
  } cases[] = {{0, false}, {10, true}, {8, false}, {175, false}, {90, true}, {120, true}};
  for (const Case& c : cases) {
    const std::vector<float> got = breaks(kinked116(c.degrees));
    if (c.breaks) {
      ASSERT_EQ(got.size(), 3u) << c.degrees;
      EXPECT_EQ(got[1], 0.5f);
    } else {
      ASSERT_EQ(got.size(), 2u) << c.degrees;
    }
    EXPECT_EQ(got.front(), 0.0f);
    EXPECT_EQ(got.back(), 1.0f);
  }
}

TEST(CurveKnotBreakpoints, BSplineKnotsWithinItsRangeAndOtherForms) {
  // Order 2 through (0,0,0), (1,0,0), (1,1,0), (2,1,0): knots 0 0 0.25 0.75
  // 1 1; turns of 90 degrees at 0.25 and 0.75.
  const float knots[6] = {0, 0, 0.25f, 0.75f, 1, 1};
  const float pts[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 0};
  std::vector<int32_t> b(25 + 6 + 12, 0);
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 102, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  b[21] = 4, b[22] = 2, b[23] = 3, b[24] = 0;
  GeomBlobSetReals(b.data(), 25, knots, 6);
  GeomBlobSetReals(b.data(), 31, pts, 12);
  b[1] = 43;
  std::vector<float> got = breaks(b);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1], 0.25f);
  EXPECT_EQ(got[2], 0.75f);
  // A range that starts past the first kink keeps the second only.
  GeomBlobSetReal(b.data(), 18, 0.5f);
  got = breaks(b);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], 0.75f);
  // Another form: (0, 1).
  std::vector<int32_t> comp = b;
  comp[0] = 105;
  got = breaks(comp);
  ASSERT_EQ(got.size(), 2u);
  // More than 1000 knots of form 116: (0, 1).
  std::vector<int32_t> many = kinked116(30);
  many[22] = 1001;
  got = breaks(many);
  EXPECT_EQ(got.size(), 2u);
}

// A degree-1 staircase of form 102 over n equal spans: joint k (knot k / n)
// turns by a right angle unless k is a multiple of 3, where the staircase
// runs straight on. Every turning knot is listed however many there are;
// a short room gives status 1 and the room needed, the list untouched.
TEST(CurveKnotBreakpoints, EveryTurningKnotOfThousandsOfKnots) {
  for (const int n : {5, 999, 1001, 1500, 2600}) {
    const int points = n + 1;
    std::vector<float> knots = {0, 0}, pts = {0, 0, 0};
    std::vector<float> want = {0};
    float x = 0, y = 0;
    bool alongX = true;
    for (int k = 1; k <= n; ++k) {
      if (k > 1 && (k - 1) % 3 != 0) alongX = !alongX;
      (alongX ? x : y) += 1;
      pts.insert(pts.end(), {x, y, 0});
      if (k < n) knots.push_back(static_cast<float>(k) / static_cast<float>(n));
      if (k < n && k % 3 != 0) want.push_back(knots.back());
    }
    knots.insert(knots.end(), {1, 1});
    want.push_back(1);
    const int nk = static_cast<int>(knots.size());
    std::vector<int32_t> b(static_cast<size_t>(25 + nk + 3 * points), 0);
    GeomBlobHeaderInit(GEOM_CURVE_BODY, 102, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
    b[21] = points, b[22] = 2, b[23] = 3, b[24] = 0;
    GeomBlobSetReals(b.data(), 25, knots.data(), nk);
    GeomBlobSetReals(b.data(), 25 + nk, pts.data(), 3 * points);
    b[1] = static_cast<int32_t>(b.size());
    const int room = CURVE_KNOT_BREAKPOINTS_ROOM(b.data());
    EXPECT_GE(room, static_cast<int>(want.size())) << n;
    std::vector<float> got(static_cast<size_t>(room), -7.0f);
    int count = 0;
    CURVE_KNOT_BREAKPOINTS(b.data(), &count, got.data());
    ASSERT_EQ(count, static_cast<int>(want.size())) << n;
    got.resize(static_cast<size_t>(count));
    EXPECT_EQ(got, want) << n;
    // Room for all but one value: status 1, the room needed, nothing written.
    const int shortRoom = count - 1;
    std::vector<float> cut(static_cast<size_t>(count), -7.0f);
    int status = 0, needed = 0;
    CURVE_KNOT_BREAKPOINTS_E1(b.data(), &shortRoom, &needed, cut.data(), &status);
    EXPECT_EQ(status, 1) << n;
    EXPECT_EQ(needed, count) << n;
    EXPECT_EQ(std::count(cut.begin(), cut.end(), -7.0f), count) << n;
    CURVE_KNOT_BREAKPOINTS_E1(b.data(), &count, &needed, cut.data(), &status);
    EXPECT_EQ(status, 0) << n;
    EXPECT_EQ(cut, want) << n;
  }
}

// Degree-1 curves of form 102 through (0,0,0), (1,0,0), a third pole that
// turns by a seeded angle of 20 to 160 degrees and a fourth that turns back
// by another, the middle span narrow (1.1e-6 to 1e-4 of the range) at a
// seeded place: both ends of the narrow span are listed, and the interior
// knot values come back as parameters of the range however near.
TEST(CurveKnotBreakpoints, BothEndsOfANarrowSpanBetweenTurns) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> angle(20.0, 160.0), at(0.2, 0.8), logGap(std::log(1.1e-6), std::log(1e-4));
    for (int trial = 0; trial < 20; ++trial) {
      const float k1 = static_cast<float>(at(g));
      const float k2 = static_cast<float>(k1 + std::exp(logGap(g)));
      ASSERT_LT(k1, k2);
      const double a1 = angle(g) * kPi / 180, a2 = a1 - angle(g) * kPi / 180;
      const float p2[3] = {static_cast<float>(1 + std::cos(a1)), static_cast<float>(std::sin(a1)), 0};
      const float pts[12] = {0,
                             0,
                             0,
                             1,
                             0,
                             0,
                             p2[0],
                             p2[1],
                             0,
                             static_cast<float>(p2[0] + std::cos(a2)),
                             static_cast<float>(p2[1] + std::sin(a2)),
                             0};
      const float knots[6] = {0, 0, k1, k2, 1, 1};
      std::vector<int32_t> b(25 + 6 + 12, 0);
      GeomBlobHeaderInit(GEOM_CURVE_BODY, 102, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
      b[21] = 4, b[22] = 2, b[23] = 3, b[24] = 0;
      GeomBlobSetReals(b.data(), 25, knots, 6);
      GeomBlobSetReals(b.data(), 31, pts, 12);
      b[1] = 43;
      const std::vector<float> got = breaks(b);
      ASSERT_EQ(got.size(), 4u) << "seed " << seed << " knots " << k1 << " " << k2;
      EXPECT_EQ(got[1], k1);
      EXPECT_EQ(got[2], k2);
      const std::vector<double> interior = CurveInteriorKnotParams(b.data());
      ASSERT_EQ(interior.size(), 2u);
      EXPECT_EQ(interior[0], static_cast<double>(k1));
      EXPECT_EQ(interior[1], static_cast<double>(k2));
    }
  }
}

}  // namespace h53_knotbreaks_test
