// Crossings of curves with surfaces against closed forms: lines through
// planes, cylinders and spheres, parabolas crossing and touching a plane,
// lines lying in a plane over part of their length.
#include "sgm/intersect/curvesurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ixfixtures.h"
#include "tests/sgm/sgmocct.h"

namespace {

using ixtest::line;
using ixtest::planeXY;
using ixtest::surface;

// A quadratic Bezier arc in x-z through (0, 0, z0), (1, 0, z1), (2, 0, z2)
// as a form-102 B-spline.
std::vector<int32_t> parabola(double z0, double z1, double z2) {
  const sgmocct::SplineCurve c =
      sgmocct::splineCurve(3, {0, 0, 0, 1, 1, 1}, {{0, 0.5, z0}, {1, 0.5, z1}, {2, 0.5, z2}}, {});
  return geomtest::curveBlob(102, c.data);
}

struct Hits {
  int count = 0;
  float hits[30] = {};
  int tangent[10] = {};
};

Hits intersect(const std::vector<int32_t>& c, const std::vector<int32_t>& s, float tol = 0.001f, int maxHits = 10) {
  Hits h;
  INTERSECT_CURVE_SURFACE(c.data(), s.data(), &tol, &maxHits, &h.count, h.hits, h.tangent);
  return h;
}

TEST(IntersectCurveSurface, CrossingsMatchClosedForms) {
  struct Case {
    const char* name;
    std::vector<int32_t> curve, surf;
    std::vector<double> t, u, v;  // expected crossings
    std::vector<int> tangent;
  };
  const double pi = M_PI;
  const double rt = std::sqrt(32.0) / 16.0;
  std::vector<Case> cases = {
      // A line through the plane z = 0 at (1, 2): t = 0.25.
      {"line-plane", line(1, 2, -1, 1, 2, 3), planeXY(0, 4, 0, 4), {0.25}, {0.25}, {0.5}, {0}},
      // A line across a cylinder of radius 2 (angle 0 to pi, height 0 to 4):
      // it enters at x = -sqrt(3) and leaves at x = sqrt(3), y = 1, z = 1.
      {"line-cylinder",
       line(-3, 1, 1, 3, 1, 1),
       surface(SGM_SURFACE_FORM_CYLINDER, 0, pi, 0, 4, {2.0}),
       {(3 - std::sqrt(3.0)) / 6, (3 + std::sqrt(3.0)) / 6},
       {5.0 / 6.0, 1.0 / 6.0},
       {0.25, 0.25},
       {0, 0}},
      // A line through the centre of a sphere of radius 2 along z: the
      // hemisphere band of latitudes [0, pi/2] meets it at the pole only,
      // the band [-pi/2, pi/2] on the x axis at two points.
      {"line-sphere",
       line(-4, 0, 0, 4, 0, 0),
       surface(SGM_SURFACE_FORM_SPHERE, -pi / 2, 3 * pi / 2, -pi / 2, pi / 2, {2.0}),
       {0.25, 0.75},
       {0.75, 0.25},
       {0.5, 0.5},
       {0, 0}},
      // A parabola crossing the plane twice.
      {"parabola-two",
       parabola(1, -3, 1),
       planeXY(0, 2, 0, 1),
       {0.5 - rt, 0.5 + rt},
       {0.5 - rt, 0.5 + rt},
       {0.5, 0.5},
       {0, 0}},
  };
  for (const Case& c : cases) {
    const Hits h = intersect(c.curve, c.surf);
    ASSERT_EQ(h.count, static_cast<int>(c.t.size())) << c.name;
    for (int k = 0; k < h.count; ++k) {
      EXPECT_NEAR(h.hits[3 * k], c.t[k], 2e-4) << c.name << " " << k;
      EXPECT_NEAR(h.hits[3 * k + 1], c.u[k], 2e-4) << c.name << " " << k;
      EXPECT_NEAR(h.hits[3 * k + 2], c.v[k], 2e-4) << c.name << " " << k;
      EXPECT_EQ(h.tangent[k], c.tangent[k]) << c.name << " " << k;
    }
  }
}

TEST(IntersectCurveSurface, PickListConstructionCases) {
  // The construction's call: tolerance 0.005, one crossing, on the plane
  // z = 0 over the unit square.
  const std::vector<int32_t> plane = planeXY(0, 1, 0, 1);
  struct Case {
    std::vector<int32_t> curve;
    int count;
    float t, u, v;
  };
  for (const Case& c : {Case{line(0.2, 0.3, -1, 0.6, 0.7, 1), 1, 0.5f, 0.4f, 0.5f},
                        Case{line(0.2, 0.3, 1, 0.6, 0.7, 2), 0, 0, 0, 0},  // above the plane
                        Case{line(2, 2, -1, 2, 2, 1), 0, 0, 0, 0}}) {      // beyond the parameter square
    const Hits h = intersect(c.curve, plane, 0.005f, 1);
    ASSERT_EQ(h.count, c.count);
    if (c.count == 0) continue;
    EXPECT_NEAR(h.hits[0], c.t, 1e-4);
    EXPECT_NEAR(h.hits[1], c.u, 1e-4);
    EXPECT_NEAR(h.hits[2], c.v, 1e-4);
  }
}

TEST(IntersectCurveSurface, StartOnTheSurfaceIsRecordedFirst) {
  const Hits h = intersect(line(1, 1, 0, 1, 1, 2), planeXY(0, 2, 0, 2));
  ASSERT_EQ(h.count, 1);
  EXPECT_NEAR(h.hits[0], 0.0, 1e-6);
  EXPECT_NEAR(h.hits[1], 0.5, 1e-5);
  EXPECT_NEAR(h.hits[2], 0.5, 1e-5);
}

TEST(IntersectCurveSurface, MaxHitsOneStopsAtTheFirstCrossing) {
  const Hits h = intersect(parabola(1, -3, 1), planeXY(0, 2, 0, 1), 0.001f, 1);
  ASSERT_EQ(h.count, 1);
  EXPECT_NEAR(h.hits[0], 0.5 - std::sqrt(32.0) / 16.0, 2e-4);
}

TEST(IntersectCurveSurface, TouchingParabolaIsFoundWithinTheOnSurfaceBand) {
  // z = (1 - 2t)^2 touches z = 0 at t = 0.5 without crossing: the halving
  // finds a point of the curve within 0.1 x the geometry tolerance of the
  // plane, the touching point at that precision.
  const Hits h = intersect(parabola(1, -1, 1), planeXY(0, 2, 0, 1));
  ASSERT_EQ(h.count, 1);
  const double t = h.hits[0];
  EXPECT_LE((1 - 2 * t) * (1 - 2 * t), 0.0005 + 1e-6);
  EXPECT_NEAR(h.hits[1], t, 1e-5);
}

TEST(IntersectCurveSurface, LineAlongThePlaneIsARunFromItsStartToItsEnd) {
  // The line lies in z = 0 from start to end.
  const Hits h = intersect(line(0.5, 0.5, 0, 1.5, 1.5, 0), planeXY(0, 2, 0, 2));
  ASSERT_EQ(h.count, 2);
  EXPECT_NEAR(h.hits[0], 0.0, 1e-6);
  EXPECT_NEAR(h.hits[3], 1.0, 1e-6);
  EXPECT_NEAR(h.hits[4], 0.75, 1e-4);
  EXPECT_NEAR(h.hits[5], 0.75, 1e-4);
  EXPECT_EQ(h.tangent[0], 1);
  EXPECT_EQ(h.tangent[1], 1);
}

TEST(IntersectCurveSurface, NoCrossingWhenTheCurveStaysAway) {
  EXPECT_EQ(intersect(line(0, 0, 1, 2, 2, 3), planeXY(0, 2, 0, 2)).count, 0);
}

TEST(CurveSurfaceTangentRun, RecordsTheExitOfACurveThatLeavesTheSurface) {
  // On z = 0 for x in [0, 1], then climbing: a broken line as a linear
  // B-spline with a knot at 0.5.
  const sgmocct::SplineCurve c =
      sgmocct::splineCurve(2, {0, 0, 0.5, 1, 1}, {{0, 0.5, 0}, {1, 0.5, 0}, {2, 0.5, 1}}, {});
  const std::vector<int32_t> curve = geomtest::curveBlob(102, c.data);
  const std::vector<int32_t> plane = planeXY(0, 2, 0, 1);
  struct Case {
    float t0;
    int room, count;
    float exitT;
  };
  for (const Case& k : {Case{0.2f, 5, 2, 0.5f}, Case{0.2f, 1, 1, 0.2f}, Case{0.495f, 5, 1, 0.495f}}) {
    float t = k.t0, u = k.t0, v = 0.5f, tol = 0.001f, hits[30];
    int count = 0, tangent[10];
    CURVE_SURFACE_TANGENT_RUN(curve.data(), plane.data(), &k.room, &t, &u, &v, &tol, hits, &count, tangent);
    ASSERT_EQ(count, k.count) << k.t0 << " " << k.room;
    EXPECT_FLOAT_EQ(hits[0], k.t0);
    EXPECT_NEAR(t, k.exitT, 2e-3);
    EXPECT_EQ(tangent[0], 1);
  }
}

TEST(RefineCurveSurfaceCrossing, ConvergesInsideTheBracketAndClamps) {
  const std::vector<int32_t> plane = planeXY(0, 4, 0, 4);
  const std::vector<int32_t> l = line(1, 2, -1, 1, 2, 3);  // crossing at t = 0.25
  struct Case {
    float ta, tb;
    int status;
    float t;
  };
  for (const Case& k : {Case{0.15f, 0.35f, 1, 0.25f}, Case{0.0f, 1.0f, 1, 0.25f}, Case{0.5f, 0.9f, 0, 0.5f}}) {
    float u = 0.5f, v = 0.5f, t = k.tb, sa = 0, sb = 0, tol = 1e-4f;
    int status = -1;
    REFINE_CURVE_SURFACE_CROSSING(l.data(), plane.data(), &k.ta, &k.tb, &sa, &sb, &tol, &u, &v, &t, &status);
    EXPECT_EQ(status, k.status) << k.ta;
    EXPECT_NEAR(t, k.t, 1e-5) << k.ta;
    EXPECT_GE(t, k.ta);
    EXPECT_LE(t, k.tb);
    if (k.status == 1) {
      EXPECT_NEAR(u, 0.25, 1e-5);
      EXPECT_NEAR(v, 0.5, 1e-5);
    }
  }
}

}  // namespace

