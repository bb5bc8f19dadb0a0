// Walking along curves by arc length against closed-form lengths of arcs
// and helices and a finely integrated Bezier curve; crossings of
// parameter-plane cubics with lines against worked roots; surface points at
// listed parameters; the forwarders.
#include "sgm/toolkit/sgmcurvewalk.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "geom/eval/geosurface.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h61_curvewalk_test {

using namespace tktest;

struct Walk {
  float point[3] = {0, 0, 0}, t = -7, residual = -7;
  int iterations = -7, status = -7;
};

Walk walk(const std::vector<int32_t>& c, float us, int dir, float ds, float totl, int maxit = 30, float eps = 1e-5f) {
  Walk w;
  MOV_ON_CRV(c.data(), &us, &dir, &ds, &totl, &maxit, &eps, w.point, &w.t, &w.residual, &w.iterations, &w.status);
  return w;
}

TEST(SgmCurveWalk, ConstantSpeedCurvesAgainstClosedForms) {
  // Half circle of radius 2 about the origin: length 2 pi, angle pi t.
  const std::vector<int32_t> a = arc(2, 0, kPi);
  const double L = 2 * kPi;
  struct Case {
    float us;
    int dir;
    float ds;
    double t;
  };
  for (const Case& c :
       {Case{0.25f, 1, 1.0f, 0.25 + 1 / L}, Case{0.75f, 2, 1.0f, 0.75 - 1 / L}, Case{0.0f, 1, 3.0f, 3 / L},
        Case{0.9f, 0, 5.0f, 0.9 - 5 / L}, Case{0.1f, 1, 5.0f, 0.1 + 5 / L}}) {
    for (float totl : {static_cast<float>(L), 4.0f, 9.0f}) {  // the estimate only guides the first step
      const Walk w = walk(a, c.us, c.dir, c.ds, totl);
      ASSERT_EQ(w.status, MOV_ON_CRV_CONVERGED) << c.us << " " << c.ds << " " << totl;
      EXPECT_NEAR(w.t, c.t, 2e-5) << c.us << " " << c.ds << " " << totl;
      EXPECT_NEAR(w.point[0], 2 * std::cos(kPi * c.t), 1e-4);
      EXPECT_NEAR(w.point[1], 2 * std::sin(kPi * c.t), 1e-4);
      EXPECT_LE(w.residual, 1e-5f);
      EXPECT_GE(w.iterations, 1);
    }
  }
  // A helix of one turn, radius 1, height 3.
  const std::vector<int32_t> h = helix(1, 3, 1);
  const double HL = helixLength(1, 3, 1);
  const Walk w = walk(h, 0.2f, 1, 2.5f, static_cast<float>(HL));
  ASSERT_EQ(w.status, 0);
  EXPECT_NEAR(w.t, 0.2 + 2.5 / HL, 2e-5);
  EXPECT_NEAR(w.point[2], 3 * (0.2 + 2.5 / HL), 1e-4);
}

TEST(SgmCurveWalk, VaryingSpeedAgainstAFineIntegral) {
  const double p[4][3] = {{0, 0, 0}, {1, 3, 0}, {3, -1, 1}, {4, 2, 0}};
  const std::vector<int32_t> b = bezier(p);
  auto speed = [&](double t) {
    const double s = 1 - t;
    double d[3];
    for (int c = 0; c < 3; ++c)
      d[c] = 3 * (s * s * (p[1][c] - p[0][c]) + 2 * s * t * (p[2][c] - p[1][c]) + t * t * (p[3][c] - p[2][c]));
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  };
  auto length = [&](double a, double z) {  // Simpson, 2000 panels
    const int n = 2000;
    const double h = (z - a) / n;
    double sum = speed(a) + speed(z);
    for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * speed(a + i * h);
    return sum * h / 3;
  };
  const double us = 0.3, ds = 1.7;
  double lo = us, hi = 1;  // the reference parameter by bisection
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (length(us, mid) < ds ? lo : hi) = mid;
  }
  const Walk w = walk(b, static_cast<float>(us), 1, static_cast<float>(ds), static_cast<float>(length(0, 1)));
  ASSERT_EQ(w.status, 0);
  EXPECT_NEAR(w.t, lo, 1e-4);
  // Backward from the reference point lands on us again.
  const Walk back = walk(b, static_cast<float>(lo), 0, static_cast<float>(ds), static_cast<float>(length(0, 1)));
  ASSERT_EQ(back.status, 0);
  EXPECT_NEAR(back.t, us, 1e-4);
}

