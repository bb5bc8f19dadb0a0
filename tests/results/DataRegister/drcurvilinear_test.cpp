// Curvilinear vector components into rectangular ones.
#include "results/DataRegister/drcurvilinear.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The vector is given in the local directions at `point`, and `rect` holds the same vector in
// rectangular components. Type 1 passes it through; types 2 and 3 read angles in degrees.
struct DrCurvCase {
  int type;
  float point[3];
  float vec[3];
  float rect[3];
};

TEST(DrCurvilinear, BasisAtThePoint) {
  // Cosine and sine of 45 degrees: a unit radial component there splits into r along X and r along
  // Y.
  const float r = std::sqrt(0.5f);
  const DrCurvCase cases[] = {
      {1, {1, 90, 0}, {1, 2, 3}, {1, 2, 3}},
      // Cylindrical: radial, tangential, axial at the angle.
      {2, {1, 90, 0}, {1, 0, 0}, {0, 1, 0}},
      {2, {1, 90, 0}, {0, 1, 0}, {-1, 0, 0}},
      {2, {4, 45, 9}, {1, 0, 2}, {r, r, 2}},
      // Spherical: radial, polar, azimuthal.
      {3, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}},
      {3, {1, 90, 0}, {0, 1, 0}, {0, 0, -1}},
      {3, {1, 90, 90}, {1, 0, 0}, {0, 1, 0}},
      {3, {1, 90, 90}, {0, 0, 1}, {-1, 0, 0}},
  };
  for (const DrCurvCase& c : cases) {
    const int n = 1;
    // The call converts in place, so each case is copied first.
    float v[3] = {c.vec[0], c.vec[1], c.vec[2]};
    MathCurvilinearVectorsToRect(c.point, &c.type, &n, v);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.rect[k], 1e-6) << "type " << c.type << " component " << k;
  }
}

TEST(DrCurvilinear, EachVectorUsesItsOwnPoint) {
  const float points[6] = {1, 0, 0, 1, 180, 0};
  float v[6] = {1, 0, 0, 1, 0, 0};
  // One type serves both vectors. The second sits at 180 degrees, where radial points along -X, so
  // its 1 becomes -1.
  const int type = 2, n = 2;
  MathCurvilinearVectorsToRect(points, &type, &n, v);
  EXPECT_NEAR(v[0], 1.0f, 1e-6);
  EXPECT_NEAR(v[3], -1.0f, 1e-6);
}

}  // namespace