namespace {

TEST(IntersectCurveCurveL1, TriplesOfTheCrossingsUpToTheCount) {
  // A line across the half cylinder of radius 2 crosses it twice; at most
  // maxCount triples (t, u, v), the curve parameter first.
  const std::vector<int32_t> cyl = surface(SGM_SURFACE_FORM_CYLINDER, 0, M_PI, 0, 4, {2.0});
  const std::vector<int32_t> across = line(-3, 1, 1, 3, 1, 1);
  const float tol = 0.001f;
  float results[9] = {-7, -7, -7, -7, -7, -7, -7, -7, -7};
  int n = -1, status = -1;
  const int two = 2;
  INTERSECT_CURVE_CURVE_L1(across.data(), cyl.data(), &tol, &two, &n, results, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(n, 2);
  const double t[2] = {(3 - std::sqrt(3.0)) / 6, (3 + std::sqrt(3.0)) / 6}, u[2] = {5.0 / 6.0, 1.0 / 6.0};
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(results[3 * k], t[k], 2e-4);
    EXPECT_NEAR(results[3 * k + 1], u[k], 2e-4);
    EXPECT_NEAR(results[3 * k + 2], 0.25, 2e-4);
  }
  EXPECT_EQ(results[6], -7.0f) << "nothing past the two triples";
  const int one = 1;
  INTERSECT_CURVE_CURVE_L1(across.data(), cyl.data(), &tol, &one, &n, results, &status);
  EXPECT_EQ(n, 1);
  EXPECT_NEAR(results[0], t[0], 2e-4);
  // A line that stays away, and a second curve instead of a surface.
  INTERSECT_CURVE_CURVE_L1(line(-3, 5, 1, 3, 5, 1).data(), cyl.data(), &tol, &two, &n, results, &status);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(status, 0);
  INTERSECT_CURVE_CURVE_L1(across.data(), across.data(), &tol, &two, &n, results, &status);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(status, 1);
}

}  // namespace
