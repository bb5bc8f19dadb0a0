// Element edges of the edges of a meshed square surface and of edges named
// directly.
#include "regions/eval/RegnEdgeEvaluator.h"

#include "db/fem/node/nodeelemcache.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "tests/regions/eval/RegnFaceEvaluatorFixture.h"
#include "tests/regions/eval/regneval_fixture.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

// (element, edge, surface, curve, first node, second node).
using EdgeRow = std::tuple<int, int, int, int, int, int>;

std::vector<EdgeRow> edgeEvaluate(RegnEdgeEvaluator& eval, int unevaluatedOnly = 0, int option = 0) {
  const int room = eval.getCount();
  std::vector<int> tops(room), elems(room), edges(room), counts(room), surfaces(room), curves(room);
  std::vector<int> nodes(2 * room), positions(2 * room);
  int n = room;
  eval.getEntities(unevaluatedOnly, &n, tops.data(), elems.data(), edges.data(), counts.data(), nodes.data(),
                   positions.data(), surfaces.data(), curves.data(), option);
  std::vector<EdgeRow> out;
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(counts[k], 2);
    EXPECT_EQ(tops[k], regnfacetest::kQuad);
    int slots[4] = {};
    EXPECT_EQ(mDbGetElemNodeIds(elems[k], 4, slots), 0);
    EXPECT_EQ(slots[positions[2 * k] - 1], nodes[2 * k]);
    EXPECT_EQ(slots[positions[2 * k + 1] - 1], nodes[2 * k + 1]);
    out.emplace_back(elems[k], edges[k], surfaces[k], curves[k], nodes[2 * k], nodes[2 * k + 1]);
  }
  return out;
}

// A 2 x 2 quadrilateral mesh (grid nodes 1..9, elements 1..4) on a square
// surface whose edges 1 to 4 are y = 0, x = max, y = max and x = 0; every
// node associated with the vertex, edge or surface it lies on.
class RegnEdgeEvaluatorTest : public regnfacetest::RegnMeshTest {
 protected:
  void SetUp() override {
    RegnMeshTest::SetUp();
    const float at[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int i = 0; i < 4; ++i) p_[i] = geomtest::makePoint(at[i][0], at[i][1], 0);
    const int senses[4] = {0, 0, 0, 0};
    face_ = geomtest::quadFace(p_, senses, 1001, curves_);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    std::vector<int> ids = {1, 2, 3, 4}, tops(4, regnfacetest::kQuad), types(4, 3), geo(4, face_);
    std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(4, 4, tops.data(), types.data(), geo.data(), nodes.data(), -1, ids.data(), &conflict), 0);
    const int vertexNodes[4] = {1, 3, 9, 7}, edgeNodes[4] = {2, 6, 8, 4};
    for (int i = 0; i < 4; ++i) {
      associate(vertexNodes[i], 1, p_[i]);
      associate(edgeNodes[i], 2, curves_[i]);
    }
    associate(5, 3, face_);
  }
  int p_[4] = {};
  int curves_[4] = {};
  int face_ = 0;
};

