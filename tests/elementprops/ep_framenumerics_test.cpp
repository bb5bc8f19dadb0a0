// Element and geometry frame numerics: orientation vectors and element derivative frames.
#include "elementprops/EpFrameNumerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "tests/fem/femtopotest.h"
#include "geom/math/mathvec.h"

namespace {

using femtopotest::FemTopoSession;

TEST(EpFrameNumerics, CleanUnitVector) {
  const float tol = 1e-3f;
  float v[3] = {0, 3, 4};
  EXPECT_EQ(MATH_VEC_CLEAN_UNIT(&tol, v), 0);
  EXPECT_FLOAT_EQ(v[1], 0.6f);
  EXPECT_FLOAT_EQ(v[2], 0.8f);
  float small[3] = {1e-5f, 0, 2};
  EXPECT_EQ(MATH_VEC_CLEAN_UNIT(&tol, small), 0);
  EXPECT_EQ(small[0], 0.0f);
  EXPECT_EQ(small[2], 1.0f);
  float zero[3] = {0, 0, 0};
  EXPECT_EQ(MATH_VEC_CLEAN_UNIT(&tol, zero), 1);
}

TEST(EpFrameNumerics, OrientVectorWithoutFrame) {
  const int n = 1, two = 2, zero = 0, other = 5;
  const float xyz[3] = {0, 0, 0}, tol = 1e-6f;
  float vec[3] = {0, 3, 4}, out[3] = {9, 9, 9};
  int defined = 0, perPoint = 0;
  EXPECT_EQ(EP_GET_ORIENT_VECTOR(&n, &two, &zero, xyz, &tol, vec, out, &defined, &perPoint), 0);
  EXPECT_EQ(defined, 1);
  EXPECT_EQ(perPoint, 0);
  EXPECT_FLOAT_EQ(vec[1], 0.6f);
  EXPECT_FLOAT_EQ(vec[2], 0.8f);
  EXPECT_EQ(out[0], 9.0f);
  float null[3] = {0, 0, 0};
  EXPECT_EQ(EP_GET_ORIENT_VECTOR(&n, &two, &zero, xyz, &tol, null, out, &defined, &perPoint), 1);
  defined = 0;
  float kept[3] = {1, 2, 3};
  EXPECT_EQ(EP_GET_ORIENT_VECTOR(&n, &other, &zero, xyz, &tol, kept, out, &defined, &perPoint), 0);
  EXPECT_EQ(defined, 0);
  EXPECT_EQ(kept[2], 3.0f);
}

class EpOrientFrame : public dbmodeltest::ModelDbTest {};

TEST_F(EpOrientFrame, FrameKindsGiveGlobalVectorsPerPoint) {
  // Frame 1 turned 90 degrees about z: local x along global y.
  const float origin[3] = {0, 0, 0}, axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  int label = 0, next = 0;
  ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
  const int n = 2, nine = 9, two = 2;
  const float xyz[6] = {1, 0, 0, 0, 1, 0}, tol = 1e-6f;
  float vec[3] = {0, 0, 5}, out[6] = {};
  int defined = 0, perPoint = 0;
  EXPECT_EQ(EP_GET_ORIENT_VECTOR(&n, &nine, &label, xyz, &tol, vec, out, &defined, &perPoint), 0);
  EXPECT_EQ(std::vector<float>(vec, vec + 3), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(perPoint, 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(out[3 * i], 0.0f, 1e-6);
    EXPECT_NEAR(out[3 * i + 1], 1.0f, 1e-6);
  }
  float v2[3] = {0, 2, 0};
  perPoint = 0;
  EXPECT_EQ(EP_GET_ORIENT_VECTOR(&n, &two, &label, xyz, &tol, v2, out, &defined, &perPoint), 0);
  EXPECT_EQ(perPoint, 1);
  EXPECT_NEAR(out[0], -2.0f, 1e-6);
  EXPECT_NEAR(out[4], 0.0f, 1e-6);
}

// Element frames over the standard topologies.
class EpElemVecs : public FemTopoSession {
 protected:
  static int vecs(int topology, const std::vector<float>& xyz, const std::vector<float>& uvw, int mode,
                  std::vector<float>* pos, std::vector<float>* frames) {
    std::vector<int> index(xyz.size() / 3);
    for (size_t k = 0; k < index.size(); ++k) index[k] = static_cast<int>(k) + 1;
    const int npts = static_cast<int>(uvw.size() / 3);
    pos->assign(3 * static_cast<size_t>(npts), -7.0f);
    frames->assign(9 * static_cast<size_t>(npts), -7.0f);
    return EP_GET_ELEM_VECS(&topology, nullptr, index.data(), xyz.data(), &npts, uvw.data(), nullptr, &mode,
                            pos->data(), frames->data());
  }
};

TEST_F(EpElemVecs, FlatQuadrilateralPositionsAndUnitFrames) {
  // Quad4 of 4 by 2, in the plane z = 1.
  const std::vector<float> xyz = {0, 0, 1, 4, 0, 1, 4, 2, 1, 0, 2, 1};
  std::vector<float> pos, frames;
  ASSERT_EQ(vecs(4, xyz, {0.5f, 0.5f, 0, 0.25f, 1, 0}, 1, &pos, &frames), 0);
  const std::vector<float> want = {2, 1, 1, 1, 2, 1};
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(pos[k], want[k], 1e-5);
  const float unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(frames[9 * i + k], unit[k], 1e-5);
  // Positions only: the frames stay as they were.
  ASSERT_EQ(vecs(4, xyz, {0.5f, 0.5f, 0}, 0, &pos, &frames), 0);
  EXPECT_NEAR(pos[0], 2.0f, 1e-5);
  EXPECT_EQ(frames[0], -7.0f);
}

TEST_F(EpElemVecs, CollapsedEdgeTakesTheOppositeDerivativeAlongV) {
  // A triangle stored as a quadrilateral: nodes 1 and 2 at one place.
  const std::vector<float> xyz = {0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 2, 0};
  std::vector<float> pos, frames;
  ASSERT_EQ(vecs(4, xyz, {0.3f, 0, 0}, 1, &pos, &frames), 0);
  // The derivative along v at (0, 0) runs from node 1 to node 4: (0, 2, 0);
  // column 1 is minus it, normalised.
  EXPECT_NEAR(frames[0], 0.0f, 1e-6);
  EXPECT_NEAR(frames[1], -1.0f, 1e-6);
  EXPECT_NEAR(frames[2], 0.0f, 1e-6);
  // Column 3 is column 1 x column 2, normalised: the derivative along v at
  // (0.3, 0) is (0.6, 2, 0), so the normal is along +z.
  EXPECT_NEAR(frames[8], 1.0f, 1e-5);
}

TEST_F(EpElemVecs, SolidFramesAndDegenerateSolid) {
  // Hex8: the unit cube stretched by 2 along x.
  std::vector<float> xyz = {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, 1, 2, 0, 1, 2, 1, 1, 0, 1, 1};
  std::vector<float> pos, frames;
  ASSERT_EQ(vecs(28, xyz, {0.5f, 0.5f, 0.5f}, 1, &pos, &frames), 0);
  EXPECT_NEAR(pos[0], 1.0f, 1e-5);
  EXPECT_NEAR(frames[0], 2.0f, 1e-5);  // raw derivative, not normalised
  EXPECT_NEAR(frames[4], 1.0f, 1e-5);
  EXPECT_NEAR(frames[8], 1.0f, 1e-5);
  // Flattened: the top face on the bottom one, no derivative across anywhere.
  for (int k = 12; k < 24; ++k) xyz[k] = k % 3 == 2 ? 0.0f : xyz[k - 12];
  EXPECT_EQ(vecs(28, xyz, {0.5f, 0.5f, 0.5f, 0, 0, 0}, 1, &pos, &frames), EP_STS_ELEM_PATCH);
  // An unknown topology.
  EXPECT_EQ(vecs(999, xyz, {0.5f, 0.5f, 0.5f}, 0, &pos, &frames), EP_STS_ELEM_PATCH);
}

}  // namespace
