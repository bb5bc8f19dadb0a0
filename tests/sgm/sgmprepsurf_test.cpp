// Prepared surfaces and the parameter boxes of curves, with the geometry
// services behind the numerics: the one-entry cache on real prepared
// blocks, the singular-side header of a sphere with its poles, and boxes of
// curves on a cylinder and on a sphere against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/numerics/prepsurf.h"
#include "geom/eval/numerics/surfsearchhooks.h"
#include "sgm/sgmprepsurf.h"
#include "sgmtestblobs.h"
#include "utilities/memory/mempool.h"

namespace {

using sgmtest::word;

constexpr double kPrepPi = 3.14159265358979323846;

// A cylinder of radius 2 over angle [0, a] and height [0, 10].
std::vector<int32_t> cylinder(double a, bool closed) {
  std::vector<int32_t> b = sgmtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, static_cast<float>(a), 10, {word(2)});
  b[22] = closed ? 1 : 0;
  return b;
}
// A sphere of radius 2, longitude [0, 2 pi] (closed), latitude from pole to
// pole.
std::vector<int32_t> sphere() {
  std::vector<int32_t> b = sgmtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, static_cast<float>(2 * kPrepPi),
                                                static_cast<float>(kPrepPi / 2), {word(2)});
  b[20] = word(-kPrepPi / 2);
  b[22] = 1;
  return b;
}
// The chord between two points.
std::vector<int32_t> chord(const float a[3], const float b[3]) { return geomtest::lineBlob(a, b); }

class SgmPrepSurf : public ::testing::Test {
 protected:
  void SetUp() override { SgmRegisterSurfaceSearchHooks(); }
  void TearDown() override {
    SgmSurfaceCacheClear();
    SurfSearchSetHooks(SurfSearchHooks{});
  }
  // The box of the curve on the surface with the surface's prepared block;
  // the (u, v, 0) records into uv.
  static std::vector<float> box(std::vector<int32_t>& surface, const std::vector<int32_t>& curve,
                                std::vector<float>* uv = nullptr, int* samples = nullptr) {
    MemWordIndex index = 0;
    int status = -1;
    SgmGenSrfPrp(surface.data(), &index, &status);
    EXPECT_EQ(status, 0);
    std::vector<float> points(3 * SURF_UV_BOX_MAX_POINTS, -7.0f), b(4, -9.0f);
    SURFACE_UV_BOX_OF_CURVE(surface.data(), &index, curve.data(), points.data(), b.data());
    MEM_FREE_REAL(&index);
    if (uv) *uv = points;
    if (samples) {
      *samples = 0;
      while (*samples < SURF_UV_BOX_MAX_POINTS && points[3 * *samples + 2] == 0.0f) ++*samples;
    }
    return b;
  }
};

TEST_F(SgmPrepSurf, CacheKeepsOneEntryMatchedByIdentity) {
  std::vector<int32_t> a = cylinder(kPrepPi, false), b = sphere();
  const std::vector<int32_t> copy = a;
  EXPECT_EQ(SgmSurfaceCacheLookup(a.data()), 0);
  ASSERT_EQ(SgmSurfaceCacheBuildDefault(a.data()), 0);
  const MemWordIndex first = SgmSurfaceCacheLookup(a.data());
  EXPECT_GT(first, 0);
  EXPECT_EQ(SgmSurfaceCacheLookup(copy.data()), 0);  // same words, another blob
  EXPECT_EQ(SgmSurfaceCacheLookup(b.data()), 0);
  // A new build replaces the entry.
  ASSERT_EQ(SgmSurfaceCacheBuild(b.data(), 0), 0);
  EXPECT_EQ(SgmSurfaceCacheLookup(a.data()), 0);
  EXPECT_GT(SgmSurfaceCacheLookup(b.data()), 0);
  // A build that fails leaves the cache empty, the earlier entry released.
  std::vector<int32_t> bad = sgmtest::surfaceBlob(4711);
  EXPECT_NE(SgmSurfaceCacheBuildDefault(bad.data()), 0);
  EXPECT_EQ(SgmSurfaceCacheLookup(b.data()), 0);
  EXPECT_EQ(SgmSurfaceCacheLookup(bad.data()), 0);
  // A mode build without a mode service fails the same way.
  ASSERT_EQ(SgmSurfaceCacheBuildDefault(a.data()), 0);
  EXPECT_NE(SgmSurfaceCacheBuild(a.data(), 2), 0);
  EXPECT_EQ(SgmSurfaceCacheLookup(a.data()), 0);
  ASSERT_EQ(SgmSurfaceCacheBuildDefault(a.data()), 0);
  SgmSurfaceCacheClear();
  EXPECT_EQ(SgmSurfaceCacheLookup(a.data()), 0);
}

TEST_F(SgmPrepSurf, SingularSideHeaderOfPreparedBlocks) {
  struct Case {
    std::vector<int32_t> surface;
    int side, e0, e1;
  };
  const Case cases[] = {
      {cylinder(kPrepPi, false), 0, 0, 0}, {sphere(), 2, 1, 1},  // both latitude ends collapse to the poles
  };
  for (const Case& c : cases) {
    MemWordIndex index = 0;
    int status = -1;
    SgmGenSrfPrp(c.surface.data(), &index, &status);
    ASSERT_EQ(status, 0);
    int side = -1, rest[2] = {-1, -1};
    POOL_GET_TRIPLE(&index, &side, rest);
    EXPECT_EQ(side, c.side);
    EXPECT_EQ(rest[0], c.e0);
    EXPECT_EQ(rest[1], c.e1);
    int again = -1, rest2[2] = {-1, -1};
    POOL_GET_TRIPLE_SHIM(index, &again, rest2);
    EXPECT_EQ(again, side);
    EXPECT_EQ(rest2[1], rest[1]);
    MEM_FREE_REAL(&index);
  }
}

