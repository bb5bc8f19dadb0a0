// Segment chaining and segment arc lengths against hand-worked chains and
// closed-form lengths.
#include "geom/math/pwcchain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace h53b_pwcchain_test {

using Seg = std::array<float, 12>;

// Straight segment from a to b with the chord as both tangents.
Seg line(std::array<float, 3> a, std::array<float, 3> b) {
  Seg s{};
  for (int c = 0; c < 3; ++c) {
    s[4 * c] = a[c];
    s[4 * c + 1] = b[c];
    s[4 * c + 2] = s[4 * c + 3] = b[c] - a[c];
  }
  return s;
}

std::array<float, 3> startOf(const float* s) { return {s[0], s[4], s[8]}; }
std::array<float, 3> endOf(const float* s) { return {s[1], s[5], s[9]}; }

struct Chain {
  std::vector<float> segs;
  std::vector<int> ids;
  int chained = -1, closed = -1;
};

Chain chain(const std::vector<Seg>& in, float tol) {
  Chain r;
  for (size_t k = 0; k < in.size(); ++k) {
    r.segs.insert(r.segs.end(), in[k].begin(), in[k].end());
    r.ids.push_back(100 + int(k));
  }
  const int n = int(in.size());
  PWC_CHAIN_SEGMENTS(r.segs.data(), &n, r.ids.data(), &tol, &r.chained, &r.closed);
  return r;
}

TEST(PwcSegmentArcLength, StraightSegmentIsItsChord) {
  const Seg s = line({1, 2, 3}, {4, 6, 3});
  EXPECT_NEAR(PWC_SEGMENT_ARC_LENGTH(s.data()), 5.0, 1e-6);
}

TEST(PwcSegmentArcLength, QuadraticSpeedIsIntegratedExactly) {
  // x(t) with x(0) = 0, x(1) = 1, x'(0) = 0.5, x'(1) = 2: x' = 1.5 t^2 + 0.5
  // stays positive, so the length is x(1) - x(0) = 1.
  const Seg s = {0, 1, 0.5f, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_NEAR(PWC_SEGMENT_ARC_LENGTH(s.data()), 1.0, 1e-6);
}

TEST(PwcSegmentArcLength, CurvedSegmentIsCloseToTheIntegratedSpeed) {
  // A Hermite quarter-circle approximation of radius 2.
  const float k = 2 * 1.5708f;
  const Seg s = {2, 0, 0, -k, 0, 2, k, 0, 0, 0, 0, 0};
  // Reference: midpoint rule on the exact derivative of the cubic.
  auto deriv = [](const float* h, double t) {
    const double p0 = h[0], p1 = h[1], t0 = h[2], t1 = h[3];
    return (6 * t * t - 6 * t) * p0 + (3 * t * t - 4 * t + 1) * t0 + (-6 * t * t + 6 * t) * p1 +
           (3 * t * t - 2 * t) * t1;
  };
  double ref = 0;
  const int m = 20000;
  for (int i = 0; i < m; ++i) {
    const double t = (i + 0.5) / m;
    double sq = 0;
    for (int c = 0; c < 3; ++c) sq += std::pow(deriv(s.data() + 4 * c, t), 2);
    ref += std::sqrt(sq) / m;
  }
  EXPECT_NEAR(PWC_SEGMENT_ARC_LENGTH(s.data()), ref, 0.01 * ref);
}

TEST(PwcChainSegments, SquareGivenOutOfOrderIsChainedReversedAndClosed) {
  const Seg A = line({0, 0, 0}, {1, 0, 0}), C = line({0, 1, 0}, {1, 1, 0});
  const Seg B = line({1, 0, 0}, {1, 1, 0}), D = line({0, 0, 0}, {0, 1, 0});
  const Chain r = chain({A, C, B, D}, 1e-4f);
  EXPECT_EQ(r.chained, 4);
  EXPECT_EQ(r.closed, 1);
  EXPECT_EQ(r.ids, (std::vector<int>{100, 102, 101, 103}));
  const std::array<std::array<float, 3>, 5> corners = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(startOf(r.segs.data() + 12 * k), corners[k]) << k;
    EXPECT_EQ(endOf(r.segs.data() + 12 * k), corners[k + 1]) << k;
  }
  // A reversed segment keeps its shape: tangents exchanged and negated.
  const float* cRev = r.segs.data() + 24;
  EXPECT_FLOAT_EQ(cRev[2], -1.0f);
  EXPECT_FLOAT_EQ(cRev[3], -1.0f);
}

TEST(PwcChainSegments, OpenPolylineChainsFullyButDoesNotClose) {
  const Chain r = chain({line({0, 0, 0}, {1, 0, 0}), line({2, 1, 0}, {1, 0, 0}), line({2, 1, 0}, {3, 1, 0})}, 1e-4f);
  EXPECT_EQ(r.chained, 3);
  EXPECT_EQ(r.closed, 0);
  EXPECT_EQ(endOf(r.segs.data() + 24), (std::array<float, 3>{3, 1, 0}));
}

TEST(PwcChainSegments, SegmentTouchingNothingEndsTheChainAndCompanionsTravel) {
  const Chain r = chain({line({0, 0, 0}, {1, 0, 0}), line({5, 5, 5}, {6, 5, 5}), line({2, 0, 0}, {1, 0, 0})}, 1e-4f);
  EXPECT_EQ(r.chained, 2);
  EXPECT_EQ(r.closed, 0);
  EXPECT_EQ(r.ids, (std::vector<int>{100, 102, 101}));
  EXPECT_EQ(startOf(r.segs.data() + 12), (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(startOf(r.segs.data() + 24), (std::array<float, 3>{5, 5, 5}));
}

TEST(PwcChainSegments, ToleranceFollowsTheSizeOfTheSegments) {
  struct Case {
    float scale, gap, q;
    int chained;
  };
  // q = 0.01. Chords of 0.1: tolerance min(q, q * 0.1) = 0.001, above the
  // floor q * 0.1 / 100. Chords of 1000: the floor q * 1000 / 100 = 0.1.
  const Case cases[] = {
      {0.1f, 0.0005f, 0.01f, 2}, {0.1f, 0.005f, 0.01f, 1}, {1000, 0.05f, 0.01f, 2}, {1000, 0.2f, 0.01f, 1}};
  for (const Case& c : cases) {
    const Chain r = chain({line({0, 0, 0}, {c.scale, 0, 0}), line({c.scale + c.gap, 0, 0}, {2 * c.scale, 0, 0})}, c.q);
    EXPECT_EQ(r.chained, c.chained) << c.scale << " " << c.gap;
  }
}

TEST(PwcChainSegments, NothingToChain) {
  int chained = -1, closed = -1, n = 0;
  const float tol = 1e-3f;
  PWC_CHAIN_SEGMENTS(nullptr, &n, nullptr, &tol, &chained, &closed);
  EXPECT_EQ(chained, 0);
  EXPECT_EQ(closed, 0);
}

}  // namespace h53b_pwcchain_test
