// The largest distance between two surfaces against closed forms: a
// cylinder against itself and against a coaxial one of another radius, a
// sphere against a larger concentric sphere.
#include "sgm/toolkit/sgmsurfdev.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sgm/toolkit/toolkitcurves.h"

namespace h57_surfdev_test {

using namespace tktest;

TEST(SgmSurfDev, DeviationsOfCoaxialAndConcentricSurfaces) {
  const std::vector<int32_t> c2 = cylinder(2, 3), c25 = cylinder(2.5, 3);
  const float tol = 0.01f, none = 1e30f;
  float r = 0;
  SURFACE_POINT_PROJECT_E3(c2.data(), c2.data(), &tol, &r);
  EXPECT_NEAR(r, 0.0, 1e-4);
  SURFACE_POINT_PROJECT_E3(c2.data(), c25.data(), &tol, &r);
  EXPECT_NEAR(r, 0.5, 1e-4);
  SURFACE_POINT_PROJECT_E1(c25.data(), c2.data(), &tol, &none, &r);
  EXPECT_NEAR(r, 0.5, 1e-4);
  // Hemispheres of radius 1 and 1.2 about the same centre.
  const std::vector<int32_t> s1 = geomtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, {word(1)}, 2 * kPi, 1.2);
  const std::vector<int32_t> s12 = geomtest::surfaceBlob(SGM_SURFACE_FORM_SPHERE, {word(1.2)}, 2 * kPi, 1.2);
  r = SurfacePointProjectE3(s1.data(), s12.data(), tol);
  EXPECT_NEAR(r, 0.2, 1e-4);
  // A threshold of 0 stops at the first sample farther than it.
  const float zero = 0.0f;
  SURFACE_POINT_PROJECT_E2(c2.data(), c25.data(), &tol, &zero, &r);
  EXPECT_NEAR(r, 0.5, 1e-4);
}

TEST(SgmSurfDev, AFailedSurfaceGivesTheFailureValue) {
  std::vector<int32_t> bad = cylinder(2, 3);
  bad[0] = 1999;
  const std::vector<int32_t> c2 = cylinder(2, 3);
  const float tol = 0.01f;
  float r = 0;
  SURFACE_POINT_PROJECT_E3(bad.data(), c2.data(), &tol, &r);
  EXPECT_EQ(r, 1e10f);
}

}  // namespace h57_surfdev_test
