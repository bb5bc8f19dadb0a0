// The trimmed-region integration over loops of thousands of segments:
// every segment's ends bound the strips, against the polygon formula of
// the same single-precision loops; loops whose breaks outgrow the work area
// are reported.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"
#include "trimclassfixtures.h"

namespace sgmtrimmanysegs_test {
namespace {

using trimclass::Pts;

// Twice the signed area of the polygon of the points as stored.
double shoelace(const Pts& p) {
  double a = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    const double x0 = static_cast<float>(p[i][0]), y0 = static_cast<float>(p[i][1]);
    const double x1 = static_cast<float>(p[(i + 1) % p.size()][0]), y1 = static_cast<float>(p[(i + 1) % p.size()][1]);
    a += x0 * y1 - x1 * y0;
  }
  return 0.5 * a;
}

// A star of n vertices and k lobes round (cu, cv), counter-clockwise, or
// clockwise for a hole.
Pts star(std::mt19937& g, int n, double cu, double cv, double r, bool cw) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int k = 3 + static_cast<int>(g() % 40);
  const double depth = 0.1 + 0.3 * unit(g), phase = 6.283185307179586 * unit(g);
  Pts p;
  for (int i = 0; i < n; ++i) {
    const double a = (cw ? -1.0 : 1.0) * 6.283185307179586 * i / n;
    const double rr = r * (1.0 - depth * (0.5 + 0.5 * std::sin(k * a + phase)));
    p.push_back({cu + rr * std::cos(a), cv + rr * std::sin(a)});
  }
  return p;
}

float area(const trimclass::Surface& s, int* status) {
  std::vector<float> work(SGM_TRIM_INTEG_WORK);
  float sums[1] = {-1.0f};
  const int one = 1;
  *status = -1;
  SRF_INTEG_SPANS(s.blob.data(), SRF_INTEGRAND_AREA, &one, work.data(), sums, status);
  return sums[0];
}

TEST(TrimmedIntegrationManySegments, EverySegmentBoundsTheStrips) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 g(seed);
    std::uniform_int_distribution<int> outer(5000, 6800), inner(400, 900);
    const Pts out = star(g, outer(g), 0.5, 0.5, 0.45, false);
    const Pts hole = star(g, inner(g), 0.5, 0.5, 0.1, true);
    const trimclass::Surface s = trimclass::trimmedPlane({trimclass::polygon(out), trimclass::polygon(hole)});
    const double want = shoelace(out) + shoelace(hole);
    int status = -1;
    const float got = area(s, &status);
    ASSERT_EQ(status, 0) << "seed " << seed << " segments " << out.size() + hole.size();
    EXPECT_NEAR(got, want, 2e-6 * want) << "seed " << seed << " segments " << out.size() + hole.size();
  }
}

TEST(TrimmedIntegrationManySegments, BreaksBeyondTheWorkAreaAreReported) {
  std::mt19937 g(9);
  const Pts out = star(g, SGM_TRIM_INTEG_WORK + 500, 0.5, 0.5, 0.45, false);
  const trimclass::Surface s = trimclass::trimmedPlane({trimclass::polygon(out)});
  int status = -1;
  area(s, &status);
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace sgmtrimmanysegs_test
