// Grid-line spacing of the surface refit against closed forms: planes need
// only their ends, a cylinder's values around its axis keep every cubic
// Hermite span within the tolerance of the circle, surfaces that turn
// across a flat direction get five values, and the lines at a sphere's
// poles are moved off the poles.
#include "solidtools/pstools/psrefitspacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geohermseq.h"
#include "tests/sgm/intersect/ixocct.h"

namespace psrefitspacing_test {
namespace {

constexpr double kPi = 3.141592653589793238462643;

std::vector<double> spacing(const std::vector<int32_t>& blob, int direction, double tol, int* status = nullptr) {
  std::vector<double> v(1000, -1.0);
  int n = 0;
  const double range[2] = {0.0, 1.0};
  const int st = SgmSurfaceParamSpacing(0, blob.data(), direction, tol, 0.5, range, 1000, v.data(), &n);
  if (status) *status = st;
  v.resize(static_cast<size_t>(n));
  return v;
}

void expectIncreasingUnitRange(const std::vector<double>& v) {
  ASSERT_GE(v.size(), 2u);
  EXPECT_DOUBLE_EQ(v.front(), 0.0);
  EXPECT_DOUBLE_EQ(v.back(), 1.0);
  for (size_t i = 1; i < v.size(); ++i) EXPECT_GT(v[i], v[i - 1]);
}

// Largest distance from a circle of radius r of the cubic Hermite segment
// between the circle's points at angles a and b with the circle's tangents
// there, sampled densely.
double hermiteArcError(double r, double a, double b) {
  double pa[3] = {r * std::cos(a), r * std::sin(a), 0}, pb[3] = {r * std::cos(b), r * std::sin(b), 0};
  double ta[3] = {-std::sin(a), std::cos(a), 0}, tb[3] = {-std::sin(b), std::cos(b), 0};
  double m[12];
  HermiteSegmentFromEndsDbl(pa, ta, pb, tb, m);
  double worst = 0.0;
  for (int i = 0; i <= 200; ++i) {
    const double t = i / 200.0, t2 = t * t, t3 = t2 * t;
    const double h[4] = {2 * t3 - 3 * t2 + 1, -2 * t3 + 3 * t2, t3 - 2 * t2 + t, t3 - t2};
    double p[3];
    for (int c = 0; c < 3; ++c)
      p[c] = h[0] * m[4 * c] + h[1] * m[4 * c + 1] + h[2] * m[4 * c + 2] + h[3] * m[4 * c + 3];
    worst = std::max(worst, std::fabs(std::hypot(p[0], p[1]) - r));
  }
  return worst;
}

TEST(PsRefitSpacing, PlaneGivesTheEndsInBothDirections) {
  const auto plane = ixocct::plane(1.0, -2.0, 3.0, 0.0, 5.0);
  for (int dir : {1, 2}) EXPECT_EQ(spacing(plane.blob, dir, 0.001), (std::vector<double>{0.0, 1.0})) << dir;
}

TEST(PsRefitSpacing, CylinderAroundItsAxisKeepsEverySpanWithinTolerance) {
  const double tol = 0.001;
  std::vector<size_t> counts;
  for (double r : {0.5, 2.0, 8.0}) {
    const auto cyl = ixocct::cylinder(r, gp_Ax3(gp::XOY()), 0.0, 2 * kPi, 0.0, 3.0, true);
    const auto around = spacing(cyl.blob, 1, tol);
    expectIncreasingUnitRange(around);
    for (size_t i = 1; i < around.size(); ++i)
      EXPECT_LE(hermiteArcError(r, 2 * kPi * around[i - 1], 2 * kPi * around[i]), tol) << "r " << r << " span " << i;
    counts.push_back(around.size());
    // Along the axis the surface is straight and does not turn across it.
    EXPECT_EQ(spacing(cyl.blob, 2, tol), (std::vector<double>{0.0, 1.0})) << r;
  }
  // A wider circle needs more spans for the same absolute tolerance.
  EXPECT_LE(counts[0], counts[1]);
  EXPECT_LT(counts[0], counts[2]);
}

TEST(PsRefitSpacing, TighterToleranceGivesMoreValues) {
  const auto cyl = ixocct::cylinder(3.0, gp_Ax3(gp::XOY()), 0.0, 2 * kPi, 0.0, 1.0, true);
  EXPECT_LT(spacing(cyl.blob, 1, 0.01).size(), spacing(cyl.blob, 1, 1e-5).size());
}

TEST(PsRefitSpacing, HalfCylinderTurnsAcrossItsStraightDirection) {
  // Su at u = 0 and u = 1 of a half cylinder point in opposite directions.
  const auto half = ixocct::cylinder(1.0, gp_Ax3(gp::XOY()), 0.0, kPi, 0.0, 2.0, false);
  EXPECT_EQ(spacing(half.blob, 2, 0.001), (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
  // A quarter cylinder turns by 90 degrees: cosine 0 is at most 0.9 too.
  const auto quarter = ixocct::cylinder(1.0, gp_Ax3(gp::XOY()), 0.0, kPi / 2, 0.0, 2.0, false);
  EXPECT_EQ(spacing(quarter.blob, 2, 0.001).size(), 5u);
  // A 20-degree sector turns less (cosine 0.94): the two ends stay.
  const auto sector = ixocct::cylinder(1.0, gp_Ax3(gp::XOY()), 0.0, kPi / 9, 0.0, 2.0, false);
  EXPECT_EQ(spacing(sector.blob, 2, 0.001).size(), 2u);
}

TEST(PsRefitSpacing, SphereLinesAtThePolesAreMovedOff) {
  // Walking in longitude the lines at v = 0 and v = 1 sit on the poles; moved
  // off them, the walk spaces the longitudes like the equator's circle.
  const auto sph = ixocct::sphere(2.0);
  const auto around = spacing(sph.blob, 1, 0.001);
  expectIncreasingUnitRange(around);
  EXPECT_GT(around.size(), 4u);
  for (size_t i = 1; i < around.size(); ++i)
    EXPECT_LE(hermiteArcError(2.0, 2 * kPi * around[i - 1], 2 * kPi * around[i]), 0.001) << i;
}

TEST(PsRefitSpacing, BadDirectionAndCountLimit) {
  const auto cyl = ixocct::cylinder(5.0, gp_Ax3(gp::XOY()), 0.0, 2 * kPi, 0.0, 1.0, true);
  std::vector<double> v(10, -1.0);
  int n = 7;
  const double range[2] = {0.0, 1.0};
  EXPECT_EQ(SgmSurfaceParamSpacing(0, cyl.blob.data(), 3, 0.001, 0.5, range, 10, v.data(), &n), 3);
  EXPECT_EQ(n, 0);
  // At most the maximum count is written.
  EXPECT_EQ(SgmSurfaceParamSpacing(0, cyl.blob.data(), 1, 1e-5, 0.5, range, 3, v.data(), &n), 0);
  EXPECT_EQ(n, 3);
  EXPECT_DOUBLE_EQ(v[3], -1.0);
}

TEST(PsRefitSpacing, HermiteDeviationOfPointsOnTheSegmentAndOffIt) {
  // Points of a quarter circle: the Hermite segment of its ends follows the
  // circle within the closed-form error of that segment.
  std::vector<double> pts, tans;
  for (int i = 0; i <= 8; ++i) {
    const double a = kPi / 2 * i / 8;
    pts.insert(pts.end(), {std::cos(a), std::sin(a), 0.0});
    tans.insert(tans.end(), {-2 * std::sin(a), 2 * std::cos(a), 0.0});
  }
  double dev, cosv;
  int devAt, cosAt;
  SgmHermiteSegmentDeviation(pts.data(), tans.data(), 9, &dev, &devAt, &cosv, &cosAt);
  EXPECT_LE(dev, hermiteArcError(1.0, 0.0, kPi / 2) + 1e-12);
  EXPECT_GT(cosv, 0.9999);
  EXPECT_NEAR(tans[3 * 4 + 1], std::cos(kPi / 4), 1e-15);  // normalised in place
  // One point lifted by 0.1 off a straight line: deviation 0.1 at point 3.
  std::vector<double> line = {0, 0, 0, 1, 0, 0, 2, 0, 0.1, 3, 0, 0, 4, 0, 0};
  std::vector<double> lt = {1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0};
  SgmHermiteSegmentDeviation(line.data(), lt.data(), 5, &dev, &devAt, &cosv, &cosAt);
  EXPECT_NEAR(dev, 0.1, 1e-12);
  EXPECT_EQ(devAt, 3);
  EXPECT_NEAR(cosv, 0.0, 1e-12);
  EXPECT_EQ(cosAt, 3);
  // Fewer than three points.
  SgmHermiteSegmentDeviation(line.data(), lt.data(), 2, &dev, &devAt, &cosv, &cosAt);
  EXPECT_EQ(dev, 0.0);
  EXPECT_EQ(cosv, 1.0);
  EXPECT_EQ(devAt, 1);
  EXPECT_EQ(cosAt, 1);
}

}  // namespace
}  // namespace psrefitspacing_test
