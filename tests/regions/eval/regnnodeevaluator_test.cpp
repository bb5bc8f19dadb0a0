// Node evaluator: node, element and geometric items, boundary nodes shared
// with a neighbouring surface, and unassociated nodes found by proximity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fa/region/namedregion.h"
#include "db/fem/elem/dbelem.h"
#include "pref/env/env_pref.h"
#include "regions/eval/RegnNodeEvaluator.h"
#include "regions/util/RegnException.h"
#include "tests/regions/eval/regnclosenodes_fixture.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

using geomtest::setList;

// A 2 x 2 quad mesh of nodes 1..9 on a square surface 0..4 in x and y whose
// four edges are straight curves; node 4 (on the left edge) may be moved off
// the curve. Vertices, edges and the surface carry the other nodes.
class RegnNodeEvaluatorTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    const int edges[] = {1, 2, 2, 3, 3, 4, 4, 1};
    ASSERT_EQ(DbFCreateElemTopology(kQuad, "QUAD4E", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 4, edges, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    const float corner[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int i = 0; i < 4; ++i) p_[i] = geomtest::makePoint(corner[i][0], corner[i][1], 0);
    const int ends[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
    std::vector<int32_t> items;
    for (int i = 0; i < 4; ++i) {
      const float* a = corner[ends[i][0]];
      const float* b = corner[ends[i][1]];
      c_[i] = regntest::storeLine({a[0], a[1], 0, b[0], b[1], 0});
      ASSERT_NE(c_[i], 0);
      setList(1, c_[i], DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p_[ends[i][0]], p_[ends[i][1]]});
      items.insert(items.end(), {c_[i], 1, 0});
    }
    RecordKey key{0, 0};
    surface_ = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, 1001, {}, &key);
    geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, items);
    for (int i = 0; i < 4; ++i) setList(1, c_[i], DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {surface_});
  }
  void TearDown() override {
    EnvPrefDelete("fem_geo_lbc_adj_geo_check");
    FemSession::TearDown();
  }

  // The mesh, node 4 at x = leftX.
  void mesh(double leftX) {
    std::vector<double> xyz;
    for (int k = 0; k < 9; ++k) xyz.insert(xyz.end(), {(k % 3) * 2.0, (k / 3) * 2.0, 0.0});
    xyz[9] = leftX;
    ASSERT_EQ(regntest::makeNodesAt(1, xyz), 0);
    elements({1, 2, 3, 4}, {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8}, surface_);
    const int vertexNode[4] = {1, 3, 9, 7};
    for (int i = 0; i < 4; ++i) associate(vertexNode[i], 1, p_[i]);
    associate(2, 2, c_[0]);
    associate(6, 2, c_[1]);
    associate(8, 2, c_[2]);
    associate(5, 3, surface_);
  }
  void elements(std::vector<int> ids, std::vector<int> nodes, int onSurface) {
    const int n = static_cast<int>(ids.size());
    std::vector<int> tops(n, kQuad), types(n, 3), geo(n, onSurface);
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(n, 4, tops.data(), types.data(), geo.data(), nodes.data(), -1, ids.data(), &conflict), 0);
  }
  void associate(int node, int type, int id) {
    const float at[3] = {0, 0, 0};
    ASSERT_EQ(mDbReplaceNodeGeometry(node, type, id, at), 0);
  }
  void adjacencyCheck(int on) {
    EnvPref* pref = EnvPrefFind("fem_geo_lbc_adj_geo_check");
    if (!pref) pref = EnvPrefCreate("fem_geo_lbc_adj_geo_check", ENV_PREF_LOGICAL, 0);
    ASSERT_NE(pref, nullptr);
    pref->value.i = on;
  }
  // The nodes of a named node region of the items.
  static std::vector<int> evaluate(const std::vector<int>& types, const std::vector<int>& ids) {
    static int serial = 0;
    const std::string name = "nodes_" + std::to_string(++serial);
    const std::vector<int> subIds(types.size(), 0);
    EXPECT_EQ(DbCreateNamedAppRegion(name.c_str(), 123, 0, static_cast<int>(types.size()), 0, types.data(), ids.data(),
                                     subIds.data()),
              0);
    const RegnNodeEvaluator eval{RegnAppRegion(name.c_str())};
    return std::vector<int>(eval.getNodeIds(), eval.getNodeIds() + eval.getNodeCount());
  }

  static constexpr int kQuad = 40;
  int p_[4] = {};
  int c_[4] = {};
  int surface_ = 0;
};

