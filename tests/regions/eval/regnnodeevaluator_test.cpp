// Node evaluator: node, element and geometric items, boundary nodes shared
// with a neighbouring surface, and unassociated nodes found by proximity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regions/eval/RegnNodeEvaluator.h"
#include "regions/util/RegnException.h"
#include "tests/regions/eval/regneval_fixture.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

using RegnNodeEvaluatorTest = regntest::MeshOnSquare;

TEST_F(RegnNodeEvaluatorTest, NodeAndElementItemsAndItemsWithoutNodes) {
  mesh(0.0);
  adjacencyCheck(0);
  // The expected nodes are in ascending order without repeats, so {5, 3, 5} gives {3, 5}. The
  // items of types 146 and 154 add no nodes and raise no error, which leaves node 9 alone in the
  // third case.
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
  // Node 4 lies on the left curve c_[3] without being associated with it. The check finds it by
  // position; without the check only the associated nodes 1 and 7 are returned.
  struct Case {
    int check;
    std::vector<int> expect;
  } cases[] = {{1, {1, 4, 7}}, {0, {1, 7}}};
  for (const Case& c : cases) {
    adjacencyCheck(c.check);
    // Declared inside the loop so that each case starts with no captured forms.
    apptest::FormCapture forms;
    EXPECT_EQ(evaluate({2}, {c_[3]}), c.expect) << c.check;
    EXPECT_TRUE(forms.shown().empty()) << c.check;
  }
}

TEST_F(RegnNodeEvaluatorTest, NodeWithinSearchButBeyondToleranceIsWarnedAbout) {
  mesh(0.02);  // 4 tolerances off the left curve, within 20
  adjacencyCheck(1);
  apptest::FormCapture forms;
  // With a tolerance of 0.02 / 4 = 0.005 and a search distance of 20 x 0.005 = 0.1, node 4 is near
  // enough to be noticed but too far to be accepted. It is left out and one form is shown.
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
  // The new element shares nodes 6 and 9 with the surface's own mesh, so these two stay in the
  // result while 10 is dropped. Node 4 is absent because the check is off.
  elements({5}, {6, 10, 11, 9}, neighbour);
  associate(10, 2, c_[1]);
  EXPECT_EQ(evaluate({3}, {surface_}), (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 9}));
}

TEST_F(RegnNodeEvaluatorTest, SurfaceTakesUnassociatedNodesOnItWithTheCheckOn) {
  mesh(0.0);
  struct Case {
    int check;
    std::vector<int> expect;
  } cases[] = {{1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0, {1, 2, 3, 5, 6, 7, 8, 9}}};
  for (const Case& c : cases) {
    adjacencyCheck(c.check);
    apptest::FormCapture forms;
    EXPECT_EQ(evaluate({3}, {surface_}), c.expect) << c.check;
    EXPECT_TRUE(forms.shown().empty()) << c.check;
  }
}

TEST_F(RegnNodeEvaluatorTest, SolidTakesItsFacesEdgesAndVertices) {
  mesh(0.0);
  RecordKey key{0, 0};
  const int solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2002, {}, &key);
  // The solid's link to its face and the face's link back are stored separately. The solid's
  // expected nodes are those the face alone gives, with node 4 again depending on the check.
  geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {surface_, 1, 0});
  geomtest::setList(2, surface_, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {solid});
  struct Case {
    int check;
    std::vector<int> expect;
  } cases[] = {{0, {1, 2, 3, 5, 6, 7, 8, 9}}, {1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}};
  for (const Case& c : cases) {
    adjacencyCheck(c.check);
    EXPECT_EQ(evaluate({4}, {solid}), c.expect) << c.check;
  }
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
    // Adding the answers tests in one step that all five are zero.
    EXPECT_EQ(eval.getMaxNodesPerEntity() + eval.hasTopologies() + eval.hasGeometryIds() + eval.hasSubIds() +
                  eval.hasExtraData(),
              0);
    // Element 1 brings nodes 1, 2, 4 and 5, and the node item brings 9.
    ASSERT_EQ(eval.getCount(), 5);
    // Room for 4 nodes where 5 are needed makes the call throw, and the size passed in keeps its
    // value.
    int small = 4;
    int out[5] = {};
    EXPECT_THROW(eval.getNodes(0, &small, out), RegnArrayTooSmallExcept);
    EXPECT_EQ(small, 4);
    // Assigned before eval goes out of scope, so the reads below show that the result outlives the
    // evaluator that computed it.
    copy = eval;
  }
  RegnEntityEvaluator& base = copy;
  // On entry n is the room in out, on return the number of nodes written. Outputs that are not
  // wanted are passed as null.
  int n = 5, out[5] = {};
  base.getEntities(1, &n, nullptr, out, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{1, 2, 4, 5, 9}));
  RegnIntList appended;
  copy.appendNodes(appended);
  EXPECT_EQ(appended.getCount(), 5);
}

}  // namespace