TEST_F(SgmPrepSurf, ChordOverAnOpenCylinderGivesItsBoxWidenedByAQuarter) {
  // Angles 0.4 pi to 0.6 pi at heights 2 to 3: u in [0.4, 0.6], v in
  // [0.2, 0.3] on the half cylinder.
  std::vector<int32_t> surface = cylinder(kPrepPi, false);
  const float a[3] = {static_cast<float>(2 * std::cos(0.4 * kPrepPi)), static_cast<float>(2 * std::sin(0.4 * kPrepPi)),
                      2};
  const float b[3] = {static_cast<float>(2 * std::cos(0.6 * kPrepPi)), static_cast<float>(2 * std::sin(0.6 * kPrepPi)),
                      3};
  const std::vector<int32_t> curve = chord(a, b);
  std::vector<float> uv;
  int n = 0;
  const std::vector<float> got = box(surface, curve, &uv, &n);
  EXPECT_NEAR(got[0], 0.35, 1e-4);
  EXPECT_NEAR(got[1], 0.175, 1e-4);
  EXPECT_NEAR(got[2], 0.65, 1e-4);
  EXPECT_NEAR(got[3], 0.325, 1e-4);
  ASSERT_GE(n, 2);
  // Every record holds the parameters of its sample's foot: the angle over
  // pi and the height over 10, the sample being the chord point in between.
  for (int i = 0; i < n; ++i) {
    const double u = uv[3 * i], v = uv[3 * i + 1];
    const double f = (v * 10 - 2) / 1.0;  // the chord's parameter from its height
    ASSERT_GE(f, -1e-4);
    ASSERT_LE(f, 1 + 1e-4);
    const double x = a[0] + f * (b[0] - a[0]), y = a[1] + f * (b[1] - a[1]);
    EXPECT_NEAR(u, std::atan2(y, x) / kPrepPi, 1e-4) << i;
  }
  EXPECT_EQ(surface[24], 0);  // the extrapolation flag as it was
}

TEST_F(SgmPrepSurf, ClosedDirectionSpreadGivesTheWholeSquare) {
  // An arc from u = 0.1 to u = 0.9 that never crosses the seam, and a short
  // one from 0.3 to 0.5, on the closed cylinder.
  std::vector<int32_t> surface = cylinder(2 * kPrepPi, true);
  const std::vector<float> whole = box(surface, geomtest::arcAboutZBlob(4, 2, 0.2 * kPrepPi, 1.8 * kPrepPi));
  EXPECT_EQ(whole, (std::vector<float>{0, 0, 1, 1}));
  const std::vector<float> part = box(surface, geomtest::arcAboutZBlob(4, 2, 0.6 * kPrepPi, 1.0 * kPrepPi));
  EXPECT_NEAR(part[0], 0.25, 1e-4);
  EXPECT_NEAR(part[2], 0.55, 1e-4);
  EXPECT_NEAR(part[1], 0.4, 1e-4);
  EXPECT_NEAR(part[3], 0.4, 1e-4);
}

TEST_F(SgmPrepSurf, LatitudeArcOnASphereWithPoles) {
  // Height 1 on radius 2: latitude pi / 6, v = (pi/6 + pi/2) / pi = 2/3;
  // longitudes 0.6 pi to pi give u in [0.3, 0.5].
  std::vector<int32_t> surface = sphere();
  surface[24] = 1;  // extrapolating: switched off near the poles only
  std::vector<float> uv;
  int n = 0;
  const std::vector<float> got =
      box(surface, geomtest::arcAboutZBlob(1, std::sqrt(3.0), 0.6 * kPrepPi, kPrepPi), &uv, &n);
  EXPECT_NEAR(got[0], 0.25, 2e-4);
  EXPECT_NEAR(got[2], 0.55, 2e-4);
  EXPECT_NEAR(got[1], 2.0 / 3.0, 2e-4);
  EXPECT_NEAR(got[3], 2.0 / 3.0, 2e-4);
  EXPECT_GE(n, 21);
  EXPECT_EQ(surface[24], 1);
}

TEST_F(SgmPrepSurf, SamplingIsRefinedThreeTimesAtMost) {
  // Count the samplings and their steps through a wrapper of the service.
  static std::vector<float> steps;
  static SurfSearchHooks real;
  real = SurfSearchGetHooks();
  steps.clear();
  SurfSearchHooks counting = real;
  counting.sampleCurve = [](float t0, float t1, float tol, const int32_t* blob, int room, float* points) {
    steps.push_back(tol);
    return real.sampleCurve(t0, t1, tol, blob, room, points);
  };
  SurfSearchSetHooks(counting);
  std::vector<int32_t> surface = cylinder(kPrepPi, false);
  const float a[3] = {0, 2, 2}, b[3] = {-2, 0, 3};
  (void)box(surface, chord(a, b));  // a straight chord: a few samples at any step
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_FLOAT_EQ(steps[0], 10 * 0.005f);
  EXPECT_FLOAT_EQ(steps[3], 0.01f * 0.005f);
}

}  // namespace
