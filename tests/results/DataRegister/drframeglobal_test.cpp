// Points and vectors of a frame into global coordinates, against values
// worked by hand.
#include "results/DataRegister/drframeglobal.h"

#include <gtest/gtest.h>

namespace drframeglobal {

// A frame at (10, 20, 30) whose first axis is global y, second global -x and
// third global z.
constexpr float kOrigin[3] = {10, 20, 30};
constexpr float kMatrix[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};

struct FrameCase {
  int type;
  float local[3];
  float rect[3];  // in the frame's own axes
};

TEST(DrFrameToGlobal, PointsAndVectorsOfEachFrameType) {
  const FrameCase cases[] = {
      {1, {1, 2, 3}, {1, 2, 3}},    {2, {2, 90, 5}, {0, 2, 5}},  {2, {4, 180, -1}, {-4, 0, -1}},
      {3, {3, 90, 0}, {3, 0, 0}},   {3, {2, 90, 90}, {0, 2, 0}}, {3, {5, 0, 45}, {0, 0, 5}},
      {3, {2, 180, 0}, {0, 0, -2}},
  };
  for (const FrameCase& c : cases) {
    // Rotation: local x -> global y, local y -> global -x.
    const float global[3] = {-c.rect[1], c.rect[0], c.rect[2]};
    float pts[6] = {c.local[0], c.local[1], c.local[2], c.local[0], c.local[1], c.local[2]};
    DrFrameToGlobalPoints(pts, kOrigin, kMatrix, c.type, 2);
    float vec[3] = {c.local[0], c.local[1], c.local[2]};
    DrFrameToGlobalVectors(vec, kMatrix, c.type, 1);
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << " local " << c.local[0] << " " << c.local[1] << " "
                                      << c.local[2] << " component " << k);
      EXPECT_NEAR(pts[k], kOrigin[k] + global[k], 1e-5f);
      EXPECT_NEAR(pts[3 + k], kOrigin[k] + global[k], 1e-5f);
      EXPECT_NEAR(vec[k], global[k], 1e-5f);
    }
  }
}

}  // namespace drframeglobal