TEST_F(RegnEdgeEvaluatorTest, EachEdgeOfTheSurfaceGivesTheElementEdgesAlongIt) {
  const struct {
    int edge;
    // Element, edge, and the nodes at the lower and the higher position.
    std::vector<std::tuple<int, int, int, int>> found;
  } cases[] = {{1, {{1, 1, 1, 2}, {2, 1, 2, 3}}},
               {2, {{2, 2, 3, 6}, {4, 2, 6, 9}}},
               {3, {{3, 3, 8, 7}, {4, 3, 9, 8}}},
               {4, {{1, 4, 1, 4}, {3, 4, 4, 7}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge);
    const int lbc = lbcWith(("edge" + std::to_string(c.edge)).c_str(), {149}, {face_}, {c.edge});
    RegnEdgeEvaluator eval{RegnAppRegion(lbc, 1)};
    EXPECT_EQ(eval.getCount(), 16);
    EXPECT_EQ(eval.getMaxNodesPerEntity(), 2);
    std::vector<EdgeRow> expected;
    for (const auto& [elem, edge, first, second] : c.found)
      expected.emplace_back(elem, edge, face_, curves_[c.edge - 1], first, second);
    EXPECT_EQ(edgeEvaluate(eval), expected);
  }
}

// An edge named through the surface and directly is output once, as the
// direct entry; with both kinds the edges are ordered by surface, curve,
// topology, element and edge, with the option set by element and edge.
TEST_F(RegnEdgeEvaluatorTest, DirectEdgesMergedAndMadeUnique) {
  const int lbc = lbcWith("mixed", {154, 149, 154}, {4, face_, 1}, {2, 1, 1});
  RegnEdgeEvaluator eval{RegnAppRegion(lbc, 1)};
  EXPECT_EQ(eval.getCount(), 18);
  const std::vector<EdgeRow> bySurface = {{1, 1, 0, 0, 1, 2}, {4, 2, 0, 0, 6, 9}, {2, 1, face_, curves_[0], 2, 3}};
  EXPECT_EQ(edgeEvaluate(eval), bySurface);
  const std::vector<EdgeRow> byElement = {{1, 1, 0, 0, 1, 2}, {2, 1, face_, curves_[0], 2, 3}, {4, 2, 0, 0, 6, 9}};
  EXPECT_EQ(edgeEvaluate(eval, 0, 1), byElement);
  // Direct edges alone keep their order and are not merged.
  const int direct = lbcWith("direct", {154, 154}, {3, 2}, {4, 1});
  RegnEdgeEvaluator only{RegnAppRegion(direct, 1)};
  const std::vector<EdgeRow> generated = {{2, 1, 0, 0, 2, 3}, {3, 4, 0, 0, 4, 7}};
  EXPECT_EQ(edgeEvaluate(only), generated);
}

TEST_F(RegnEdgeEvaluatorTest, UnevaluatedOnlyLeavesOutStoredElements) {
  const int lbc = lbcWith("stored", {149, 154, 154}, {face_, 4, 3}, {1, 2, 4});
  storeFemRow(lbc, 154, 1, 1);
  storeFemRow(lbc, 157, 4, 3);
  storeFemRow(lbc, 153, 2, 1);  // a face row: element 2 stays
  RegnEdgeEvaluator eval{RegnAppRegion(lbc, 1)};
  EXPECT_EQ(edgeEvaluate(eval, 0, 1).size(), 4u);
  const std::vector<EdgeRow> left = {{2, 1, face_, curves_[0], 2, 3}, {3, 4, 0, 0, 4, 7}};
  EXPECT_EQ(edgeEvaluate(eval, 1, 1), left);
}

TEST_F(RegnEdgeEvaluatorTest, CapacityAndMissingElement) {
  const int lbc = lbcWith("small", {149}, {face_}, {1});
  RegnEdgeEvaluator eval{RegnAppRegion(lbc, 1)};
  RegnEdgeEvaluator copy(eval);
  std::vector<int> w(16), nodes(32);
  int n = 15;
  try {
    copy.getElementEdges(0, &n, w.data(), w.data(), w.data(), w.data(), nodes.data(), nodes.data(), w.data(), w.data(),
                         0);
    ADD_FAILURE() << "no throw";
  } catch (const RegnArrayTooSmallExcept& e) {
    EXPECT_EQ(e.getStatus(), 67001014);
  }
  EXPECT_EQ(n, 15);
  EXPECT_EQ(edgeEvaluate(copy).size(), 2u);
  const int gone = lbcWith("gone", {154}, {99}, {1});
  RegnEdgeEvaluator missing{RegnAppRegion(gone, 1)};
  apptest::FormCapture forms;
  testing::internal::CaptureStderr();
  try {
    edgeEvaluate(missing);
    ADD_FAILURE() << "no throw";
  } catch (const RegnDbException& e) {
    EXPECT_EQ(e.getStatus(), 67001029);
    ASSERT_EQ(e.getArguments().getIntegerCount(), 1);
    EXPECT_EQ(e.getArguments().getInteger(0), 13000041);
  }
  testing::internal::GetCapturedStderr();
}

// The same mesh on a surface bounded by stored straight curves, with node 2
// (on the side y = 0) left without association: within the model tolerance
// of the curve it counts as on it; further off, but within 20 times the
// tolerance, it is left out and the surface and its curve are reported as
// incongruent.
TEST_F(RegnEdgeEvaluatorTest, UnassociatedNodesOnTheCurve) {
  const struct {
    double offset;
    bool found;
  } cases[] = {{0.0, true}, {0.02, false}};
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const int line = regntest::storeLine({0, 0, 0, 4, 0, 0});
    geomtest::setList(1, line, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p_[0], p_[1]});
    RecordKey key{0, 0};
    const int surface = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 7 + run, 1001, {}, &key);
    geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY,
                       {line, 1, 0, curves_[1], 1, 0, curves_[2], 1, 0, curves_[3], 1, 0});
    const int elems[4] = {1, 2, 3, 4}, types[4] = {3, 3, 3, 3}, geo[4] = {surface, surface, surface, surface};
    ASSERT_EQ(DbFSetElemsGeometry(4, geo, types, elems), 0);
    const int loose = 2;
    ASSERT_EQ(DbFUnassocNodesFromGeo(1, &loose), 0);
    for (int node : {1, 3}) associate(node, 1, p_[node == 1 ? 0 : 1]);
    for (int node : {4, 6, 8}) associate(node, 2, curves_[node == 4 ? 3 : node == 6 ? 1 : 2]);
    associate(5, 3, surface);
    for (int node : {7, 9}) associate(node, 1, p_[node == 7 ? 3 : 2]);
    double xyz[3] = {2, c.offset, 0};
    ASSERT_EQ(DbFModifyNodeCoordsVec(1, &loose, xyz), 0);
    const int lbc = lbcWith(("near" + std::to_string(run++)).c_str(), {149}, {surface}, {1});
    apptest::FormCapture forms;
    RegnEdgeEvaluator eval{RegnAppRegion(lbc, 1)};
    const std::vector<EdgeRow> expected = {{1, 1, surface, line, 1, 2}, {2, 1, surface, line, 2, 3}};
    EXPECT_EQ(edgeEvaluate(eval), c.found ? expected : std::vector<EdgeRow>{});
    EXPECT_EQ(apptest::FormCapture::shown().size(), c.found ? 0u : 1u);
  }
}

}  // namespace
