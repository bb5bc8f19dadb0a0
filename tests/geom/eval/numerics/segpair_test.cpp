// Closest points of two segment records against closed forms and against
// the curve/curve extrema of Open CASCADE on the same Bezier curves.
#include "geom/eval/numerics/segpair.h"

#include <gtest/gtest.h>

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <gp_Vec.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Seg = std::array<float, 12>;

// Hermite segment from end points and end tangents.
Seg hermite(const float* p0, const float* p1, const float* t0, const float* t1) {
  Seg s{};
  for (int c = 0; c < 3; ++c) {
    s[4 * c] = p0[c];
    s[4 * c + 1] = p1[c];
    s[4 * c + 2] = t0[c];
    s[4 * c + 3] = t1[c];
  }
  return s;
}

Seg straight(const float* p0, const float* p1) {
  const float d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  return hermite(p0, p1, d, d);
}

Handle(Geom_BezierCurve) bezier(const Seg& s) {
  TColgp_Array1OfPnt poles(1, 4);
  double b[3][4];
  for (int c = 0; c < 3; ++c) {
    b[c][0] = s[4 * c];
    b[c][1] = s[4 * c] + s[4 * c + 2] / 3.0;
    b[c][2] = s[4 * c + 1] - s[4 * c + 3] / 3.0;
    b[c][3] = s[4 * c + 1];
  }
  for (int i = 0; i < 4; ++i) poles.SetValue(i + 1, gp_Pnt(b[0][i], b[1][i], b[2][i]));
  return new Geom_BezierCurve(poles);
}

// Samples, then descent with Newton: the distance and parameters.
void closest(const Seg& a, const Seg& b, float* dist, float* s, float* t, float* pa, float* pb) {
  SEGMENT_PAIR_CLOSEST_SAMPLES(a.data(), b.data(), dist, s, t, pa, pb);
  float d2 = *dist * *dist;
  const int n = 20;
  SEGMENT_PAIR_CLOSEST_POINTS(a.data(), b.data(), &d2, s, t, pa, pb, &n);
  *dist = d2;
}

TEST(SegmentPair, CrossingAndSkewLines) {
  const float a0[3] = {-1, 0, 0}, a1[3] = {1, 0, 0}, b0[3] = {0, -1, 0}, b1[3] = {0, 1, 0};
  const float c0[3] = {0.3f, -1, 1}, c1[3] = {0.3f, 1, 1};
  float dist = 0, s = 0, t = 0, pa[3], pb[3];
  closest(straight(a0, a1), straight(b0, b1), &dist, &s, &t, pa, pb);
  EXPECT_NEAR(dist, 0.0f, 1e-4);
  EXPECT_NEAR(s, 0.5f, 1e-4);
  EXPECT_NEAR(t, 0.5f, 1e-4);
  // Skew lines one apart: s at x = 0.3, t at the middle.
  closest(straight(a0, a1), straight(c0, c1), &dist, &s, &t, pa, pb);
  EXPECT_NEAR(dist, 1.0f, 1e-5);
  EXPECT_NEAR(s, 0.65f, 1e-4);
  EXPECT_NEAR(t, 0.5f, 1e-4);
  EXPECT_NEAR(pa[0], 0.3f, 1e-4);
  EXPECT_NEAR(pb[2], 1.0f, 1e-6);
}

