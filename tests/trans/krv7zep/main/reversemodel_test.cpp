// The reverse model's release of its nodes and elements once the database holds them.
#include <gtest/gtest.h>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/main/reversemodel.h"

namespace {

int reversemodelTestDeleted = 0;

struct RevModelCountedNode : CZepNode {
  RevModelCountedNode(int id, float x) : CZepNode(id, x, 0.0f, 0.0f) {}
  ~RevModelCountedNode() override { ++reversemodelTestDeleted; }
};

struct RevModelCountedElem : CZepElem {
  RevModelCountedElem(int id, const int ids[4]) : CZepElem(id, 4, 4, ids) {}
  ~RevModelCountedElem() override { ++reversemodelTestDeleted; }
};

// Every node and element is deleted (the nodes after the elements that point at them), the
// stores are empty, and they take new objects afterwards.
TEST(ZepReverseModel, ReleaseDeletesNodesAndElementsAndEmptiesTheirStores) {
  std::unique_ptr<CZepReverseModel> model = zepNewReverseModel();
  NodeStore& nodes = nodeStore();
  ElementStore& elements = elementStore();
  model->releaseNodesAndElements();
  reversemodelTestDeleted = 0;
  for (int id = 1; id <= 6; ++id) nodes.insert(new RevModelCountedNode(id, 0.5f * id));
  const int first[4] = {1, 2, 5, 4}, second[4] = {2, 3, 6, 5};
  elements.insert(new RevModelCountedElem(10, first));
  elements.insert(new RevModelCountedElem(11, second));
  ASSERT_EQ(nodes.entries(), 6);
  ASSERT_EQ(nodes.find(2)->numElements(), 2);

  model->releaseNodesAndElements();
  EXPECT_EQ(reversemodelTestDeleted, 8);
  EXPECT_EQ(nodes.entries(), 0);
  EXPECT_EQ(elements.entries(), 0);
  EXPECT_EQ(nodes.find(2), nullptr);
  EXPECT_EQ(elements.find(10), nullptr);

  nodes.insert(new RevModelCountedNode(3, 1.0f));
  ASSERT_NE(nodes.find(3), nullptr);
  EXPECT_EQ(nodes.find(3)->x(), 1.0f);
  model->releaseNodesAndElements();
  EXPECT_EQ(reversemodelTestDeleted, 9);
  EXPECT_EQ(nodes.entries(), 0);
}

}  // namespace
