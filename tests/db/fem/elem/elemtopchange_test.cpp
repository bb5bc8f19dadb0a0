// New topologies and node lists of existing elements.
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbsession.h"
#include "tests/db/fem/node/femtest.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Grid nodes 1-9 (2 apart); quad 1 (1 2 5 4) and quad 2 (2 3 6 5).
class ElemTopChangeTest : public femtest::FemSession {
 protected:
  // Types and geometries are passed as null, so the quads are made without any geometry.
  void SetUp() override {
    femtest::FemSession::SetUp();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    const int tops[] = {4, 4}, nodes[] = {1, 2, 5, 4, 2, 3, 6, 5};
    int ids[] = {1, 2}, conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 4, tops, nullptr, nullptr, nodes, 1, ids, &conflict), 0);
  }
  // The buffer has room for the widest element and is then cut to the count, so empty slots within
  // the count still show as 0.
  static std::vector<int> nodesOf(int elem) {
    int count = 0;
    std::vector<int> ids(DB_ELEM_MAX_NODES, 0);
    EXPECT_EQ(DbFGetElemNodes(elem, &count, ids.data()), 0);
    ids.resize(static_cast<std::size_t>(count));
    return ids;
  }
  // Elements using the node, increasing.
  static std::vector<int> elemsOf(int node) {
    int count = 0, elems[8] = {};
    EXPECT_EQ(DbFGetElemsUsingNodes(1, &node, 8, &count, elems), 0);
    return std::vector<int>(elems, elems + count);
  }
  // A missing element gives an empty vector after the failed check, so the comparison in the test
  // fails instead of reading through null.
  static std::vector<float> centreOf(int elem) {
    const DbElemRecord* record = nullptr;
    EXPECT_EQ(mDbGetElement(elem, &record), 0);
    return record ? std::vector<float>(record->centre, record->centre + 3) : std::vector<float>{};
  }
};

TEST_F(ElemTopChangeTest, ChangeToQuad8RebuildsSlotsNodeUsesCentreAndShape) {
  // Element 1 becomes the QUAD8 over the whole grid; element 9 is missing
  // and code 77 is unknown: both skipped.
  const int ids[] = {1, 9, 2};
  const int codes[] = {8, 8, 77};
  // Three rows of eight slots. Only the first is filled, since the other two elements are skipped.
  std::vector<int> rows(3 * 8, 0);
  const int quad8[] = {1, 3, 9, 7, 2, 6, 8, 4};
  std::copy(quad8, quad8 + 8, rows.begin());
  // Skipped entries do not show in the status, which is still 0.
  ASSERT_EQ(DbFChangeElemTopologies(3, 8, ids, codes, rows.data()), 0);

  EXPECT_EQ(nodesOf(1), std::vector<int>(quad8, quad8 + 8));
  int code = 0;
  ASSERT_EQ(DbFGetElemEtop(1, ids, &code), 0);
  EXPECT_EQ(code, 8);
  // The corners 1, 3, 9 and 7 lie at (0,0), (4,0), (4,4) and (0,4), whose mean is (2,2).
  EXPECT_EQ(centreOf(1), (std::vector<float>{2.0f, 2.0f, 0.0f}));
  // Node 5 left element 1; nodes 3 and 9 gained it; element 2 is untouched.
  EXPECT_EQ(elemsOf(5), (std::vector<int>{2}));
  EXPECT_EQ(elemsOf(9), (std::vector<int>{1}));
  EXPECT_EQ(elemsOf(3), (std::vector<int>{1, 2}));
  EXPECT_EQ(nodesOf(2), (std::vector<int>{2, 3, 6, 5}));

  // A topology wider than the rows is refused before the element changes.
  const int one[] = {2};
  // The first code is 8, which needs eight slots, while the rows are said to be four wide.
  EXPECT_EQ(DbFChangeElemTopologies(1, 4, one, codes, rows.data()), DB_STS_ELEM_TOO_MANY_NODES);
  EXPECT_EQ(nodesOf(2), (std::vector<int>{2, 3, 6, 5}));
}

TEST_F(ElemTopChangeTest, ModifyKeepsTheTopologyAndLeavesMissingNodesEmpty) {
  const int nodes[] = {5, 6, 9, 1234};
  // Node 1234 does not exist, yet the call succeeds and leaves its slot at 0.
  ASSERT_EQ(DbFModifyElemTopology(1, 4, nodes), 0);
  EXPECT_EQ(nodesOf(1), (std::vector<int>{5, 6, 9, 0}));
  EXPECT_EQ(elemsOf(1), std::vector<int>{});
  EXPECT_EQ(elemsOf(9), (std::vector<int>{1}));
  // Corner sums over the nodes found: (2,2) + (4,2) + (4,4), over 4 corners.
  EXPECT_EQ(centreOf(1), (std::vector<float>{2.5f, 2.0f, 0.0f}));
  // Here a missing element is an error, unlike in the list call, which passes over it.
  EXPECT_EQ(DbFModifyElemTopology(42, 4, nodes), DB_STS_ELEM_TOPOLOGY_MISSING);
  EXPECT_EQ(DbFUpdateElemTopologies(1, DB_ELEM_MAX_NODES + 1, nodes), DB_STS_ELEM_TOO_MANY_NODES);
}

// A continue hook that returns 0 asks the running operation to stop.
int etcTestStop() { return 0; }

TEST_F(ElemTopChangeTest, InterruptionUndoesToTheLastCommit) {
  // The commit fixes the point the undo returns to. Without it, the elements made in SetUp would
  // not be part of the committed state.
  ASSERT_EQ(DbCommit(), 0);
  // This change succeeds but is not committed, so the later interruption takes it back too.
  const int first[] = {1, 3, 6, 4};
  ASSERT_EQ(DbFModifyElemTopology(1, 4, first), 0);
  const UtlContinueHook previous = UtlSetContinueHook(etcTestStop);
  const int ids[] = {2}, codes[] = {4}, nodes[] = {1, 2, 3, 4};
  const int st = DbFChangeElemTopologies(1, 4, ids, codes, nodes);
  // The former hook is put back before the checks, so that the queries and later tests do not run
  // with the stopping one.
  UtlSetContinueHook(previous);
  EXPECT_EQ(st, 13000095);
  // Element 1 was not in the interrupted call, yet it has its old nodes again: the undo covers
  // everything since the commit.
  EXPECT_EQ(nodesOf(1), (std::vector<int>{1, 2, 5, 4}));
  EXPECT_EQ(nodesOf(2), (std::vector<int>{2, 3, 6, 5}));
}

}  // namespace
