// The power-basis rows of a cubic against the values worked by hand, and
// the nearest point of a planar Hermite segment against closed forms, a
// dense brute-force search and the roots of its distance's derivative.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "geom/eval/geobasis.h"
#include "geom/eval/geotrimnear.h"

namespace cubicsegkernels_test {
namespace {

TEST(CubicPowerTerms, RowsWrittenByRowCount) {
  struct Case {
    int rows;
    int written;  // rows overwritten; the others keep the marker
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 5}, {5, 5}, {7, 5}, {-2, 5}};
  const double t = 2.0;
  const double expect[20] = {8, 4, 2, 1, 12, 4, 1, 0, 12, 2, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  for (const Case& c : cases) {
    double out[20];
    for (double& v : out) v = -99.0;
    CUBIC_POWER_TERMS(&t, &c.rows, out);
    for (int k = 0; k < 20; ++k) {
      if (k < 4 * c.written)
        EXPECT_EQ(out[k], expect[k]) << "rows " << c.rows << " value " << k;
      else
        EXPECT_EQ(out[k], -99.0) << "rows " << c.rows << " value " << k;
    }
  }
}

// Point of the Hermite segment (x block then y block) at t.
void at(const float* s, double t, double* q) {
  for (int c = 0; c < 2; ++c) {
    const double p0 = s[4 * c], p1 = s[4 * c + 1], m0 = s[4 * c + 2], m1 = s[4 * c + 3];
    q[c] = p0 + m0 * t + (3 * (p1 - p0) - 2 * m0 - m1) * t * t + (2 * (p0 - p1) + m0 + m1) * t * t * t;
  }
}

double bruteDistance(const float* s, const double* p, double* bestT) {
  double best = std::numeric_limits<double>::infinity();
  for (int k = 0; k <= 200000; ++k) {
    const double t = k / 200000.0;
    double q[2];
    at(s, t, q);
    const double d = std::hypot(q[0] - p[0], q[1] - p[1]);
    if (d < best) best = d, *bestT = t;
  }
  return best;
}

TEST(HermiteSegmentClosestPoint2D, HandWorkedCases) {
  struct Case {
    const char* what;
    float seg[8];
    double p[2];
    double t, foot[2], distance;
  } cases[] = {
      {"inside a straight segment", {0, 1, 1, 1, 0, 0, 0, 0}, {0.3, 2}, 0.3, {0.3, 0}, 2.0},
      {"before its start", {0, 1, 1, 1, 0, 0, 0, 0}, {-1, 1}, 0.0, {0, 0}, std::sqrt(2.0)},
      {"beyond its end", {0, 1, 1, 1, 0, 0, 0, 0}, {4, -4}, 1.0, {1, 0}, 5.0},
      // Parabola x = t, y = t^2: from (0, 1) the foot is at t = 1/sqrt(2).
      {"parabola", {0, 1, 1, 1, 0, 1, 0, 2}, {0, 1}, 1 / std::sqrt(2.0), {1 / std::sqrt(2.0), 0.5}, std::sqrt(3.0) / 2},
  };
  for (const Case& c : cases) {
    double d = -1, foot[2] = {-9, -9}, t = -1;
    HERMITE_SEGMENT_CLOSEST_POINT_2D(c.p, c.seg, &d, foot, &t);
    EXPECT_NEAR(t, c.t, 1e-7) << c.what;
    EXPECT_NEAR(foot[0], c.foot[0], 1e-7) << c.what;
    EXPECT_NEAR(foot[1], c.foot[1], 1e-7) << c.what;
    EXPECT_NEAR(d, c.distance, 1e-9) << c.what;
  }
}

TEST(HermiteSegmentClosestPoint2D, CollapsedSegmentAnswersItsPoint) {
  const float seg[8] = {2, 2, 0, 0, 3, 3, 0, 0};
  const double p[2] = {5, 7};
  double d = -1, foot[2], t = -1;
  HERMITE_SEGMENT_CLOSEST_POINT_2D(p, seg, &d, foot, &t);
  EXPECT_EQ(foot[0], 2.0);
  EXPECT_EQ(foot[1], 3.0);
  EXPECT_NEAR(d, 5.0, 1e-12);
  EXPECT_GE(t, 0.0);
  EXPECT_LE(t, 1.0);
}

TEST(HermiteSegmentClosestPoint2D, FindsTheNearerOfTwoLocalMinima) {
  // An S-shaped segment: from points beside it the distance has two local
  // minima; the answer is the global one of a dense search.
  const float seg[8] = {0, 1, 3, 3, 0, 0, 4, -4};
  for (double px : {0.1, 0.25, 0.5, 0.75, 0.9})
    for (double py : {-1.0, -0.2, 0.0, 0.3, 1.0}) {
      const double p[2] = {px, py};
      double d, foot[2], t, bt = 0;
      HERMITE_SEGMENT_CLOSEST_POINT_2D(p, seg, &d, foot, &t);
      const double ref = bruteDistance(seg, p, &bt);
      EXPECT_NEAR(d, ref, 1e-8) << px << " " << py;
      EXPECT_LE(d, ref + 1e-12) << px << " " << py;
      double q[2];
      at(seg, t, q);
      EXPECT_NEAR(q[0], foot[0], 1e-12);
      EXPECT_NEAR(q[1], foot[1], 1e-12);
    }
}

constexpr double kPi = 3.14159265358979323846;

// The nearest of the segment's ends and of every root of (P - p).P' that
// 4,000 steps bracket, each closed in by halving.
double rootsDistance(const float* s, const double* p) {
  // (P - p).P' from the power form of each coordinate.
  const auto f = [&](double t) {
    double sum = 0;
    for (int c = 0; c < 2; ++c) {
      const double p0 = s[4 * c], p1 = s[4 * c + 1], m0 = s[4 * c + 2], m1 = s[4 * c + 3];
      const double b = 3 * (p1 - p0) - 2 * m0 - m1, a = 2 * (p0 - p1) + m0 + m1;
      sum += (p0 + m0 * t + b * t * t + a * t * t * t - p[c]) * (m0 + 2 * b * t + 3 * a * t * t);
    }
    return sum;
  };
  const auto dist = [&](double t) {
    double q[2];
    at(s, t, q);
    return std::hypot(q[0] - p[0], q[1] - p[1]);
  };
  double best = std::min(dist(0.0), dist(1.0));
  const int steps = 4000;
  double f0 = f(0.0);
  for (int k = 1; k <= steps; ++k) {
    const double t1 = static_cast<double>(k) / steps, f1 = f(t1);
    if (f0 < 0 && f1 >= 0) {
      double lo = static_cast<double>(k - 1) / steps, hi = t1;
      for (int it = 0; it < 60; ++it) {
        const double mid = 0.5 * (lo + hi);
        (f(mid) < 0 ? lo : hi) = mid;
      }
      best = std::min(best, dist(0.5 * (lo + hi)));
    }
    best = std::min(best, dist(t1));
    f0 = f1;
  }
  return best;
}

// Seeded segments of every shape a trimming loop stores: chords from 1e-6
// to 1, tangents from a hundredth to thirty times the chord in any
// direction (loops and cusps among them); points beside the segment, near
// its loops and farther off. The answer is a point of the segment no
// farther than the reference's; before, the best of nine samples was
// refined alone and a minimum between two samples that lost to a farther
// one was missed.
TEST(HermiteSegmentClosestPoint2D, EveryMinimumOfSeededSegments) {
  for (unsigned seed : {3u, 1234u, 99991u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto logUniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(g)); };
    for (int i = 0; i < 60; ++i) {
      const double len = logUniform(1e-6, 1.0), a = 2 * kPi * unit(g);
      const double p0[2] = {unit(g), unit(g)}, p1[2] = {p0[0] + len * std::cos(a), p0[1] + len * std::sin(a)};
      float seg[8];
      double tan[2][2];
      for (auto& t : tan) {
        const double k = logUniform(0.01, 30.0) * len, b = 2 * kPi * unit(g);
        t[0] = k * std::cos(b), t[1] = k * std::sin(b);
      }
      const double words[8] = {p0[0], p1[0], tan[0][0], tan[1][0], p0[1], p1[1], tan[0][1], tan[1][1]};
      for (int w = 0; w < 8; ++w) seg[w] = static_cast<float>(words[w]);
      for (int j = 0; j < 6; ++j) {
        double q[2];
        at(seg, unit(g), q);
        const double off = logUniform(1e-7, 2.0 * len), c = 2 * kPi * unit(g);
        const double p[2] = {q[0] + off * std::cos(c), q[1] + off * std::sin(c)};
        double d, foot[2], t;
        HERMITE_SEGMENT_NEAREST_POINT(p, seg, &d, foot, &t);
        const double ref = rootsDistance(seg, p);
        EXPECT_LE(d, ref * (1 + 1e-9) + 1e-15) << seed << " " << i << " " << j << " len " << len;
        ASSERT_GE(t, 0.0);
        ASSERT_LE(t, 1.0);
        double on[2];
        at(seg, t, on);
        EXPECT_NEAR(on[0], foot[0], 1e-12);
        EXPECT_NEAR(on[1], foot[1], 1e-12);
        EXPECT_NEAR(std::hypot(foot[0] - p[0], foot[1] - p[1]), d, 1e-12);
      }
    }
  }
}

}  // namespace
}  // namespace cubicsegkernels_test
