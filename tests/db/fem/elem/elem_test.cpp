// Element relation, node-element relation and batch element creation.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbheap.h"
#include "tests/db/fem/node/femtest.h"
#include "utilities/sys/utlcontinue.h"

namespace {

class ElemTest : public femtest::FemSession {
 protected:
  // Nodes 1..9 on a 3 x 3 grid of spacing 2 (node k at ((k-1)%3*2, (k-1)/3*2, 0)).
  void makeGrid() { ASSERT_EQ(femtest::makeGridNodes(), 0); }
  int create(std::vector<int> ids, std::vector<int> nodes, int maxNodes = 4, int topology = 4, int group = 0,
             int* conflict = nullptr) {
    const int n = static_cast<int>(ids.size());
    std::vector<int> tops(n, topology), gtypes(n, 0), gids(n, 0);
    int c = 0;
    int st = DbFCreateElems(n, maxNodes, tops.data(), gtypes.data(), gids.data(), nodes.data(), group, ids.data(), &c);
    if (conflict) *conflict = c;
    created = ids;
    return st;
  }
  std::vector<int> nodeElems(int node) {
    std::vector<int> out;
    DbNodeElemWalk w;
    if (mDbInitNodeElemIter(&w, node) != 0) return out;
    int e, pos, top;
    while (mDbNextNodeElem(&w, &e, &pos, &top) == 0) out.push_back(e * 10 + pos);
    return out;
  }
  std::vector<int> created;
};

TEST_F(ElemTest, RelationIndexOrder) {
  const char* names[] = {
      "id", "geometry", "element_group", "group_element", "hidden_group_element", "geo_element_index"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dbRelIndexNumber(DB_REL_ELEMENT, names[i]), i);
}

TEST_F(ElemTest, AssignedIdsCentreAndNodes) {
  makeGrid();
  ASSERT_EQ(create({0, 0}, {1, 2, 5, 4, 2, 3, 6, 5}), 0);
  EXPECT_EQ(created, (std::vector<int>{1, 2}));
  const DbElemRecord* e = nullptr;
  ASSERT_EQ(mDbGetElement(1, &e), 0);
  EXPECT_EQ(e->topology, 4);
  EXPECT_EQ(e->nodeCount, 4);
  EXPECT_EQ(e->visible, 1);
  EXPECT_EQ(e->centre[0], 1.0f);
  EXPECT_EQ(e->centre[1], 1.0f);
  int nodes[4];
  ASSERT_EQ(mDbGetElemNodeIds(2, 4, nodes), 0);
  EXPECT_EQ(std::vector<int>(nodes, nodes + 4), (std::vector<int>{2, 3, 6, 5}));
  int count = 0, pos = 0;
  DbFCountElems(&count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DbGetNextElemId(&pos), 0);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(dbRel(DB_REL_ELEMENT)->highestId, 2);
  // Node 2 is used by both elements, node 5 in slots 3 and 4.
  EXPECT_EQ(nodeElems(2), (std::vector<int>{12, 21}));
  EXPECT_EQ(nodeElems(5), (std::vector<int>{13, 24}));
  EXPECT_TRUE(nodeElems(7).empty());
  DbNodeElemWalk w;
  EXPECT_EQ(mDbInitNodeElemIter(&w, 99), -1);
  int eid, p, t;
  EXPECT_EQ(mDbNextNodeElem(&w, &eid, &p, &t), 13000213);
}

TEST_F(ElemTest, GivenIdsConflictsAndPosition) {
  makeGrid();
  int conflict = 0, pos = 0;
  EXPECT_EQ(create({50, 50}, {1, 2, 5, 4, 2, 3, 6, 5}, 4, 4, 0, &conflict), 13000004);
  EXPECT_EQ(conflict, 50);
  DbGetNextElemId(&pos);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(create({7, -5}, {1, 2, 5, 4, 2, 3, 6, 5}), 13000217);
  int count = 0;
  DbFCountElems(&count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(create({}, {}), 0);
  DbGetNextElemId(&pos);
  EXPECT_EQ(pos, 1);
  // Unknown topology: an input error, not a database abort.
  EXPECT_NE(create({60}, {1, 2, 5, 4}, 4, 77), 0);
  EXPECT_EQ(DbIsAbortPending(), 0);
}

TEST_F(ElemTest, MissingNodesAndMidSideSlots) {
  makeGrid();
  // QUAD8 with empty mid-side entries: null slots; a 0 corner is a missing node.
  int nn = -1, nc = -1;
  EXPECT_EQ(DbFGetElemTopNNodes(8, &nn), 0);
  EXPECT_EQ(DbFGetElemTopNCorner(8, &nc), 0);
  EXPECT_EQ(nn, 8);
  EXPECT_EQ(nc, 4);
  ASSERT_EQ(create({0}, {1, 2, 5, 4, 0, 0, 0, 0}, 8, 8), 0);
  int nodes[8];
  ASSERT_EQ(mDbGetElemNodeIds(1, 8, nodes), 0);
  EXPECT_EQ(std::vector<int>(nodes, nodes + 8), (std::vector<int>{1, 2, 5, 4, 0, 0, 0, 0}));
  EXPECT_EQ(create({0}, {1, 0, 5, 4, 0, 0, 0, 0}, 8, 8), 13000213);
  EXPECT_EQ(create({0}, {1, 2, 5, 99}), 13000213);
  EXPECT_EQ(create({0}, {1, 2, 5, 4, 3, 6, 9, 8}, 4, 8), 13000072);
  int count = 0;
  DbCountElemsUsingNode(1, &count);
  EXPECT_EQ(count, 1);
}

TEST_F(ElemTest, GroupsAndVisibility) {
  makeGrid();
  ASSERT_EQ(create({3, 9}, {1, 2, 5, 4, 2, 3, 6, 5}, 4, 4, 2), 0);
  ASSERT_EQ(create({5}, {4, 5, 8, 7}, 4, 4, 2), 0);
  ASSERT_EQ(mDbSetElemVisible(5, 0), 0);
  DbElemCursor c;
  ASSERT_EQ(mDbInitGroupElemIter(&c, 2), 0);
  std::vector<int> ids;
  int id;
  while (mDbNextGroupElem(&c, &id) == 0) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{3, 5, 9}));
  EXPECT_EQ(create({11}, {4, 5, 8, 7}, 4, 4, -1), 0);
  int g = -1;
  mDbInitElemGroupIter(&c, 11);
  ASSERT_EQ(mDbNextElemGroup(&c, &g), 0);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(create({12}, {4, 5, 8, 7}, 4, 4, 42), 13000008);
  setActiveGroupNull();
  EXPECT_EQ(create({13}, {4, 5, 8, 7}), 13000008);
}

