// Solids built on one surface: revolved, screw-swept, thickened and the
// variant naming its surface by id.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "db/util/dbgeom.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmsurface.h"
#include "sgmsurfformtest.h"
#include "sgmtestblobs.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using sgmformtest::Words;

const double kSweepTestPi = std::acos(-1.0);

// The plane rectangle [1, 2] x [0, 1] (z = 0) as a surface blob.
std::vector<int32_t> sweepRectangle() {
  std::vector<int32_t> b = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 1);
  b[18] = sgmtest::word(1.0f);
  return b;
}

std::vector<int32_t> sweepSolidBlob(int32_t form, const Words& data) {
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = form;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  for (int i : {19, 21, 23}) b[i] = sgmtest::word(1.0f);
  b.insert(b.end(), data.w.begin(), data.w.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

using SweepSolidFn = void (*)(const int32_t*, double, double, double, int, double*, int*);

// Every derivative of the solid record against central differences.
void sweepExpectDifferences(SweepSolidFn fn, const Words& data, double u, double v, double w, double tol = 1e-5) {
  const double h = 1e-5;
  auto at = [&](double a, double b, double c, double* r) {
    int st = -1;
    fn(data.data(), a, b, c, 4, r, &st);
    ASSERT_EQ(st, 0);
  };
  double r[33], p[3][33], m[3][33];
  at(u, v, w, r);
  for (int d = 0; d < 3; ++d) {
    at(u + (d == 0) * h, v + (d == 1) * h, w + (d == 2) * h, p[d]);
    at(u - (d == 0) * h, v - (d == 1) * h, w - (d == 2) * h, m[d]);
  }
  // (slot, source slot, direction of the difference)
  const int checks[][3] = {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 1, 1}, {5, 1, 2},
                           {6, 2, 2}, {7, 1, 0}, {8, 2, 1}, {9, 3, 2}, {10, 4, 2}};
  for (const auto& c : checks)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(r[3 * c[0] + k], (p[c[2]][3 * c[1] + k] - m[c[2]][3 * c[1] + k]) / (2 * h), tol)
          << "slot " << c[0] << " component " << k;
}

// Revolution about the y axis through a quarter turn.
Words sweepRevolved() {
  Words w;
  w.f({0, 0, 0, 0, 1, 0, 0, kSweepTestPi / 2}).words(sweepRectangle());
  return w;
}

TEST(SgmSolidRevolved, CornersAndInsideOfTheTurnedRectangle) {
  const std::vector<int32_t> blob = sweepSolidBlob(SGM_SOLID_FORM_REVOLVED, sweepRevolved());
  for (double u : {0.0, 0.5, 1.0})
    for (double v : {0.0, 0.5, 1.0})
      for (double w : {0.0, 0.5, 1.0}) {
        double r[33] = {};
        int st = -1;
        SolevlDbl(blob.data(), u, v, w, 1, r, &st);
        ASSERT_EQ(st, 0);
        // Radius 1 + u about y, turned from +x toward -z.
        const double rad = 1 + u, th = w * kSweepTestPi / 2, c = std::cos(th), s = std::sin(th);
        const double p[3] = {rad * c, v, -rad * s}, pu[3] = {c, 0, -s};
        const double pw[3] = {-rad * s * kSweepTestPi / 2, 0, -rad * c * kSweepTestPi / 2};
        sgmformtest::expectVec(r, p, 1e-6, "point");
        sgmformtest::expectVec(r + 3, pu, 1e-6, "Pu");
        sgmformtest::expectVec(r + 9, pw, 1e-5, "Pw");
      }
  sweepExpectDifferences(SolevlDblForm2005, sweepRevolved(), 0.4, 0.3, 0.6);
  // w is clamped to [0, 1] in place.
  double s[21] = {}, out[33];
  int st = -1;
  SrfevlDbl(sweepRectangle().data(), 0.5, 0.5, 3, s, &st);
  double w = 1.5, offset = 0;
  const int n = 1;
  REVOLVED_SOLID_EVAL_DBL(sweepRevolved().data(), &offset, s, &w, &n, out, &st);
  EXPECT_EQ(w, 1.0);
  EXPECT_NEAR(out[2], -1.5, 1e-6);
  // A full turn returns to the surface.
  Words full;
  full.f({0, 0, 0, 0, 1, 0, 0, 2 * kSweepTestPi});
  w = 1.0;
  REVOLVED_SOLID_EVAL_DBL(full.data(), &offset, s, &w, &n, out, &st);
  sgmformtest::expectVec(out, s, 1e-6, "full turn");
}

// Screw sweep about the z axis through (0, 0, 0): axis vector D, end scale
// k, angle theta, then the rectangle.
Words sweepScrew(double dz, double k, double theta) {
  Words w;
  w.f({0, 0, 0, 0, 0, dz, k, theta}).words(sweepRectangle());
  return w;
}

TEST(SgmSolidScrew, StraightExtrusionCornersAndInside) {
  const std::vector<int32_t> blob = sweepSolidBlob(SGM_SOLID_FORM_SCREW, sweepScrew(3, 1, 0));
  for (double u : {0.0, 0.5, 1.0})
    for (double v : {0.0, 1.0})
      for (double w : {0.0, 0.25, 1.0}) {
        double r[33] = {};
        int st = -1;
        SolevlDbl(blob.data(), u, v, w, 4, r, &st);
        ASSERT_EQ(st, 0);
        const double p[3] = {1 + u, v, 3 * w}, pw[3] = {0, 0, 3}, zero[3] = {0, 0, 0};
        sgmformtest::expectVec(r, p, 1e-6, "point");
        sgmformtest::expectVec(r + 9, pw, 1e-6, "Pw");
        sgmformtest::expectVec(r + 27, zero, 1e-9, "Pww");
      }
}

TEST(SgmSolidScrew, TwistedScaledSweepAndDegenerateAxis) {
  const Words w = sweepScrew(2, 0.5, kSweepTestPi / 3);
  // At w = 1 the point is turned by the angle, scaled by k and lifted by D.
  double r[33] = {};
  int st = -1;
  SolevlDblForm2007(w.data(), 1.0, 0.0, 1.0, 0, r, &st);
  ASSERT_EQ(st, 0);
  const double th = kSweepTestPi / 3, p[3] = {0.5 * 2 * std::cos(th), 0.5 * 2 * std::sin(th), 2};
  sgmformtest::expectVec(r, p, 1e-6, "end point");
  sweepExpectDifferences(SolevlDblForm2007, w, 0.3, 0.7, 0.4);
  SolevlDblForm2007(sweepScrew(0, 1, 0).data(), 0.5, 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

TEST(SgmSolidThickened, ConstantAndVaryingThickness) {
  Words flat;
  flat.f({2, 2, 2, 2}).words(sweepRectangle());
  double r[33] = {};
  int st = -1;
  SolevlDblForm2009(flat.data(), 0.5, 0.5, 0.5, 4, r, &st);
  ASSERT_EQ(st, 0);
  const double p[3] = {1.5, 0.5, 1.0}, pw[3] = {0, 0, 2}, zero[3] = {0, 0, 0};
  sgmformtest::expectVec(r, p, 1e-9, "point");
  sgmformtest::expectVec(r + 9, pw, 1e-9, "Pw");
  sgmformtest::expectVec(r + 30, zero, 1e-12, "Puvw");
  // A curved surface (a quarter cylinder) with varying thickness.
  Words cyl;
  cyl.f({0.5, 1, 1.5, 0.75}).words(sgmtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, 1.5, 2, {sgmtest::word(2.0f)}));
  SolevlDblForm2009(cyl.data(), 0.4, 0.6, 0.5, 1, r, &st);
  ASSERT_EQ(st, 0);
  // Points move radially: thickness t at (0.4, 0.6) along the outward
  // normal from radius 2.
  const double t = 0.5 * 0.6 * 0.4 + 1 * 0.6 * 0.6 + 1.5 * 0.4 * 0.6 + 0.75 * 0.4 * 0.4;
  EXPECT_NEAR(std::hypot(r[0], r[1]), 2 + 0.5 * t, 1e-6);
  // The normal's own variation enters the first derivatives; the second
  // derivatives in u and v leave it out, so only the first ones are
  // compared with differences.
  const double h = 1e-6;
  double a[33], b[33];
  SolevlDblForm2009(cyl.data(), 0.4 + h, 0.6, 0.5, 1, a, &st);
  SolevlDblForm2009(cyl.data(), 0.4 - h, 0.6, 0.5, 1, b, &st);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(r[3 + k], (a[k] - b[k]) / (2 * h), 1e-5);
  // A surface without a normal: a B-spline patch folded onto a segment.
  Words seg;
  seg.i({2, 2, 2, 2, 0}).f({0, 0, 1, 1, 0, 0, 1, 1}).f({0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0});
  Words line;
  line.f({1, 1, 1, 1}).words(sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, seg.w));
  SolevlDblForm2009(line.data(), 0.4, 0.6, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
}

class SgmSolidSurfaceById : public geomtest::GeomSession {};

TEST_F(SgmSolidSurfaceById, SweepsAndRevolvesAStoredSurface) {
  const int32_t id = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, sweepRectangle());
  ASSERT_NE(id, 0);
  for (int32_t kind : {SGM_SOLID_FORM_SCREW, SGM_SOLID_FORM_REVOLVED}) {
    Words w;
    w.i({0, 0, 0, kind, id});
    if (kind == SGM_SOLID_FORM_SCREW)
      w.f({0, 0, 0, 0, 0, 3, 1, 0});
    else
      w.f({0, 0, 0, 0, 1, 0, 0, kSweepTestPi / 2});
    double r[33] = {};
    int st = -1;
    SolevlDbl(sweepSolidBlob(SGM_SOLID_FORM_SURFACE_BY_ID, w).data(), 1.0, 0.5, 1.0, 1, r, &st);
    ASSERT_EQ(st, 0) << kind;
    const double p[3] = {kind == SGM_SOLID_FORM_SCREW ? 2.0 : 0.0, 0.5, kind == SGM_SOLID_FORM_SCREW ? 3.0 : -2.0};
    sgmformtest::expectVec(r, p, 1e-6, "point");
  }
  Words other;
  other.i({0, 0, 0, SGM_SOLID_FORM_SWEEP, id}).f({0, 0, 0, 0, 0, 3, 1, 0});
  double r[33] = {};
  int st = -1;
  SolevlDblForm2014(other.data(), 0.5, 0.5, 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
  Words missing;
  missing.i({0, 0, 0, SGM_SOLID_FORM_SCREW, id + 1000}).f({0, 0, 0, 0, 0, 3, 1, 0});
  SolevlDblForm2014(missing.data(), 0.5, 0.5, 0.5, 1, r, &st);
  EXPECT_NE(st, 0);
}

}  // namespace
