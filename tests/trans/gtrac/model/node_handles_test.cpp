// Node handles without a table of pointers: nodes made by new, on the stack and of a class too
// large for a pooled block all resolve, across many chunks of blocks; a deleted node's handle
// answers null and its block names no other node while elements hold handles.
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/node.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

// The global stores are process-wide; every test uses its own id range (400000 up) and takes the
// nodes its elements made out of the node store when it ends, so that later tests of the process
// find none of them.

namespace {

// Takes the nodes with ids in [first, last] out of the node store and deletes them.
void dropNodes(int first, int last) {
  for (int id = first; id <= last; ++id) {
    if (GTraC::Node* n = nodeStore().find(id)) {
      nodeStore().remove(n);
      delete n;
    }
  }
}

// A node too large for a pooled block.
struct HandleBigNode : GTraC::Node {
  explicit HandleBigNode(int id) : GTraC::Node(id, 1.0f, 2.0f, 3.0f, 0, 0) {}
  char payload[400] = {};
};

TEST(NodeHandles, NodesMadeAnywhereResolveAcrossChunks) {
  constexpr int kFirst = 400000, kCount = 40000;  // more nodes than a chunk holds
  // Positions taken by the nodes of tests run before this one in the same process.
  const std::uint32_t positionsBefore = GTraC::modelindex::nodeHandlePositions();
  GTraC::Node onStack(kFirst + kCount, 0.0f, 0.0f, 0.0f, 0, 0);
  auto* big = new HandleBigNode(kFirst + kCount + 1);
  nodeStore().insert(&onStack);
  nodeStore().insert(big);
  // Bars joining consecutive nodes; the last two join the stack node and the large one.
  std::vector<std::unique_ptr<GTraC::Element>> bars;
  for (int i = 0; i < kCount + 1; ++i) {
    const int ids[2] = {kFirst + i, kFirst + i + 1};
    bars.push_back(std::make_unique<GTraC::Element>(kFirst + i, 2, 2, ids));
  }
  std::set<std::uint32_t> handles;
  for (int i = 0; i < kCount + 1; ++i) {
    for (int k = 0; k < 2; ++k) {
      const GTraC::Node* n = bars[i]->node(k);
      ASSERT_NE(n, nullptr) << i;
      ASSERT_EQ(n->id(), kFirst + i + k) << i;
      ASSERT_EQ(n, nodeStore().find(kFirst + i + k)) << i;
      handles.insert(bars[i]->nodeHandles()[k]);
    }
  }
  EXPECT_EQ(handles.size(), static_cast<std::size_t>(kCount + 2)) << "one handle per node";
  EXPECT_EQ(bars[kCount - 1]->node(1), &onStack);
  EXPECT_EQ(bars[kCount]->node(1), big);
  // Positions reach every handle, and are few more than the handles.
  EXPECT_LE(GTraC::modelindex::nodeHandlePositions(), positionsBefore + 4u * (kCount + 2) + 100000u);
  for (const std::uint32_t h : handles) {
    const std::uint32_t at = GTraC::modelindex::nodeHandlePosition(h);
    ASSERT_LT(at, GTraC::modelindex::nodeHandlePositions());
    ASSERT_EQ(GTraC::modelindex::nodeHandleAtPosition(at), h);
  }
  // Rows and degrees of freedom over nodes of every kind.
  EXPECT_EQ(nodeStore().find(kFirst)->numElements(), 1);
  EXPECT_EQ(nodeStore().find(kFirst + 20000)->numElements(), 2);
  EXPECT_EQ(onStack.numElements(), 2);
  EXPECT_EQ(big->numElements(), 1);
  EXPECT_EQ(big->element(0), bars[kCount].get());
  for (int id : {kFirst, kFirst + 16383, kFirst + 16384, kFirst + kCount}) nodeStore().find(id)->reduceDofs(-1, 0);
  big->reduceDofs(-1, 0);
  GTraC::Node::computeAllDofs();
  EXPECT_EQ(nodeStore().find(kFirst + 16384)->numDofs(), 6);
  EXPECT_EQ(onStack.numDofs(), 6);
  EXPECT_EQ(big->numDofs(), 6);

  // Deleted: their handles answer null; a node made now takes none of their blocks.
  GTraC::Node* gone = nodeStore().find(kFirst + 7);
  nodeStore().remove(gone);
  nodeStore().remove(big);
  delete gone;
  delete big;
  EXPECT_EQ(bars[6]->node(1), nullptr);
  EXPECT_EQ(bars[7]->node(0), nullptr);
  EXPECT_EQ(bars[kCount]->node(1), nullptr);
  EXPECT_EQ(bars[kCount]->node(0), nodeStore().find(kFirst + kCount));
  auto* after = new GTraC::Node(kFirst + kCount + 2);
  EXPECT_NE(static_cast<void*>(after), static_cast<void*>(gone));
  nodeStore().insert(after);
  const int ids[2] = {kFirst + kCount + 2, kFirst + 8};
  GTraC::Element late(kFirst + kCount + 2, 2, 2, ids);
  EXPECT_EQ(bars[7]->node(0), nullptr);
  EXPECT_EQ(late.node(0), after);
  EXPECT_EQ(nodeStore().find(kFirst + 8)->numElements(), 3);
  nodeStore().remove(&onStack);
  bars.clear();
  nodeStore().remove(after);
  delete after;
  EXPECT_EQ(late.node(0), nullptr);
  dropNodes(kFirst, kFirst + kCount - 1);
}

// A too large element, made outside the pooled blocks.
struct HandleBigElement : GTraC::Element {
  HandleBigElement(int id, const int* ids) : GTraC::Element(id, 2, 2, ids) {}
  char payload[400] = {};
};

// Elements made by new, on the stack and of a too large class are listed by their nodes in the
// order they took their nodes; a deleted one is listed no more.
TEST(NodeHandles, ElementsMadeAnywhereKeepTheirOrder) {
  const int ids[2] = {420000, 420001};
  auto* first = new GTraC::Element(420000, 2, 2, ids);
  GTraC::Element second(420001, 2, 2, ids);
  auto* third = new HandleBigElement(420002, ids);
  auto* fourth = new GTraC::Element(420003, 2, 2, ids);
  const GTraC::Node* n = nodeStore().find(420001);
  ASSERT_EQ(n->numElements(), 4);
  const GTraC::Element* expected[] = {first, &second, third, fourth};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(n->element(i), expected[i]) << i;
  delete third;
  delete first;
  ASSERT_EQ(n->numElements(), 2);
  EXPECT_EQ(n->element(0), &second);
  EXPECT_EQ(n->element(1), fourth);
  // A new element, perhaps in a deleted one's block, comes last.
  auto* fifth = new GTraC::Element(420004, 2, 2, ids);
  ASSERT_EQ(n->numElements(), 3);
  EXPECT_EQ(n->element(2), fifth);
  delete fifth;
  delete fourth;
  dropNodes(420000, 420001);
}

// A node that no element used gives its block to the next node at once.
TEST(NodeHandles, BlockOfANodeWithoutHandleIsUsedAgain) {
  auto* a = new GTraC::Node(410000);
  void* where = a;
  delete a;
  auto* b = new GTraC::Node(410001);
  EXPECT_EQ(static_cast<void*>(b), where);
  delete b;
}

}  // namespace
