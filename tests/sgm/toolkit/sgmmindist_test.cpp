// The start point and the steps of the surface minimum-distance search
// against closed forms: flat patches mapped from solid cells, a cylinder,
// a patch collapsed to a point and a patch with one collapsed side.
#include "sgm/toolkit/sgmmindist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/math/blobheader.h"
#include "tests/sgm/toolkit/toolkitcurves.h"
#include "tests/sgm/toolkit/toolkitsolids.h"
#include "utilities/memory/mempool.h"

namespace sgmmindist_test {
namespace {

using tksolid::faceOf;
using tksolid::flat;

TEST(SurfaceUvBoxScan, CollapsedSides) {
  int d = -1, z = -1, o = -1, st = -1;
  const std::vector<int32_t> square = flat();
  SURFACE_UV_BOX_SCAN(square.data(), &d, &z, &o, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(z + o, 0);
  // (u, u v): the side u = 0 is one point.
  const std::vector<int32_t> fan =
      faceOf([](double u, double v, double w, double* p) { p[0] = u, p[1] = u * v, p[2] = w; });
  SURFACE_UV_BOX_SCAN(fan.data(), &d, &z, &o, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(z, 1);
  EXPECT_EQ(o, 0);
  // (u v, v): the side v = 0 is one point.
  const std::vector<int32_t> fan2 =
      faceOf([](double u, double v, double w, double* p) { p[0] = u * (1 - v), p[1] = 1 - v, p[2] = w; });
  SURFACE_UV_BOX_SCAN(fan2.data(), &d, &z, &o, &st);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(z, 0);
  EXPECT_EQ(o, 1);
  std::vector<int32_t> bad = flat();
  bad[0] = 1999;
  SURFACE_UV_BOX_SCAN(bad.data(), &d, &z, &o, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(d, 0);
}

TEST(MdptsfStartPoints, PointsOnAndAboveAFlatPatch) {
  const std::vector<int32_t> patch = flat(3, 2);  // x = 3u, y = 2v
  struct Case {
    float p[3], u, v, distance;
  } cases[] = {
      {{3, 2, 0}, 1, 1, 0},           // a grid corner
      {{0, 0, 0}, 0, 0, 0},           // another
      {{1.5f, 1, 7}, 0.5f, 0.5f, 7},  // high above the middle
      {{0.6f, 1.5f, -2}, 0.2f, 0.75f, 2},
  };
  for (const Case& c : cases) {
    float u = -1, v = -1, d = -1;
    MDPTSF_START_POINTS(c.p, patch.data(), &u, &v, &d);
    EXPECT_NEAR(u, c.u, 1e-5) << c.p[0] << " " << c.p[1] << " " << c.p[2];
    EXPECT_NEAR(v, c.v, 1e-5) << c.p[0] << " " << c.p[1] << " " << c.p[2];
    EXPECT_NEAR(d, c.distance, 1e-5) << c.p[0] << " " << c.p[1] << " " << c.p[2];
  }
}

TEST(MdptsfStartPoints, PatchCollapsedToAPointStartsInTheMiddle) {
  const std::vector<int32_t> dot = faceOf([](double, double, double w, double* p) { p[0] = 1, p[1] = 2, p[2] = w; });
  const float p[3] = {1, 2, 5};
  float u = -1, v = -1, d = -1;
  MDPTSF_START_POINTS(p, dot.data(), &u, &v, &d);
  EXPECT_EQ(u, 0.5f);
  EXPECT_EQ(v, 0.5f);
  EXPECT_NEAR(d, 5.0f, 1e-5);
}

TEST(MdptsfStartPoints, CylinderStartLiesNearTheFoot) {
  const std::vector<int32_t> cyl = tktest::cylinder(1, 2);
  for (double a : {0.3, 1.7, 4.0})
    for (double z : {0.2, 1.3}) {
      const float p[3] = {static_cast<float>(2.5 * std::cos(a)), static_cast<float>(2.5 * std::sin(a)),
                          static_cast<float>(z)};
      float u = -1, v = -1, d = -1;
      MDPTSF_START_POINTS(p, cyl.data(), &u, &v, &d);
      EXPECT_NEAR(u, a / (2 * tktest::kPi), 0.05) << a << " " << z;
      EXPECT_NEAR(v, z / 2, 0.05) << a << " " << z;
      EXPECT_GE(d, 1.5f - 1e-4f);
      EXPECT_LE(d, 1.6f);
    }
}

TEST(MdptsfInitialGuess, SearchesAPreparedRecord) {
  // Record of the flat patch x = 3u, y = 2v on the grid 0, 0.5, 1 by 0, 1.
  const float us[3] = {0, 0.5f, 1}, vs[2] = {0, 1};
  const int words = 5 + 5 + 9 * 6, zero = 1;
  MemWordIndex m = 0;
  ASSERT_EQ(MEM_ALLOC_REAL(&words, &zero, &m), 0);
  int32_t* rec = MemElementAddress(m);
  rec[3] = 3, rec[4] = 2;
  for (int k = 0; k < 3; ++k) GeomBlobSetReal(rec, 5 + k, us[k]);
  for (int k = 0; k < 2; ++k) GeomBlobSetReal(rec, 8 + k, vs[k]);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      const float g[9] = {3 * us[j], 2 * vs[i], 0, 3, 0, 0, 0, 2, 0};
      for (int c = 0; c < 9; ++c) GeomBlobSetReal(rec, 10 + 9 * (3 * i + j) + c, g[c]);
    }
  const std::vector<int32_t> patch = flat(3, 2);
  struct Case {
    float p[3], u, v, distance;
  } cases[] = {{{1.5f, 2, 0}, 0.5f, 1, 0}, {{2.4f, 0.4f, 3}, 0.8f, 0.2f, 3}, {{0.3f, 1.8f, -1}, 0.1f, 0.9f, 1}};
  for (const Case& c : cases) {
    float u = -1, v = -1, d = -1;
    MDPTSF_INITIAL_GUESS(c.p, patch.data(), &m, &u, &v, &d);
    EXPECT_NEAR(u, c.u, 1e-5);
    EXPECT_NEAR(v, c.v, 1e-5);
    EXPECT_NEAR(d, c.distance, 1e-5);
  }
  MEM_FREE_REAL(&m);
}

TEST(MdptsfNewtonStep, ChordAndCircle) {
  const std::vector<int32_t> square = flat();
  const double h = 0.1, mid = 0.5;
  int dir = 1;
  double step = -9;
  const double above[3] = {0.55, 0.5, 1};
  MDPTSF_NEWTON_STEP(above, square.data(), &mid, &mid, &h, &dir, &step);
  EXPECT_NEAR(step, 0.05, 1e-7) << "parallel tangents: the chord step";
  dir = 2;
  const double beside[3] = {0.5, 0.2, -3};
  MDPTSF_NEWTON_STEP(beside, square.data(), &mid, &mid, &h, &dir, &step);
  EXPECT_NEAR(step, -0.3, 1e-6);
  // Around a unit cylinder (u = angle / 2 pi) from the circle's centre.
  const std::vector<int32_t> cyl = tktest::cylinder(1, 2);
  const double centre[3] = {0, 0, 1}, u0 = 0.3, v0 = 0.5;
  dir = 1;
  MDPTSF_NEWTON_STEP(centre, cyl.data(), &u0, &v0, &h, &dir, &step);
  EXPECT_NEAR(step, 0.0, 1e-6);
  // From radius 3 at u = 0.35 the chord alone overshoots (about 0.158); the
  // circle brings the step to about the true offset 0.05.
  const double a = 2 * tktest::kPi * 0.35, out[3] = {3 * std::cos(a), 3 * std::sin(a), 1};
  MDPTSF_NEWTON_STEP(out, cyl.data(), &u0, &v0, &h, &dir, &step);
  EXPECT_NEAR(step, 0.05, 0.004);
  // A failed evaluation leaves the step alone.
  std::vector<int32_t> bad = flat();
  bad[0] = 1999;
  step = -9;
  MDPTSF_NEWTON_STEP(above, bad.data(), &mid, &mid, &h, &dir, &step);
  EXPECT_EQ(step, -9);
}

TEST(MdptsfNewtonStepB, EdgesOfAFlatPatch) {
  const std::vector<int32_t> square = flat();
  struct Case {
    int edge;
    double p[3], u0, v0;
    int status;
    double u, v, plane[6], distance;
  } cases[] = {
      {1, {-0.5, 0.3, 0}, 0.2, 0.5, 0, 0, 0.3, {0, 0.3, 0, 1, 0, 0}, -0.5},
      {1, {-0.5, 1.4, 0}, 0.2, 1.2, -1, 0, 1, {0, 1, 0, 1, 0, 0}, -0.5},
      {-1, {1.5, 0.3, 0.2}, 0.9, 0.5, 0, 1, 0.3, {1, 0.3, 0, -1, 0, 0}, -0.5},
      {2, {0.7, -0.25, 1}, 0.4, 0.1, 0, 0.7, 0, {0.7, 0, 0, 0, 1, 0}, -0.25},
      {-2, {0.2, 0.75, 0}, 0.4, 0.9, 0, 0.2, 1, {0.2, 1, 0, 0, -1, 0}, 0.25},
      {-2, {-3, 0.5, 0}, 5.0, 0.9, -1, 0, 1, {0, 1, 0, 0, -1, 0}, 0.5},
  };
  for (const Case& c : cases) {
    double u = c.u0, v = c.v0, plane[6] = {}, d = -9, rec[21];
    const int order = 0;
    int st = 9;
    MDPTSF_NEWTON_STEP_B(c.p, square.data(), &u, &v, &c.edge, plane, &d, &order, rec, &st);
    EXPECT_EQ(st, c.status) << c.edge << " " << c.p[0];
    EXPECT_NEAR(u, c.u, 1e-6) << c.edge << " " << c.p[0];
    EXPECT_NEAR(v, c.v, 1e-6) << c.edge << " " << c.p[0];
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(plane[k], c.plane[k], 1e-6) << c.edge << " " << c.p[0] << " " << k;
    EXPECT_NEAR(d, c.distance, 1e-6) << c.edge << " " << c.p[0];
    EXPECT_NEAR(std::hypot(rec[3], rec[4], rec[5]), 1.0, 1e-12) << "unit normal in the record";
  }
  std::vector<int32_t> bad = flat();
  bad[0] = 1999;
  double u = 0.5, v = 0.5, plane[6] = {7, 7, 7, 7, 7, 7}, d = 7, rec[21];
  const int edge = 1, order = 1;
  int st = 0;
  MDPTSF_NEWTON_STEP_B(cases[0].p, bad.data(), &u, &v, &edge, plane, &d, &order, rec, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(d, 7);
  EXPECT_EQ(plane[0], 7);
}

TEST(MdptsfNewtonStepB, BottomCircleOfACylinder) {
  // Edge v = 0 of the unit cylinder of height 2: the foot of a point below
  // and outside lies on the circle at its angle; the inside is up the axis.
  const std::vector<int32_t> cyl = tktest::cylinder(1, 2);
  const double a = 2 * tktest::kPi * 0.3, p[3] = {2 * std::cos(a), 2 * std::sin(a), -1};
  double u = 0.45, v = 0.2, plane[6], d, rec[21];
  const int edge = 2, order = 1;
  int st = 9;
  MDPTSF_NEWTON_STEP_B(p, cyl.data(), &u, &v, &edge, plane, &d, &order, rec, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(u, 0.3, 1e-6);
  EXPECT_EQ(v, 0.0);
  EXPECT_NEAR(plane[0], std::cos(a), 1e-5);
  EXPECT_NEAR(plane[1], std::sin(a), 1e-5);
  EXPECT_NEAR(plane[5], 1.0, 1e-6);
  EXPECT_NEAR(d, -1.0, 1e-5);
}

}  // namespace
}  // namespace sgmmindist_test
