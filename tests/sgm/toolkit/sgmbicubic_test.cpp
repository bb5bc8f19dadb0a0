// Surfaces as one bicubic patch and solids as one tricubic cell against
// closed forms: a Bezier patch and a Bezier cell convert to themselves, a
// quarter cylinder's patch keeps its corners and stays near the cylinder,
// and a grid of cells over a quadratic map converts to that map's net.
#include "sgm/toolkit/sgmbicubic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/tricubicsolid.h"
#include "geom/eval/evalrefhooks.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmsurface.h"
#include "tests/sgm/toolkit/toolkitcurves.h"
#include "tests/sgm/toolkit/toolkitsolids.h"

namespace sgmbicubic_test {
namespace {

using tktest::kPi;

// The geometry tolerance 0.001 and the nearest points of the surface
// services, as the start-up fills them.
class SgmBicubic : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRefs_ = GeomEvalGetRefHooks();
    GeomEvalRefHooks refs = savedRefs_;
    refs.geoTolerance = [](float* t) {
      *t = 0.001f;
      return 0;
    };
    GeomEvalSetRefHooks(refs);
    GeomBuildHooks build;
    build.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex h, float* u, float* v, float* r) {
      SGM_MDPTSFX(p, b, &h, u, v, r);
    };
    GeomBuildSetHooks(build);
  }
  void TearDown() override {
    GeomEvalSetRefHooks(savedRefs_);
    GeomBuildSetHooks(GeomBuildHooks());
  }
  GeomEvalRefHooks savedRefs_;
};

// Bezier point of a 4 x 4 net per coordinate (u fastest) at (s, t).
void bezierAt(const float* net, double s, double t, double* p) {
  const double bs[4] = {(1 - s) * (1 - s) * (1 - s), 3 * s * (1 - s) * (1 - s), 3 * s * s * (1 - s), s * s * s};
  const double bt[4] = {(1 - t) * (1 - t) * (1 - t), 3 * t * (1 - t) * (1 - t), 3 * t * t * (1 - t), t * t * t};
  for (int c = 0; c < 3; ++c) {
    p[c] = 0;
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) p[c] += bt[j] * bs[i] * net[16 * c + 4 * j + i];
  }
}

TEST_F(SgmBicubic, BezierPatchConvertsToItself) {
  std::vector<float> net(48);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      net[4 * j + i] = static_cast<float>(i + 0.1 * j * j);
      net[16 + 4 * j + i] = static_cast<float>(j - 0.2 * i);
      net[32 + 4 * j + i] = static_cast<float>(0.3 * i * j - 0.5 * (i == 1 || i == 2));
    }
  std::vector<int32_t> blob(28 + 47, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1009, 0, 0, nullptr, blob.data());
  for (int k = 0; k < 48; ++k) GeomBlobSetReal(blob.data(), 27 + k, net[k]);
  blob[1] = 28 + 47;
  float patch[48], deviation = -5;
  int status = -1;
  SURFACE_TO_BICUBIC_FORM(blob.data(), patch, &deviation, &status);
  ASSERT_EQ(status, 0);
  for (int k = 0; k < 48; ++k) EXPECT_NEAR(patch[k], net[k], 1e-5) << k;
  EXPECT_GE(deviation, 0.0f);
  EXPECT_LT(deviation, 1e-4f);
}

TEST_F(SgmBicubic, QuarterCylinderFromItsBoundary) {
  const double r = 3, h = 2;
  const std::vector<int32_t> cyl = geomtest::surfaceBlob(1014, {geomtest::word(r)}, kPi / 2, h);
  float patch[48], deviation = -5;
  int status = -1;
  SURFACE_TO_BICUBIC_FORM(cyl.data(), patch, &deviation, &status);
  ASSERT_EQ(status, 0);
  // Corners: (r, 0, 0), (0, r, 0), (r, 0, h), (0, r, h) at net corners.
  const double corners[4][3] = {{r, 0, 0}, {0, r, 0}, {r, 0, h}, {0, r, h}};
  const int at[4] = {0, 3, 12, 15};
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(patch[16 * c + at[k]], corners[k][c], 1e-4) << k << " " << c;
  // The patch stays near the cylinder: its distance from the axis is r.
  double worst = 0;
  for (double s = 0; s <= 1.0001; s += 0.1)
    for (double t = 0; t <= 1.0001; t += 0.25) {
      double p[3];
      bezierAt(patch, s, t, p);
      worst = std::max(worst, std::fabs(std::hypot(p[0], p[1]) - r));
      EXPECT_NEAR(p[2], h * t, 1e-3);
    }
  // One cubic per quarter circle: within a few tenths of a percent.
  EXPECT_LT(worst, 5e-3 * r);
  EXPECT_GE(deviation, 0.0f);
  EXPECT_LT(deviation, 5e-3f * r);
  EXPECT_GT(deviation, 0.5 * worst) << "the reported deviation measures the same gap";
}

