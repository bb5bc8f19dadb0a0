// Groups of the neutral model read from and put into the database.
#include <stdexcept>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fem/group/grouptestutil.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"
#include "tests/trans/krv7zep/isolated_store.h"
#include "trans/gtrac/model/group.h"

using GTraC::Element;
using GGroup = GTraC::Group;
using GTraC::Node;

namespace {

// Database: nodes 1 to 5 and elements 10 (TRI3 on 1 2 3) and 20 (QUAD4 on
// 1 2 3 4), all in the current group g1; g2 empty. The node and element
// stores hold what the test puts there.
class GroupDb : public modeldbtest::ModelDbTest {
 protected:
  // The base class must be set up first, since openFresh relies on it. If an ASSERT fails in here,
  // the framework does not run the test body.
  void SetUp() override {
    modeldbtest::ModelDbTest::SetUp();
    openFresh("groups");
    int ids[5] = {1, 2, 3, 4, 5};
    const int frames[5] = {};
    const float xyz[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 2, 0};
    int dup = 0;
    ASSERT_EQ(DbFCreateNodes(5, frames, frames, xyz, 0, ids, &dup), 0);
    int eids[2] = {10, 20};
    const int topo[2] = {3, 4}, zeros[2] = {};
    // Each element takes four places, the width passed to the call, so the triangle's list is
    // filled up with a 0.
    const int conn[8] = {1, 2, 3, 0, 1, 2, 3, 4};
    ASSERT_EQ(DbFCreateElems(2, 4, topo, zeros, zeros, conn, 0, eids, &dup), 0);
  }
  // The node is marked complete. Its coordinates differ from those in the database, as the group
  // tests go by ids only.
  static Node* storeNode(int id) {
    auto* n = new Node(id, static_cast<float>(id), 0.0f, 0.0f, 0, 0);
    n->setIncomplete(false);
    nodeStore().insert(n);
    return n;
  }
  static Element* storeElement(int id, std::vector<int> nodes) {
    // The node count doubles as the shape number. That holds for triangles (3) and quads (4), but
    // not for other shapes.
    auto* e = new Element(id, static_cast<int>(nodes.size()), static_cast<int>(nodes.size()), nodes.data());
    elementStore().insert(e);
    return e;
  }
  static std::vector<int> idsOf(const GGroup& g, bool nodes) {
    // The callees write into a plain array, so it must have its full size beforehand.
    std::vector<int> ids(static_cast<size_t>(nodes ? g.numNodes() : g.numElements()));
    if (nodes)
      g.nodeIds(ids.data());
    else
      g.elementIds(ids.data());
    return ids;
  }
  ztest::IsolatedStore<GGroup> groups_{groupStore()};
};

}  // namespace

