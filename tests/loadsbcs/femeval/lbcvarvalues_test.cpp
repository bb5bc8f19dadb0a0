/*
 * Checks vector conversion between frames and the evaluation of load variables from constants or
 * fields. Vectors are packed as three reals per point and converted in place. Tests that need
 * stored frames or tables use a fixture that creates them and returns their ids, which are then
 * passed by pointer to the routine under test. Expected numbers are small enough to work out by
 * hand, and unknown ids are expected to return -1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/coord/dbframevec.h"
#include "fields/eval/fldexpr.h"
#include "fields/eval/fldnull.h"
#include "loadsbcs/femeval/LbcVarValues.h"
#include "tests/fields/fieldtest_eval.h"

namespace {

// A size mismatch ends only this helper, which keeps the loop from reading past the shorter
// vector; the calling test goes on.
void lbcExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "at " << i;
}

// In the float case 0.0005 is zeroed and -2 stays, as magnitudes are compared. In the double case
// 0.0015 stays because it is above 0.001 * 1.0, and the NaN becomes 0 without upsetting its
// neighbours.
TEST(LbcZeroSmall, EntriesBelowTheRelativeTolerance) {
  float v[3] = {1.0f, 0.0005f, -2.0f};
  const int n = 3;
  const float tol = 0.001f;
  MATH_VEC_ZERO_SMALL(&n, &tol, v);
  EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{1.0f, 0.0f, -2.0f}));
  double d[3] = {1.0, std::nan(""), 0.0015};
  const double dtol = 0.001;
  MATH_VEC_ZERO_SMALL_DBL(&n, &dtol, d);
  EXPECT_EQ(d[1], 0.0);
  EXPECT_EQ(d[2], 0.0015);
}

TEST(LbcRectToCurvilinear, CylindricalAndSphericalBases) {
  // Points are given in the curvilinear system itself, with angles in degrees. At theta = 90 the
  // radial direction is global y, so (0, 1, 0) turns into the purely radial (1, 0, 0).
  const float points[6] = {2, 90, 0, 1, 90, 0};
  float v[6] = {0, 1, 0, 0, 0, 1};
  const int two = 2, cyl = 2, sph = 3, rect = 1;
  float same[3] = {1, 2, 3};
  const int one = 1;
  // Type 1 is rectangular and leaves the vector as it was.
  LBC_RECT_TO_CURVILINEAR(points, &rect, &one, same);
  EXPECT_EQ(same[2], 3.0f);
  LBC_RECT_TO_CURVILINEAR(points, &cyl, &two, v);
  lbcExpectNear(std::vector<float>(v, v + 6), {1, 0, 0, 0, 0, 1});
  // On the z axis of a sphere (theta 0, phi 0): e1 = z, e2 = x, e3 = y.
  const float pole[3] = {1, 0, 0};
  float w[3] = {0, 0, 5};
  LBC_RECT_TO_CURVILINEAR(pole, &sph, &one, w);
  lbcExpectNear(std::vector<float>(w, w + 3), {5, 0, 0});
}

class LbcVarValuesDb : public fldtest::FldSession {
 protected:
  // The nine axis reals are three unit vectors, one per local axis. The returned label is the
  // frame id for the conversion routines.
  int frame(int type, std::vector<float> origin, std::vector<float> axes) {
    int label = 0, next = 0;
    EXPECT_EQ(DbFCreateCoordinateFrame(&label, type, origin.data(), axes.data(), &next), 0);
    return label;
  }
  // A spatial table over X: value 10 X (linear between X = 0 and X = 10).
  int pressureField() {
    Def d;
    d.ivar[0] = FLD_VAR_X;
    return table("pressure_x", d, {0, 10}, {}, {}, {0, 100});
  }
};

// The local x axis is global y and the local y axis is global -x, so (0, 2, 3) becomes 2 * (-1, 0,
// 0) + 3 * (0, 0, 1) = (-2, 0, 3). Neither the origin nor the points affect the result.
TEST_F(LbcVarValuesDb, RectangularFrameOnlyTurnsTheVectors) {
  const int id = frame(1, {5, 5, 5}, {0, 1, 0, -1, 0, 0, 0, 0, 1});
  const int n = 2;
  const float points[6] = {0, 0, 0, 7, 8, 9};
  float v[6] = {1, 0, 0, 0, 2, 3};
  ASSERT_EQ(LBC_VEC_LOCAL_TO_GLOBAL(&id, &n, points, v), 0);
  lbcExpectNear(std::vector<float>(v, v + 6), {0, 1, 0, -2, 0, 3});
}

TEST_F(LbcVarValuesDb, ForceInACylindricalFrameWorkedByHand) {
  // Frame axis along global z through (1, 0, 0).
  const int id = frame(2, {1, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  const int n = 3;
  // Points at r = 3, theta = 90; r = 2, theta = 180; r = 1, theta = 45 (z = 4).
  const float s = std::sqrt(0.5f);
  // Global coordinates: subtracting the origin (1, 0, 0) from the first point leaves (0, 3, 5),
  // which is r = 3 at theta = 90.
  const float points[9] = {1, 3, 5, -1, 0, 0, 1 + s, s, 4};
  // (radial, tangential, axial) components.
  float v[9] = {10, 0, 0, 0, 5, 0, 2, 0, 7};
  ASSERT_EQ(LBC_VEC_LOCAL_TO_GLOBAL(&id, &n, points, v), 0);
  // At theta = 180 the tangential direction is global -y, hence -5. At 45 degrees a radial 2
  // splits into 2s along both x and y, and the axial 7 is unchanged.
  lbcExpectNear(std::vector<float>(v, v + 9), {0, 10, 0, 0, -5, 0, 2 * s, 2 * s, 7});
  // The second form turns global components into the curvilinear ones.
  float back[9] = {0, 10, 0, 0, -5, 0, 2 * s, 2 * s, 7};
  ASSERT_EQ(LBC_VEC_LOCAL_TO_GLOBAL2(&id, &n, points, back), 0);
  lbcExpectNear(std::vector<float>(back, back + 9), {10, 0, 0, 0, 5, 0, 2, 0, 7});
  const int missing = 77;
  EXPECT_EQ(LBC_VEC_LOCAL_TO_GLOBAL(&missing, &n, points, v), -1);
}

// Field id 0 selects the constant for every point. With a field id the 4.5 is ignored and the
// table gives 10 * X, so X = 7.5 yields 75.
TEST_F(LbcVarValuesDb, ScalarValuesFromConstantsAndASpatialField) {
  const int n = 3, stride = 3, zeroField = 0, kind = 123, code = 0;
  const float coords[9] = {0, 0, 0, 2, 1, 0, 7.5f, 0, 3};
  const int ids[3] = {1, 2, 3};
  const float natural[3] = {0, 0, 0};
  const float constant = 4.5f;
  float out[3];
  ASSERT_EQ(LBC_GET_SCALAR_VALUES(&n, &stride, coords, &constant, &zeroField, &kind, ids, natural, &code, nullptr,
                                  nullptr, out),
            0);
  EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{4.5f, 4.5f, 4.5f}));
  const int field = pressureField();
  ASSERT_EQ(
      LBC_GET_SCALAR_VALUES(&n, &stride, coords, &constant, &field, &kind, ids, natural, &code, nullptr, nullptr, out),
      0);
  lbcExpectNear(std::vector<float>(out, out + 3), {0, 20, 75});
}

// Each component picks its own source: the first takes 10 * X from the field and drops the
// constant 9, the second has no field and keeps -2.
TEST_F(LbcVarValuesDb, VectorWithAFieldComponentAndConstants) {
  const int field = pressureField();
  const int n = 2, stride = 3, kind = 124, code = 0;
  const float coords[6] = {1, 0, 0, 3, 0, 0};
  const int ids[2] = {1, 2};
  const float natural[2] = {0, 0};
  const float constants[3] = {9, -2, 6};
  const int fields[3] = {field, 0, 0};
  // The -1 turns the third component off: it comes out as 0 although its constant is 6.
  int flags[3] = {0, 0, -1};
  float out[6];
  ASSERT_EQ(LBC_GET_VEC_VALUES(&n, &stride, coords, constants, fields, flags, &kind, ids, natural, &code, nullptr,
                               nullptr, out),
            0);
  lbcExpectNear(std::vector<float>(out, out + 6), {10, -2, 0, 30, -2, 0});
  const int missingField[3] = {999, 0, 0};
  EXPECT_EQ(LBC_GET_VEC_VALUES(&n, &stride, coords, constants, missingField, flags, &kind, ids, natural, &code, nullptr,
                               nullptr, out),
            -1);
}

TEST_F(LbcVarValuesDb, VectorFieldGivesAllThreeComponentsAtOnce) {
  Def d;
  d.ivar[0] = FLD_VAR_X;
  d.type = 1;
  // Type 1 makes this a vector table whose values are listed component by component: 0 to 10, 1 to
  // 2 and -5 to 5. Halfway, at X = 5, that gives (5, 1.5, 0).
  const int vec = table("vec_x", d, {0, 10}, {}, {}, {0, 10, 1, 2, -5, 5});
  const int n = 2, stride = 3, kind = 123, code = 0;
  const float coords[6] = {5, 0, 0, 10, 0, 0};
  const int ids[2] = {1, 2};
  const float natural[2] = {0, 0};
  const float constants[3] = {100, 100, 100};
  // A single vector field in the first slot supplies all three components, so none of the
  // constants of 100 may appear in the result.
  const int fields[3] = {vec, 0, 0};
  int flags[3] = {0, 0, 0};
  float out[6];
  ASSERT_EQ(LBC_GET_VEC_VALUES(&n, &stride, coords, constants, fields, flags, &kind, ids, natural, &code, nullptr,
                               nullptr, out),
            0);
  lbcExpectNear(std::vector<float>(out, out + 6), {5, 1.5f, 0, 10, 2, 5});
  EXPECT_EQ(std::vector<int>(flags, flags + 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(LbcVarValuesDb, VariableBlocksOverEntitiesAndPoints) {
  const int field = pressureField();
  // Variable 1: a vector of constants; 2: inactive; 3: a scalar field.
  const int variables = 3, vectorFlags[3] = {1, 0, 0}, active[3] = {1, 0, 1};
  int flags[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Three slots per variable, so index 6 is the first component of the third variable.
  const int fields[9] = {0, 0, 0, 0, 0, 0, field, 0, 0};
  const float constants[9] = {1, 2, 3, 0, 0, 0, 0, 0, 0};
  // One region of two entities: the first with one point, the second with two.
  const int regions = 1, entities[1] = {2}, pointsPer[2] = {1, 2}, kinds[2] = {153, 153}, ids[2] = {4, 5};
  const int codes[2] = {17, 17};
  const float natural[2] = {0, 0};
  const float coords[9] = {1, 0, 0, 2, 0, 0, 4, 0, 0};
  // Only active variables get a block: 2 variables * 3 points * 3 reals = 18. The fill of -1 shows
  // that the zeros expected after each scalar value are really written.
  std::vector<float> out(18, -1.0f);
  const int unused = 0;
  ASSERT_EQ(LBC_EVAL_VAR_VALUES(&variables, vectorFlags, &unused, flags, fields, constants, active, &unused, &regions,
                                entities, pointsPer, kinds, ids, natural, codes, nullptr, coords, nullptr, out.data()),
            0);
  // The constant vector is repeated at all three points, then the scalar block follows with 10 * X
  // for X = 1, 2 and 4. The inactive variable leaves no gap between them.
  lbcExpectNear(out, {1, 2, 3, 1, 2, 3, 1, 2, 3, 10, 0, 0, 20, 0, 0, 40, 0, 0});
}

}  // namespace
