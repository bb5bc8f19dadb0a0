// Compact nodes and elements: their sizes, the model-wide node-to-element adjacency and the
// frame pairs of nodes.
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"

#include "platform/rw/rwerr.h"
#include "tests/trans/krv7zep/isolated_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

// The global stores are process-wide; every test uses its own id range (9000 up).

namespace {

// The nodes that a test's elements take from the process-wide store go with the test: the store is
// emptied for it and given back afterwards.
class NodeElementsTest : public ::testing::Test {
 protected:
  ztest::IsolatedStore<GTraC::Node> nodes_{nodeStore()};
};

// Millions of each are held at once: the pool gives them blocks in steps of 8 bytes.
static_assert(sizeof(GTraC::Node) <= 24, "a node stays within 24 bytes");
static_assert(sizeof(GTraC::Element) <= 24, "an element stays within 24 bytes");

std::vector<int> nelElementIds(const GTraC::Node* n) {
  std::vector<int> ids;
  for (int i = 0; i < n->numElements(); ++i) ids.push_back(n->element(i) ? n->element(i)->id() : -1);
  return ids;
}

GTraC::Node* nelNode(int id) { return nodeStore().find(id); }

TEST_F(NodeElementsTest, ElementsOfANodeFollowAddsDeletesAndCompletions) {
  const int a[4] = {9001, 9002, 9003, 9004}, b[4] = {9002, 9005, 9006, 9003}, c[3] = {9002, 9007, 9002};
  auto* e1 = new GTraC::Element(9001, 4, 4, a);
  auto* e2 = new GTraC::Element(9002, 4, 4, b);
  EXPECT_EQ(nelElementIds(nelNode(9002)), (std::vector<int>{9001, 9002}));
  EXPECT_EQ(nelElementIds(nelNode(9005)), (std::vector<int>{9002}));
  EXPECT_EQ(nelNode(9002)->hasElement(e2), 1);

  // Added after a query: the answer follows; a node used twice lists the element twice.
  auto* e3 = new GTraC::Element(9003, 2, 3, c);
  EXPECT_EQ(nelElementIds(nelNode(9002)), (std::vector<int>{9001, 9002, 9003, 9003}));
  EXPECT_EQ(e3->node(0), e3->node(2));

  // Deleted: no node lists it any more.
  delete e2;
  EXPECT_EQ(nelElementIds(nelNode(9002)), (std::vector<int>{9001, 9003, 9003}));
  EXPECT_EQ(nelNode(9005)->numElements(), 0);
  EXPECT_EQ(nelNode(9005)->hasElement(e1), 0);
  EXPECT_THROW(nelNode(9005)->element(0), RWBoundsErr);

  // Renumbered elements and nodes keep their links.
  e1->setId(9010);
  nelNode(9001)->setId(9011);
  nodeStore().sort();
  ASSERT_NE(nelNode(9011), nullptr);
  EXPECT_EQ(nelElementIds(nelNode(9011)), (std::vector<int>{9010}));
  EXPECT_EQ(e1->node(0), nelNode(9011));

  // A copy has the nodes, but the nodes do not list it.
  GTraC::Element copy(*e1);
  EXPECT_EQ(copy.numNodes(), 4);
  EXPECT_EQ(copy.node(1), e1->node(1));
  EXPECT_EQ(nelElementIds(nelNode(9011)), (std::vector<int>{9010}));

  delete e1;
  delete e3;
  EXPECT_EQ(nelNode(9002)->numElements(), 0);
  EXPECT_EQ(copy.node(1), nelNode(9002));
}

// A placeholder completed later, as the database reader does with elements that a group named
// first, is listed by its nodes from then on, after the elements that took their nodes before.
TEST_F(NodeElementsTest, CompletedPlaceholderJoinsItsNodes) {
  GTraC::Element* placeholder = elementStore().findOrCreate(9101);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->numNodes(), 0);
  const int ids[2] = {9101, 9102};
  auto* first = new GTraC::Element(9100, 2, 2, ids);
  *placeholder = GTraC::Element(9101, 2, 2, ids);
  // Assignment gives the nodes but, like a copy, no place in the nodes' lists.
  EXPECT_EQ(placeholder->node(1), nelNode(9102));
  EXPECT_EQ(nelElementIds(nelNode(9102)), (std::vector<int>{9100}));
  elementStore().remove(placeholder);
  delete placeholder;
  delete first;
  EXPECT_EQ(nelNode(9101)->numElements(), 0);
}

