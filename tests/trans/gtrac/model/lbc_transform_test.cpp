// LBC vectors out of a curvilinear frame: at an element's centroid, and the
// constant values of vector variables as frame coordinates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/rw/rwerr.h"

#include "tests/trans/krv7zep/isolated_store.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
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

// A frame at (1, 2, 0) whose axes are the global ones turned a quarter
// turn about z: axis 1 = (0, 1, 0), axis 2 = (-1, 0, 0), axis 3 = (0, 0, 1).
constexpr float kTurnedOrigin[3] = {1, 2, 0};
constexpr float kTurnedAxes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};

struct TransCase {
  const char* what;
  int frameType;
  float node[3];
  float rows[9];        // the expected matrix, by rows
  const char* warning;  // a part of the printed warning, or null
};

TEST_F(LbcTransform, LocalDirectionsAtANodeOfEveryFrameType) {
  const TransCase cases[] = {
      // P - O = (3, 4, 7): the radial row is its part across the axis, (0.6, 0.8, 0).
      {"cylindrical", 2, {4, 6, 7}, {0.6f, 0.8f, 0, -0.8f, 0.6f, 0, 0, 0, 1}, nullptr},
      // At the origin the first axis is the radial direction.
      {"cylindrical at the origin", 2, {1, 2, 0}, {0, 1, 0, -1, 0, 0, 0, 0, 1}, nullptr},
      // On the third axis: the second axis stands for the tangent, r = e2 x e3.
      {"cylindrical on the axis", 2, {1, 2, 5}, {0, 1, 0, -1, 0, 0, 0, 0, 1}, "OZ axis of the cylindrical frame"},
      // e1 = (0.6, 0.8, 0); e3 = z x e1 = (-0.8, 0.6, 0); e2 = e3 x e1 = (0, 0, -1).
      {"spherical", 3, {4, 6, 0}, {0.6f, 0.8f, 0, 0, 0, -1, -0.8f, 0.6f, 0}, nullptr},
      // On the third axis: e1 = (0, 0, 1), e3 = -(axis 1) = (0, -1, 0), e2 = e3 x e1 = (-1, 0, 0).
      {"spherical on the axis", 3, {1, 2, 5}, {0, 0, 1, -1, 0, 0, 0, -1, 0}, "OZ axis of the spherical frame"},
      {"cartesian", 1, {4, 6, 7}, {0, 1, 0, -1, 0, 0, 0, 0, 1}, nullptr},
  };
  int nodeId = 40;
  for (const TransCase& c : cases) {
    SCOPED_TRACE(c.what);
    ++nodeId;
    nodeStore().insert(new Node(nodeId, c.node[0], c.node[1], c.node[2], 0, 0));
    CoordFrame frame(7, c.frameType, kTurnedOrigin, kTurnedAxes);
    GTraC::Lbc lbc(3);
    lbc.setFrame(&frame);
    float m[3][3];
    testing::internal::CaptureStdout();
    EXPECT_EQ(lbc.CalcTransMatrixAtNode(nodeId, m), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], c.rows[3 * i + j], 1e-6) << i << "," << j;
    if (c.warning) {
      EXPECT_NE(printed.find(c.warning), std::string::npos) << printed;
      EXPECT_NE(printed.find("Node " + std::to_string(nodeId)), std::string::npos) << printed;
    } else {
      EXPECT_EQ(printed, "");
    }
  }
  // The global frame gives the identity; another frame type is refused.
  GTraC::Lbc global(4);
  global.setApplicRegion(8, 1, 1, 0, 0);
  float m[3][3];
  ASSERT_EQ(global.CalcTransMatrixAtNode(41, m), 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], i == j ? 1.0f : 0.0f);
  CoordFrame other(8, 5, kTurnedOrigin, kTurnedAxes);
  GTraC::Lbc lbc(5);
  lbc.setFrame(&other);
  std::string why;
  try {
    lbc.CalcTransMatrixAtNode(41, m);
  } catch (const RWxmsg& e) {
    why = e.why();
  }
  EXPECT_EQ(why, "CalcTransMatrixAtNode: Unsupported coordinate type = 5");
}

TEST_F(LbcTransform, VectorAtANodeTakesTheTransposedDirections) {
  nodeStore().insert(new Node(61, 4, 6, 0, 0, 0));
  CoordFrame cylindrical(7, 2, kTurnedOrigin, kTurnedAxes);
  GTraC::Lbc lbc(6);
  lbc.setFrame(&cylindrical);
  // Radial 2, tangential 3, axial 4: 2 (0.6, 0.8, 0) + 3 (-0.8, 0.6, 0) + 4 (0, 0, 1).
  float v[3] = {2, 3, 4};
  lbc.transformAtNode(61, v);
  EXPECT_NEAR(v[0], -1.2f, 1e-5);
  EXPECT_NEAR(v[1], 3.4f, 1e-5);
  EXPECT_NEAR(v[2], 4.0f, 1e-5);
  // An unset radial component counts as 0.
  float unset;
  const std::uint32_t bits = 0x7FFFFFFFu;
  std::memcpy(&unset, &bits, sizeof unset);
  float w[3] = {unset, 3, 4};
  lbc.transformAtNode(61, w);
  EXPECT_NEAR(w[0], -2.4f, 1e-5);
  EXPECT_NEAR(w[1], 1.8f, 1e-5);
  EXPECT_NEAR(w[2], 4.0f, 1e-5);
  // In the global frame the vector stays as given.
  GTraC::Lbc global(7);
  global.setApplicRegion(8, 1, 1, 0, 0);
  float g[3] = {2, 3, 4};
  global.transformAtNode(61, g);
  EXPECT_EQ(g[0], 2);
  EXPECT_EQ(g[1], 3);
  EXPECT_EQ(g[2], 4);
}

}  // namespace
