// Mass properties under a density field against closed forms: the line
// (0, 0, 0) to (3, 4, 0), the segment (0, 1, 0) to (0, 1, 1) revolved about
// z, and the plane z = 0 over [0, 2] x [0, 1], weighted by 1, by x or by
// 1 + z.
#include "sgm/toolkit/sgmmassfield.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/eval/numerics/lineinteg.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/sgmcurvetestutil.h"

namespace sgmmassfield_test {
namespace {

constexpr double kPi = 3.14159265358979323846;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Field 1 weighs 1, field 2 by x, field 3 by 1 + z; others fail.
int massFieldValue(int field, const float* point, float* value) {
  switch (field) {
    case 1:
      *value = 1.0f;
      return 0;
    case 2:
      *value = point[0];
      return 0;
    case 3:
      *value = 1.0f + point[2];
      return 0;
    default:
      return 1;
  }
}

class MassField : public ::testing::Test {
 protected:
  void SetUp() override {
    SrfLineFieldHooks hooks;
    hooks.fieldValue = massFieldValue;
    SrfLineIntegSetFieldHooks(hooks);
  }
  void TearDown() override { SrfLineIntegSetFieldHooks(SrfLineFieldHooks{}); }
  static void expectNear(const float* got, const std::vector<double>& want, double tol, const char* what) {
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " " << i;
  }
};

std::vector<int32_t> line(float x0, float y0, float z0, float x1, float y1, float z1) {
  return sgmcurvetest::curveBlob(SGM_CURVE_FORM_LINE, {x0, y0, z0, x1, y1, z1});
}

TEST_F(MassField, CurvesAgainstClosedForms) {
  const std::vector<int32_t> l = line(0, 0, 0, 3, 4, 0);
  // Weighted by x along s = 5 t: measure 7.5, moments 5 (9/3, 12/3, 0).
  float moments[3], mass = 0, centroid[3];
  EXPECT_EQ(SgmCalcCurveCentroidField(l.data(), 2, kIdentity, moments, &mass, centroid), 0);
  EXPECT_NEAR(mass, 7.5, 1e-4);
  expectNear(moments, {15, 20, 0}, 1e-4, "moments");
  expectNear(centroid, {2, 8.0 / 3, 0}, 1e-5, "centroid");
  // Inertia with weight 1 and density 2.
  float tensor[6];
  SgmCalcCurveInertiaField(l.data(), 1, kIdentity, 2.0f, tensor);
  expectNear(tensor, {2 * 80.0 / 3, -40, 0, 30, 0, 2 * 125.0 / 3}, 1e-3, "inertia");
  // A failing field weighs nothing: no positive measure, centroid untouched.
  centroid[0] = -7;
  EXPECT_EQ(SgmCalcCurveCentroidField(l.data(), 9, kIdentity, moments, &mass, centroid), -1);
  EXPECT_EQ(centroid[0], -7);

  // The segment (0, 1, 0) to (0, 1, 1) about z weighted by 1 + z: centroid
  // z = (5/6) / (3/2); inertia from m1 = 3/2, m2 = 8/3.
  const std::vector<int32_t> seg = line(0, 1, 0, 0, 1, 1);
  EXPECT_EQ(SgmCalcCurveRevolvedCentroidField(seg.data(), 3, kIdentity, 3, 2, moments, &mass, centroid), 0);
  EXPECT_NEAR(mass, 1.5, 1e-5);
  EXPECT_NEAR(centroid[2], 5.0 / 9, 1e-5);
  SgmCalcCurveRevolvedInertiaField(seg.data(), 3, 2, 3, kIdentity, 1.0f, tensor);
  expectNear(tensor, {8 * kPi / 3, 0, 0, 8 * kPi / 3, 0, 3 * kPi}, 1e-4, "revolved inertia");
  // Another pair writes nothing.
  EXPECT_EQ(SgmCalcCurveRevolvedCentroidField(seg.data(), 3, kIdentity, 3, 3, moments, &mass, centroid), 1);
  tensor[0] = -5;
  SgmCalcCurveRevolvedInertiaField(seg.data(), 3, 3, 3, kIdentity, 1.0f, tensor);
  EXPECT_EQ(tensor[0], -5);
}

TEST_F(MassField, SurfacesAgainstClosedForms) {
  const std::vector<int32_t> plane = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, {}, 2.0, 1.0);
  // Weighted by x: measure 2, moments (8/3, 1, 0).
  float moments[3], area = 0, centroid[3];
  EXPECT_EQ(SgmCalcSurfaceCentroidField(plane.data(), 2, kIdentity, 0.0f, moments, &area, centroid), 0);
  EXPECT_NEAR(area, 2, 1e-5);
  expectNear(moments, {8.0 / 3, 1, 0}, 1e-5, "moments");
  expectNear(centroid, {4.0 / 3, 0.5, 0}, 1e-5, "centroid");
  float tensor[6];
  EXPECT_EQ(SgmCalcSurfaceInertiaField(plane.data(), 1, kIdentity, 1.0f, 0.0f, tensor), 0);
  expectNear(tensor, {2.0 / 3, -1, 0, 8.0 / 3, 0, 10.0 / 3}, 1e-5, "inertia");
  // A field that fails: status 1, the tensor untouched.
  tensor[0] = -3;
  EXPECT_EQ(SgmCalcSurfaceInertiaField(plane.data(), 9, kIdentity, 1.0f, 0.0f, tensor), 1);
  EXPECT_EQ(tensor[0], -3);
  EXPECT_EQ(SgmCalcSurfaceCentroidField(plane.data(), 9, kIdentity, 0.0f, moments, &area, centroid), 1);
}

}  // namespace
}  // namespace sgmmassfield_test
