// Orientation triads of elements for loads and plots: bars from the
// orientation definition of their property region (a vector, a frame's x
// axis, or a cylindrical or spherical frame's own directions), shells from
// their parametric derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "fields/orient/fldorient.h"
#include "tests/db/util/catalogtest.h"
#include "tests/fem/femtopotest.h"

namespace {

using Triad = std::vector<float>;
constexpr float kR = 0.70710678f;

void expectTriad(const float* got, const Triad& want) {
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(got[k], want[static_cast<size_t>(k)], 1e-5f) << "component " << k;
}

// Elements of the standard topologies, each in a region of its own; frames 2
// (cylindrical), 3 (spherical) and 4 (rectangular, x along global z), all at
// the origin.
class FldElemAxesTest : public femtopotest::FemTopoSession {
 protected:
  void SetUp() override {
    FemTopoSession::SetUp();
    catalogtest::insertGroupsAndCurrentViewport(1);
    catalogtest::insertOptionCatalogue();
    catalogtest::insertCoded<ElementType, std::int32_t>(17);
    catalogtest::insertCoded<GeometricOption, std::int16_t>(25);
    catalogtest::insertCoded<CondenseOption, std::int16_t>(20);
    catalogtest::insertCoded<LaminateOption, std::int16_t>(2);
    catalogtest::insertCoded<DofSet, std::int16_t>(34);
    const float origin[3] = {0, 0, 0};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float zx[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    int next = 0;
    for (int type : {2, 3}) {
      int label = type;
      ASSERT_EQ(DbFCreateCoordinateFrame(&label, type, origin, identity, &next), 0);
    }
    int label = 4;
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, zx, &next), 0);
  }

  // Element `id` of the topology over new nodes at xyz, in region `id`;
  // fills the element data of the routines.
  void element(int id, int topology, const std::vector<float>& xyz) {
    const int n = static_cast<int>(xyz.size() / 3);
    std::vector<int> ids(static_cast<size_t>(n)), frames(static_cast<size_t>(n), 0);
    std::vector<double> at(xyz.begin(), xyz.end());
    for (int k = 0; k < n; ++k) ids[static_cast<size_t>(k)] = 100 * id + k;
    int dup = 0;
    ASSERT_EQ(DbCreateNodes(n, frames.data(), frames.data(), at.data(), 0, ids.data(), &dup), 0);
    const int zero = 0;
    int elemId = id, conflict = 0;
    ASSERT_EQ(DbFCreateElems(1, n, &topology, &zero, &zero, ids.data(), 0, &elemId, &conflict), 0);
    ASSERT_EQ(DbCreatePhysPropRegion(id, ("r" + std::to_string(id)).c_str(), 17, 25, 20, 1, 2, 34), 0);
    ASSERT_EQ(DbAssociateElementToRegion(id, id), 0);
    top_ = topology;
    xyz_ = xyz;
    index_.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) index_[static_cast<size_t>(k)] = k + 1;
  }
  static void word(int region, int w, int type, int intValue, std::vector<float> reals, int cid = 0) {
    char text[32] = {};
    reals.resize(3, 0.0f);
    ASSERT_EQ(DbCreatePhysPropValue(region, w, 0, type, intValue, reals.data(), text, 0, cid, 0), 0);
  }
  int loads(int id, const std::vector<float>& uvw, std::vector<float>* triads) {
    const int n = static_cast<int>(uvw.size() / 3);
    triads->assign(9 * static_cast<size_t>(n), -7.0f);
    return FLD_ELEM_AXES_FOR_LOADS(&id, &top_, index_.data(), xyz_.data(), &n, uvw.data(), triads->data());
  }
  int top_ = 0;
  std::vector<float> xyz_;
  std::vector<int> index_;
};

