/*
 * Compares vector, coordinate and small-matrix routines with results worked by hand, including
 * short, overflowing, NaN and collinear input. The routines write into the caller's arrays,
 * several of them over their own input, so table-driven tests copy each case before the call. A
 * returned status of 0 means success, while measured results such as distances and flags come back
 * through pointers. Matrices are stored row by row, and the upper-case entries take their sizes
 * and tolerances by address. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geom/math/mathvec.h"

namespace mathvec_test {

// Normalising works in place and leaves a refused vector as it was, which is why the too-short
// cases expect their own input back. In the last case even the length, about 4.2e38, is beyond the
// float range, so the result cannot come from plain float arithmetic.
TEST(MathVecNormalize, CleansTinyComponentsAndRefusesShortVectors) {
  struct Case {
    std::vector<float> in;
    int status;
    std::vector<float> out;
  } cases[] = {
      {{0, 0, 0}, MATH_VECTOR_TOO_SHORT, {0, 0, 0}},
      {{1e30f, 1e-10f, 0}, 0, {1, 0, 0}},
      {{3, 0, -4}, 0, {0.6f, 0, -0.8f}},
      {{1e-39f, 0, 0}, MATH_VECTOR_TOO_SHORT, {1e-39f, 0, 0}},
      {{3e38f, 3e38f, 0}, 0, {0.70710677f, 0.70710677f, 0}},  // squares beyond the float range
  };
  for (const Case& c : cases) {
    std::vector<float> v = c.in;
    EXPECT_EQ(MathVecNormalize(v.data()), c.status) << c.in[0];
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(v[i], c.out[i]) << c.in[0] << " component " << i;
  }
}

// The relative gap between 1 and 1.00001 is about 1e-5, which passes at 4 digits and fails at 6.
// Against zero a relative gap would be useless, so the size of the other value decides: 1e-7
// passes at 6 digits and 1e-5 does not.
TEST(MathRealEqualDigits, SignificantDigits) {
  struct Case {
    float a, b;
    int digits, expected;
  } cases[] = {{1.0f, 1.00001f, 4, 1}, {1.0f, 1.00001f, 6, 0}, {0.0f, 1e-7f, 6, 1},    {0.0f, 1e-5f, 6, 0},
               {-1.0f, 1.0f, 3, 0},    {5.0f, 5.0f, 9, 1},     {-2.0f, -2.0001f, 3, 1}};
  for (const Case& c : cases) EXPECT_EQ(MathRealEqualDigits(&c.a, &c.b, &c.digits), c.expected) << c.a << " " << c.b;
}

// Type 1 leaves the point Cartesian, type 2 gives radius, angle and z, and type 3 gives radius,
// angle from the z axis and angle about it. Angles are in degrees and signed, so (0, -1, 0) gives
// -90 and not 270. On the z axis, where the angle about it is undefined, 0 is expected.
TEST(MathCoordConvert, CylindricalAndSpherical) {
  struct Case {
    int type;
    std::vector<float> in, out;
  } cases[] = {
      {3, {0, 0, 5}, {5, 0, 0}},  {2, {0, 0, 5}, {0, 0, 5}},     {2, {0, 2, 1}, {2, 90, 1}},
      {3, {1, 0, 0}, {1, 90, 0}}, {3, {0, -1, 0}, {1, 90, -90}}, {1, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<float> p = c.in;
    const int n = 1;
    EXPECT_EQ(MathCoordConvert(p.data(), &c.type, &n), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.out[i], 1e-4) << "type " << c.type << " component " << i;
  }
}

TEST(MathVec, CrossDistancesAndPlanes) {
  const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  float out[3] = {7, 7, 7};
  testing::internal::CaptureStdout();
  // A last argument of 2 only prints the message: out keeps its 7s. With 1 the product is written.
  MathVecCross(x, y, out, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Illegal use of MathVecCross... use MathVecCrossN instead....\n");
  EXPECT_EQ(out[0], 7);
  MathVecCross(x, y, out, 1);
  EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{0, 0, 1}));

  const float p1[3] = {0, 0, 0}, p2[3] = {1, 0, 0}, p3[3] = {0, 1, 0}, q[3] = {5, 5, -3};
  float d = -1;
  // The plane is z = 0 and q lies at z = -3, so the distance has no sign.
  MathPointPlane3Distance(p1, p2, p3, q, &d);
  EXPECT_FLOAT_EQ(d, 3);
  const float collinear[3] = {2, 0, 0};
  // Three points on one line span no plane, and the distance is then reported as 0.
  MathPointPlane3Distance(p1, p2, collinear, q, &d);
  EXPECT_EQ(d, 0);
  float normal[3] = {0, 0, 10};
  // The normal is scaled to unit length in the caller's array, from 10 to 1, and the next call
  // uses it in that form.
  EXPECT_EQ(MathPointPlaneDistance(q, p1, normal, &d), 0);
  EXPECT_FLOAT_EQ(d, 3);
  EXPECT_FLOAT_EQ(normal[2], 1);
  EXPECT_EQ(MathPointAbovePlane(q, p1, normal), 0);
  int flag = -1;
  // The return value is the status; the answer is in flag. The points are 1 apart, within the
  // tolerance of 1.5.
  EXPECT_EQ(MathPointsCoincide(p1, p2, 1.5f, &flag), 0);
  EXPECT_EQ(flag, 1);
  const float m[6] = {1, 2, 3, 4, 5, 6};  // two rows of three
  float mean[3];
  MathMatColumnMean(m, 2, 3, mean);
  EXPECT_EQ(std::vector<float>(mean, mean + 3), (std::vector<float>{2.5f, 3.5f, 4.5f}));
}

TEST(MathMat, ByReferenceEntries) {
  const float a[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3
  float t[6];
  const int two = 2, three = 3;
  EXPECT_EQ(MATH_MAT_TRANSPOSE(a, t, &two, &three), 0);
  EXPECT_EQ(std::vector<float>(t, t + 6), (std::vector<float>{1, 4, 2, 5, 3, 6}));
  float c[4];
  EXPECT_EQ(MATH_MAT_MULT(a, t, c, &two, &three, &two), 0);  // a * a^T
  EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{14, 32, 32, 77}));
  double sq[4] = {1, 2, 3, 4};
  EXPECT_EQ(MATH_MAT_TRANSPOSE_SQ_DBL(sq, &two), 0);
  EXPECT_EQ(std::vector<double>(sq, sq + 4), (std::vector<double>{1, 3, 2, 4}));
  double id[9];
  EXPECT_EQ(MATH_MAT_IDENTITY_DBL(id, &three), 0);
  EXPECT_EQ(std::vector<double>(id, id + 9), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

  // Points in a frame at (1, 1, 0) rotated 90 degrees about z, then cylindrical.
  float points[6] = {1, 3, 0, 2, 1, 4};
  const float origin[3] = {1, 1, 0};
  // The rows are the local axes in global terms. The first point less the origin is (0, 2, 0), and
  // its products with the rows give (2, 0, 0); the second gives (1, 0, 4) and then (0, -1, 4),
  // whose angle is -90 degrees.
  const float rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  const int cylindrical = 2;
  EXPECT_EQ(MATH_GLOBAL_TO_LOCAL_POINTS(points, origin, rotation, &cylindrical, &two), 0);
  EXPECT_NEAR(points[0], 2, 1e-5);  // local (2, 0, 0)
  EXPECT_NEAR(points[1], 0, 1e-4);
  EXPECT_NEAR(points[3], 1, 1e-5);  // local (0, -1, 4)
  EXPECT_NEAR(points[4], -90, 1e-3);
  EXPECT_NEAR(points[5], 4, 1e-6);
}

}  // namespace mathvec_test

// Clean-and-normalise of a direction: negligible components become +0
// (a component equal to the threshold stays), then the vector is a unit one.
TEST(MathVecCleanUnit, CasesOfTheCleanStep) {
  struct Case {
    float tol;
    float in[3];
    int status;
    float out[3];
  };
  // The threshold is relative to the vector, so 1e-30 on its own survives and becomes 1, while
  // 1e-7 beside 4 is dropped. A tolerance of 0 keeps 1e-20, and a NaN component is cleared like a
  // negligible one. Only a vector with nothing left gives status 1.
  const Case cases[] = {
      {1.0e-6f, {3, 4, 1.0e-7f}, 0, {0.6f, 0.8f, 0}}, {1.0e-6f, {0, 0, 0}, 1, {0, 0, 0}},
      {1.0e-6f, {-2, 0, 1.0e-9f}, 0, {-1, 0, 0}},     {1.0e-6f, {1.0e-30f, 0, 0}, 0, {1, 0, 0}},
      {0.0f, {0, 0, 1.0e-20f}, 0, {0, 0, 1}},         {1.0e-6f, {std::nanf(""), 0, 2}, 0, {0, 0, 1}},
      {1.0e-6f, {0, 2, std::nanf("")}, 0, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    float v[3] = {c.in[0], c.in[1], c.in[2]};
    EXPECT_EQ(MATH_VEC_CLEAN_UNIT(&c.tol, v), c.status) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(v[i], c.out[i]) << i;
      // EXPECT_FLOAT_EQ takes -0 and +0 as equal, so the sign bit needs its own check.
      if (c.out[i] == 0.0f) {
        EXPECT_FALSE(std::signbit(v[i])) << i;
      }
    }
  }
}

TEST(MathVecCleanUnit, AComponentAtTheThresholdStays) {
  const float tol = 1.0e-6f;
  // The threshold is the tolerance times the largest component, 4, and not times the length 5,
  // which would drop this value. Multiplying by 4 is exact in binary, so the component equals the
  // threshold to the last bit.
  float v[3] = {3, 4, 4.0e-6f};
  EXPECT_EQ(MATH_VEC_CLEAN_UNIT(&tol, v), 0);
  const double length = std::sqrt(9.0 + 16.0 + 4.0e-6 * 4.0e-6);
  EXPECT_GT(v[2], 0.0f);
  EXPECT_FLOAT_EQ(v[2], static_cast<float>(4.0e-6 / length));
}

TEST(MathVecCleanUnit, DoubleTwinAndZeroSmall) {
  const double tol = 1.0e-6;
  double v[3] = {3, 4, 1.0e-7};
  EXPECT_EQ(MATH_VEC_CLEAN_UNIT_DBL(&tol, v), 0);
  EXPECT_DOUBLE_EQ(v[0], 0.6);
  EXPECT_DOUBLE_EQ(v[1], 0.8);
  EXPECT_EQ(v[2], 0.0);
  const int n = 4, none = 0;
  const float ftol = 0.1f, negative = -1.0f;
  float w[4] = {10, -0.5f, 1, 2};
  // The threshold is 0.1 * 10 = 1: -0.5 becomes +0 and the 1 equal to the threshold stays. A count
  // of 0 touches nothing, and a negative tolerance leaves the 2 alone.
  MATH_VEC_ZERO_SMALL(&n, &ftol, w);
  EXPECT_EQ(w[0], 10.0f);
  EXPECT_EQ(w[1], 0.0f);
  EXPECT_FALSE(std::signbit(w[1]));
  EXPECT_EQ(w[2], 1.0f);
  float kept[2] = {1.0e-30f, 5};
  MATH_VEC_ZERO_SMALL(&none, &ftol, kept);
  EXPECT_EQ(kept[0], 1.0e-30f);
  MATH_VEC_ZERO_SMALL(&n, &negative, w);
  EXPECT_EQ(w[3], 2.0f);
}

// The by-reference matrix entries against products and transposes worked by
// hand on non-square and square matrices.
TEST(MathMatEntries, TransposesIdentitiesProductsAndSums) {
  const int two = 2, three = 3;
  const double a[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3
  double at[6] = {};
  EXPECT_EQ(MATH_MAT_TRANSPOSE_DBL(a, at, &two, &three), 0);
  EXPECT_EQ(std::vector<double>(at, at + 6), (std::vector<double>{1, 4, 2, 5, 3, 6}));
  const float af[6] = {1, 2, 3, 4, 5, 6};
  float aft[6] = {};
  EXPECT_EQ(MATH_MAT_TRANSPOSE(af, aft, &two, &three), 0);
  EXPECT_EQ(std::vector<float>(aft, aft + 6), (std::vector<float>{1, 4, 2, 5, 3, 6}));

  float sq[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(MATH_MAT_TRANSPOSE_SQ(sq, &three), 0);
  EXPECT_EQ(std::vector<float>(sq, sq + 9), (std::vector<float>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
  double sqd[4] = {1, 2, 3, 4};
  EXPECT_EQ(MATH_MAT_TRANSPOSE_SQ_DBL(sqd, &two), 0);
  EXPECT_EQ(std::vector<double>(sqd, sqd + 4), (std::vector<double>{1, 3, 2, 4}));

  float id[9];
  // Filling with 5 first shows that the zeros off the diagonal are written too, not just the ones.
  std::fill(id, id + 9, 5.0f);
  EXPECT_EQ(MATH_MAT_IDENTITY(id, &three), 0);
  EXPECT_EQ(std::vector<float>(id, id + 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  double idd[4] = {7, 7, 7, 7};
  EXPECT_EQ(MATH_MAT_IDENTITY_DBL(idd, &two), 0);
  EXPECT_EQ(std::vector<double>(idd, idd + 4), (std::vector<double>{1, 0, 0, 1}));

  // (2 x 3) times (3 x 2): [[1 2 3] [4 5 6]] [[7 8] [9 10] [11 12]] = [[58 64] [139 154]].
  const double b[6] = {7, 8, 9, 10, 11, 12};
  double c[4] = {};
  EXPECT_EQ(MATH_MAT_MULT_DBL(a, b, c, &two, &three, &two), 0);
  EXPECT_EQ(std::vector<double>(c, c + 4), (std::vector<double>{58, 64, 139, 154}));
  const float bf[6] = {7, 8, 9, 10, 11, 12};
  float cf[4] = {};
  EXPECT_EQ(MATH_MAT_MULT(af, bf, cf, &two, &three, &two), 0);
  EXPECT_EQ(std::vector<float>(cf, cf + 4), (std::vector<float>{58, 64, 139, 154}));

  float sum[6] = {};
  EXPECT_EQ(MATH_MAT_ADD(af, bf, sum, &two, &three), 0);
  EXPECT_EQ(std::vector<float>(sum, sum + 6), (std::vector<float>{8, 10, 12, 14, 16, 18}));
}
