// Curves refitted as piecewise cubics against their closed forms: the new
// curve passes within the fit tolerance of lines, arcs, Bezier curves and
// helices, keeps their ends and carries the source's word 2.
#include "sgm/toolkit/sgmpwcubic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/math/pwcfit.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h61_pwcubic_test {

using namespace tktest;

// Largest distance from 200 points of the fitted curve to the source's
// closed form (distance of a point to the source).
double worstDeviation(const std::vector<int32_t>& fit, const std::function<double(const float*)>& distance) {
  double worst = 0;
  const int order = 0;
  for (int i = 0; i <= 200; ++i) {
    const float t = static_cast<float>(i) / 200.0f;
    float p[12];
    int st = 0;
    SGM_CURVE_EVALUATE(fit.data(), &t, &order, p, &st);
    EXPECT_NE(st, 1);
    worst = std::max(worst, distance(p));
  }
  return worst;
}

void expectEnd(const std::vector<int32_t>& fit, float t, double x, double y, double z) {
  const int order = 0;
  float p[12];
  int st = 0;
  SGM_CURVE_EVALUATE(fit.data(), &t, &order, p, &st);
  EXPECT_NEAR(p[0], x, 1e-5);
  EXPECT_NEAR(p[1], y, 1e-5);
  EXPECT_NEAR(p[2], z, 1e-5);
}

struct Case {
  std::string name;
  std::vector<int32_t> blob;
  std::function<double(const float*)> distance;
  double start[3], end[3];
};

TEST(SgmPwCubic, RefittedCurvesFollowTheirSourcesWithinTheFitTolerance) {
  const double bz[4][3] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}};
  std::vector<Case> cases;
  cases.push_back({"line",
                   line(1, 2, 3, 4, 6, 3),
                   [](const float* p) {
                     // Distance to the line through (1, 2, 3) along (3, 4, 0) / 5.
                     const double dx = p[0] - 1, dy = p[1] - 2, dz = p[2] - 3, along = (3 * dx + 4 * dy) / 5;
                     return std::sqrt(std::max(0.0, dx * dx + dy * dy + dz * dz - along * along));
                   },
                   {1, 2, 3},
                   {4, 6, 3}});
  cases.push_back({"arc",
                   arc(2, 0, 1.5 * kPi, 1, 1, 0.5),
                   [](const float* p) { return std::fabs(std::hypot(p[0] - 1, p[1] - 1) - 2) + std::fabs(p[2] - 0.5); },
                   {3, 1, 0.5},
                   {1, -1, 0.5}});
  // Many turns give more than 400 samples: the equally spaced samples.
  const double R = 1, H = 4, turns = 30;
  cases.push_back({"helix",
                   helix(R, H, turns),
                   [=](const float* p) {
                     // Off the cylinder, and off the helix's height at its angle.
                     const double a = std::atan2(p[1], p[0]);
                     double best = 1e9;
                     for (int k = -1; k <= static_cast<int>(turns) + 1; ++k) {
                       const double z = H * (a + 2 * kPi * k) / (2 * kPi * turns);
                       best = std::min(best, std::fabs(p[2] - z));
                     }
                     return std::fabs(std::hypot(p[0], p[1]) - R) + best;
                   },
                   {1, 0, 0},
                   {1, 0, H}});
  cases.push_back({"bezier", bezier(bz), nullptr, {0, 0, 0}, {4, 0, 1}});

  {
    // The helix needs more than 400 samples at a hundredth of the fallback
    // tolerance, the arc fewer.
    const float t0 = 0, t1 = 1, tol = 0.00005f;
    const int room = 401;
    std::vector<float> pts(3 * room), tans(3 * room);
    int n = 0;
    GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &tol, cases[2].blob.data(), &room, pts.data(), tans.data(), &n);
    EXPECT_EQ(n, 401);
    GEOM_SPAN_SUBDIVIDE_E2(&t0, &t1, &tol, cases[1].blob.data(), &room, pts.data(), tans.data(), &n);
    EXPECT_LT(n, 400);
  }
  const float fitTol = 0.001f;
  for (Case& c : cases) {
    c.blob[2] = 4711;
    std::vector<int32_t> out(PwcFitBlobWords(400), 0);
    int status = -1;
    CURVE_SPAN_POINTS(c.blob.data(), &fitTol, out.data(), &status);
    ASSERT_EQ(status, 0) << c.name;
    EXPECT_EQ(out[0], 101) << c.name;
    EXPECT_EQ(out[2], 4711) << c.name;
    expectEnd(out, 0.0f, c.start[0], c.start[1], c.start[2]);
    expectEnd(out, 1.0f, c.end[0], c.end[1], c.end[2]);
    if (!c.distance) {
      // The Bezier curve: distance to a dense polygon of its closed form.
      c.distance = [&](const float* p) {
        double best = 1e9;
        for (int i = 0; i <= 20000; ++i) {
          const double t = i / 20000.0, s = 1 - t;
          const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
          double q[3] = {0, 0, 0};
          for (int k = 0; k < 4; ++k)
            for (int a = 0; a < 3; ++a) q[a] += b[k] * bz[k][a];
          best = std::min(best, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
        }
        return best;
      };
    }
    EXPECT_LT(worstDeviation(out, c.distance), 2 * fitTol) << c.name;
  }
}

TEST(SgmPwCubic, ShimPassesTheToleranceAndBadCurvesFail) {
  // The by-value entry gives the same blob as the by-reference one.
  const std::vector<int32_t> a = arc(3, 0, kPi);
  const float tol = 0.002f;
  std::vector<int32_t> ref(PwcFitBlobWords(400), 0), shim(PwcFitBlobWords(400), 0);
  int s1 = -1, s2 = -1;
  CURVE_SPAN_POINTS(a.data(), &tol, ref.data(), &s1);
  CurveSpanPoints(a.data(), tol, shim.data(), &s2);
  ASSERT_EQ(s1, 0);
  ASSERT_EQ(s2, 0);
  EXPECT_EQ(ref, shim);
  // A curve of no known form gives no samples: the fit of no points fails
  // and its status is passed on.
  std::vector<int32_t> bad = line(0, 0, 0, 1, 0, 0);
  bad[0] = 99;
  std::vector<int32_t> out(PwcFitBlobWords(400), 0);
  int st = 0;
  CURVE_SPAN_POINTS(bad.data(), &tol, out.data(), &st);
  EXPECT_NE(st, 0);
}

}  // namespace h61_pwcubic_test
