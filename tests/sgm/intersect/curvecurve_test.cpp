// Curve/curve intersection against closed forms and the modelling
// library's curve extrema: crossing, parallel and skew lines, a circle cut
// twice by a line in its plane (either order), a curve meeting the wall of
// a circle far from it, and a curve running inside that wall. Both blobs
// come back word for word as they were.
#include "sgm/intersect/curvecurve.h"

#include <GC_MakeSegment.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/eval/geosurface.h"
#include "tests/geom/geomtestblobs.h"

namespace {

struct CcOut {
  int count = 0;
  float params[2 * CURVE_CURVE_MAX_RESULTS] = {};
  float dists[CURVE_CURVE_MAX_RESULTS] = {};
  float p1[3 * CURVE_CURVE_MAX_RESULTS] = {};
  float p2[3 * CURVE_CURVE_MAX_RESULTS] = {};
};

CcOut ccRun(std::vector<int32_t> a, std::vector<int32_t> b, float tol) {
  const std::vector<int32_t> a0 = a, b0 = b;
  CcOut o;
  const int n = 10;
  INTERSECT_CURVE_CURVE(a.data(), b.data(), &tol, &n, &o.count, o.params, o.dists, o.p1, o.p2);
  EXPECT_EQ(a, a0) << "first curve changed";
  EXPECT_EQ(b, b0) << "second curve changed";
  return o;
}

std::vector<int32_t> ccLine(float ax, float ay, float az, float bx, float by, float bz) {
  const float a[3] = {ax, ay, az}, b[3] = {bx, by, bz};
  return geomtest::lineBlob(a, b);
}

// The library's smallest distance between the two segments.
double ccOccSegmentGap(const float* a0, const float* a1, const float* b0, const float* b1) {
  const Handle(Geom_TrimmedCurve) s1 = GC_MakeSegment(gp_Pnt(a0[0], a0[1], a0[2]), gp_Pnt(a1[0], a1[1], a1[2]));
  const Handle(Geom_TrimmedCurve) s2 = GC_MakeSegment(gp_Pnt(b0[0], b0[1], b0[2]), gp_Pnt(b1[0], b1[1], b1[2]));
  GeomAPI_ExtremaCurveCurve ext(s1, s2);
  double best = 1e30;
  for (int i = 1; i <= ext.NbExtrema(); ++i) best = std::min(best, ext.Distance(i));
  // Extrema of segments may leave out end-point pairs: add the ends.
  const float* ends[4] = {a0, a1, b0, b1};
  for (int i = 0; i < 4; ++i) {
    const float* p = ends[i];
    const Handle(Geom_TrimmedCurve) other = i < 2 ? s2 : s1;
    const gp_Pnt q(p[0], p[1], p[2]);
    const double f = other->FirstParameter(), l = other->LastParameter();
    for (double t : {f, l}) best = std::min(best, q.Distance(other->Value(t)));
    // Foot on the segment.
    const gp_Pnt s = other->Value(f), e = other->Value(l);
    const gp_Vec d(s, e), w(s, q);
    const double tt = std::clamp(w.Dot(d) / d.SquareMagnitude(), 0.0, 1.0);
    best = std::min(best, q.Distance(s.Translated(tt * d)));
  }
  return best;
}

}  // namespace

TEST(CurveCurve, StraightLines) {
  struct Case {
    const char* name;
    float a0[3], a1[3], b0[3], b1[3];
    double t1, t2;  // expected parameters (-1: any)
  };
  const Case cases[] = {
      {"crossing", {0, 0, 0}, {4, 0, 0}, {1, -1, 0}, {1, 3, 0}, 0.25, 0.25},
      {"crossing in space", {0, 0, 0}, {2, 2, 2}, {2, 0, 0}, {0, 2, 2}, 0.5, 0.5},
      {"skew beyond an end", {0, 0, 0}, {1, 0, 0}, {3, -1, 1}, {3, 1, 1}, 1.0, 0.5},
      {"skew inside", {0, 0, 0}, {2, 0, 0}, {1, -1, 0.5f}, {1, 1, 0.5f}, 0.5, 0.5},
      {"parallel", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, -1, -1},
  };
  for (const Case& c : cases) {
    const CcOut o = ccRun(ccLine(c.a0[0], c.a0[1], c.a0[2], c.a1[0], c.a1[1], c.a1[2]),
                          ccLine(c.b0[0], c.b0[1], c.b0[2], c.b1[0], c.b1[1], c.b1[2]), 1e-3f);
    EXPECT_EQ(o.count, 1) << c.name;
    EXPECT_NEAR(o.dists[0], ccOccSegmentGap(c.a0, c.a1, c.b0, c.b1), 1e-4) << c.name;
    if (c.t1 >= 0) {
      EXPECT_NEAR(o.params[0], c.t1, 1e-4) << c.name;
      EXPECT_NEAR(o.params[1], c.t2, 1e-4) << c.name;
    }
    // The points are those of the parameters, and dists their distance.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(o.p1[k], c.a0[k] + o.params[0] * (c.a1[k] - c.a0[k]), 1e-4) << c.name;
      EXPECT_NEAR(o.p2[k], c.b0[k] + o.params[1] * (c.b1[k] - c.b0[k]), 1e-4) << c.name;
    }
    EXPECT_NEAR(o.dists[0], std::hypot(o.p1[0] - o.p2[0], o.p1[1] - o.p2[1], o.p1[2] - o.p2[2]), 1e-5) << c.name;
  }
}