// Corner ids out of order; a face is named by its node ids in any corner order,
// a 3-node face or a side by repeating its last id.
TEST_F(NodeElementsTest, FaceNumbersOfEveryShape) {
  const int hex[8] = {9417, 9403, 9450, 9409, 9441, 9408, 9477, 9420};
  const int wedge[6] = {9517, 9503, 9550, 9509, 9541, 9508};
  const int tet[4] = {9617, 9603, 9650, 9609};
  const int quad[4] = {9717, 9703, 9750, 9709};
  const int tri[3] = {9817, 9803, 9850};
  GTraC::Element h(9401, 8, 8, hex), w(9402, 7, 6, wedge), t(9403, 5, 4, tet), q(9404, 4, 4, quad), r(9405, 3, 3, tri),
      pyramid(9406, 6, 5, hex), bar(9407, 2, 2, hex);
  struct Case {
    const GTraC::Element* e;
    const int* c;  // corner ids
    int corners[4];
    int face;
  };
  const Case cases[] = {
      {&h, hex, {0, 1, 5, 4}, 1},    {&h, hex, {2, 3, 7, 6}, 2},   {&h, hex, {3, 2, 1, 0}, 3},
      {&h, hex, {1, 2, 6, 5}, 4},    {&h, hex, {4, 5, 6, 7}, 5},   {&h, hex, {0, 3, 7, 4}, 6},
      {&h, hex, {0, 1, 2, 4}, -8},   {&w, wedge, {0, 1, 2, 2}, 1}, {&w, wedge, {3, 4, 5, 5}, 2},
      {&w, wedge, {0, 1, 4, 3}, 3},  {&w, wedge, {0, 2, 5, 3}, 4}, {&w, wedge, {1, 2, 5, 4}, 5},
      {&w, wedge, {0, 1, 5, 5}, -7}, {&t, tet, {0, 1, 2, 2}, 1},   {&t, tet, {3, 1, 0, 0}, 2},
      {&t, tet, {1, 2, 3, 3}, 3},    {&t, tet, {0, 2, 3, 3}, 4},   {&t, tet, {0, 1, 2, 3}, -5},
      {&q, quad, {0, 1, 1, 1}, 1},   {&q, quad, {3, 0, 0, 0}, 1},  {&q, quad, {0, 3, 3, 3}, 2},
      {&q, quad, {1, 0, 0, 0}, 2},   {&q, quad, {0, 2, 2, 2}, -4}, {&r, tri, {0, 1, 1, 1}, 1},
      {&r, tri, {2, 0, 0, 0}, 1},    {&r, tri, {0, 2, 2, 2}, 2},   {&r, tri, {1, 0, 0, 0}, 2},
      {&r, tri, {1, 1, 1, 1}, -3},
  };
  for (const Case& c : cases) {
    int ids[4];
    for (int k = 0; k < 4; ++k) ids[k] = c.c[c.corners[k]];
    EXPECT_EQ(c.e->faceNumber(ids), c.face) << c.e->id() << " " << ids[0] << " " << ids[1] << " " << ids[2];
  }
  const int any[4] = {hex[0], hex[1], hex[2], hex[3]};
  EXPECT_EQ(pyramid.faceNumber(any), -1);
  EXPECT_EQ(bar.faceNumber(any), 0);
}

TEST_F(NodeElementsTest, DeletedNodeIsAnsweredAsNull) {
  const int ids[4] = {9201, 9202, 9203, 9204};
  auto* e = new GTraC::Element(9201, 4, 4, ids);
  GTraC::Node* gone = nelNode(9203);
  nodeStore().remove(gone);
  delete gone;
  EXPECT_EQ(e->node(2), nullptr);
  EXPECT_EQ(e->node(3), nelNode(9204));
  EXPECT_EQ(e->faceNumber(ids), -2);
  delete e;
}

