// Fits with a prescribed number of segments against hand-worked groupings
// and closed-form curves.
#include "geom/build/pwcgroupfit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/math/hermite.h"

namespace h53b_pwcgroupfit_test {

struct Fit {
  std::vector<float> points, segments;
  int n = 0, status = -1;
  float error = -1;
};

Fit fit(std::vector<float> points, int q, int startFlag = 0, std::vector<float> t0 = {0, 0, 0}, int endFlag = 0,
        std::vector<float> t1 = {0, 0, 0}, float tol = 1e-4f) {
  Fit f;
  f.points = std::move(points);
  f.n = int(f.points.size() / 3);
  f.segments.assign(12 * size_t(q), -99.0f);
  const int option = 5;
  PWC_FIT_DISPATCH(f.points.data(), &f.n, &q, &startFlag, t0.data(), &endFlag, t1.data(), &option, &tol, &f.error,
                   f.segments.data(), &f.status);
  return f;
}

std::vector<float> alongX(int n) {
  std::vector<float> p;
  for (int i = 0; i < n; ++i) p.insert(p.end(), {float(i), 0, 0});
  return p;
}

TEST(PwcFitDispatch, GroupsShareTheirEndPoints) {
  struct Case {
    int n, q;
    std::vector<float> ends;  // x of each segment end
  };
  const Case cases[] = {
      {7, 2, {0, 3, 6}},         // d = 8, e = 4, r = 0
      {10, 3, {0, 3, 6, 9}},     // d = 12, e = 4, r = 0
      {11, 3, {0, 4, 7, 10}},    // d = 13, e = 4, r = 1
      {6, 2, {0, 8.0f / 3, 5}},  // resampled: 16 samples, groups of 9 and 8
      {4, 1, {0, 3}},            // one segment through all points
  };
  for (const Case& c : cases) {
    const Fit f = fit(alongX(c.n), c.q);
    ASSERT_EQ(f.status, 0) << c.n << " " << c.q;
    EXPECT_NEAR(f.error, 0.0f, 1e-4f);
    for (int i = 0; i < c.q; ++i) {
      EXPECT_NEAR(f.segments[12 * i], c.ends[i], 1e-5f) << c.n << " " << c.q << " " << i;
      EXPECT_NEAR(f.segments[12 * i + 1], c.ends[i + 1], 1e-5f) << c.n << " " << c.q << " " << i;
      EXPECT_NEAR(f.segments[12 * i + 5], 0.0f, 1e-6f);
    }
  }
}

TEST(PwcFitDispatch, FollowsACubicCurve) {
  // x = s, y = s^3 - s, z = s^2 / 2 for s in [-1, 1.4], 25 samples, 3
  // segments.
  auto curve = [](double s) { return std::vector<double>{s, s * s * s - s, s * s / 2}; };
  std::vector<float> pts;
  const int n = 25;
  for (int i = 0; i < n; ++i) {
    const auto p = curve(-1.0 + 2.4 * i / (n - 1));
    pts.insert(pts.end(), {float(p[0]), float(p[1]), float(p[2])});
  }
  const Fit f = fit(pts, 3, 0, {0, 0, 0}, 0, {0, 0, 0}, 1e-3f);
  ASSERT_EQ(f.status, 0);
  EXPECT_LT(f.error, 0.01f);
  // Every segment point lies near the curve: distance to a dense sampling.
  const int three = 3;
  for (int i = 0; i < 3; ++i)
    for (float t : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}) {
      float v[3];
      HERMITE_CUBIC_EVAL(f.segments.data() + 12 * i, &t, &three, v);
      double best = 1e9;
      for (int k = 0; k <= 24000; ++k) {
        const auto p = curve(-1.0 + 2.4 * k / 24000);
        best = std::min(best, std::hypot(v[0] - p[0], v[1] - p[1], v[2] - p[2]));
      }
      EXPECT_LT(best, 0.01) << i << " " << t;
    }
  // Neighbouring segments meet and leave in the same direction.
  for (int i = 0; i + 1 < 3; ++i) {
    const float* a = f.segments.data() + 12 * i;
    const float* b = a + 12;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[4 * c + 1], b[4 * c], 1e-5f);
    const float ta[3] = {a[3], a[7], a[11]}, tb[3] = {b[2], b[6], b[10]};
    const float cross =
        std::hypot(ta[1] * tb[2] - ta[2] * tb[1], ta[2] * tb[0] - ta[0] * tb[2], ta[0] * tb[1] - ta[1] * tb[0]);
    EXPECT_LT(cross, 1e-3f * std::hypot(ta[0], ta[1], ta[2]) * std::hypot(tb[0], tb[1], tb[2]));
  }
}

TEST(PwcFitDispatch, PrescribedEndTangentsAreFollowed) {
  // Quarter of the unit circle with its exact end directions.
  std::vector<float> pts;
  for (int i = 0; i <= 12; ++i) {
    const double a = M_PI / 2 * i / 12;
    pts.insert(pts.end(), {float(std::cos(a)), float(std::sin(a)), 0});
  }
  const Fit f = fit(pts, 2, 1, {0, 1, 0}, 1, {-1, 0, 0}, 1e-3f);
  ASSERT_EQ(f.status, 0);
  EXPECT_LT(f.error, 0.005f);
  EXPECT_NEAR(f.segments[2], 0.0f, 1e-5f);  // start tangent along +y
  EXPECT_GT(f.segments[6], 0.0f);
  EXPECT_NEAR(f.segments[12 + 7], 0.0f, 1e-5f);  // end tangent along -x
  EXPECT_LT(f.segments[12 + 3], 0.0f);
}

TEST(PwcFitDispatch, NearRepeatsAreRemovedFromTheCallersPoints) {
  const Fit f = fit({0, 0, 0, 0.00001f, 0, 0, 1, 0, 0, 1, 0.00002f, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}, 1);
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.n, 5);
  EXPECT_EQ(f.points[3], 1.0f);
  EXPECT_EQ(f.points[6], 2.0f);
}

TEST(PwcFitDispatch, PointsCollapsingToOneAreRefusedAndNothingIsWritten) {
  const Fit f = fit({1, 1, 1, 1.00001f, 1, 1, 1, 1.00002f, 1}, 2);
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.n, 1);
  for (float v : f.segments) EXPECT_EQ(v, -99.0f);
}

}  // namespace h53b_pwcgroupfit_test