TEST(CurveCurve, CircleCutTwiceByALineInItsPlane) {
  // Circle of radius 2 at z = 1, line y = 1: x = +-sqrt(3).
  const std::vector<int32_t> circle = geomtest::arcAboutZBlob(1.0, 2.0, 0.0, 2 * M_PI);
  const std::vector<int32_t> line = ccLine(-3, 1, 1, 3, 1, 1);
  for (bool circleFirst : {true, false}) {
    const CcOut o = circleFirst ? ccRun(circle, line, 1e-3f) : ccRun(line, circle, 1e-3f);
    ASSERT_EQ(o.count, 2) << circleFirst;
    std::vector<double> xs;
    for (int k = 0; k < 2; ++k) {
      EXPECT_LE(o.dists[k], 1e-3f);
      const float* pc = circleFirst ? o.p1 + 3 * k : o.p2 + 3 * k;
      const float* pl = circleFirst ? o.p2 + 3 * k : o.p1 + 3 * k;
      EXPECT_NEAR(std::hypot(pc[0], pc[1]), 2.0, 1e-3);
      EXPECT_NEAR(pc[1], 1.0, 1e-3);
      EXPECT_NEAR(pc[2], 1.0, 1e-5);
      EXPECT_NEAR(pl[1], 1.0, 1e-5);
      xs.push_back(pl[0]);
      // The line's parameter gives x = -3 + 6 t.
      const float tl = circleFirst ? o.params[2 * k + 1] : o.params[2 * k];
      EXPECT_NEAR(-3 + 6 * tl, pl[0], 1e-4);
      // The circle's parameter gives the angle a = 2 pi t.
      const float tc = circleFirst ? o.params[2 * k] : o.params[2 * k + 1];
      EXPECT_NEAR(2 * std::cos(2 * M_PI * tc), pc[0], 1e-3);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], -std::sqrt(3.0), 1e-3);
    EXPECT_NEAR(xs[1], std::sqrt(3.0), 1e-3);
  }
}

TEST(CurveCurve, WallCrossingsFarFromThePlanarCurveGiveTheClosestPair) {
  const std::vector<int32_t> circle = geomtest::arcAboutZBlob(0.0, 1.0, 0.0, 2 * M_PI);
  struct Case {
    const char* name;
    std::vector<int32_t> other;
    double dist;
  };
  const Case cases[] = {
      // Crosses the wall at (1, 0, 5): 5 above the circle.
      {"above", ccLine(0.2f, 0, 5, 2, 0, 5), 5.0},
      // Runs inside the wall through the circle: its crossing is a run along the wall.
      {"inside the wall", ccLine(0, 1, -1, 0, 1, 1), 0.0},
  };
  for (const Case& c : cases) {
    const CcOut o = ccRun(circle, c.other, 1e-3f);
    EXPECT_EQ(o.count, 1) << c.name;
    EXPECT_NEAR(o.dists[0], c.dist, 1e-3) << c.name;
  }
}

TEST(CurveCurve, WallOfACurve) {
  const std::vector<int32_t> arc = geomtest::arcAboutZBlob(0.0, 1.0, 0.0, M_PI / 2);
  std::vector<int32_t> wall(30 + arc[1]);
  const float top[3] = {1, 0, 4};
  const int zero = 0;
  const float unused[12] = {};
  int status = -1;
  BUILD_EXTRUSION_SURFACE(top, arc.data(), &zero, &zero, unused, wall.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(wall[0], SGM_SURFACE_FORM_TABULATED);
  EXPECT_EQ(wall[1], 30 + arc[1]);
  EXPECT_EQ(std::vector<int32_t>(wall.begin() + 30, wall.end()), arc);
  // S(u, v) = C(u) + v (0, 0, 4).
  for (float u : {0.0f, 0.3f, 1.0f})
    for (float v : {0.0f, 0.5f, 1.0f}) {
      float s[40] = {};
      int st = 1;
      SgmSurfaceEvaluate(wall.data(), u, v, 0, s, &st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(s[0], std::cos(u * M_PI / 2), 1e-5);
      EXPECT_NEAR(s[1], std::sin(u * M_PI / 2), 1e-5);
      EXPECT_NEAR(s[2], 4 * v, 1e-5);
    }
}
