// The reverse model's release of its nodes and elements once the database holds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/main/reversemodel.h"

namespace {

// Every node and element is deleted (the nodes after the elements that point at them), the
// stores are empty, and they take new objects afterwards. The store holds reader nodes and a plain
// node among them, as a BNDOF card makes; a deleted node's handle answers null and a deleted
// element's registry slot is empty.
TEST(ZepReverseModel, ReleaseDeletesNodesAndElementsAndEmptiesTheirStores) {
  std::unique_ptr<CZepReverseModel> model = zepNewReverseModel();
  NodeStore& nodes = nodeStore();
  ElementStore& elements = elementStore();
  model->releaseNodesAndElements();
  for (int id = 1; id <= 5; ++id) nodes.insert(new CZepNode(id, 0.5f * id, 0.0f, 0.0f));
  nodes.insert(new GTraC::Node(6, 3.0f, 0.0f, 0.0f, 0, 0));
  zepNodeOf(nodes.find(1))->setNumDofsRead(2.5f);
  const int first[4] = {1, 2, 5, 4}, second[4] = {2, 3, 6, 5};
  auto* a = new CZepElem(10, 4, 4, first);
  auto* b = new CZepElem(11, 4, 4, second);
  elements.insert(a);
  elements.insert(b);
  ASSERT_EQ(nodes.entries(), 6);
  ASSERT_EQ(nodes.find(2)->numElements(), 2);
  std::vector<std::uint32_t> handles;
  for (int id = 1; id <= 6; ++id) handles.push_back(nodes.find(id)->handle());
  const std::uint32_t slots[2] = {GTraC::modelindex::registeredSlot(a), GTraC::modelindex::registeredSlot(b)};
  for (std::uint32_t h : handles) ASSERT_NE(GTraC::modelindex::nodeAt(h), nullptr);
  for (std::uint32_t s : slots) ASSERT_NE(GTraC::modelindex::registeredElement(s), nullptr);

  model->releaseNodesAndElements();
  for (std::uint32_t h : handles) EXPECT_EQ(GTraC::modelindex::nodeAt(h), nullptr) << h;
  for (std::uint32_t s : slots) EXPECT_EQ(GTraC::modelindex::registeredElement(s), nullptr) << s;
  EXPECT_EQ(nodes.entries(), 0);
  EXPECT_EQ(elements.entries(), 0);
  EXPECT_EQ(nodes.find(2), nullptr);
  EXPECT_EQ(elements.find(10), nullptr);

  nodes.insert(new CZepNode(3, 1.0f, 0.0f, 0.0f));
  ASSERT_NE(nodes.find(3), nullptr);
  EXPECT_EQ(nodes.find(3)->x(), 1.0f);
  EXPECT_EQ(zepNodeOf(nodes.find(3))->numDofsRead(), 0.0f);
  model->releaseNodesAndElements();
  EXPECT_EQ(nodes.entries(), 0);
}

}  // namespace
