// Nearest points of trimming loops against a dense sampling of the same
// Hermite segments.
#include "geom/eval/geotrimnear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <array>
#include <random>
#include <vector>

#include "tests/geom/geomtestblobs.h"

namespace sgmtrimnear_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Trim {
  std::vector<int32_t> w;
  void r(double f) {
    const float x = static_cast<float>(f);
    int32_t i;
    std::memcpy(&i, &x, sizeof i);
    w.push_back(i);
  }
  // Header: loop count (patched), parent offset, loop box.
  Trim(double u0, double u1, double v0, double v1) {
    w = {0, 0};
    r(u0), r(u1), r(v0), r(v1);
  }
  // Closed polygon of straight segments (chord tangents).
  void polygon(const std::vector<std::array<double, 2>>& pts) { geomtest::appendPolygonLoop(w, pts); }
  // Closed loop through the points with Hermite tangents (per unit of the
  // segment parameter); the box of each segment is that of its samples.
  void loop(const std::vector<std::array<double, 4>>& pts) {
    ++w[0];
    const int n = static_cast<int>(pts.size());
    w.push_back(n);
    for (int k = 0; k < n; ++k) {
      const auto& a = pts[k];
      const auto& b = pts[(k + 1) % n];
      double box[4] = {1e30, -1e30, 1e30, -1e30};
      for (int s = 0; s <= 100; ++s) {
        const double t = s / 100.0;
        const double h[4] = {2 * t * t * t - 3 * t * t + 1, 3 * t * t - 2 * t * t * t, t * t * t - 2 * t * t + t,
                             t * t * t - t * t};
        const double u = h[0] * a[0] + h[1] * b[0] + h[2] * a[2] + h[3] * b[2];
        const double v = h[0] * a[1] + h[1] * b[1] + h[2] * a[3] + h[3] * b[3];
        box[0] = std::min(box[0], u), box[1] = std::max(box[1], u);
        box[2] = std::min(box[2], v), box[3] = std::max(box[3], v);
      }
      for (double f : {a[0], b[0], a[2], b[2], a[1], b[1], a[3], b[3]}) r(f);
      for (double f : box) r(f);
    }
  }
};

// Circle of radius rad around (cu, cv) in n segments; clockwise when cw.
std::vector<std::array<double, 4>> circle(double cu, double cv, double rad, int n, bool cw) {
  std::vector<std::array<double, 4>> p;
  const double step = 2 * kPi / n, k = 4.0 / 3.0 * std::tan(step / 4) * 3;  // tangent length per unit t
  for (int i = 0; i < n; ++i) {
    const double a = (cw ? -1 : 1) * step * i, s = cw ? -1 : 1;
    p.push_back(
        {cu + rad * std::cos(a), cv + rad * std::sin(a), -s * rad * k * std::sin(a), s * rad * k * std::cos(a)});
  }
  return p;
}

// Brute force over the stored (single-precision) segments.
double bruteDistance(const std::vector<int32_t>& w, double A, double B, int* loop, int* seg) {
  auto real = [&](size_t i) {
    float f;
    std::memcpy(&f, &w[i], sizeof f);
    return static_cast<double>(f);
  };
  double best = 1e300;
  size_t p = 6;
  for (int l = 0; l < w[0]; ++l) {
    const int m = w[p];
    for (int s = 0; s < m; ++s) {
      const size_t o = p + 1 + 12 * s;
      const auto dist = [&](double t) {
        const double h[4] = {2 * t * t * t - 3 * t * t + 1, 3 * t * t - 2 * t * t * t, t * t * t - 2 * t * t + t,
                             t * t * t - t * t};
        double u = 0, v = 0;
        for (int j = 0; j < 4; ++j) u += h[j] * real(o + j), v += h[j] * real(o + 4 + j);
        return std::hypot(u - A, v - B);
      };
      // Dense samples, then a ternary search around the best one.
      constexpr int kN = 2000;
      int bk = 0;
      for (int k = 1; k <= kN; ++k)
        if (dist(static_cast<double>(k) / kN) < dist(static_cast<double>(bk) / kN)) bk = k;
      double lo = std::max(0.0, (bk - 1.0) / kN), hi = std::min(1.0, (bk + 1.0) / kN);
      for (int it = 0; it < 100; ++it) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (dist(m1) < dist(m2))
          hi = m2;
        else
          lo = m1;
      }
      const double d = std::min(dist(0.5 * (lo + hi)), dist(static_cast<double>(bk) / kN));
      if (d < best) best = d, *loop = l + 1, *seg = s + 1;
    }
    p += 1 + 12 * m;
  }
  return best;
}

