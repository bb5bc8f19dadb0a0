/*
 * Checks how model elements are turned into numeric element types, node numbers in file order,
 * side codes and face node counts, and how one element is picked at a node. The tests are mostly
 * tables of shape and node count with the expected result, and zero is the expected type where no
 * rule matches. Elements come from the fixture's make, which also enters them in the element
 * store, so lookups by node can find them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../isolated_store.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/conventions/zepra_elements.h"

namespace {

class ZepraElementTypeTest : public ::testing::Test {
 protected:
  // Node ids run from 1 to n for each element, so elements made in one test share their low nodes.
  // The set is attached but stays the caller's, who must keep it alive while the element points to
  // it.
  GTraC::Element* make(int shape, int n, PropertySet* set = nullptr) {
    std::vector<int> ids;
    for (int i = 1; i <= n; ++i) ids.push_back(i);
    auto* e = new GTraC::Element(nextId_++, shape, n, ids.data());
    elementStore().insert(e);
    e->setPropertySet(set);
    return e;
  }
  ztest::IsolatedStore<GTraC::Node> nodes_{nodeStore()};
  ztest::IsolatedStore<GTraC::Element> elements_{elementStore()};
  int nextId_ = 1;
};

TEST_F(ZepraElementTypeTest, ShapeAndNodeCountWithoutSet) {
  struct Case {
    int shape, n, type;
  };
  // Different shapes can give one type: 3 and 4 with three nodes both give 25, and 5 and 8 with
  // four nodes both give 33.
  const Case cases[] = {{1, 1, 11}, {1, 3, 11},  {2, 2, 15},  {2, 3, 23},  {2, 5, 0},  {3, 3, 25}, {4, 3, 25},
                        {4, 4, 24}, {3, 6, 26},  {4, 8, 28},  {4, 5, 0},   {5, 4, 33}, {8, 4, 33}, {7, 6, 32},
                        {8, 8, 21}, {5, 10, 31}, {7, 15, 30}, {8, 20, 20}, {6, 5, 0},  {9, 2, 0},  {0, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(zepraElementType(make(c.shape, c.n), nullptr), c.type) << c.shape << "/" << c.n;
}

TEST_F(ZepraElementTypeTest, PropertySetRules) {
  // A laminate has composite type 1; an isotropic material has category 1 and composite type 0,
  // and its shells of 6 and 8 nodes keep types 26 and 28 with and without a property type.
  GTraC::Material laminate(1, 1, 1, 1, 1), plain(2, 2, 1, 1, 0), isotropic(3, 1, 1, 1, 0),
      laminateOfCategory3(4, 3, 1, 1, 1);
  struct Case {
    int shape, n, cond, formulation, geometric;
    GTraC::Material* material;
    int type;
  };
  // With shape 3, six nodes and cond 35, formulation 38 gives 34; formulation 1 gives 27 for a
  // laminate and 26 otherwise. The last row shows the laminate deciding even when cond is 0.
  const Case cases[] = {
      {3, 6, 35, 38, 0, nullptr, 34},   {3, 6, 35, 1, 0, &laminate, 27},
      {3, 6, 35, 1, 0, &plain, 26},     {4, 8, 35, 38, 0, nullptr, 35},
      {4, 8, 35, 1, 0, &laminate, 29},  {4, 4, 35, 34, 0, nullptr, 60},
      {3, 3, 35, 34, 0, nullptr, 59},   {2, 3, 37, 0, 0, nullptr, 22},
      {2, 2, 37, 0, 0, nullptr, 10},    {2, 2, 42, 0, 0, nullptr, 15},
      {1, 1, 54, 0, 25, nullptr, 18},   {1, 1, 54, 0, 1, nullptr, 19},
      {2, 2, 18, 0, 0, nullptr, 11},    {8, 20, 30, 0, 0, nullptr, 20},
      {5, 5, 30, 0, 0, nullptr, 0},     {3, 6, 35, 1, 0, &isotropic, 26},
      {4, 8, 35, 1, 0, &isotropic, 28}, {3, 6, 0, 0, 0, &isotropic, 26},
      {4, 8, 0, 0, 0, &isotropic, 28},  {4, 8, 35, 1, 0, &laminateOfCategory3, 29},
      {3, 6, 0, 0, 0, &laminate, 27},
  };
  for (const Case& c : cases) {
    PropertySet set(1, 27, 0, c.geometric, c.cond, c.formulation, 0, 0);
    if (c.material) set.setObjectWord(13, 5, c.material);
    GTraC::Element* e = make(c.shape, c.n, &set);
    EXPECT_EQ(zepraElementType(e, &set), c.type) << c.shape << "/" << c.n << " cond " << c.cond;
    // No set is passed here, so the type has to come from the set make attached.
    EXPECT_EQ(zepraElementType(e), c.type);
    // The set ends with this pass while the element stays in the store, so it is detached to leave
    // no dangling pointer.
    e->setPropertySet(nullptr);
  }
}

TEST_F(ZepraElementTypeTest, NodeNumbersInFileOrder) {
  for (int i = 1; i <= 20; ++i) nodeStore().insert(new GTraC::Node(i, 0, 0, 0, 0, 0));
  // Alternate ids differ from node ids, so the results show which were written: node 9 must appear
  // as 109.
  for (int i = 1; i <= 20; ++i) nodeStore().find(i)->setAltID(100 + i);
  PropertySet solid(1, 27, 0, 0, 30, 0, 0, 0), beam(2, 27, 0, 0, 37, 0, 0, 0);
  int numbers[20] = {};
  zepraNodeNumbers(make(8, 20), &solid, numbers);
  // Corners 1 to 4 alternate with mid-edge nodes 9 to 12, then come 13 to 16, then corners 5 to 8
  // alternate with 17 to 20.
  const int hex[] = {1, 9, 2, 10, 3, 11, 4, 12, 13, 14, 15, 16, 5, 17, 6, 18, 7, 19, 8, 20};
  for (int k = 0; k < 20; ++k) EXPECT_EQ(numbers[k], 100 + hex[k]) << k;
  int bar[20] = {};
  zepraNodeNumbers(make(2, 3), &beam, bar);
  EXPECT_EQ(std::vector<int>(bar, bar + 4), (std::vector<int>{101, 103, 102, 0}));
  // Without a set the array is left as the caller filled it.
  int untouched[20] = {7, 7};
  zepraNodeNumbers(make(3, 3), nullptr, untouched);
  EXPECT_EQ(untouched[0], 7);
}

TEST_F(ZepraElementTypeTest, SideCodesAndFaceNodeCounts) {
  struct Case {
    int shape, n, face, code, count;
  };
  // Faces 7 and 0 give code 0, yet the node count still follows from the shape.
  const Case cases[] = {{5, 4, 2, 100, 3},   {5, 10, 2, 10, 6}, {7, 6, 2, 1, 3}, {7, 15, 2, 1, 6}, {7, 6, 4, 1000, 4},
                        {8, 8, 1, 10000, 4}, {8, 20, 5, 1, 8},  {8, 8, 7, 0, 4}, {5, 4, 0, 0, 3}};
  for (const Case& c : cases) {
    GTraC::Element* e = make(c.shape, c.n);
    GTraC::Lbc lbc(1);
    lbc.setApplicRegion(8, 2, 1, c.shape >= 5 ? 3 : 2, 0);
    lbc.addEntity(1, new LoadEntity(153, e->id(), c.face, 0));
    LoadVariable v;
    EXPECT_EQ(surfaceSideCode(&lbc, v, e, 0), c.code) << c.shape << "/" << c.n << " face " << c.face;
    EXPECT_EQ(faceNodeCount(e, &lbc, 0), c.count) << c.shape << "/" << c.n;
  }
  GTraC::Element* shell = make(4, 4);
  LoadVariable top(1, 1, 0, 0, 0), bottom(2, 1, 0, 0, 0), other(5, 1, 0, 0, 0);
  // With no Lbc, the shell's code follows the variable's first number: 1 gives 3, 2 gives 1 and 5
  // gives 0.
  EXPECT_EQ(surfaceSideCode(nullptr, top, shell, 0), 3);
  EXPECT_EQ(surfaceSideCode(nullptr, bottom, shell, 0), 1);
  EXPECT_EQ(surfaceSideCode(nullptr, other, shell, 0), 0);
  EXPECT_EQ(faceNodeCount(make(2, 2), nullptr, 0), 0);
}

TEST_F(ZepraElementTypeTest, SimplestElementAtNode) {
  GTraC::Element* hex = make(8, 8);
  GTraC::Element* bar = make(2, 2);
  GTraC::Element* bar2 = make(2, 2);
  (void)hex;
  (void)bar2;
  // All three elements use node 1; the two-node bar wins over the earlier hex, and the first of
  // two equal bars is kept.
  EXPECT_EQ(simplestElementAtNode(1), bar);
  EXPECT_EQ(simplestElementAtNode(99), nullptr);
  // Node 50 exists but no element uses it, which gives null just as the unknown node 99 does.
  nodeStore().insert(new GTraC::Node(50, 0, 0, 0, 0, 0));
  EXPECT_EQ(simplestElementAtNode(50), nullptr);
}

}  // namespace