TEST_F(SgmBicubic, NoToleranceNoConversion) {
  GeomEvalRefHooks refs = GeomEvalGetRefHooks();
  refs.geoTolerance = nullptr;
  GeomEvalSetRefHooks(refs);
  const std::vector<int32_t> cyl = geomtest::surfaceBlob(1014, {geomtest::word(1)}, kPi / 2, 1);
  float patch[48], deviation;
  int status = 0;
  SURFACE_TO_BICUBIC_FORM(cyl.data(), patch, &deviation, &status);
  EXPECT_EQ(status, 1);
  float cell[192];
  const std::vector<int32_t> solid =
      tksolid::cellOf([](double u, double v, double w, double* p) { p[0] = u, p[1] = v, p[2] = w; });
  SOLID_TO_TRICUBIC_FORM(solid.data(), cell, &deviation, &status);
  EXPECT_EQ(status, 1);
}

// The quadratic map (u + 0.2 v w, v + 0.2 u^2, w + 0.2 u v w) and its
// Bernstein net (u -> i/3, u^2 -> 0, 0, 1/3, 1).
void bent(double u, double v, double w, double* p) {
  p[0] = u + 0.2 * v * w, p[1] = v + 0.2 * u * u, p[2] = w + 0.2 * u * v * w;
}
std::vector<float> bentNet() {
  const double b1[4] = {0, 1.0 / 3, 2.0 / 3, 1}, b2[4] = {0, 0, 1.0 / 3, 1};
  std::vector<float> net(192);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const double xyz[3] = {b1[i] + 0.2 * b1[j] * b1[k], b1[j] + 0.2 * b2[i], b1[k] + 0.2 * b1[i] * b1[j] * b1[k]};
        for (int c = 0; c < 3; ++c) net[64 * c + 16 * k + 4 * j + i] = static_cast<float>(xyz[c]);
      }
  return net;
}

TEST_F(SgmBicubic, SolidsAsOneCell) {
  const std::vector<float> expect = bentNet();
  std::vector<int32_t> cellBlob(29 + 192, 0);
  GeomBlobHeaderInit(GEOM_SOLID_BODY, 2001, 0, 0, nullptr, cellBlob.data());
  for (int k = 0; k < 192; ++k) GeomBlobSetReal(cellBlob.data(), 28 + k, expect[k]);
  cellBlob[1] = 29 + 192;
  float cell[192], deviation = -5;
  int status = -1;
  SOLID_TO_TRICUBIC_FORM(cellBlob.data(), cell, &deviation, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(deviation, 0.0f);
  for (int k = 0; k < 192; ++k) EXPECT_NEAR(cell[k], expect[k], 1e-5) << k;
  // The same map as a 2 x 2 x 2 grid of cells (form 2013).
  const int n = 3;
  const float knots[3] = {0, 0.5f, 1};
  std::vector<int32_t> grid(SgmTricubicSolidSize(n, n, n) + 8, 0);
  SGM_BUILD_TRICUBIC_SOLID(&n, &n, &n, knots, knots, knots, cellBlob.data(), grid.data(), &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(grid[0], 2013);
  SOLID_TO_TRICUBIC_FORM(grid.data(), cell, &deviation, &status);
  ASSERT_EQ(status, 0);
  for (int k = 0; k < 192; ++k) EXPECT_NEAR(cell[k], expect[k], 1e-5) << k;
  EXPECT_GE(deviation, 0.0f);
  EXPECT_LT(deviation, 1e-4f);
  // A face-bounded solid carries no definition to sample.
  std::vector<int32_t> faces(29 + 10, 0);
  GeomBlobHeaderInit(GEOM_SOLID_BODY, 2010, 0, 0, nullptr, faces.data());
  faces[1] = 39;
  SOLID_TO_TRICUBIC_FORM(faces.data(), cell, &deviation, &status);
  EXPECT_EQ(status, 1);
  (void)bent;
}

}  // namespace
}  // namespace sgmbicubic_test