// Elements of more nodes than an element holds in place.
TEST_F(NodeElementsTest, LargeElementsAndTheirCopies) {
  std::vector<int> ids;
  for (int i = 0; i < 20; ++i) ids.push_back(9301 + i);
  GTraC::Element hex20(9301, 8, 20, ids.data());
  ASSERT_EQ(hex20.numNodes(), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(hex20.node(i), nelNode(9301 + i)) << i;
  EXPECT_EQ(hex20.node(20), nullptr);
  EXPECT_EQ(nelNode(9320)->numDofs(), 3);
  GTraC::Element copy(hex20);
  EXPECT_EQ(copy.node(19), nelNode(9320));
  const int tri[3] = {9301, 9302, 9303};
  copy = GTraC::Element(9302, 3, 3, tri);
  EXPECT_EQ(copy.numNodes(), 3);
  EXPECT_EQ(copy.node(2), nelNode(9303));
  EXPECT_EQ(hex20.node(19), nelNode(9320));
}

// The nodes' elements are found in one pass over the registry however many nodes ask.
TEST_F(NodeElementsTest, ManyNodesShareTheAdjacency) {
  constexpr int kSide = 100;
  auto nodeId = [](int i, int j) { return 100000 + i * (kSide + 1) + j; };
  std::vector<std::unique_ptr<GTraC::Element>> quads;
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      const int ids[4] = {nodeId(i, j), nodeId(i + 1, j), nodeId(i + 1, j + 1), nodeId(i, j + 1)};
      quads.push_back(std::make_unique<GTraC::Element>(200000 + i * kSide + j, 4, 4, ids));
    }
  for (int i = 0; i <= kSide; ++i)
    for (int j = 0; j <= kSide; ++j) {
      const int inner = (i > 0 && i < kSide ? 2 : 1) * (j > 0 && j < kSide ? 2 : 1);
      ASSERT_EQ(nelNode(nodeId(i, j))->numElements(), inner) << i << " " << j;
    }
  const GTraC::Node* centre = nelNode(nodeId(50, 50));
  EXPECT_EQ(nelElementIds(centre), (std::vector<int>{200000 + 49 * kSide + 49, 200000 + 49 * kSide + 50,
                                                     200000 + 50 * kSide + 49, 200000 + 50 * kSide + 50}));
}

// Elements made one after the other take runs of blocks and registry slots; deleting some and
// making others in the blocks they gave back break those runs. Each node lists its elements in
// the order they took their nodes, worked out here from the steps.
TEST_F(NodeElementsTest, ElementsOfNodesFollowRegistrationsOutOfBlockOrder) {
  constexpr int kNodes = 1000, kFirstNode = 300000, kFirstElement = 300000;
  // More elements than a chunk of registry slots holds.
  constexpr int kElements = 17000;
  std::map<int, std::vector<int>> expected;  // node id -> element ids, in registration order
  std::map<int, std::unique_ptr<GTraC::Element>> made;
  auto make = [&](int id) {
    const int ids[2] = {kFirstNode + id % kNodes, kFirstNode + (id * 7 + 1) % kNodes};
    made[id] = std::make_unique<GTraC::Element>(id, 2, 2, ids);
    for (int node : ids) expected[node].push_back(id);
  };
  auto drop = [&](int id) {
    made.erase(id);
    for (int node : {kFirstNode + id % kNodes, kFirstNode + (id * 7 + 1) % kNodes}) {
      std::vector<int>& list = expected[node];
      list.erase(std::remove(list.begin(), list.end(), id), list.end());
    }
  };
  for (int i = 0; i < kElements; ++i) make(kFirstElement + i);
  // Every third of a stretch across a page and chunk boundary goes; new elements take its blocks.
  for (int i = 15000; i < 18000; i += 3) drop(kFirstElement + i);
  for (int i = 0; i < 1000; ++i) make(kFirstElement + kElements + i);
  // Elements deleted in the first run.
  for (int i = 100; i < 140; ++i) drop(kFirstElement + i);

  for (int k = 0; k < kNodes; ++k) {
    const GTraC::Node* n = nelNode(kFirstNode + k);
    ASSERT_NE(n, nullptr) << k;
    ASSERT_EQ(nelElementIds(n), expected[kFirstNode + k]) << k;
  }
  made.clear();
  for (int k = 0; k < kNodes; ++k) EXPECT_EQ(nelNode(kFirstNode + k)->numElements(), 0) << k;
}