TEST(FldShellTriad, PatternedAndPlainBranches) {
  struct Case {
    float x[3], y[3];
    int code, mode, sign;
    Triad want;
  };
  const Case cases[] = {
      // Code 0: x kept, y made square to it in the plane.
      {{1, 0, 0}, {kR, kR, 0}, 0, 2, -1, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      // Mode 2: the second vector becomes x.
      {{1, 0, 0}, {0, 1, 0}, 1, 2, 1, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
      // Sign -1: x reversed.
      {{1, 0, 0}, {0, 1, 0}, 1, 1, -1, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
      {{1, 0, 0}, {0, 1, 0}, 3, 2, -1, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    float triad[9];
    ASSERT_TRUE(FldShellTriad(c.x, c.y, c.code, c.mode, c.sign, triad));
    expectTriad(triad, c.want);
  }
  const float x[3] = {1, 0, 0}, along[3] = {2, 0, 0};
  float triad[9];
  EXPECT_FALSE(FldShellTriad(x, along, 0, 0, 1, triad));
}

TEST_F(FldElemAxesTest, BarTriadsFromTheRegionsDefinition) {
  struct Case {
    int w, type, intValue;
    std::vector<float> reals;
    std::vector<float> xyz;  // the bar's two nodes
    Triad want;
  };
  const Case cases[] = {
      // A vector: x along the bar, z = x cross v, y = z cross x.
      {6, 2, 0, {0, 1, 1}, {0, 0, 0, 2, 0, 0}, {1, 0, 0, 0, kR, kR, 0, -kR, kR}},
      // A rectangular frame under word 4174: its x axis (global z) is the vector.
      {4174, 9, 4, {}, {0, 0, 0, 2, 0, 0}, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
      // The same frame by word 6.
      {6, 9, 4, {}, {0, 0, 0, 0, 3, 0}, {0, 1, 0, 0, 0, 1, 1, 0, 0}},
      // A cylindrical frame under word 4127 at (0, 3, 0): radial (0, 1, 0),
      // tangential (-1, 0, 0), axial (0, 0, 1), whatever the bar's direction.
      {4127, 9, 2, {}, {0, 3, 0, 0, 3, 4}, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
      // A spherical frame at (3, 0, 0): radial (1, 0, 0), polar (0, 0, -1),
      // azimuthal (0, 1, 0).
      {4174, 9, 3, {}, {3, 0, 0, 3, 2, 0}, {1, 0, 0, 0, 0, -1, 0, 1, 0}},
  };
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(++id);
    element(id, 2, c.xyz);
    word(id, c.w, c.type, c.intValue, c.reals);
    std::vector<float> triads;
    ASSERT_EQ(loads(id, {0, 0, 0, 1, 0, 0}, &triads), 0);
    // The second point gets the same triad: straight bars, constant vectors,
    // and the frame's directions copied from the first point.
    expectTriad(&triads[0], c.want);
    expectTriad(&triads[9], c.want);
  }
}

TEST_F(FldElemAxesTest, CylindricalFrameDirectionsAreTakenAtTheFirstPoint) {
  // A bar from (3, 0, 0) to (0, 3, 0) in the cylindrical frame: the
  // directions at (3, 0, 0) serve both points.
  element(20, 2, {3, 0, 0, 0, 3, 0});
  word(20, 4127, 9, 2, {});
  std::vector<float> triads;
  ASSERT_EQ(loads(20, {0, 0, 0, 1, 0, 0}, &triads), 0);
  expectTriad(&triads[9], {1, 0, 0, 0, 1, 0, 0, 0, 1});
  // No points: nothing to write.
  EXPECT_EQ(loads(20, {}, &triads), 0);
}

TEST_F(FldElemAxesTest, BarFailures) {
  // No orientation word: passed on as no definition.
  element(30, 2, {0, 0, 0, 2, 0, 0});
  std::vector<float> triads;
  EXPECT_EQ(loads(30, {0.5f, 0, 0}, &triads), FLD_STS_NO_ORIENTATION);
  // A vector along the bar.
  element(31, 2, {0, 0, 0, 2, 0, 0});
  word(31, 6, 2, 0, {4, 0, 0});
  EXPECT_EQ(loads(31, {0.5f, 0, 0}, &triads), FLD_STS_ELEM_AXES);
  // A frame that does not exist.
  element(32, 2, {0, 0, 0, 2, 0, 0});
  word(32, 4127, 9, 77, {});
  EXPECT_EQ(loads(32, {0.5f, 0, 0}, &triads), FLD_STS_ELEM_AXES);
}

TEST_F(FldElemAxesTest, ShellTriadsFromTheParametricDerivatives) {
  // A parallelogram tilted about x: derivative (2, 0, 0) along u and
  // (1, 1, 1) along v; x = (1, 0, 0), z = x cross (1, 1, 1) normalised =
  // (0, -1, 1) / sqrt 2, y = z cross x = (0, 1, 1) / sqrt 2.
  element(40, 4, {0, 0, 0, 2, 0, 0, 3, 1, 1, 1, 1, 1});
  std::vector<float> triads;
  ASSERT_EQ(loads(40, {0.5f, 0.5f, 0, 0.25f, 0.75f, 0}, &triads), 0);
  for (int i = 0; i < 2; ++i) expectTriad(&triads[9 * static_cast<size_t>(i)], {1, 0, 0, 0, kR, kR, 0, -kR, kR});
  // A triangle in the plane z = 2 with a reference frame word, which shells
  // do not read. On the quadrilateral patch node 3 (natural (0, 0)) is corner
  // 1, node 1 corner 2, node 2 corner 4, and the empty corner 3 repeats
  // corner 2. At (0.25, 0.25): along u 0.75 (node 1 - node 3) + 0.25 (node 1 -
  // node 2) = (-1, -3, 0), along v 0.75 (node 2 - node 3) = (3, -3, 0);
  // x = (-1, -3, 0) / sqrt 10, z = (0, 0, 1), y = z cross x = (3, -1, 0) /
  // sqrt 10.
  element(41, 3, {0, 0, 2, 4, 0, 2, 0, 4, 2});
  word(41, 4127, 9, 2, {});
  ASSERT_EQ(loads(41, {0.25f, 0.25f, 0}, &triads), 0);
  const float a = 1.0f / std::sqrt(10.0f), b = 3.0f * a;
  expectTriad(triads.data(), {-a, -b, 0, b, -a, 0, 0, 0, 1});
}

TEST_F(FldElemAxesTest, SolidsGiveNoTriads) {
  element(50, 28, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1});
  std::vector<float> triads;
  EXPECT_EQ(loads(50, {0.5f, 0.5f, 0.5f}, &triads), 0);
  EXPECT_EQ(triads[0], -7.0f);
}

TEST_F(FldElemAxesTest, PlotsWriteTriadsInModeOneAndPositionsAlways) {
  element(60, 2, {0, 0, 0, 2, 0, 0});
  word(60, 6, 2, 0, {0, 1, 1});
  const std::vector<float> uvw = {0.25f, 0, 0};
  const int n = 1, id = 60;
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    float triads[9], pos[3] = {-7, -7, -7};
    std::fill(triads, triads + 9, -7.0f);
    ASSERT_EQ(FLD_ELEM_AXES_FOR_PLOTS(&mode, &id, &top_, index_.data(), xyz_.data(), &n, uvw.data(), triads, pos), 0);
    EXPECT_NEAR(pos[0], 0.5f, 1e-5f);
    EXPECT_NEAR(pos[1], 0.0f, 1e-5f);
    if (mode == 1)
      expectTriad(triads, {1, 0, 0, 0, kR, kR, 0, -kR, kR});
    else
      EXPECT_EQ(triads[0], -7.0f);
  }
  // Mode 1 fails as the loads do.
  element(61, 2, {0, 0, 0, 2, 0, 0});
  const int mode = 1, other = 61;
  float triads[9], pos[3];
  EXPECT_EQ(FLD_ELEM_AXES_FOR_PLOTS(&mode, &other, &top_, index_.data(), xyz_.data(), &n, uvw.data(), triads, pos),
            FLD_STS_NO_ORIENTATION);
}

}  // namespace