int elemStopPolls = 0;
int elemStopAtFirstPoll() {
  ++elemStopPolls;
  return 0;
}

// An interrupted batch takes back every element it made: records, node
// counts, memberships and the last created id.
TEST_F(ElemTest, AnInterruptedBatchIsUndone) {
  makeGrid();
  ASSERT_EQ(create({5}, {1, 2, 5, 4}), 0);
  const int n = 19500;
  std::vector<int> ids(n), nodes(4 * n);
  for (int p = 0; p < n; ++p) {
    ids[p] = 100 + 3 * p;
    const int row[4] = {2, 3, 6, 5};
    for (int i = 0; i < 4; ++i) nodes[4 * p + i] = row[i];
  }
  elemStopPolls = 0;
  const UtlContinueHook previous = UtlSetContinueHook(elemStopAtFirstPoll);
  const int st = create(ids, nodes);
  (void)UtlSetContinueHook(previous);
  EXPECT_EQ(st, 13000095);
  EXPECT_EQ(elemStopPolls, 1);
  int count = 0;
  DbFCountElems(&count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(dbRel(DB_REL_ELEMENT)->latestLabel, 5);
  EXPECT_NE(mDbFindElement(100, nullptr), 0);
  EXPECT_NE(mDbFindElement(100 + 3 * 18999, nullptr), 0);
  int uses = -1;
  ASSERT_EQ(DbCountElemsUsingNode(3, &uses), 0);
  EXPECT_EQ(uses, 0);
  ASSERT_EQ(DbCountElemsUsingNode(2, &uses), 0);
  EXPECT_EQ(uses, 1);
  EXPECT_EQ(nodeElems(2), (std::vector<int>{52}));
  int group = 0;
  DbElemCursor cursor;
  ASSERT_EQ(mDbInitGroupElemIter(&cursor, 1), 0);
  std::vector<int> members;
  while (mDbNextGroupElem(&cursor, &group) == 0) members.push_back(group);
  EXPECT_EQ(members, std::vector<int>{5});
}

TEST_F(ElemTest, DeleteDetachesNodesAndCacheSurvivesCommit) {
  makeGrid();
  ASSERT_EQ(create({4, 12, 9}, {1, 2, 5, 4, 2, 3, 6, 5, 5, 6, 9, 8}), 0);
  EXPECT_EQ(nodeElems(5), (std::vector<int>{43, 91, 124}));
  ASSERT_EQ(DbCommit(), 0);
  EXPECT_EQ(DbNodeElemCacheBuilt(), 0);
  EXPECT_EQ(nodeElems(5), (std::vector<int>{43, 91, 124}));
  ASSERT_EQ(mDbDetachElemNodes(12), 0);
  ASSERT_EQ(mDbRemoveElemFromAllGroups(12), 0);
  ASSERT_EQ(mDbDeleteElementRecord(12), 0);
  EXPECT_EQ(nodeElems(5), (std::vector<int>{43, 91}));
  int counts[3], flag = -1;
  const int probe[3] = {5, 3, 7};
  DbCountElemsUsingNodes(3, probe, counts, &flag);
  EXPECT_EQ(std::vector<int>(counts, counts + 3), (std::vector<int>{2, 0, 0}));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(dbRel(DB_REL_ELEMENT)->highestId, -1);
  int next = 0;
  mDbGetNextElemId(&next);
  EXPECT_EQ(next, 10);
}

// The element counts that a batch stores in its nodes' records are the counts that the node-element
// lists find again from the elements' slots, whether or not the lists were built when the batch ran.
TEST_F(ElemTest, BatchNodeCountsMatchTheCountsFoundFromTheSlots) {
  makeGrid();
  for (bool listsBuilt : {false, true}) {
    SCOPED_TRACE(listsBuilt);
    if (listsBuilt) {
      ASSERT_EQ(mDbBuildNodeElemCache(), 0);
    }
    int before[9];
    for (int k = 0; k < 9; ++k) DbCountElemsUsingNode(k + 1, &before[k]);
    // Quads, one with a repeated node (counted once), a QUAD8 with mid-side nodes and an empty slot.
    ASSERT_EQ(create({0, 0, 0}, {1, 2, 5, 4, 2, 3, 6, 5, 5, 5, 9, 8}), 0);
    ASSERT_EQ(create({0}, {1, 3, 9, 7, 2, 6, 0, 4}, 8, 8), 0);
    const int added[9] = {2, 3, 2, 2, 3, 2, 1, 1, 2};
    int stored[9];
    for (int k = 0; k < 9; ++k) {
      DbCountElemsUsingNode(k + 1, &stored[k]);
      EXPECT_EQ(stored[k], before[k] + added[k]) << "node " << k + 1;
    }
    // The lists are built from the elements' slots and count every node again.
    ASSERT_EQ(DbFreeNodeElemCache(), 0);
    for (int k = 0; k < 9; ++k) {
      EXPECT_EQ(nodeElems(k + 1).size(), static_cast<size_t>(stored[k])) << "node " << k + 1;
      int count = -1;
      DbCountElemsUsingNode(k + 1, &count);
      EXPECT_EQ(count, stored[k]) << "node " << k + 1;
    }
    ASSERT_EQ(DbFreeNodeElemCache(), 0);
  }
}

// An element that fails on one of its nodes leaves every node's count and list as it was, and the
// elements before it in the batch stay.
TEST_F(ElemTest, ElementFailingOnALaterNodeLeavesTheNodesAsTheyWere) {
  makeGrid();
  struct Case {
    std::vector<int> nodes;
    int maxNodes;
    int topology;
  };
  const Case cases[] = {
      {{1, 2, 5, 99}, 4, 4},              // the last corner is missing
      {{5, 5, 6, 98}, 4, 4},              // after a repeated node
      {{1, 2, 5, 4, 2, 97, 0, 0}, 8, 8},  // a mid-side node is missing
      {{0, 2, 5, 4}, 4, 4},               // a corner is 0
  };
  for (bool listsBuilt : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "lists " << listsBuilt << " first node " << c.nodes[0]);
      if (listsBuilt) {
        ASSERT_EQ(mDbBuildNodeElemCache(), 0);
      }
      int before[9];
      for (int k = 0; k < 9; ++k) DbCountElemsUsingNode(k + 1, &before[k]);
      int elemsBefore = 0;
      DbFCountElems(&elemsBefore);
      // A good element, then the failing one.
      std::vector<int> nodes(static_cast<size_t>(c.maxNodes), 0);
      const int good[4] = {4, 5, 8, 7};
      std::copy(good, good + 4, nodes.begin());
      nodes.insert(nodes.end(), c.nodes.begin(), c.nodes.end());
      const int n = 2;
      std::vector<int> ids(n, 0), tops = {4, c.topology};
      int conflict = 0;
      EXPECT_EQ(DbFCreateElems(n, c.maxNodes, tops.data(), nullptr, nullptr, nodes.data(), 0, ids.data(), &conflict),
                13000213);
      int position = 0;
      EXPECT_EQ(DbGetNextElemId(&position), 0);
      EXPECT_EQ(position, 2);
      int elems = 0;
      DbFCountElems(&elems);
      EXPECT_EQ(elems, elemsBefore + 1);
      for (int k = 0; k < 9; ++k) {
        const int usesGood = (k + 1 == 4 || k + 1 == 5 || k + 1 == 8 || k + 1 == 7) ? 1 : 0;
        int count = -1;
        DbCountElemsUsingNode(k + 1, &count);
        EXPECT_EQ(count, before[k] + usesGood) << "node " << k + 1;
        EXPECT_EQ(nodeElems(k + 1).size(), static_cast<size_t>(before[k] + usesGood)) << "node " << k + 1;
      }
      if (!listsBuilt) {
        ASSERT_EQ(DbFreeNodeElemCache(), 0);
      }
    }
  }
}

