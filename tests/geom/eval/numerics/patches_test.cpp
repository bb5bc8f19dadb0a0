// Patches from curves and corners against closed forms and the same
// Bezier surface in the modelling library, and the closest approach of
// segments.
#include "geom/eval/numerics/patches.h"

#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/numerics/cubicforms.h"
#include "geom/math/hermite.h"

namespace {

void patchAt(const float* patch, float u, float v, float out[3]) {
  const int three = 3;
  BICUBIC_HERMITE_EVAL(patch, &u, &v, &three, out);
}

std::vector<float> straight(std::initializer_list<float> a, std::initializer_list<float> b) {
  std::vector<float> s(12);
  const int three = 3;
  HERMITE_LINE_FROM_POINTS(a.begin(), b.begin(), s.data(), &three);
  return s;
}

TEST(Patches, BilinearAndRuled) {
  const float corners[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
  float patch[48], p[3];
  BILINEAR_PATCH_FROM_CORNERS(corners, patch);
  for (float u : {0.0f, 0.3f, 1.0f})
    for (float v : {0.0f, 0.7f, 1.0f}) {
      patchAt(patch, u, v, p);
      EXPECT_NEAR(p[0], u, 1e-6);
      EXPECT_NEAR(p[1], v, 1e-6);
      EXPECT_NEAR(p[2], 0.0f, 1e-6);
    }
  // B given backwards: with the orient flag it is reversed first, without
  // the patch is twisted (its middle collapses).
  const std::vector<float> a = straight({0, 0, 0}, {1, 0, 0});
  std::vector<float> b = straight({1, 1, 0}, {0, 1, 0});
  const int yes = 1, no = 0;
  std::vector<float> b1 = b;
  RULED_PATCH_FROM_TWO_CURVES(a.data(), b1.data(), &yes, patch);
  patchAt(patch, 0.25f, 0.5f, p);
  EXPECT_NEAR(p[0], 0.25f, 1e-6);
  EXPECT_NEAR(p[1], 0.5f, 1e-6);
  RULED_PATCH_FROM_TWO_CURVES(a.data(), b.data(), &no, patch);
  patchAt(patch, 0.25f, 0.5f, p);
  EXPECT_NEAR(p[0], 0.5f, 1e-6) << "twisted: the rulings cross at x = 0.5";
  int reversed = -1;
  const float tol = 1e-6f;
  std::vector<float> b2 = straight({0, 1, 0}, {1, 1, 0});
  CURVE_PAIR_ORIENT(a.data(), b2.data(), &tol, &reversed);
  EXPECT_EQ(reversed, 0);
}

TEST(Patches, ThroughThreeAndFourCurves) {
  // Three parallel straight curves at x = 0, 0.5, 1 running in y: a plane.
  std::vector<float> c1 = straight({0, 0, 0}, {0, 1, 0}), c2 = straight({0.5f, 0, 0}, {0.5f, 1, 0}),
                     c3 = straight({1, 0, 0}, {1, 1, 0});
  float patch[48], p[3];
  int st = -1;
  const int no = 0;
  const float half = 0.5f, zero = 0.0f;
  BICUBIC_PATCH_THROUGH_THREE_CURVES(c1.data(), c2.data(), c3.data(), &no, &half, patch, &st);
  ASSERT_EQ(st, 0);
  patchAt(patch, 0.3f, 0.6f, p);
  EXPECT_NEAR(p[0], 0.3f, 1e-5);
  EXPECT_NEAR(p[1], 0.6f, 1e-5);
  EXPECT_NEAR(p[2], 0.0f, 1e-5);
  BICUBIC_PATCH_THROUGH_THREE_CURVES(c1.data(), c2.data(), c3.data(), &no, &zero, patch, &st);
  EXPECT_NE(st, 0);
  // Four iso-curves u = 0, 1/3, 2/3, 1 of a bicubic Bezier surface give the surface back.
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) poles.SetValue(i + 1, j + 1, gp_Pnt(i, j, std::sin(0.7 * (i * j + i))));
  Handle(Geom_BezierSurface) lib = new Geom_BezierSurface(poles);
  std::vector<float> curves(48);
  for (int k = 0; k < 4; ++k) {
    // The iso-curve at u = k/3 in Hermite form from four samples in v.
    float samples[12];
    for (int j = 0; j < 4; ++j) {
      const gp_Pnt P = lib->Value(k / 3.0, j / 3.0);
      samples[j] = P.X(), samples[4 + j] = P.Y(), samples[8 + j] = P.Z();
    }
    const int three = 3;
    FOUR_POINTS_TO_HERMITE(samples, curves.data() + 12 * k, &three);
  }
  BICUBIC_PATCH_THROUGH_FOUR_CURVES(curves.data(), &no, patch);
  for (float u : {0.1f, 0.5f, 0.9f})
    for (float v : {0.2f, 0.8f}) {
      patchAt(patch, u, v, p);
      const gp_Pnt P = lib->Value(u, v);
      EXPECT_NEAR(p[0], P.X(), 1e-4);
      EXPECT_NEAR(p[1], P.Y(), 1e-4);
      EXPECT_NEAR(p[2], P.Z(), 1e-4);
    }
}

TEST(Patches, ClosestApproach) {
  const float q1[3] = {0, 0, 0}, q2[3] = {2, 0, 0}, q3[3] = {1, -1, 0}, q4[3] = {1, 3, 0};
  const float tol = 1e-6f;
  int par = -1;
  float s, t, d;
  SEGMENT_SEGMENT_CLOSEST(q1, q2, q3, q4, &tol, &par, &s, &t, &d);
  EXPECT_EQ(par, 0);
  EXPECT_NEAR(d, 0.0f, 1e-6);
  EXPECT_NEAR(s, 0.5f, 1e-6);
  EXPECT_NEAR(t, 0.25f, 1e-6);
  // Skew lines above each other.
  const float r3[3] = {1, -1, 2}, r4[3] = {1, 1, 2};
  SEGMENT_SEGMENT_CLOSEST(q1, q2, r3, r4, &tol, &par, &s, &t, &d);
  EXPECT_NEAR(d, 2.0f, 1e-6);
  // Parallel segments: end points and projections.
  const float p3[3] = {1, 1, 0}, p4[3] = {5, 1, 0};
  SEGMENT_SEGMENT_CLOSEST(q1, q2, p3, p4, &tol, &par, &s, &t, &d);
  EXPECT_EQ(par, 1);
  EXPECT_NEAR(d, 1.0f, 1e-6);
  // A degenerate line.
  int deg = -1;
  POINT_LINE_CLOSEST(q1, q1, q3, &tol, &s, &d, &deg);
  EXPECT_EQ(deg, 1);
  POINT_LINE_CLOSEST(q1, q2, q3, &tol, &s, &d, &deg);
  EXPECT_EQ(deg, 0);
  EXPECT_NEAR(s, 0.5f, 1e-6);
  EXPECT_NEAR(d, 1.0f, 1e-6);
}

}  // namespace
