// LBC vectors out of a curvilinear frame: at an element's centroid, and the
// constant values of vector variables as frame coordinates.
#include <gtest/gtest.h>

#include "tests/trans/krv7zep/isolated_store.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc.h"
#include "trans/gtrac/model/node.h"

namespace {

using GTraC::CoordFrame;
using GTraC::Element;
using GTraC::Node;

class LbcTransform : public ::testing::Test {
 protected:
  ztest::IsolatedStore<Node> nodes_{nodeStore()};
  ztest::IsolatedStore<Element> elements_{elementStore()};
  ztest::IsolatedStore<CoordFrame> frames_{coordFrameStore()};
};

TEST_F(LbcTransform, VectorAtAnElementCentroid) {
  // A bar from (0, 1, 0) to (0, 3, 0): centroid at angle 90 of a
  // cylindrical frame about global z, where R = (0, 1, 0), T = (-1, 0, 0).
  nodeStore().insert(new Node(1, 0, 1, 0, 0, 0));
  nodeStore().insert(new Node(2, 0, 3, 0, 0, 0));
  const int ids[2] = {1, 2};
  auto* bar = new Element(5, 2, 2, ids);
  elementStore().insert(bar);
  CoordFrame cylindrical(3, 2, nullptr, nullptr);
  GTraC::Lbc lbc(1);
  lbc.setFrame(&cylindrical);
  float v[3] = {2, 3, 4};  // radial, tangential, axial
  lbc.transformAtElement(*bar, v);
  EXPECT_NEAR(v[0], -3, 1e-5);
  EXPECT_NEAR(v[1], 2, 1e-5);
  EXPECT_NEAR(v[2], 4, 1e-5);
  // A Cartesian frame leaves the vector as given.
  CoordFrame cartesian(4, 1, nullptr, nullptr);
  lbc.setFrame(&cartesian);
  float w[3] = {2, 3, 4};
  lbc.transformAtElement(*bar, w);
  EXPECT_EQ(w[0], 2);
  EXPECT_EQ(w[1], 3);
  EXPECT_EQ(w[2], 4);
}

TEST_F(LbcTransform, VectorConstantsBecomeGlobalCoordinates) {
  CoordFrame cylindrical(3, 2, nullptr, nullptr);
  GTraC::Lbc lbc(2);
  lbc.setApplicRegion(8, 1, 1, 0, 0);
  const float local[3] = {2, 0.25f, 5};  // radius 2, a quarter turn, z 5
  lbc.setVariable(LoadVariable(5, LoadVariable::REAL_VAL, local, 1, 0));
  const float scalar[3] = {7, 0, 0};
  lbc.setVariable(LoadVariable(6, LoadVariable::REAL_VAL, scalar, 0, 0));
  lbc.setFrame(&cylindrical);
  lbc.transformToGlobal();
  EXPECT_NEAR(lbc.variableAt(0).vector(0), 0, 1e-5);
  EXPECT_NEAR(lbc.variableAt(0).vector(1), 2, 1e-5);
  EXPECT_NEAR(lbc.variableAt(0).vector(2), 5, 1e-5);
  EXPECT_EQ(lbc.variableAt(1).real(), 7);
  EXPECT_EQ(lbc.frame(), coordFrameStore().frame(0));
}

}  // namespace