// Parallel edges have a closest pair at every point along them: a search
// held to a few thousand halvings spends them and says so (status 1), its
// pair as near as any (1 apart); crossing and skew edges settle (status 0)
// with the pair worked by hand.
TEST(SegmentPair, ASearchThatSpendsItsBudgetSaysSo) {
  const float a0[3] = {0, 0, 0}, a1[3] = {10, 0, 0}, b0[3] = {0, 1, 0}, b1[3] = {10, 1, 0};
  const float c0[3] = {3, -1, 1}, c1[3] = {3, 1, 1};
  float dist = 0, s = 0, t = 0, pa[3], pb[3];
  int status = -1;
  SEGMENT_PAIR_CLOSEST_SAMPLES(straight(a0, a1).data(), straight(b0, b1).data(), &dist, &s, &t, pa, pb, &status, 2000);
  EXPECT_EQ(status, 1);
  EXPECT_NEAR(dist, 1.0f, 1e-6);
  EXPECT_NEAR(s, t, 1e-6);
  SEGMENT_PAIR_CLOSEST_SAMPLES(straight(a0, a1).data(), straight(c0, c1).data(), &dist, &s, &t, pa, pb, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(dist, 1.0f, 1e-6);
  EXPECT_NEAR(s, 0.3f, 1e-5);
  EXPECT_NEAR(t, 0.5f, 1e-5);
}

TEST(SegmentPair, CurvedSegmentsMatchOpenCascade) {
  struct Case {
    float a0[3], a1[3], at0[3], at1[3], b0[3], b1[3], bt0[3], bt1[3];
  };
  const Case cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2, -2, 0}, {0.2f, 2, 0.5f}, {1.8f, 1.5f, 0.2f}, {1, -3, 0}, {1, 2, 0}},
      {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0.5f}, {0, 0, 1}, {-1, 0, 0}},
      {{-1, 0.2f, 0}, {1, -0.1f, 0.3f}, {2, 1, 0}, {2, -1, 0}, {0, -1, 0.8f}, {0.1f, 1, 0.7f}, {0.5f, 2, 0}, {0, 2, 0}},
  };
  for (const Case& k : cases) {
    const Seg a = hermite(k.a0, k.a1, k.at0, k.at1), b = hermite(k.b0, k.b1, k.bt0, k.bt1);
    float dist = 0, s = 0, t = 0, pa[3], pb[3];
    closest(a, b, &dist, &s, &t, pa, pb);
    GeomAPI_ExtremaCurveCurve ext(bezier(a), bezier(b), 0.0, 1.0, 0.0, 1.0);
    ASSERT_GT(ext.NbExtrema(), 0);
    double u1 = 0, u2 = 0;
    ext.LowerDistanceParameters(u1, u2);
    EXPECT_NEAR(dist, ext.LowerDistance(), 1e-5);
    EXPECT_NEAR(s, u1, 2e-3);
    EXPECT_NEAR(t, u2, 2e-3);
    const double gap = std::hypot(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]);
    EXPECT_NEAR(gap, dist, 1e-5);
  }
}

TEST(SegmentPair, NewtonKeepsTheSquaredDistance) {
  const float a0[3] = {-1, 0, 0}, a1[3] = {1, 0, 0}, c0[3] = {0.3f, -1, 1}, c1[3] = {0.3f, 1, 1};
  const Seg a = straight(a0, a1), c = straight(c0, c1);
  float d2 = 100.0f, s = 0.2f, t = 0.9f, pa[3], pb[3];
  const int n = 10;
  SEGMENT_PAIR_CLOSEST_NEWTON(a.data(), c.data(), &d2, &s, &t, pa, pb, &n);
  EXPECT_NEAR(d2, 1.0f, 1e-5);
  EXPECT_NEAR(s, 0.65f, 1e-5);
  EXPECT_NEAR(t, 0.5f, 1e-5);
}

// The closest distance of two segments on the library's curves: the nearest
// of a 200 x 200 grid of their points, polished by Newton steps on the
// library's derivatives from the ten nearest grid pairs, and each end
// projected onto the other segment. (The library's curve/curve extrema
// take up to 90 s on some of these pairs.)
double libraryClosest(const Seg& a, const Seg& b) {
  const Handle(Geom_BezierCurve) ca = bezier(a), cb = bezier(b);
  const int n = 200;
  std::vector<gp_Pnt> pa(n + 1), pb(n + 1);
  for (int i = 0; i <= n; ++i)
    pa[static_cast<size_t>(i)] = ca->Value(i / double(n)), pb[static_cast<size_t>(i)] = cb->Value(i / double(n));
  std::vector<std::array<double, 3>> grid;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      grid.push_back(
          {pa[static_cast<size_t>(i)].SquareDistance(pb[static_cast<size_t>(j)]), i / double(n), j / double(n)});
  std::partial_sort(grid.begin(), grid.begin() + 10, grid.end());
  double best = std::sqrt(grid[0][0]);
  for (int k = 0; k < 10; ++k) {
    double s = grid[static_cast<size_t>(k)][1], t = grid[static_cast<size_t>(k)][2];
    for (int it = 0; it < 30; ++it) {
      gp_Pnt A, B;
      gp_Vec A1, A2, B1, B2;
      ca->D2(s, A, A1, A2);
      cb->D2(t, B, B1, B2);
      const gp_Vec d(B, A);
      best = std::min(best, d.Magnitude());
      const double g1 = d.Dot(A1), g2 = -d.Dot(B1);
      const double h11 = A1.Dot(A1) + d.Dot(A2), h12 = -A1.Dot(B1), h22 = B1.Dot(B1) - d.Dot(B2);
      const double det = h11 * h22 - h12 * h12;
      if (!(std::fabs(det) > 1e-300)) break;
      const double ns = std::clamp(s - (h22 * g1 - h12 * g2) / det, 0.0, 1.0),
                   nt = std::clamp(t - (h11 * g2 - h12 * g1) / det, 0.0, 1.0);
      if (ns == s && nt == t) break;
      s = ns, t = nt;
    }
    best = std::min(best, ca->Value(s).Distance(cb->Value(t)));
  }
  for (int k = 0; k < 2; ++k) {
    const Handle(Geom_BezierCurve)& from = k == 0 ? ca : cb;
    const Handle(Geom_BezierCurve)& to = k == 0 ? cb : ca;
    for (double end : {0.0, 1.0}) {
      GeomAPI_ProjectPointOnCurve proj(from->Value(end), to, 0.0, 1.0);
      if (proj.NbPoints() > 0) best = std::min(best, proj.LowerDistance());
    }
  }
  return best;
}

