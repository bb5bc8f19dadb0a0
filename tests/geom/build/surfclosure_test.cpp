// Closure of surfaces in u and v against their closed-form geometry, with
// the geometry tolerance and area scaling.
#include "geom/build/surfclosure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/math/blobheader.h"
#include "geom/eval/evalrefhooks.h"

namespace h53_surfclosure_test {

const double kPi = 3.14159265358979323846;

// A surface blob of a form whose body is the given reals, its ranges in
// words 18-21.
std::vector<int32_t> surface(int form, float u0, float u1, float v0, float v1, std::vector<float> body) {
  std::vector<int32_t> b(28 + body.size() + 2, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, form, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  GeomBlobSetReal(b.data(), 18, u0);
  GeomBlobSetReal(b.data(), 19, u1);
  GeomBlobSetReal(b.data(), 20, v0);
  GeomBlobSetReal(b.data(), 21, v1);
  GeomBlobSetReals(b.data(), 27, body.data(), static_cast<int>(body.size()));
  b[1] = static_cast<int32_t>(27 + body.size());
  return b;
}

float gTolerance = 0.005f;
int gToleranceStatus = 0;
double gArea = -2;  // -2: no area entry

int tolHook(float* t) {
  if (gToleranceStatus == 0) *t = gTolerance;
  return gToleranceStatus;
}
double areaHook(const int32_t*) { return gArea; }

struct HookScope {
  HookScope(bool tol, bool area) {
    GeomEvalRefHooks r;
    if (tol) r.geoTolerance = tolHook;
    GeomEvalSetRefHooks(r);
    GeomBuildHooks h;
    if (area) h.surfaceArea = areaHook;
    GeomBuildSetHooks(h);
  }
  ~HookScope() {
    GeomEvalSetRefHooks(GeomEvalRefHooks{});
    GeomBuildSetHooks(GeomBuildHooks{});
  }
};

TEST(SurfaceIsClosedUv, CylinderClosesInUOnly) {
  HookScope none(false, false);
  const std::vector<int32_t> cyl = surface(1014, 0, static_cast<float>(2 * kPi), 0, 3, {2.0f});
  // The area integrated here matches 2 pi r h.
  EXPECT_NEAR(GeomBuildSurfaceArea(cyl.data()), 2 * kPi * 2 * 3, 1e-4);
  int cu = -1, cv = -1;
  SGM_SURFACE_IS_CLOSED_UV(cyl.data(), &cu, &cv);
  EXPECT_EQ(cu, 1);
  EXPECT_EQ(cv, 0);
  // Half a cylinder is open both ways.
  const std::vector<int32_t> half = surface(1014, 0, static_cast<float>(kPi), 0, 3, {2.0f});
  SGM_SURFACE_IS_CLOSED_UV(half.data(), &cu, &cv);
  EXPECT_EQ(cu, 0);
  EXPECT_EQ(cv, 0);
  // A sphere closes in u; its poles are points, so v's mid-edge points
  // (the two poles) are far apart.
  const std::vector<int32_t> sphere =
      surface(1032, 0, static_cast<float>(2 * kPi), static_cast<float>(-kPi / 2), static_cast<float>(kPi / 2), {1.0f});
  SGM_SURFACE_IS_CLOSED_UV(sphere.data(), &cu, &cv);
  EXPECT_EQ(cu, 1);
  EXPECT_EQ(cv, 0);
}

TEST(SurfaceIsClosedUv, ToleranceEqualityAndAreaScaling) {
  HookScope hooks(true, false);
  struct Case {
    const char* what;
    float width, length, tol;
    int toleranceStatus, closedU;
  } cases[] = {
      {"gap equal to the tolerance", 0.25f, 10, 0.25f, 0, 1},
      {"gap just above", 0.25f, 10, 0.2499f, 0, 0},
      {"area 0.5 halves the tolerance", 0.004f, 125, 0.005f, 0, 0},
      {"area 2 keeps it", 0.004f, 500, 0.005f, 0, 1},
      {"no preference: 0.005", 0.004f, 500, 1.0f, 7, 1},
      {"no preference, area 0.5", 0.004f, 125, 1.0f, 7, 0},
  };
  for (const Case& c : cases) {
    gTolerance = c.tol;
    gToleranceStatus = c.toleranceStatus;
    const std::vector<int32_t> plane = surface(1013, 0, c.width, 0, c.length, {});
    int cu = -1, cv = -1;
    SGM_SURFACE_IS_CLOSED_UV(plane.data(), &cu, &cv);
    EXPECT_EQ(cu, c.closedU) << c.what;
    EXPECT_EQ(cv, 0) << c.what;
  }
  gToleranceStatus = 0;
}

TEST(SurfaceIsClosedUv, NegativeAreaAndFailedEvaluations) {
  HookScope hooks(true, true);
  gTolerance = 0.005f;
  gArea = -1;
  // The tolerance becomes negative: nothing counts as closed.
  const std::vector<int32_t> cyl = surface(1014, 0, static_cast<float>(2 * kPi), 0, 3, {2.0f});
  int cu = -1, cv = -1;
  SGM_SURFACE_IS_CLOSED_UV(cyl.data(), &cu, &cv);
  EXPECT_EQ(cu, 0);
  EXPECT_EQ(cv, 0);
  // An orientation code the evaluator refuses: both directions closed.
  std::vector<int32_t> bad = cyl;
  bad[4] = 9;
  gArea = 10;
  SGM_SURFACE_IS_CLOSED_UV(bad.data(), &cu, &cv);
  EXPECT_EQ(cu, 1);
  EXPECT_EQ(cv, 1);
}

}  // namespace h53_surfclosure_test
