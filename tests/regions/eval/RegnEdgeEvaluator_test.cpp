// Element edges of the edges of a meshed square surface and of edges named
// directly.
#include "regions/eval/RegnEdgeEvaluator.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "tests/regions/eval/RegnFaceEvaluatorFixture.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

// (element, edge, surface, curve, first node, second node).
using EdgeRow = std::tuple<int, int, int, int, int, int>;

std::vector<EdgeRow> evaluate(RegnEdgeEvaluator& eval, int unevaluatedOnly = 0, int option = 0) {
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
    EXPECT_EQ(evaluate(eval), expected);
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
  EXPECT_EQ(evaluate(eval), bySurface);
  const std::vector<EdgeRow> byElement = {{1, 1, 0, 0, 1, 2}, {2, 1, face_, curves_[0], 2, 3}, {4, 2, 0, 0, 6, 9}};
  EXPECT_EQ(evaluate(eval, 0, 1), byElement);
  // Direct edges alone keep their order and are not merged.
  const int direct = lbcWith("direct", {154, 154}, {3, 2}, {4, 1});
  RegnEdgeEvaluator only{RegnAppRegion(direct, 1)};
  const std::vector<EdgeRow> generated = {{2, 1, 0, 0, 2, 3}, {3, 4, 0, 0, 4, 7}};
  EXPECT_EQ(evaluate(only), generated);
}

TEST_F(RegnEdgeEvaluatorTest, UnevaluatedOnlyLeavesOutStoredElements) {
  const int lbc = lbcWith("stored", {149, 154, 154}, {face_, 4, 3}, {1, 2, 4});
  storeFemRow(lbc, 154, 1, 1);
  storeFemRow(lbc, 157, 4, 3);
  storeFemRow(lbc, 153, 2, 1);  // a face row: element 2 stays
  RegnEdgeEvaluator eval{RegnAppRegion(lbc, 1)};
  EXPECT_EQ(evaluate(eval, 0, 1).size(), 4u);
  const std::vector<EdgeRow> left = {{2, 1, face_, curves_[0], 2, 3}, {3, 4, 0, 0, 4, 7}};
  EXPECT_EQ(evaluate(eval, 1, 1), left);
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
  EXPECT_EQ(evaluate(copy).size(), 2u);
  const int gone = lbcWith("gone", {154}, {99}, {1});
  RegnEdgeEvaluator missing{RegnAppRegion(gone, 1)};
  apptest::FormCapture forms;
  testing::internal::CaptureStderr();
  try {
    evaluate(missing);
    ADD_FAILURE() << "no throw";
  } catch (const RegnDbException& e) {
    EXPECT_EQ(e.getStatus(), 67001029);
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