// Seeded pairs of every shape the builders' records take: chords from 1e-6
// to 1, tangents from a hundredth to thirty times the chord in any
// direction (loops and cusps), the second segment placed from 1e-7 to 1
// beside a point of the first. The closest pair of the start and the
// descent is no farther than the reference's; before, the start was the
// best of 11 samples of one segment projected onto the other, and the
// descent from it stayed in the basin it found.
TEST(SegmentPair, SeededPairsAreNoFartherThanADenseReference) {
  int pairs = 0;
  for (unsigned seed : {21u, 808u, 65537u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0), sym(-1.0, 1.0);
    const auto logUniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(g)); };
    const auto direction = [&]() {
      double d[3] = {sym(g), sym(g), sym(g)};
      const double n = std::max(std::hypot(d[0], d[1], d[2]), 1e-9);
      return std::array<double, 3>{d[0] / n, d[1] / n, d[2] / n};
    };
    const auto segment = [&](const std::array<double, 3>& from) {
      const double len = logUniform(1e-6, 1.0);
      const std::array<double, 3> e = direction(), t0 = direction(), t1 = direction();
      const double k0 = logUniform(0.01, 30.0) * len, k1 = logUniform(0.01, 30.0) * len;
      float p0[3], p1[3], d0[3], d1[3];
      for (int c = 0; c < 3; ++c)
        p0[c] = static_cast<float>(from[c]), p1[c] = static_cast<float>(from[c] + len * e[c]),
        d0[c] = static_cast<float>(k0 * t0[c]), d1[c] = static_cast<float>(k1 * t1[c]);
      return hermite(p0, p1, d0, d1);
    };
    for (int i = 0; i < 80; ++i) {
      const Seg a = segment({sym(g), sym(g), sym(g)});
      // A point of a, and b starting beside it.
      const double x = unit(g), x2 = x * x, x3 = x2 * x;
      const double h[4] = {2 * x3 - 3 * x2 + 1, -2 * x3 + 3 * x2, x3 - 2 * x2 + x, x3 - x2};
      const double off = logUniform(1e-7, 1.0);
      const std::array<double, 3> e = direction();
      std::array<double, 3> q;
      for (int c = 0; c < 3; ++c)
        q[static_cast<size_t>(c)] = h[0] * a[4 * c] + h[1] * a[4 * c + 1] + h[2] * a[4 * c + 2] + h[3] * a[4 * c + 3] +
                                    off * e[static_cast<size_t>(c)];
      const Seg b = segment(q);
      float dist = 0, s = 0, t = 0, pa[3], pb[3];
      closest(a, b, &dist, &s, &t, pa, pb);
      const double lib = libraryClosest(a, b);
      EXPECT_LE(dist, lib * (1 + 1e-6) + 1e-7) << seed << " pair " << i << " off " << off;
      ++pairs;
    }
  }
  EXPECT_EQ(pairs, 240);
}

}  // namespace