// In the database g1 has five nodes and two elements. Members that the stores lack are left out,
// without placeholders being made for them.
TEST_F(GroupDb, ReadsEveryGroupWithTheMembersTheStoresHold) {
  for (int id : {1, 2, 3}) storeNode(id);  // node 4 and 5 are not in the store
  storeElement(10, {1, 2, 3});
  // The result counts the groups added by this call, which is why the second read below gives 0.
  EXPECT_EQ(GGroup::dbGetAll(groupStore()), 2);
  ASSERT_EQ(groupStore().entries(), 2);
  GGroup* g1 = groupByName(groupStore(), "g1");
  ASSERT_NE(g1, nullptr);
  EXPECT_EQ(g1->id(), 1);
  EXPECT_FALSE(g1->incomplete());
  EXPECT_EQ(idsOf(*g1, true), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(idsOf(*g1, false), (std::vector<int>{10}));
  GGroup* g2 = groupStore().find(2);
  ASSERT_NE(g2, nullptr);
  EXPECT_EQ(g2->numNodes() + g2->numElements(), 0);
  // A second read keeps the groups the store holds.
  EXPECT_EQ(GGroup::dbGetAll(groupStore()), 0);
  EXPECT_EQ(groupStore().entries(), 2);
}

TEST_F(GroupDb, ADatabaseWithoutGroupsLeavesTheStoreEmpty) {
  KdbRef<Viewport> vp;
  ASSERT_TRUE(Viewport::lookup(vp, 1).isOk());
  // The viewport refers to its active group, so that link is cleared before the groups are
  // deleted.
  ASSERT_TRUE(vp->set_activeGroup_null().isOk());
  ASSERT_TRUE(vp.update().isOk());
  ASSERT_EQ(DbDeleteGroup(1), 0);
  ASSERT_EQ(DbDeleteGroup(2), 0);
  EXPECT_EQ(GGroup::dbGetAll(groupStore()), 0);
  EXPECT_EQ(groupStore().entries(), 0);
}

TEST_F(GroupDb, PutCreatesOrExtendsGroupsAndReportsMissingMembers) {
  Node* n1 = storeNode(1);
  Node* n3 = storeNode(3);
  Node* n5 = storeNode(5);
  Element* e10 = storeElement(10, {1, 2, 3});
  Element* e99 = storeElement(99, {1, 3, 5});  // not in the database

  GGroup fresh(7, "newset");
  fresh.addNode(n1);
  fresh.addNode(n3);
  // The element that will fail is added before the good one, so finding 10 in the stored group
  // shows that the put goes on after a failure.
  fresh.addElement(e99);
  fresh.addElement(e10);
  GGroup existing(8, "g2");
  existing.addNode(n5);
  // Made with an id alone, it stays a placeholder even with a name and a member. Its put stores
  // nothing and prints nothing.
  GGroup placeholder(9);
  placeholder.setName("never");
  placeholder.addNode(n1);

  testing::internal::CaptureStdout();
  fresh.dbPut();
  existing.dbPut();
  placeholder.dbPut();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "DbFAddMemberToGroup failed: elem 99\n");

  int id = 0;
  ASSERT_EQ(DbFGetGroupId("newset", &id), 0);
  // The database gives its next free id after g1 and g2; the model's id 7 is not carried over. In
  // the same way the model's group 8 extends the stored g2, which keeps id 2.
  EXPECT_EQ(id, 3);
  EXPECT_EQ(grouptest::nodesOf(id), (std::vector<int>{1, 3}));
  EXPECT_EQ(grouptest::elemsOf(id), (std::vector<int>{10}));
  EXPECT_EQ(grouptest::nodesOf(2), (std::vector<int>{5}));
  EXPECT_EQ(DbFGetGroupId("never", &id), 13000008);
}

TEST_F(GroupDb, PutOfALongNameUsesTheStoredName) {
  // Of the 40 characters 31 are stored. The members must be added under the shortened name, as a
  // lookup with the full one would miss the group just created.
  GGroup named(4, std::string(40, 'n').c_str());
  named.addNode(storeNode(4));
  testing::internal::CaptureStdout();
  named.dbPut();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  int id = 0;
  ASSERT_EQ(DbFGetGroupId(std::string(31, 'n').c_str(), &id), 0);
  EXPECT_EQ(grouptest::nodesOf(id), (std::vector<int>{4}));
  // No member may end up under group 0, the value the id has before a lookup succeeds.
  EXPECT_TRUE(grouptest::nodesOf(0).empty());
}

TEST(GroupModel, ElementsOfNodesNeedEveryNode) {
  ztest::IsolatedStore<Node> nodes{nodeStore()};
  ztest::IsolatedStore<Element> elements{elementStore()};
  const int quad[4] = {1, 2, 3, 4}, tri[3] = {2, 3, 4};
  // No node is inserted by hand here: the nodes looked up below are in the store because the
  // elements name them.
  auto* q = new Element(20, 4, 4, quad);
  auto* t = new Element(10, 3, 3, tri);
  elementStore().insert(q);
  elementStore().insert(t);
  // All nodes of an element without nodes are trivially in any group, yet it must not be added.
  elementStore().insert(new Element(30));  // no nodes

  GGroup three(1, "three");
  for (int id : {2, 3, 4}) three.addNode(nodeStore().find(id));
  // The quad also needs node 1, which the group lacks, so only the triangle 10 is added.
  three.addElementsOfNodes();
  ASSERT_EQ(three.numElements(), 1);

  GGroup four(2, "four");
  for (int id : {1, 2, 3, 4}) four.addNode(nodeStore().find(id));
  four.addElement(q);
  // Both elements qualify and are appended in id order, 10 then 20, behind the 20 already there.
  four.addElementsOfNodes();
  std::vector<int> ids(static_cast<size_t>(four.numElements()));
  four.elementIds(ids.data());
  EXPECT_EQ(ids, (std::vector<int>{20, 10, 20}));  // present ones are appended again

  testing::internal::CaptureStdout();
  three.print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "DbObjID: 1  Name: three\nNode ID :\n2 3 4 \nElement ID :\n10 \n");
}