// The degrees of freedom of all nodes in one pass equal those of each node from its own elements:
// solids and property type 37 ask for 3, anything else for 6; an element without a property set
// takes the type of the element before it at the node; deleted elements do not count.
TEST_F(NodeElementsTest, AllDofsInOnePassEqualEachNodesOwn) {
  PropertySet shellSet(9500, 2, 0, 0, 0, 0, 0, 0), type37Set(9501, 2, 0, 0, 37, 0, 0, 0);
  struct Shape {
    int id, shape;
    std::vector<int> nodes;
    PropertySet* set;
  };
  const std::vector<Shape> shapes = {
      {9501, 8, {9501, 9502, 9503, 9504, 9505, 9506, 9507, 9508}, nullptr},  // hexahedron
      {9502, 4, {9505, 9506, 9509, 9510}, &shellSet},                        // shares 9505, 9506
      {9503, 4, {9511, 9512, 9513, 9514}, &type37Set},
      {9504, 3, {9513, 9514, 9515}, nullptr},  // after a type-37 element at 9513, 9514 only
      {9505, 4, {9516, 9517, 9518, 9519}, &type37Set},
      {9506, 2, {9516, 9520}, &shellSet},
      {9507, 2, {9517, 9517}, nullptr},                // uses its node twice
      {9508, 5, {9521, 9522, 9523, 9524}, &shellSet},  // tetrahedron with a shell's set
      {9509, 4, {9521, 9525, 9526, 9527}, nullptr},    // deleted below
  };
  std::vector<std::unique_ptr<GTraC::Element>> elements;
  for (const Shape& s : shapes) {
    elements.push_back(
        std::make_unique<GTraC::Element>(s.id, s.shape, static_cast<int>(s.nodes.size()), s.nodes.data()));
    elements.back()->setPropertySet(s.set);
  }
  elements.pop_back();
  // 9528: a node without elements.
  nodeStore().findOrCreate(9528);
  const std::map<int, int> expected = {{9501, 3}, {9502, 3}, {9503, 3}, {9504, 3}, {9505, 6}, {9506, 6}, {9507, 3},
                                       {9508, 3}, {9509, 6}, {9510, 6}, {9511, 3}, {9512, 3}, {9513, 3}, {9514, 3},
                                       {9515, 6}, {9516, 6}, {9517, 3}, {9518, 3}, {9519, 3}, {9520, 6}, {9521, 3},
                                       {9522, 3}, {9523, 3}, {9524, 3}, {9525, 6}, {9526, 6}, {9527, 6}, {9528, 6}};
  auto clearDofs = [&expected] {
    for (const auto& [id, count] : expected) nelNode(id)->reduceDofs(-1, 0);
  };

  clearDofs();
  GTraC::Node::computeAllDofs();
  EXPECT_FALSE(GTraC::modelindex::adjacencyBuilt());
  std::map<int, int> onePass, codes;
  for (const auto& [id, count] : expected) {
    onePass[id] = nelNode(id)->numDofs();
    codes[id] = nelNode(id)->dofCode();
  }
  // Degrees of freedom computed before are kept.
  nelNode(9502)->reduceDofs(2, 15);
  GTraC::Node::computeAllDofs();
  EXPECT_EQ(nelNode(9502)->numDofs(), 2);
  EXPECT_EQ(nelNode(9502)->dofCode(), 15);
  EXPECT_FALSE(GTraC::modelindex::adjacencyBuilt());

  clearDofs();
  for (const auto& [id, count] : expected) {
    GTraC::Node* n = nelNode(id);
    n->computeDofs();
    EXPECT_EQ(onePass[id], n->numDofs()) << id;
    EXPECT_EQ(codes[id], n->dofCode()) << id;
    EXPECT_EQ(n->numDofs(), count) << id;
    EXPECT_EQ(n->dofCode(), count == 3 ? 123 : 123456) << id;
  }
  EXPECT_TRUE(GTraC::modelindex::adjacencyBuilt());
}

