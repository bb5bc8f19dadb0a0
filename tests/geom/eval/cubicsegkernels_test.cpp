// The power-basis rows of a cubic against the values worked by hand, and
// the nearest point of a planar Hermite segment against closed forms and a
// dense brute-force search.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace cubicsegkernels_test
