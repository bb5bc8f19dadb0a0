// Element axes of bricks and wedges against hand-worked frames, and the
// tensor rotation against R = M A M^T worked by hand.
#include "geom/eval/numerics/solidaxes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using AxesMat = std::array<float, 9>;  // column by column
using AxesPt = std::array<float, 3>;

void axesExpectMat(const float* got, const AxesMat& want, const char* what) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], 2e-6f) << what << " entry " << i;
}

// Row-major hand form to column-major storage.
AxesMat axesRows(std::initializer_list<float> r) {
  const std::vector<float> v(r);
  AxesMat m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[3 * j + i] = v[3 * i + j];
  return m;
}

// Rotation about z by t, applied to a point.
AxesPt axesTurn(const AxesPt& p, double t) {
  const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
  return {c * p[0] - s * p[1], s * p[0] + c * p[1], p[2]};
}

std::array<AxesPt, 8> axesBrick(float sx, float sy, float sz, double t = 0.0) {
  std::array<AxesPt, 8> c = {AxesPt{0, 0, 0},  AxesPt{sx, 0, 0},  AxesPt{sx, sy, 0},  AxesPt{0, sy, 0},
                             AxesPt{0, 0, sz}, AxesPt{sx, 0, sz}, AxesPt{sx, sy, sz}, AxesPt{0, sy, sz}};
  for (AxesPt& p : c) p = axesTurn(p, t);
  return c;
}

int axesHexa(const std::array<AxesPt, 8>& c, float* r) {
  return SolidElemAxesHexa(c[0].data(), c[1].data(), c[2].data(), c[3].data(), c[4].data(), c[5].data(), c[6].data(),
                           c[7].data(), r);
}

TEST(SolidElemAxes, BrickAxesByEdgeLengths) {
  const AxesMat identity = axesRows({1, 0, 0, 0, 1, 0, 0, 0, 1});
  struct AxesCase {
    const char* name;
    float sx, sy, sz;
    AxesMat want;
  } cases[] = {
      {"cube: X kept, Y second", 1, 1, 1, identity},
      {"long z: Z kept, X second", 1, 1, 2, identity},
      {"long y: Y kept, X second, Z reversed", 1, 2, 1, axesRows({1, 0, 0, 0, 1, 0, 0, 0, -1})},
      {"y > z > x: Y kept, Z second", 1, 3, 2, identity},
      {"z > x > y: Z kept, X second", 2, 1, 3, identity},
      {"x > z > y: X kept, Z second, Y reversed", 3, 1, 2, axesRows({1, 0, 0, 0, -1, 0, 0, 0, 1})},
      {"z > y > x: Z kept, Y second, X reversed", 1, 2, 3, axesRows({-1, 0, 0, 0, 1, 0, 0, 0, 1})},
  };
  for (const AxesCase& c : cases) {
    // The axes are relative to the corner frame: a turned brick gives the
    // same R.
    for (double t : {0.0, 0.7}) {
      float r[9];
      ASSERT_EQ(axesHexa(axesBrick(c.sx, c.sy, c.sz, t), r), 0) << c.name;
      axesExpectMat(r, c.want, c.name);
    }
  }
}

TEST(SolidElemAxes, ShearedBrickAxesInTheCornerFrame) {
  // Top face shifted by 1 along x: X = (4,0,0), Y = (0,4,0), Z = (4,0,4).
  // Z is longest and kept; X second: Y = Z x X along +y, X = Y x Z =
  // (1,0,-1)/sqrt 2. The corner frame is the identity.
  std::array<AxesPt, 8> c = axesBrick(1, 1, 1);
  for (int i = 4; i < 8; ++i) c[i][0] += 1;
  float r[9];
  ASSERT_EQ(axesHexa(c, r), 0);
  const float h = static_cast<float>(1 / std::sqrt(2.0));
  axesExpectMat(r, axesRows({h, 0, h, 0, 1, 0, -h, 0, h}), "sheared");
}