// Seeded models: elements of every shape over a few hundred nodes, in sets of type 37, of another
// type or without one, some deleted. The one-pass degrees of freedom equal those worked here from
// the rule over each node's elements in the order they were made, and each node's own.
TEST_F(NodeElementsTest, AllDofsInOnePassOverSeededModels) {
  PropertySet shellSet(9600, 2, 0, 0, 0, 0, 0, 0), type37Set(9601, 2, 0, 0, 37, 0, 0, 0);
  PropertySet* const sets[3] = {nullptr, &shellSet, &type37Set};
  constexpr int kShapes[] = {2, 3, 4, 5, 7, 8};
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 rng(seed);
    const int nodeCount = 200 + static_cast<int>(rng() % 300), firstNode = 96000, firstElement = 96000;
    for (int k = 0; k < nodeCount; ++k) nodeStore().findOrCreate(firstNode + k);
    struct Made {
      int shape;
      std::vector<int> nodes;
      int set;  // index into sets
      bool kept = true;
    };
    std::vector<Made> plan(static_cast<std::size_t>(nodeCount) * 2);
    std::vector<std::unique_ptr<GTraC::Element>> elements;
    for (std::size_t m = 0; m < plan.size(); ++m) {
      Made& p = plan[m];
      p.shape = kShapes[rng() % 6];
      p.nodes.resize(2 + rng() % 7);
      // Neighbouring nodes mostly, so that several elements meet at a node.
      const int base = static_cast<int>(rng() % static_cast<unsigned>(nodeCount));
      for (int& id : p.nodes) id = firstNode + (base + static_cast<int>(rng() % 12)) % nodeCount;
      p.set = static_cast<int>(rng() % 3);
      elements.push_back(std::make_unique<GTraC::Element>(firstElement + static_cast<int>(m), p.shape,
                                                          static_cast<int>(p.nodes.size()), p.nodes.data()));
      elements.back()->setPropertySet(sets[p.set]);
    }
    for (std::size_t m = 0; m < plan.size(); ++m)
      if (rng() % 8 == 0) {
        elements[m].reset();
        plan[m].kept = false;
      }
    // The rule, node by node over the kept elements in the order they were made.
    std::map<int, int> expected;
    for (int k = 0; k < nodeCount; ++k) {
      int type = 0, want = 0;
      for (const Made& p : plan) {
        if (!p.kept) continue;
        for (int id : p.nodes) {
          if (id != firstNode + k) continue;
          if (sets[p.set]) type = sets[p.set]->propType();
          const bool solid = p.shape == 5 || p.shape == 7 || p.shape == 8;
          want = std::max(want, solid || type == 37 ? 3 : 6);
        }
      }
      expected[firstNode + k] = want == 3 ? 3 : 6;
    }
    for (const auto& [id, count] : expected) nelNode(id)->reduceDofs(-1, 0);
    GTraC::Node::computeAllDofs();
    for (const auto& [id, count] : expected) {
      EXPECT_EQ(nelNode(id)->numDofs(), count) << seed << " " << id;
      EXPECT_EQ(nelNode(id)->dofCode(), count == 3 ? 123 : 123456) << seed << " " << id;
    }
    for (const auto& [id, count] : expected) {
      GTraC::Node* n = nelNode(id);
      n->reduceDofs(-1, 0);
      n->computeDofs();
      EXPECT_EQ(n->numDofs(), count) << seed << " " << id;
    }
  }
}

TEST_F(NodeElementsTest, FramesOfANode) {
  CoordFrameStore& frames = coordFrameStore();
  GTraC::Node n(9401, 1.0f, 2.0f, 3.0f, 9401, 9402);
  ASSERT_NE(n.refFrame(), nullptr);
  EXPECT_EQ(n.refFrame(), frames.frame(9401));
  EXPECT_EQ(n.analyFrame(), frames.frame(9402));
  n.setAnalyFrame(frames.frame(0));
  EXPECT_EQ(n.refFrame(), frames.frame(9401));
  EXPECT_EQ(n.analyFrame(), frames.frame(0));
  n.setAnalyFrame(nullptr);
  EXPECT_EQ(n.analyFrame(), nullptr);
  EXPECT_EQ(n.refFrame(), frames.frame(9401));
  GTraC::Node same(9402, 0.0f, 0.0f, 0.0f, 9401, 9402);
  EXPECT_EQ(same.analyFrame(), frames.frame(9402));
  EXPECT_EQ(same.x(), 0.0f);
  EXPECT_EQ(n.z(), 3.0f);
}

}  // namespace