// A group that keeps member ids answers as one that keeps the objects, and turns into one.
TEST(GroupModel, MemberIdsAnswerAsTheObjects) {
  ztest::IsolatedStore<Node> nodes{nodeStore()};
  ztest::IsolatedStore<Element> elements{elementStore()};
  const int quad[4] = {1, 2, 3, 4}, tri[3] = {2, 3, 4};
  auto* q = new Element(20, 4, 4, quad);
  auto* t = new Element(10, 3, 3, tri);
  elementStore().insert(q);
  elementStore().insert(t);
  Node outside(99);  // not in the store
  struct Case {
    std::vector<int> nodes;  // 99: the node outside the store
    std::vector<Element*> elements;
  };
  // In the second case the nodes 2, 3 and 4 make addElementsOfNodes append the triangle, so both
  // groups end with q, t, q, t.
  const std::vector<Case> cases = {
      {{1, 2, 3, 4}, {t, q}},      // ascending
      {{4, 2, 99, 3}, {q, t, q}},  // unsorted, repeated, one not held
      {{}, {}},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    GGroup objects(1, "g"), ids(1, "g", GGroup::MemberIds{});
    EXPECT_TRUE(ids.keepsMemberIds());
    EXPECT_FALSE(objects.keepsMemberIds());
    ids.reserve(static_cast<int>(cases[c].nodes.size()), static_cast<int>(cases[c].elements.size()));
    for (int id : cases[c].nodes) {
      // Both groups get the very same pointers, so any difference later comes from how they keep
      // them.
      Node* n = id == 99 ? &outside : nodeStore().find(id);
      objects.addNode(n);
      ids.addNode(n);
    }
    for (Element* e : cases[c].elements) {
      objects.addElement(e);
      ids.addElement(e);
    }
    ids.addElementsOfNodes();
    objects.addElementsOfNodes();
    // A fatal check, because the arrays and loops below take their sizes from these counts.
    ASSERT_EQ(ids.numNodes(), objects.numNodes()) << c;
    ASSERT_EQ(ids.numElements(), objects.numElements()) << c;
    std::vector<int> a(static_cast<size_t>(ids.numNodes())), b(static_cast<size_t>(objects.numNodes()));
    ids.nodeIds(a.data());
    objects.nodeIds(b.data());
    EXPECT_EQ(a, b) << c;
    a.assign(static_cast<size_t>(ids.numElements()), 0);
    b.assign(static_cast<size_t>(objects.numElements()), 0);
    ids.elementIds(a.data());
    objects.elementIds(b.data());
    EXPECT_EQ(a, b) << c;
    for (int i = 0; i < ids.numNodes(); ++i)
      EXPECT_EQ(ids.node(i), cases[c].nodes[static_cast<size_t>(i)] == 99 ? nullptr : objects.node(i)) << c << " " << i;
    for (int i = 0; i < ids.numElements(); ++i) EXPECT_EQ(ids.element(i), objects.element(i)) << c << " " << i;
    // The index one past the end must raise, while an id the store lacks gives null, as checked
    // above.
    EXPECT_THROW(ids.node(ids.numNodes()), std::out_of_range);
    testing::internal::CaptureStdout();
    objects.print();
    const std::string printed = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    ids.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), printed) << c;

    // Turned into objects: the same members in the same order, less the one the store lacks.
    ids.holdMemberObjects();
    EXPECT_FALSE(ids.keepsMemberIds());
    std::vector<Node*> expected;
    for (int i = 0; i < objects.numNodes(); ++i)
      if (objects.node(i) != &outside) expected.push_back(objects.node(i));
    std::vector<Node*> held;
    for (int i = 0; i < ids.numNodes(); ++i) held.push_back(ids.node(i));
    EXPECT_EQ(held, expected) << c;
    // All the elements are in the store, so unlike the nodes none may be dropped, repeated ones
    // included.
    ASSERT_EQ(ids.numElements(), objects.numElements()) << c;
    for (int i = 0; i < ids.numElements(); ++i) EXPECT_EQ(ids.element(i), objects.element(i)) << c << " " << i;
  }
}
