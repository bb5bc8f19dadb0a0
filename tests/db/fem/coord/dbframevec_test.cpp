// Frame vectors turned into global components at points.
#include "db/fem/coord/dbframevec.h"

#include <gtest/gtest.h>

#include <cmath>

#include "db/fem/coord/dbcoord.h"
#include "tests/db/pref/dbmodeltest.h"

namespace {

class FrameVecDb : public dbmodeltest::ModelDbTest {
 protected:
  // Frame of the type at origin (1, 2, 0), its x axis along global y and its
  // y axis along global -x.
  static int frame(int type) {
    const float origin[3] = {1.0f, 2.0f, 0.0f};
    const float axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    int label = 0, next = 0;
    EXPECT_EQ(DbFCreateCoordinateFrame(&label, type, origin, axes, &next), 0);
    return label;
  }
};

struct FrameVecCase {
  int type;
  float point[3];
  float vec[3];
  float global[3];
};

TEST_F(FrameVecDb, RectangularCylindricalAndSphericalComponents) {
  const float r = std::sqrt(0.5f);
  const FrameVecCase cases[] = {
      // Rectangular: local x is global y wherever the point is.
      {1, {7, 7, 7}, {1, 0, 0}, {0, 1, 0}},
      {1, {7, 7, 7}, {0, 0, 2}, {0, 0, 2}},
      // Cylindrical at local (0, 1, 0) = global (0, 2, 0): radial is local y, global -x.
      {2, {0, 2, 0}, {1, 0, 0}, {-1, 0, 0}},
      {2, {0, 2, 0}, {0, 1, 0}, {0, -1, 0}},
      // Cylindrical at local (1, 1, 5): radial at 45 degrees.
      {2, {0, 3, 5}, {1, 0, 0}, {-r, r, 0}},
      // Spherical on the local z axis above the origin: radial is z, polar is local x.
      {3, {1, 2, 4}, {1, 0, 0}, {0, 0, 1}},
      {3, {1, 2, 4}, {0, 1, 0}, {0, 1, 0}},
      // Spherical at local (1, 0, 0) = global (1, 3, 0): radial local x, polar -z, azimuth local y.
      {3, {1, 3, 0}, {0, 1, 0}, {0, 0, -1}},
      {3, {1, 3, 0}, {0, 0, 1}, {-1, 0, 0}},
  };
  for (const FrameVecCase& c : cases) {
    const int id = frame(c.type);
    const int n = 1;
    float v[3] = {c.vec[0], c.vec[1], c.vec[2]};
    ASSERT_EQ(LBC_VEC_LOCAL_TO_GLOBAL(&id, &n, c.point, v), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.global[k], 1e-5) << "type " << c.type << " component " << k;
  }
}

TEST_F(FrameVecDb, MissingFrameFailsAndFrameZeroLeavesTheVectors) {
  const int missing = 77, zero = 0, n = 2;
  const float xyz[6] = {0, 0, 0, 1, 1, 1};
  float v[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(LBC_VEC_LOCAL_TO_GLOBAL(&missing, &n, xyz, v), -1);
  EXPECT_EQ(LBC_VEC_LOCAL_TO_GLOBAL(&zero, &n, xyz, v), 0);
  EXPECT_EQ(v[5], 6.0f);
}

}  // namespace