TEST(SgmCurveWalk, EndsZeroStepsAndFailures) {
  const std::vector<int32_t> a = arc(2, 0, kPi);
  const float L = static_cast<float>(2 * kPi);
  // Past the end: t at the end, the excess as residual.
  Walk w = walk(a, 0.5f, 1, 5.0f, L);
  EXPECT_EQ(w.status, MOV_ON_CRV_END_REACHED);
  EXPECT_EQ(w.t, 1.0f);
  EXPECT_NEAR(w.residual, 5.0 - kPi, 1e-4);
  EXPECT_NEAR(w.point[0], -2.0, 1e-5);
  w = walk(a, 0.25f, 0, 2.0f, L);
  EXPECT_EQ(w.status, MOV_ON_CRV_END_REACHED);
  EXPECT_EQ(w.t, 0.0f);
  EXPECT_NEAR(w.residual, 2.0 - kPi / 2, 1e-4);
  // Backward from the start: nothing to travel.
  w = walk(a, 0.0f, 0, 0.5f, L);
  EXPECT_EQ(w.status, MOV_ON_CRV_END_REACHED);
  EXPECT_EQ(w.t, 0.0f);
  EXPECT_NEAR(w.residual, 0.5, 1e-6);
  // No step: t = us and the point there.
  w = walk(a, 0.5f, 1, 0.0f, L);
  EXPECT_EQ(w.status, MOV_ON_CRV_CONVERGED);
  EXPECT_EQ(w.t, 0.5f);
  EXPECT_NEAR(w.point[1], 2.0, 1e-5);
  // A zero length estimate: status 3, nothing written.
  w = walk(a, 0.5f, 1, 1.0f, 0.0f);
  EXPECT_EQ(w.status, MOV_ON_CRV_ZERO_LENGTH);
  EXPECT_EQ(w.t, -7.0f);
  EXPECT_EQ(w.iterations, -7);
  // One iteration is not enough: status 1 and the three report lines.
  testing::internal::CaptureStdout();
  w = walk(a, 0.1f, 1, 4.0f, 100.0f, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(w.status, MOV_ON_CRV_NO_CONVERGENCE);
  EXPECT_EQ(w.iterations, 1);
  EXPECT_NE(out.find(" FAILURE IN MOV_ON_CRV: US =   0.10000, DS = "), std::string::npos) << out;
  EXPECT_NE(out.find("\n TOTL = "), std::string::npos) << out;
  EXPECT_NE(out.find(", EPS = "), std::string::npos) << out;
  EXPECT_NE(out.find("\n F = "), std::string::npos) << out;
  EXPECT_NE(out.find(", FU = "), std::string::npos) << out;
  // A curve that cannot be evaluated.
  std::vector<int32_t> bad = a;
  bad[0] = 99;
  w = walk(bad, 0.1f, 1, 1.0f, L);
  EXPECT_EQ(w.status, MOV_ON_CRV_EVAL_FAILED);
}

TEST(SgmCurveWalk, CubicCrossingsWithLines) {
  struct Case {
    std::string name;
    float seg[8], line[4];
    int hit;
    double s, t;
  };
  // v(t) = 3 t (t - 1) (2 t - 1) = 0.05 has roots near 0.0174 and 0.4821 in
  // [0, 0.5]; u(t) = t.
  auto root = [](double lo, double hi) {
    auto f = [](double t) { return 3 * t * (t - 1) * (2 * t - 1) - 0.05; };
    for (int i = 0; i < 80; ++i) {
      const double m = (lo + hi) / 2;
      (f(lo) * f(m) <= 0 ? hi : lo) = m;
    }
    return lo;
  };
  const double r2 = root(0.25, 0.5);
  const std::vector<Case> cases = {
      {"diagonal", {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 0}, 1, 0.5, 0.5},
      // The line runs from x = 1 to x = 0 at y = 0.05: the crossing nearer
      // its start (the larger t) wins, though the other is nearer t = 0.
      {"two crossings", {0, 1, 1, 1, 0, 0, 3, 3}, {1, 0.05f, 0, 0.05f}, 1, 1 - r2, r2},
      {"beyond the end", {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 0.2f, 0.8f}, 0, 2.5, 0.5},
      {"parallel", {0, 1, 1, 1, 0, 1, 1, 1}, {0, 0.5f, 0.5f, 1}, 0, -7, -7},
  };
  for (const Case& c : cases) {
    int hit = -1;
    float s = -7, t = -7;
    HERMITE_COEFFS_2D(c.seg, c.line, &hit, &s, &t);
    EXPECT_EQ(hit, c.hit) << c.name;
    EXPECT_NEAR(s, c.s, 1e-5) << c.name;
    EXPECT_NEAR(t, c.t, 1e-5) << c.name;
  }
  const float seg[8] = {0, 1, 1, 1, 0, 1, 1, 1}, point[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  int hit = -1;
  float s = 0, t = 0;
  HERMITE_COEFFS_2D(seg, point, &hit, &s, &t);
  EXPECT_EQ(hit, 0);
}

TEST(SgmCurveWalk, SurfacePointsAtListedParameters) {
  const std::vector<int32_t> plane = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, {}, 2, 3);
  const float params[6] = {0.5f, 0.5f, 1, 0, 0.25f, 1};
  const int n = 3;
  for (auto [ncomp, mode, status] :
       std::vector<std::array<int, 3>>{{3, 0, 0}, {6, 1, 0}, {8, 2, 0}, {6, 2, 1}, {8, 0, 1}}) {
    std::vector<float> rec(n * ncomp, -9);
    int st = -1;
    SURFACE_POINTS_AT_PARAMS(plane.data(), &n, params, &ncomp, &mode, rec.data(), &st);
    ASSERT_EQ(st, status) << mode;
    if (st) {
      for (float x : rec) EXPECT_EQ(x, -9.0f);
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const float* r = rec.data() + ncomp * i;
      EXPECT_NEAR(r[0], 2 * params[2 * i], 1e-6);
      EXPECT_NEAR(r[1], 3 * params[2 * i + 1], 1e-6);
      if (mode > 0) {
        EXPECT_NEAR(r[5], 1.0, 1e-6);
      }
      if (mode == 2) {
        EXPECT_EQ(r[6], params[2 * i]);
        EXPECT_EQ(r[7], params[2 * i + 1]);
      }
    }
  }
  // A surface that cannot be evaluated ends the list at once, status 0.
  std::vector<int32_t> bad = plane;
  bad[0] = 999;
  const int ncomp = 6, mode = 1;
  std::vector<float> rec(n * ncomp, -9);
  int st = -1;
  SURFACE_POINTS_AT_PARAMS(bad.data(), &n, params, &ncomp, &mode, rec.data(), &st);
  EXPECT_EQ(st, 0);
  for (float x : rec) EXPECT_EQ(x, -9.0f);
}

TEST(SgmCurveWalk, Forwarders) {
  const std::vector<int32_t> l = line(0, 0, 0, 4, 0, 0);
  const float p[3] = {1, 2, 0};
  float u = -1, near[3] = {9, 9, 9};
  SGM_NEAREST_POINT_ON_CURVE_SHIM(p, l.data(), &u, near);
  EXPECT_NEAR(u, 0.25, 1e-5);
  EXPECT_NEAR(near[0], 1.0, 1e-5);
  EXPECT_NEAR(near[1], 0.0, 1e-5);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  SRFTES2_SHIM(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("invalid call to stub SRFTES2!"), std::string::npos) << out;
}

}  // namespace h61_curvewalk_test