// One large model: nodes and four-node elements created in batches,
// committed, reopened and read back.
TEST_F(ElemTest, LargeModelRoundTrip) {
  // Four batches each of nodes and elements, over 4,000 pages. A million of each is timed by
  // BM_DbCreateNodes and BM_DbCreateElems (bench_db).
  constexpr int kCount = 200000;
  constexpr int kBatch = 50000;
  auto coord = [](int id, int c) { return c == 0 ? id * 0.5 : (c == 1 ? double(id % 7) : -1.0 * id); };
  for (int start = 0; start < kCount; start += kBatch) {
    std::vector<int> ids(kBatch, 0), ref(kBatch), ana(kBatch);
    std::vector<double> xyz(3 * kBatch);
    for (int i = 0; i < kBatch; ++i) {
      const int id = start + i + 1;
      ref[i] = id % 5;
      ana[i] = id % 3;
      for (int c = 0; c < 3; ++c) xyz[3 * i + c] = coord(id, c);
    }
    int dup = 0;
    ASSERT_EQ(DbCreateNodes(kBatch, ref.data(), ana.data(), xyz.data(), 0, ids.data(), &dup), 0);
    ASSERT_EQ(ids[0], start + 1);
  }
  auto elemNode = [](int e, int k) { return (e - 1 + k) % kCount + 1; };
  for (int start = 0; start < kCount; start += kBatch) {
    std::vector<int> ids(kBatch, 0), tops(kBatch, 4), nodes(4 * kBatch);
    for (int i = 0; i < kBatch; ++i)
      for (int k = 0; k < 4; ++k) nodes[4 * i + k] = elemNode(start + i + 1, k);
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(kBatch, 4, tops.data(), nullptr, nullptr, nodes.data(), 0, ids.data(), &conflict), 0);
  }
  reopen();
  int count = 0;
  DbCountNodes(&count);
  ASSERT_EQ(count, kCount);
  EXPECT_GT(dbPageTable().count, 4 * DB_PAGE_TABLE_STEP);
  DbFCountElems(&count);
  ASSERT_EQ(count, kCount);
  int bad = 0;
  for (int id = 1; id <= kCount && bad < 5; ++id) {
    const DbNodeRecord* r = DbGetNodeRecordPtr(id);
    int a = -1, f = -1;
    mDbGetNodeAnalysisIds(id, &a, &f);
    if (!r || r->x != coord(id, 0) || r->y != coord(id, 1) || r->z != coord(id, 2) || a != id % 3 || f != id % 5 ||
        r->elemCount != 4) {
      ++bad;
      ADD_FAILURE() << "node " << id;
    }
  }
  DbElemCursor c;
  const DbElemRecord* e = nullptr;
  int expected = 1;
  for (int st = mDbFirstElement(&c, &e); st == 0 && bad < 5; st = mDbNextElement(&c, &e), ++expected) {
    int nodes[4];
    mDbGetElemNodeIds(e->id, 4, nodes);
    float cx = 0;
    for (int k = 0; k < 4; ++k) cx += static_cast<float>(coord(elemNode(expected, k), 0));
    if (e->id != expected || e->topology != 4 || e->nodeCount != 4 || nodes[0] != elemNode(expected, 0) ||
        nodes[3] != elemNode(expected, 3) || e->centre[0] != cx / 4) {
      ++bad;
      ADD_FAILURE() << "element " << expected;
    }
  }
  EXPECT_EQ(expected - 1, kCount);
  // Node 3 is used by elements 1, 2, 3 and kCount (slots 3, 2, 1 and 4).
  std::vector<int> uses = nodeElems(3);
  EXPECT_EQ(uses, (std::vector<int>{13, 22, 31, kCount * 10 + 4}));
  EXPECT_EQ(nodeElems(kCount / 2).size(), 4u);
}

}  // namespace