TEST(SolidElemAxes, TwistedWedgeMidSectionFrame) {
  // The far triangle is the near one turned by 2t about the z axis through
  // its corner 1: every mid-section edge bisects the two, so the mid
  // section is turned by t.
  const AxesPt c[3] = {AxesPt{0, 0, 0}, AxesPt{2, 0, 0}, AxesPt{0.5f, 1.5f, 0}};
  for (double t : {0.0, 0.3, -0.6}) {
    AxesPt d[3];
    for (int i = 0; i < 3; ++i) {
      d[i] = axesTurn(c[i], 2 * t);
      d[i][2] = 3;
    }
    float r[9];
    ASSERT_EQ(SolidElemAxesPenta(c[0].data(), c[1].data(), c[2].data(), d[0].data(), d[1].data(), d[2].data(), r), 0);
    const float co = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
    axesExpectMat(r, axesRows({co, -s, 0, s, co, 0, 0, 0, 1}), "wedge");
  }
}

TEST(SolidElemAxes, DegenerateCornersLeaveTheResult) {
  float r[9], f[9];
  for (float& x : r) x = 7;
  const AxesPt a{0, 0, 0}, b{1, 1, 1}, c{2, 2, 2}, d{0, 1, 0};
  EXPECT_EQ(FRAME_FROM_THREE_POINTS(a.data(), b.data(), c.data(), f), 1);
  EXPECT_EQ(FRAME_FROM_THREE_POINTS(a.data(), a.data(), d.data(), f), 1);
  // Collinear first corners, a wedge whose mid-section collapses.
  EXPECT_EQ(SolidElemAxesPenta(a.data(), b.data(), c.data(), a.data(), b.data(), d.data(), r), 1);
  const AxesPt e{1, 0, 0}, g{-1, 0, 0}, h{0, -1, 0};
  EXPECT_EQ(SolidElemAxesPenta(a.data(), e.data(), d.data(), a.data(), g.data(), h.data(), r), 1);
  // A tangled brick whose mean edges along y and z both vanish: the
  // replaced axis cannot be formed.
  const std::array<AxesPt, 8> flat = {AxesPt{0, 0, 0}, AxesPt{1, 0, 0}, AxesPt{1, 1, 0}, AxesPt{0, 1, 0},
                                      AxesPt{0, 1, 0}, AxesPt{1, 1, 0}, AxesPt{1, 0, 0}, AxesPt{0, 0, 0}};
  EXPECT_EQ(axesHexa(flat, r), 1);
  for (float x : r) EXPECT_EQ(x, 7);
  // The versions that store their axes: nothing computed or written.
  EXPECT_EQ(SolidElemAxesNone(r, r, r), 0);
  for (float x : r) EXPECT_EQ(x, 7);
}

TEST(SolidElemAxes, TensorRotation) {
  const AxesMat a = axesRows({1, 2, 3, 4, 5, 6, 7, 8, 10});
  float r[9];
  SolidElemRotateTensor(a.data(), axesRows({1, 0, 0, 0, 1, 0, 0, 0, 1}).data(), r);
  axesExpectMat(r, a, "identity");
  // A quarter turn about z: R = [[a22, -a21, -a23], [-a12, a11, a13],
  // [-a32, a31, a33]].
  SolidElemRotateTensor(a.data(), axesRows({0, -1, 0, 1, 0, 0, 0, 0, 1}).data(), r);
  axesExpectMat(r, axesRows({5, -4, -6, -2, 1, 3, -8, 7, 10}), "quarter turn");
  // Stresses about z by t: the plane part follows Mohr's rule.
  const float sx = 3, sy = -1, txy = 2;
  const double t = 0.4;
  const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
  SolidElemRotateTensor(axesRows({sx, txy, 0, txy, sy, 0, 0, 0, 5}).data(),
                        axesRows({c, -s, 0, s, c, 0, 0, 0, 1}).data(), r);
  const float rx = sx * c * c + sy * s * s - 2 * txy * s * c, ry = sx * s * s + sy * c * c + 2 * txy * s * c;
  const float rxy = (sx - sy) * s * c + txy * (c * c - s * s);
  axesExpectMat(r, axesRows({rx, rxy, 0, rxy, ry, 0, 0, 0, 5}), "Mohr");
  SolidElemNoOp();
}

TEST(SolidElemAxes, VectorLength) {
  const float v[3] = {3, 4, 12};
  EXPECT_EQ(VEC3_LENGTH(v), 13.0f);
  const float tiny[3] = {3e-30f, 4e-30f, 0};
  EXPECT_FLOAT_EQ(VEC3_LENGTH(tiny), 5e-30f);
}

}  // namespace
