// Element evaluator and collections of named regions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regions/eval/RegnElemEvaluator.h"
#include "regions/eval/RegnEvalCollection.h"
#include "regions/util/RegnException.h"
#include "tests/regions/eval/regneval_fixture.h"

namespace {

// The square's mesh, plus element 5, an 8-node quadrilateral on no geometry.
class RegnElemEvaluatorTest : public regntest::MeshOnSquare {
 protected:
  // The base mesh must exist first, because element 5 is built on its nodes 1 to 9.
  void SetUp() override {
    MeshOnSquare::SetUp();
    mesh(0.0);
    // Creates the preference if it is missing; the base TearDown deletes it, so the setting does
    // not leak into other tests.
    adjacencyCheck(0);
    int ids[] = {5};
    const int tops[] = {8}, types[] = {0}, geo[] = {0};
    // Corners come first, then the midside nodes in edge order: 2 lies between 1 and 3, 6 between
    // 3 and 9, 8 between 9 and 7, 4 between 7 and 1. Centre node 5 is not used.
    const int nodes[] = {1, 3, 9, 7, 2, 6, 8, 4};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(1, 8, tops, types, geo, nodes, -1, ids, &conflict), 0);
  }
  static std::vector<int> ids(const int* values, int n) { return std::vector<int>(values, values + n); }
};

TEST_F(RegnElemEvaluatorTest, SurfaceAndElementItemsWithTheirCorners) {
  // Element 99 does not exist and is left out.
  const RegnElemEvaluator eval{RegnAppRegion(named(124, 2, {124, 3, 124, 124}, {5, surface_, 99, 2}).c_str())};
  // The surface brings elements 1 to 4, so the item for element 2 is a duplicate and counts once;
  // with element 5 that makes five, in ascending order whatever the item order.
  ASSERT_EQ(eval.getCount(), 5);
  EXPECT_EQ(ids(eval.getElementIds(), 5), (std::vector<int>{1, 2, 3, 4, 5}));
  // n goes in as the array capacity and comes back as the count. 40 entries would hold eight nodes
  // for each of five elements; corners alone fill 20.
  int n = 5, tops[5], elems[5], counts[5], nodes[40], positions[40], geometry[5];
  RegnElemEvaluator copy;
  copy = eval;
  RegnEntityEvaluator& base = copy;
  base.getEntities(0, &n, tops, elems, nullptr, counts, nodes, positions, geometry, nullptr, 0);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(ids(tops, 5), (std::vector<int>{kQuad, kQuad, kQuad, kQuad, 8}));
  EXPECT_EQ(ids(counts, 5), (std::vector<int>{4, 4, 4, 4, 4}));
  EXPECT_EQ(ids(geometry, 5), (std::vector<int>{surface_, surface_, surface_, surface_, 0}));
  // Packed corners: element 1 first, the quadratic element's corners last.
  EXPECT_EQ(ids(nodes, 4), (std::vector<int>{1, 2, 5, 4}));
  // Offset 16 skips the four quads at four corners each.
  EXPECT_EQ(ids(nodes + 16, 4), (std::vector<int>{1, 3, 9, 7}));
  EXPECT_EQ(ids(positions + 16, 4), (std::vector<int>{1, 2, 3, 4}));
  RegnIntList appended, cornerNodes;
  copy.appendElements(appended);
  EXPECT_EQ(appended.getCount(), 5);
  // One slot short of the five elements: the call must throw and leave the caller's count as it
  // was.
  int small = 4;
  EXPECT_THROW(copy.getElements(0, &small, tops, elems, counts, nodes, positions, geometry), RegnArrayTooSmallExcept);
  EXPECT_EQ(small, 4);
}

TEST_F(RegnElemEvaluatorTest, ElementGoneAfterEvaluationThrows) {
  const RegnElemEvaluator eval{RegnAppRegion(named(124, 2, {124, 124}, {5, 3}).c_str())};
  ASSERT_EQ(eval.getCount(), 2);
  // The evaluator took its ids at construction, so it still lists element 5; the loss shows only
  // when getElements looks the element up.
  ASSERT_EQ(DbFDeleteElem(5), 0);
  RegnElemEvaluator copy(eval);
  int n = 2, tops[2], elems[2], counts[2], nodes[16], positions[16], geometry[2];
  try {
    copy.getElements(0, &n, tops, elems, counts, nodes, positions, geometry);
    ADD_FAILURE() << "deleted element handed out";
  } catch (const RegnInvalidElemIdExcept& e) {
    EXPECT_EQ(e.getStatus(), 67001011);
    EXPECT_EQ(e.getArguments().getInteger(0), 5);
  }
}

TEST_F(RegnElemEvaluatorTest, CollectionsOfNamedRegions) {
  const std::string elems = named(124, 2, {124, 124}, {1, 5});
  const std::string nodes = named(123, 0, {123, 123}, {9, 2});
  // The left edge curve yields its end nodes 1 and 7. Node 4 lies on it too, but the mesh leaves
  // it unassociated and the adjacency check is off.
  const std::string onCurve = named(123, 0, {2}, {c_[3]});
  const std::string empty = named(124, 2, {}, {});
  // With target 123, flag 1 lets element regions contribute their nodes; with 0 they add nothing.
  struct Case {
    const char* what;
    std::vector<const char*> names;
    int target, flag;
    std::vector<int> expect;
  } cases[] = {
      {"elements, region twice", {elems.c_str(), elems.c_str()}, 124, 1, {1, 5}},
      {"nodes of elements", {elems.c_str()}, 123, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"element region without the flag", {elems.c_str()}, 123, 0, {}},
      {"element collection over node regions", {nodes.c_str(), onCurve.c_str()}, 124, 1, {}},
      {"node items and a curve", {nodes.c_str(), onCurve.c_str()}, 123, 0, {1, 2, 7, 9}},
      {"empty region, then more", {empty.c_str(), nodes.c_str()}, 123, 0, {2, 9}},
      {"face target", {elems.c_str()}, 153, 1, {}},
  };
  for (const Case& c : cases) {
    // Outlives the collection it is assigned from, so the ids must be its own.
    RegnEvalCollection copy;
    {
      const RegnEvalCollection collection(static_cast<int>(c.names.size()), c.names.data(), c.target, c.flag);
      copy = collection;
    }
    EXPECT_EQ(ids(copy.getIds(), copy.getCount()), c.expect) << c.what;
  }
  const char* names[] = {nodes.c_str(), "", nullptr, elems.c_str()};
  const RegnEvalCollection stored(4, names, 123, 1);
  // Two of the four entries are kept, in input order, so stored name 1 is input entry 3.
  ASSERT_EQ(stored.getNameCount(), 2);
  EXPECT_EQ(std::string(stored.getNames()[0]), nodes);
  EXPECT_EQ(std::string(stored.getNames()[1]), elems);
  EXPECT_EQ(ids(stored.getIds(), stored.getCount()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // A count of 1 limits this to the first name, the node region.
  const RegnNodeCollection nodeCollection(1, names, 0);
  EXPECT_EQ(ids(nodeCollection.getIds(), nodeCollection.getCount()), (std::vector<int>{2, 9}));
  const char* elementNames[] = {elems.c_str()};
  const RegnElemCollection elemCollection(1, elementNames);
  EXPECT_EQ(ids(elemCollection.getIds(), elemCollection.getCount()), (std::vector<int>{1, 5}));
}

}  // namespace