TEST_F(ElemTest, BatchMembershipsMatchOneByOneInsertsInEveryOrder) {
  // Batches append the memberships of ascending ids at the end of "group_element"; ids below a
  // group's largest member, and groups below the largest group, go to their places instead.
  makeGrid();
  struct Step {
    std::vector<int> ids;
    int group;
  };
  std::vector<int> big(5000);
  for (int i = 0; i < 5000; ++i) big[static_cast<size_t>(i)] = 10000 + 2 * i;  // leaves split as they fill
  const Step steps[] = {
      {big, 2},
      {{500, 501, 502}, 1},        // a smaller group after a larger one
      {{9999, 10001, 20001}, 2},   // below, between and above the group's members
      {{20003, 20002, 20004}, 3},  // not ascending
      {{7, 8}, 2},
  };
  std::vector<int> expected[4];
  for (const Step& s : steps) {
    std::vector<int> nodes;
    for (size_t k = 0; k < s.ids.size(); ++k) nodes.insert(nodes.end(), {1, 2, 5, 4});
    ASSERT_EQ(create(s.ids, nodes, 4, 4, s.group), 0);
    expected[s.group].insert(expected[s.group].end(), s.ids.begin(), s.ids.end());
  }
  // The same memberships made one element a call, in group 3 under other ids.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(create({30000 + 3 * (i % 100) + i / 100}, {1, 2, 5, 4}, 4, 4, 3), 0);
  for (int i = 0; i < 300; ++i) expected[3].push_back(30000 + i);
  for (int g = 1; g <= 3; ++g) {
    std::sort(expected[g].begin(), expected[g].end());
    DbElemCursor c;
    ASSERT_EQ(mDbInitGroupElemIter(&c, g), 0);
    std::vector<int> walked;
    int id;
    while (mDbNextGroupElem(&c, &id) == 0) walked.push_back(id);
    EXPECT_EQ(walked, expected[g]) << g;
    int count = 0;
    ASSERT_EQ(DbFCountElemsInGroup(g, &count), 0);
    EXPECT_EQ(count, static_cast<int>(expected[g].size())) << g;
    std::vector<int> ids(expected[g].size());
    ASSERT_EQ(DbFGetElemIdsInGroup(count, g, ids.data()), 0);
    EXPECT_EQ(ids, expected[g]) << g;
  }
  // Each member still finds its group, and a removal and a new member land in order.
  ASSERT_EQ(mDbRemoveElemFromGroup(10002, 2), 0);
  ASSERT_EQ(create({10003}, {1, 2, 5, 4}, 4, 4, 2), 0);
  DbElemCursor c;
  ASSERT_EQ(mDbInitGroupElemIter(&c, 2), 0);
  std::vector<int> walked;
  int id;
  while (mDbNextGroupElem(&c, &id) == 0) walked.push_back(id);
  expected[2].erase(std::find(expected[2].begin(), expected[2].end(), 10002));
  expected[2].insert(std::lower_bound(expected[2].begin(), expected[2].end(), 10003), 10003);
  EXPECT_EQ(walked, expected[2]);
}