TEST(TrimLoopPoint, MatchesDenseSamplingWithHoles) {
  // Loop box 2 x 4 with an outer circle and two holes.
  Trim t(1.0, 3.0, -1.0, 3.0);
  t.loop(circle(2.0, 1.0, 0.95, 5, false));
  t.loop(circle(1.8, 0.4, 0.2, 4, true));
  t.loop(circle(2.2, 1.6, 0.3, 3, true));
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  for (int i = 0; i < 400; ++i) {
    const double a = U(rng), b = U(rng);
    double x, y, tt;
    int loop, seg;
    TRIM_LOOP_POINT_EVAL(t.w.data(), &a, &b, &x, &y, &tt, &loop, &seg);
    const double A = 1 + 2 * a, B = -1 + 4 * b;
    int bl = 0, bs = 0;
    const double ref = bruteDistance(t.w, A, B, &bl, &bs);
    const double got = std::hypot(1 + 2 * x - A, -1 + 4 * y - B);
    EXPECT_NEAR(got, ref, 1e-9) << a << " " << b;
    EXPECT_EQ(loop, bl) << a << " " << b;
    EXPECT_GE(tt, 0.0);
    EXPECT_LE(tt, 1.0);
  }
}

TEST(TrimLoopPoint, CornersRangesAndEmptyData) {
  // Unit square loop in a loop box [0, 2] x [0, 1]: straight segments.
  Trim t(0.0, 2.0, 0.0, 1.0);
  t.polygon({{0.5, 0.25}, {1.5, 0.25}, {1.5, 0.75}, {0.5, 0.75}});
  // Outside the corner (1.5, 0.25): the nearest point is the corner itself.
  const double a = 1.8 / 2, b = 0.1;
  double x, y, tt;
  int loop, seg;
  TRIM_LOOP_POINT_EVAL(t.w.data(), &a, &b, &x, &y, &tt, &loop, &seg);
  EXPECT_NEAR(2 * x, 1.5, 1e-9);
  EXPECT_NEAR(y, 0.25, 1e-9);
  EXPECT_TRUE((seg == 1 && tt == 1.0) || (seg == 2 && tt == 0.0)) << seg << " " << tt;
  // A far point after a near one: the kept search start does not hide it.
  const double fa = 0.0, fb = 1.0;
  TRIM_LOOP_POINT_EVAL(t.w.data(), &fa, &fb, &x, &y, &tt, &loop, &seg);
  EXPECT_NEAR(2 * x, 0.5, 1e-9);
  EXPECT_NEAR(y, 0.75, 1e-9);
  EXPECT_EQ(loop, 1);
  // An empty range and data without loops give loop 0 and the box origin.
  TrimLoopPointEvalRange(t.w.data(), 1, 1, 0.5, 0.5, &x, &y, &tt, &loop, &seg);
  EXPECT_EQ(loop, 0);
  EXPECT_EQ(seg, 0);
  Trim none(1.0, 3.0, 2.0, 4.0);
  TRIM_LOOP_POINT_EVAL(none.w.data(), &a, &b, &x, &y, &tt, &loop, &seg);
  EXPECT_EQ(loop, 0);
  EXPECT_DOUBLE_EQ(x, -0.5);
  EXPECT_DOUBLE_EQ(y, -1.0);
  // A large loop box: points far from the loop are still found.
  Trim big(0.0, 1000.0, 0.0, 1000.0);
  big.loop(circle(500, 500, 10, 4, false));
  const double ba = 0.05, bb = 0.05;
  TRIM_LOOP_POINT_EVAL(big.w.data(), &ba, &bb, &x, &y, &tt, &loop, &seg);
  EXPECT_EQ(loop, 1);
  int bl, bs;
  EXPECT_NEAR(std::hypot(1000 * x - 50, 1000 * y - 50), bruteDistance(big.w, 50, 50, &bl, &bs), 1e-4);
}

TEST(TrimLoopPoint, SegmentNearestPoint) {
  // Parabola u = t, v = t^2 in Hermite form; from (0, 1) the nearest point
  // is at t = 1/sqrt(2), distance sqrt(3)/2.
  const float seg[8] = {0, 1, 1, 1, 0, 1, 0, 2};
  const double p[2] = {0, 1};
  double d, q[2], t;
  int status = -1;
  HERMITE_SEGMENT_NEAREST_POINT(p, seg, &d, q, &t, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(d, std::sqrt(3.0) / 2, 1e-9);
  EXPECT_NEAR(t, 1 / std::sqrt(2.0), 1e-7);
  const double beyond[2] = {3, 0};
  HERMITE_SEGMENT_NEAREST_POINT(beyond, seg, &d, q, &t);
  EXPECT_EQ(t, 1.0);
  EXPECT_NEAR(d, std::hypot(2.0, 1.0), 1e-12);
}

}  // namespace
}  // namespace sgmtrimnear_test
