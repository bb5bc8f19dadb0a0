// Points located in elements and results interpolated along a path through
// a mesh: elements, weights and values worked by hand (trilinear and
// bilinear shape functions, a field linear in x and y).
#include "results/util/reslocate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/results/resload/dbsubcase.h"
#include "lp/eval/lphandle.h"
#include "lp/eval/lpresservice.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drtypes.h"
#include "results/util/femindex.h"
#include "results/util/rescreate.h"
#include "results/util/resextract.h"
#include "results/util/reslayer.h"
#include "results/util/respath.h"
#include "results/util/rdmtarget.h"
#include "sm/interface/smvalue.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/results/util/resscriptcell.h"

namespace {

class ResLocateTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    FEMIndexFree();
    DrCoordSystemsClear();
    DrPatternsClear();
    DrContainersReset();
    ASSERT_EQ(femtest::makeHex8Topology(45, "HEX8N"), 0);
    LpRegisterResultsService();
  }
  void TearDown() override {
    ResUtlClearResult();
    DrContainersReset();
    DrCoordSystemsClear();
    DrPatternsClear();
    FEMIndexFree();
    FemSession::TearDown();
  }
  // Hexahedra 10 and 20 side by side over [0, 2] x [0, 1] x [0, 1] in the
  // current group, nodes 1 + i + 3j + 6k at (i, j, k).
  static void hexes() {
    std::vector<int> ids, frames;
    std::vector<double> xyz;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
          ids.push_back(1 + i + 3 * j + 6 * k);
          frames.push_back(0);
          xyz.insert(xyz.end(), {double(i), double(j), double(k)});
        }
    int dup = 0, conflict = 0;
    ASSERT_EQ(DbCreateNodes(12, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup), 0);
    const int tops[] = {45, 45}, zero[] = {0, 0};
    int elems[] = {10, 20};
    const int conn[] = {1, 2, 5, 4, 7, 8, 11, 10, 2, 3, 6, 5, 8, 9, 12, 11};
    ASSERT_EQ(DbFCreateElems(2, 8, tops, zero, zero, conn, 0, elems, &conflict), 0);
  }
};

TEST_F(ResLocateTest, PointsInHexahedraWithTrilinearWeights) {
  hexes();
  const float points[] = {0.25f, 0.5f, 0.75f, 1.5f, 0.25f, 0.5f, 1.0f, 0.5f, 0.5f, 2.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.2f};
  float w[5 * 8], param[15];
  int elems[5], missing[5];
  ASSERT_EQ(GroupLocatePoints(1, 5, points, 8, w, elems, param, missing), 0);
  EXPECT_EQ(std::vector<int>(elems, elems + 5), (std::vector<int>{10, 20, 10, 0, 0}));
  EXPECT_EQ(std::vector<int>(missing, missing + 5), (std::vector<int>{0, 0, 0, 1, 1}));
  // Node slots of element 10 at (0,0,0) (1,0,0) (1,1,0) (0,1,0) and the same
  // at z = 1: weights (1-u or u)(1-v or v)(1-w or w) at (0.25, 0.5, 0.75).
  const float expected[] = {0.75f * 0.5f * 0.25f, 0.25f * 0.5f * 0.25f, 0.25f * 0.5f * 0.25f, 0.75f * 0.5f * 0.25f,
                            0.75f * 0.5f * 0.75f, 0.25f * 0.5f * 0.75f, 0.25f * 0.5f * 0.75f, 0.75f * 0.5f * 0.75f};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(w[i], expected[i], 1e-5) << i;
  // Element 20 (origin x = 1) at local (0.5, 0.25, 0.5).
  const float second[] = {0.5f * 0.75f * 0.5f, 0.5f * 0.75f * 0.5f, 0.5f * 0.25f * 0.5f, 0.5f * 0.25f * 0.5f,
                          0.5f * 0.75f * 0.5f, 0.5f * 0.75f * 0.5f, 0.5f * 0.25f * 0.5f, 0.5f * 0.25f * 0.5f};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(w[8 + i], second[i], 1e-5) << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(w[32 + i], 0.0f);
  int most = 0;
  ASSERT_EQ(ResGroupMaxNodes(1, &most), 0);
  EXPECT_EQ(most, 8);
  ASSERT_EQ(ResGroupMaxNodes(2, &most), 0);
  EXPECT_EQ(most, 0);
}

