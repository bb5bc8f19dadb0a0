// Matrix products, points moved into frames, parametric node lookup and edge
// classification against hand-worked values.
#include "results/DataRegister/drmatrix.h"

#include <gtest/gtest.h>

#include "geom/math/mathvec.h"

namespace {

// The three sizes are the rows of a, the shared dimension and the columns of b. With both stored
// by rows, c[0] = 1*7 + 2*9 + 3*11 = 58.
TEST(MathMatMultRows, ProductsByRowsWithTheSinglePrecisionRule) {
  const float a[6] = {1, 2, 3, 4, 5, 6};     // 2 x 3
  const float b[6] = {7, 8, 9, 10, 11, 12};  // 3 x 2
  float c[4];
  MathMatMultRowsF(a, b, c, 2, 3, 2);
  EXPECT_EQ(c[0], 58.0f);
  EXPECT_EQ(c[1], 64.0f);
  EXPECT_EQ(c[2], 139.0f);
  EXPECT_EQ(c[3], 154.0f);
  const double ad[6] = {1, 2, 3, 4, 5, 6}, bd[6] = {7, 8, 9, 10, 11, 12};
  double cd[4];
  MathMatMultRowsD(ad, bd, cd, 2, 3, 2);
  EXPECT_EQ(cd[3], 154.0);
  // Saturation and flush to zero.
  const float big[2] = {1e30f, -1e30f}, tiny[2] = {1e-30f, 1e-30f};
  float s[1];
  // The sum 1e60 + 1e60 is beyond single precision and is expected as the largest float, not as
  // infinity.
  MathMatMultRowsF(big, big, s, 1, 2, 1);
  EXPECT_EQ(s[0], 3.4028235e38f);
  const float one[2] = {1e-10f, 0};
  // 1e-10 times 1e-30 is 1e-40, below the smallest normal float of about 1.2e-38, and must come
  // out as exactly 0 instead of a denormal.
  MathMatMultRowsF(one, tiny, s, 1, 2, 1);
  EXPECT_EQ(s[0], 0.0f);
}

TEST(MathMatMultCols, ProductsByColumns) {
  // A = [[1, 3], [2, 4]] stored by columns; A . (1, 1) = (4, 6).
  const float a[4] = {1, 2, 3, 4}, x[2] = {1, 1};
  float y[2];
  // This product fixes the storage order: read by rows, the same array would give (3, 7). The
  // square below gives the same four numbers in sequence under either reading.
  MathMatMultColsF(a, x, y, 2, 2, 1);
  EXPECT_EQ(y[0], 4.0f);
  EXPECT_EQ(y[1], 6.0f);
  // A . A = [[7, 15], [10, 22]], by columns 7, 10, 15, 22.
  const double ad[4] = {1, 2, 3, 4};
  double c[4];
  MathMatMultColsD(ad, ad, c, 2, 2, 2);
  EXPECT_EQ(c[0], 7.0);
  EXPECT_EQ(c[1], 10.0);
  EXPECT_EQ(c[2], 15.0);
  EXPECT_EQ(c[3], 22.0);
  const int n = 3;
  const double p[3] = {5, 6, 7}, q[3] = {1, 2, 3};
  double d[3];
  // The count is passed by address, and the second vector is taken from the first: 7 - 3 = 4.
  MathVecSubD(&n, p, q, d);
  EXPECT_EQ(d[2], 4.0);
}

TEST(MathGlobalToLocalPoints, IntoACylindricalFrame) {
  // Frame at (1, 1, 0) with axes x' = (0, 1, 0), y' = (-1, 0, 0), z' = z:
  // M has the axes as rows, stored by columns.
  const float origin[3] = {1, 1, 0};
  // Row one of M is m[0], m[3], m[6] = (0, 1, 0), which is x'. Written out by rows instead, the
  // array would describe the inverse rotation.
  const float m[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  float points[6] = {1, 3, 0, 2, 1, 4};
  const int type = 2, count = 2;
  // Works in place: the origin is subtracted, the difference rotated, and the result turned into
  // radius, angle in degrees and z.
  MathGlobalToLocalPoints(points, origin, m, &type, &count);
  // (0, 2, 0) -> local (2, 0, 0) -> (2, 0, 0); (1, 0, 4) -> (0, -1, 4) -> (1, -90, 4).
  const float want[6] = {2, 0, 0, 1, -90, 4};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(points[k], want[k], 1e-5) << k;
  float rect[3] = {2, 1, 4};
  const int one = 1, rectType = 1;
  // Type 1 stops after the rotation: (2, 1, 4) less the origin is (1, 0, 4), which becomes (0, -1,
  // 4).
  MathGlobalToLocalPoints(rect, origin, m, &rectType, &one);
  EXPECT_NEAR(rect[0], 0, 1e-6);
  EXPECT_NEAR(rect[1], -1, 1e-6);
  EXPECT_NEAR(rect[2], 4, 1e-6);
}

// The radian twin: the same frame and points give the angles in radians;
// a spherical point on the local y axis has theta = phi = pi / 2.
TEST(MathGlobalToLocalPointsRad, AnglesInRadians) {
  const float origin[3] = {1, 1, 0};
  const float m[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  float points[6] = {1, 3, 0, 2, 1, 4};
  int type = 2;
  const int count = 2;
  MathGlobalToLocalPointsRad(points, origin, m, &type, &count);
  const float want[6] = {2, 0, 0, 1, -1.5707964f, 4};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(points[k], want[k], 1e-6) << k;
  float sphere[3] = {2, 1, 0};  // local (0, -1, 0)
  // This variant takes type and count by value. Theta is measured from local z and phi from local
  // x, so (0, -1, 0) has radius 1, theta pi/2 and phi -pi/2.
  MathGlobalToLocalPointsRadP(sphere, origin, m, 3, 1);
  EXPECT_NEAR(sphere[0], 1, 1e-6);
  EXPECT_NEAR(sphere[1], 1.5707964f, 1e-6);
  EXPECT_NEAR(sphere[2], -1.5707964f, 1e-6);
}

// The two conversions side by side: radians for the tensor numerics,
// degrees for the frame conversion of the general utilities.
TEST(MathRectToCurvilinear, RadiansWhereTheConversionGivesDegrees) {
  struct Case {
    int type;
    float in[3], radians[3], degrees[3];
  };
  // Points on the z axis have no defined angle in the xy plane; 0 is expected there. For type 3,
  // (1, 1, 0) gives radius sqrt 2, 90 degrees from z and 45 degrees from x.
  const Case cases[] = {{2, {0, 1, 0}, {1, 1.5707964f, 0}, {1, 90, 0}},
                        {2, {0, 0, 5}, {0, 0, 5}, {0, 0, 5}},
                        {3, {0, 0, 5}, {5, 0, 0}, {5, 0, 0}},
                        {3, {1, 1, 0}, {1.4142135f, 1.5707964f, 0.7853982f}, {1.4142135f, 90, 45}},
                        {1, {3, -4, 2}, {3, -4, 2}, {3, -4, 2}}};
  const int one = 1;
  for (const Case& c : cases) {
    // Both routines overwrite their input, so each gets its own copy.
    float r[3] = {c.in[0], c.in[1], c.in[2]}, d[3] = {c.in[0], c.in[1], c.in[2]};
    MathRectToCurvilinear(r, &c.type, &one);
    MathCoordConvert(d, &c.type, &one);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(r[k], c.radians[k], 1e-6) << c.type << " " << k;
      EXPECT_NEAR(d[k], c.degrees[k], 1e-4) << c.type << " " << k;
    }
  }
}

// Here d is the parametric dimension and order the number of nodes along an edge. Corners are
// numbered first, then edge nodes, then interior ones: with d 2 and order 3, corners are 1 to 4
// and (0.5, 1) is 7, the middle of the third edge. Rounded thirds such as 0.33 and 0.67 still
// match, while 0.25 is no node position and gives status 1.
TEST(MathParamNodeLookup, NodeNumbersByPosition) {
  struct Case {
    int d, order;
    float c[3];
    int status, node;
  } cases[] = {
      {2, 3, {0.5f, 1, 0}, 0, 7},  {2, 3, {0.25f, 1, 0}, 1, -1},      {1, 2, {1, 0, 0}, 0, 2},
      {1, 3, {0.5f, 0, 0}, 0, 3},  {1, 4, {0.33f, 0, 0}, 0, 3},       {1, 4, {0.6666667f, 0, 0}, 0, 4},
      {2, 2, {0, 1, 0}, 0, 4},     {2, 4, {0.67f, 0.33f, 0}, 0, 14},  {2, 4, {1, 0.67f, 0}, 0, 8},
      {3, 2, {1, 1, 1}, 0, 7},     {3, 3, {0.5f, 0.5f, 0.5f}, 0, 21}, {3, 3, {1, 0, 1}, 0, 6},
      {3, 3, {0, 0.5f, 0}, 0, 12}, {3, 4, {0, 0, 0}, 1, -1},          {4, 2, {0, 0, 0}, 1, -1},
  };
  for (const Case& c : cases) {
    int node = -1;
    EXPECT_EQ(MathParamNodeLookup(c.c, &node, &c.d, &c.order), c.status) << c.d << c.order << c.c[0];
    EXPECT_EQ(node, c.node) << c.d << " " << c.order << " " << c.c[0] << " " << c.c[1] << " " << c.c[2];
  }
}

// Edges 1 to 4 are v = 0, u = 1, v = 1 and u = 0. Direction is 1 along u and 2 along v.
// Orientation is 1 where a counterclockwise walk round the square follows the rising parameter, as
// on edges 1 and 2, and -1 on edges 3 and 4.
TEST(MathParamEdgeClassify, EdgesOfTheUnitSquare) {
  struct Case {
    int n;
    float p[6];  // (u, v) pairs, leading dimension 2
    int edge, direction;
    float orientation;
  } cases[] = {
      {2, {0, 0.2f, 0, 0.7f}, 4, 2, -1},
      {1, {0.5f, 0.5f}, 0, 1, 1},
      {1, {0, 0.3f}, 4, 2, -1},
      {1, {1, 0.3f}, 2, 2, 1},
      {1, {0.4f, 0}, 1, 1, 1},
      {1, {0.4f, 1}, 3, 1, -1},
      {2, {0.1f, 0, 0.8f, 0}, 1, 1, 1},
      {3, {0.1f, 1, 0.5f, 1, 0.9f, 1}, 3, 1, -1},
      {2, {1, 0.1f, 1, 0.9f}, 2, 2, 1},
      {2, {0.1f, 0.2f, 0.3f, 0.4f}, 2, 2, 1},
      {2, {0.5f, 0.5f, 0.5f, 0.5f}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    const int ld = 2;
    int edge = -1, direction = -1;
    float orientation = 0;
    EXPECT_EQ(MathParamEdgeClassify(&c.n, c.p, &ld, &edge, &direction, &orientation), 0);
    EXPECT_EQ(edge, c.edge) << c.p[0] << " " << c.p[1];
    EXPECT_EQ(direction, c.direction) << c.p[0];
    EXPECT_EQ(orientation, c.orientation) << c.p[0];
  }
  // Points of a larger leading dimension.
  const float wide[6] = {0.2f, 0, 99, 0.6f, 0, 98};
  const int n = 2, ld = 3;
  int edge, direction;
  float orientation;
  MathParamEdgeClassify(&n, wide, &ld, &edge, &direction, &orientation);
  EXPECT_EQ(edge, 1);
}

}  // namespace