TEST_F(RegnNodeEvaluatorTest, NodeAndElementItemsAndItemsWithoutNodes) {
  mesh(0.0);
  adjacencyCheck(0);
  struct Case {
    const char* what;
    std::vector<int> types, ids, expect;
  } cases[] = {
      {"repeated node", {123, 123, 123}, {5, 3, 5}, {3, 5}},
      {"element", {124}, {3}, {4, 5, 7, 8}},
      {"solid face and element edge", {146, 154, 123}, {1, 2, 9}, {9}},
      {"point", {1}, {p_[2]}, {9}},
  };
  for (const Case& c : cases) EXPECT_EQ(evaluate(c.types, c.ids), c.expect) << c.what;
}

TEST_F(RegnNodeEvaluatorTest, CurveTakesUnassociatedBoundaryNodesOnIt) {
  mesh(0.0);
  struct Case {
    int check;
    std::vector<int> expect;
  } cases[] = {{1, {1, 4, 7}}, {0, {1, 7}}};
  for (const Case& c : cases) {
    adjacencyCheck(c.check);
    apptest::FormCapture forms;
    EXPECT_EQ(evaluate({2}, {c_[3]}), c.expect) << c.check;
    EXPECT_TRUE(forms.shown().empty()) << c.check;
  }
}

TEST_F(RegnNodeEvaluatorTest, NodeWithinSearchButBeyondToleranceIsWarnedAbout) {
  mesh(0.02);  // 4 tolerances off the left curve, within 20
  adjacencyCheck(1);
  apptest::FormCapture forms;
  EXPECT_EQ(evaluate({2}, {c_[3]}), (std::vector<int>{1, 7}));
  ASSERT_EQ(forms.shown().size(), 1u);
  EXPECT_EQ(forms.shown()[0].code, 67001008);
}

TEST_F(RegnNodeEvaluatorTest, SurfaceDropsBoundaryNodesOnlyOnANeighbour) {
  mesh(0.0);
  adjacencyCheck(0);
  // A neighbouring surface's element beside the right edge; node 10 is
  // associated with that edge but lies only on the neighbour's element.
  const int neighbour = geomtest::makeSurface();
  ASSERT_EQ(regntest::makeNodesAt(10, {6, 2, 0, 6, 4, 0}), 0);
  elements({5}, {6, 10, 11, 9}, neighbour);
  associate(10, 2, c_[1]);
  EXPECT_EQ(evaluate({3}, {surface_}), (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 9}));
}

TEST_F(RegnNodeEvaluatorTest, FrameworkAnswersAndCopiesShareTheResult) {
  mesh(0.0);
  adjacencyCheck(0);
  const std::vector<int> types = {124, 123}, ids = {1, 9}, subIds = {0, 0};
  ASSERT_EQ(DbCreateNamedAppRegion("framework", 123, 0, 2, 0, types.data(), ids.data(), subIds.data()), 0);
  RegnNodeEvaluator copy;
  EXPECT_EQ(copy.getCount(), 0);
  {
    RegnNodeEvaluator eval{RegnAppRegion("framework")};
    EXPECT_EQ(eval.getMaxNodesPerEntity() + eval.hasTopologies() + eval.hasGeometryIds() + eval.hasSubIds() +
                  eval.hasExtraData(),
              0);
    ASSERT_EQ(eval.getCount(), 5);
    int small = 4;
    int out[5] = {};
    EXPECT_THROW(eval.getNodes(0, &small, out), RegnArrayTooSmallExcept);
    EXPECT_EQ(small, 4);
    copy = eval;
  }
  RegnEntityEvaluator& base = copy;
  int n = 5, out[5] = {};
  base.getEntities(1, &n, nullptr, out, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{1, 2, 4, 5, 9}));
  RegnIntList appended;
  copy.appendNodes(appended);
  EXPECT_EQ(appended.getCount(), 5);
}

}  // namespace