// Two quadrilaterals over [0, 4] x [0, 2] (nodes on a grid of spacing 2)
// carry f = 10 x + y at their nodes; a path along y = 1 reads it back.
class ResPathTest : public ResLocateTest {
 protected:
  void SetUp() override {
    ResLocateTest::SetUp();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    const int top = 4, zero = 0;
    int conflict = 0;
    const int first[] = {1, 2, 5, 4}, second[] = {2, 3, 6, 5};
    int e1 = 1, e2 = 2;
    ASSERT_EQ(DbFCreateElems(1, 4, &top, &zero, &zero, first, 0, &e1, &conflict), 0);
    ASSERT_EQ(DbFCreateElems(1, 4, &top, &zero, &zero, second, 0, &e2, &conflict), 0);
    int lc = 0, rc = 0, id2 = 0, layer = 0;
    ASSERT_EQ(DbCreateLoadCase("Path", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
    ASSERT_EQ(DbCreateExternalSubCase(lc, "Linear", &rc, &id2), 0);
    ASSERT_EQ(ResUtlCreateLayerPosition(0, 0, "Mid", &layer), 0);
    std::vector<int> nodes;
    std::vector<float> f;
    for (int k = 0; k < 9; ++k) {
      nodes.push_back(k + 1);
      f.push_back(10.0f * float((k % 3) * 2) + float((k / 3) * 2));
    }
    int ids[5] = {lc, rc, 0, 0, layer};
    ASSERT_EQ(ResUtlCCreateNodalResult(ids, "Field", "Linear", 9, nodes.data(), 0, 1, f.data()), 0);
    std::copy(ids, ids + 5, ids_);
  }
  int ids_[5] = {};
};

TEST_F(ResPathTest, ValuesAlongALineThroughTheMesh) {
  const float points[] = {0.5f, 1, 0, 1.5f, 1, 0, 2, 1, 0, 3, 1.5f, 0, 5, 1, 0};
  float v[10];
  int mn[6] = {}, mx[6] = {}, elems[5] = {};
  ASSERT_EQ(ResUtlCExtractPathResults(ids_, 5, points, "", -99, 2, 0, v, mn, mx, elems), 0);
  const float expected[] = {6, 16, 21, 31.5f, 0};
  for (int p = 0; p < 5; ++p) {
    EXPECT_NEAR(v[2 * p], expected[p], 1e-4) << p;
    EXPECT_EQ(v[2 * p + 1], 0.0f) << p;
  }
  EXPECT_EQ(std::vector<int>(elems, elems + 5), (std::vector<int>{1, 1, 1, 2, 0}));
  EXPECT_EQ(mx[0], 4);
  EXPECT_EQ(mn[0], 5);
  // The largest value first: position 1.
  const float reversed[] = {3, 1.5f, 0, 0.5f, 1, 0};
  ASSERT_EQ(ResUtlCExtractPathResults(ids_, 2, reversed, "", -99, 1, 0, v, mn, mx, elems), 0);
  EXPECT_EQ(mx[0], 1);
  EXPECT_EQ(mn[0], 2);
  EXPECT_EQ(ResUtlCExtractPathResults(ids_, 2, reversed, "", -99, 0, 0, v, mn, mx, elems), RESUTL_STS_ARRAY_TOO_SMALL);
}

// A path through a node and two immediate points with n = 4: nine points
// before location, the last two outside the hexahedra; distances are the
// running chord lengths (sqrt(1.5) / 4 per step on the first leg).
TEST_F(ResLocateTest, PathThroughPointsKeepsThoseInsideTheGroup) {
  hexes();
  const char* texts[] = {"PP:Subdivs    4:Node 1 [1 0.5 0.5] [3 0.5 0.5]"};
  const int codes[] = {RDM_TARGET_PATH_POINTS};
  rdm::RDMPathTarget path(6, 1, codes, texts, 0);
  ASSERT_EQ(path.Status(), 0);
  ASSERT_EQ(path.PointCount(), 7);
  EXPECT_EQ(path.Stride(), 8);
  const double leg = std::sqrt(1.5);
  const double expected[7][4] = {
      {0, 0, 0, 0},       {0.25, 0.125, 0.125, leg / 4}, {0.5, 0.25, 0.25, leg / 2}, {0.75, 0.375, 0.375, 3 * leg / 4},
      {1, 0.5, 0.5, leg}, {1.5, 0.5, 0.5, leg + 0.5},    {2, 0.5, 0.5, leg + 1}};
  for (int p = 0; p < 7; ++p) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(path.Points()[3 * p + k], expected[p][k], 1e-6) << p;
    EXPECT_NEAR(path.Distances()[p], expected[p][3], 1e-5) << p;
    EXPECT_EQ(path.ElemPositions()[p], FEMIndexElemPosition(p < 5 ? 10 : 20)) << p;
  }
  // At node 1 the weight of its slot is 1; the interpolation of the x
  // coordinates of element 20's nodes at (1.5, 0.5, 0.5) gives 1.5.
  EXPECT_NEAR(path.Weights()[0], 1.0f, 1e-6);
  const float xs[] = {1, 2, 2, 1, 1, 2, 2, 1};
  float out = 0;
  path.Interpolate(5, 1, xs, &out);
  EXPECT_NEAR(out, 1.5f, 1e-6);
  // Every point outside: no point at all.
  const char* outside[] = {"PP:Subdivs    2:[5 5 5] [6 6 6]"};
  rdm::RDMPathTarget none(6, 1, codes, outside, 0);
  EXPECT_EQ(none.Status(), RDM_STS_EMPTY_PATH);
  EXPECT_EQ(none.PointCount(), 0);
}

// The script form gives the values and the element per point in new
// arrays; the current result keeps its own entity list (every node) after
// the path's elements were set as a target list.
TEST_F(ResPathTest, ScriptFormFillsNewArraysAndKeepsTheCurrentResult) {
  LpRegisterAppListServices();
  const float points[] = {0.5f, 1, 0, 1.5f, 1, 0, 2, 1, 0, 3, 1.5f, 0, 5, 1, 0};
  resutiltest::ScriptCell values(SM_TYPE_REAL), elems(SM_TYPE_INTEGER);
  int mn[6] = {}, mx[6] = {};
  ASSERT_EQ(ResUtlExtractPathResults(ids_, 5, points, "", "AsIs  ", &values.cell, mn, mx, &elems.cell), 0);
  EXPECT_EQ(std::vector<int>(values.bounds + 1, values.bounds + 3), (std::vector<int>{1, 5}));
  const auto* v = static_cast<const float*>(values.cell.value.p);
  const float expected[] = {6, 16, 21, 31.5f, 0};
  for (int p = 0; p < 5; ++p) EXPECT_NEAR(v[p], expected[p], 1e-4) << p;
  const auto* e = static_cast<const int*>(elems.cell.value.p);
  EXPECT_EQ(std::vector<int>(e, e + 5), (std::vector<int>{1, 1, 1, 2, 0}));
  EXPECT_EQ(mx[0], 4);
  EXPECT_EQ(mn[0], 5);
  std::string text;
  ASSERT_EQ(ResUtlGetResultEntities(ids_, &text), 0);
  EXPECT_EQ(text, "Node 1:9");
  // No points, an unknown derivation, and one the scalar result refuses
  // (the data register's status).
  EXPECT_EQ(ResUtlExtractPathResults(ids_, 0, points, "", "AsIs", &values.cell, mn, mx, nullptr), RESUTL_STS_NO_NODES);
  EXPECT_NE(ResUtlExtractPathResults(ids_, 1, points, "nosuch", "AsIs", &values.cell, mn, mx, nullptr), 0);
  EXPECT_EQ(ResUtlExtractPathResults(ids_, 1, points, "vonm", "AsIs", &values.cell, mn, mx, nullptr),
            DR_STS_UNKNOWN_OPERATION);
}

}  // namespace
