// Node modification, renumbering, equivalencing and deletion keep every
// reference to the nodes consistent.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fa/lbc/lbcequiv.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbevents.h"
#include "db/util/dbfieldval.h"
#include "db/fem/coord/dbcoord.h"
#include "db/geometry/geomrec.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "utilities/message/message.h"
#include "utilities/memory/mem.h"

namespace {

// What the node-change listeners were told.
struct Heard {
  // Stays 0 only until the listener fills the record; mergeLoads likewise starts at -1, a value no
  // test expects.
  int action = 0;
  std::vector<int> from, to;
  int mergeLoads = -1;
};

int heardNodeEvent(void* event, void* user) {
  auto* e = static_cast<DbIdChangeEvent*>(event);
  // The action is read through the change-event type first, because it decides which event struct
  // the pointer really refers to. In-use queries return before anything is recorded, so the tests'
  // counts of heard events cover changes only.
  if (e->action == DB_ID_EVENT_IN_USE) {
    auto* q = static_cast<DbIdInUseEvent*>(event);
    if (q->id == 8) q->inUse = 1;  // a layer above uses node 8
    return 0;
  }
  auto* heard = static_cast<std::vector<Heard>*>(user);
  Heard h;
  h.action = e->action;
  h.from.assign(e->from, e->from + e->count);
  // Events without target ids leave the list empty. Ids are copied into vectors so a test can
  // inspect them after the database call has returned.
  if (e->to) h.to.assign(e->to, e->to + e->count);
  h.mergeLoads = e->mergeLoads;
  heard->push_back(h);
  return 0;
}

// The node pairs handed to the LBC layer's node-state merge.
std::vector<std::vector<int>> mergedNodePairs;
int recordNodeStates(int pairs, const int* oldIds, const int* newIds, const int*) {
  // The hook signature has no user pointer, so pairs go to a namespace-level vector. It only grows
  // here; a test must clear it before installing the hook.
  for (int i = 0; i < pairs; ++i) mergedNodePairs.push_back({oldIds[i], newIds[i]});
  return 0;
}

// Nodes 1..9 on a 3 x 3 grid (group 1); quads 1 (1 2 5 4) and 2 (2 3 6 5).
class NodeUpdateTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    DbResetNodeDelete();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    const int tops[] = {4, 4}, nodes[] = {1, 2, 5, 4, 2, 3, 6, 5};
    int ids[] = {1, 2}, conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 4, tops, nullptr, nullptr, nodes, 1, ids, &conflict), 0);
    // Registered after the grid and elements exist, so building the model adds nothing to heard_
    // and each test starts from an empty list.
    listener_ = DbEventListenerAdd(DB_EVENT_TYPE_NODE, heardNodeEvent, &heard_);
  }
  void TearDown() override {
    // The listener holds the address of heard_, so it has to go before the fixture is destroyed.
    DbEventListenerRemove(listener_);
    DbResetNodeDelete();
    femtest::FemSession::TearDown();
  }
  static std::vector<int> elemNodes(int elem) {
    std::vector<int> ids(4, 0);
    // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a function that
    // returns a value. On failure the caller compares against whatever the zeroed list holds.
    EXPECT_EQ(mDbGetElemNodeIds(elem, 4, ids.data()), 0);
    return ids;
  }
  static std::vector<int> groupsOf(int node) {
    std::vector<int> out;
    DbNodeCursor cursor;
    int g = 0;
    // A node whose cursor cannot be opened yields an empty list, not a test failure. Otherwise
    // groups are listed in the order the cursor gives them, and the tests compare that order too.
    if (mDbInitGroupsOfNode(&cursor, node) == 0)
      while (mDbNextGroupOfNode(&cursor, &g) == 0) out.push_back(g);
    return out;
  }
  static double xOf(int node) {
    const DbNodeRecord* r = DbGetNodeRecordPtr(node);
    // -1 marks a missing node; it cannot be mistaken for a position the tests expect, as those x
    // values are all 0 or more.
    return r ? r->x : -1;
  }
  static void makeMpcOnNode(int mpc, int node) {
    KdbRef<MpcType> t;
    // MPC type 1 is created only on first use, so the helper can be called again for another MPC
    // in the same session.
    if (!MpcType::lookup(t, 1).isOk()) {
      ASSERT_TRUE(MpcType::insert(t, 1).isOk());
      ASSERT_TRUE(t.update().isOk());
    }
    ASSERT_EQ(DbCreateMpc(mpc, 1, 0, 0.0), 0);
    int sub = 0, term = 0;
    ASSERT_EQ(DbCreateSubMpc(mpc, &sub), 0);
    const int nodes[] = {node}, dofs[] = {1};
    // Hangs a single term on the node, at the sub-MPC id just returned. mpcNodes reads sub-MPC 1,
    // so it relies on the first one created having that number.
    ASSERT_EQ(DbCreateMpcTerm(mpc, sub, 1, 1, 1, 1.0, nodes, dofs, &term), 0);
  }
  static std::vector<int> mpcNodes(int mpc) {
    int count = 0;
    std::vector<int> ids(4, 0);
    EXPECT_EQ(DbGetSubMpcNodeIds(mpc, 1, 4, &count, ids.data()), 0);
    // Trims the four-slot buffer to the count reported, so the comparison sees no padding zeros.
    // The helper suits MPCs with at most four node ids.
    ids.resize(static_cast<std::size_t>(count));
    return ids;
  }
  std::vector<Heard> heard_;
  DbEventListenerItem* listener_ = nullptr;
};

// Renumbering: one check per kind of reference.
TEST_F(NodeUpdateTest, RenumberingSwapKeepsReferences) {
  makeMpcOnNode(1, 1);
  // Puts node 1, but not node 2, into group 2. The two nodes then differ in group membership, MPC
  // use and field rows, so a reference left behind by the swap shows up.
  ASSERT_EQ(mDbAddNodeToGroupById(1, 2), 0);
  KdbRef<Field> field;
  ASSERT_TRUE(Field::insert(field, 3).isOk());
  ASSERT_TRUE(field.update().isOk());
  const int rowNodes[] = {1};
  const float values[] = {7.5f};
  ASSERT_EQ(mDbPutNodeResults(3, 0, 1, 1, rowNodes, values), 0);

  // A swap is the hard case: each target id is already taken, but by a node that is itself being
  // renumbered, so it must be accepted. Applying the pairs one after the other would collide.
  int oldIds[] = {1, 2};
  const int newIds[] = {2, 1};
  ASSERT_EQ(DbFRenumberNodes(2, oldIds, newIds), 0);
  // The old ids are passed as a non-const array, so this checks that the call hands them back
  // unchanged.
  EXPECT_EQ(std::vector<int>(oldIds, oldIds + 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(xOf(2), 0.0);  // old node 1 at (0, 0, 0)
  EXPECT_EQ(xOf(1), 2.0);
  // Element connectivity follows the records.
  EXPECT_EQ(elemNodes(1), (std::vector<int>{2, 1, 5, 4}));
  // Groups.
  EXPECT_EQ(groupsOf(2), (std::vector<int>{1, 2}));
  // The former node 2 belonged to group 1 only and must not pick up group 2 from the id it now
  // carries.
  EXPECT_EQ(groupsOf(1), (std::vector<int>{1}));
  // MPC terms.
  EXPECT_EQ(mpcNodes(1), (std::vector<int>{2}));
  // Field rows keyed by node.
  int count = 0;
  // The row was stored under node 1 and must now be found under node 2.
  ASSERT_EQ(mDbCountFieldNodeRowsOfNode(3, 2, &count), 0);
  EXPECT_EQ(count, 1);
  // The layers above heard the renumbering.
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].action, DB_ID_EVENT_RENUMBERED);
  EXPECT_EQ(heard_[0].from, (std::vector<int>{1, 2}));
  EXPECT_EQ(heard_[0].to, (std::vector<int>{2, 1}));
}

TEST_F(NodeUpdateTest, RenumberingRefusals) {
  struct Case {
    std::vector<int> oldIds, newIds;
    int status;
  };
  const Case cases[] = {
      {{5}, {7}, 13000207},           // 7 exists and is not renumbered
      {{5, 6}, {10, 7}, 13000207},    // the second target is taken
      {{5}, {2147483647}, 13000206},  // one id beyond the largest
  };
  for (const Case& c : cases) {
    std::vector<int> oldIds = c.oldIds;
    EXPECT_EQ(DbFRenumberNodes(static_cast<int>(oldIds.size()), oldIds.data(), c.newIds.data()), c.status);
    // A refusal must leave no trace: the caller's array, all nine nodes, the position of node 5
    // and the connectivity of element 2 are compared after each case. Id 10 matters for the second
    // case, where the first pair alone would have been valid.
    EXPECT_EQ(oldIds, c.oldIds);
    for (int id = 1; id <= 9; ++id) EXPECT_NE(DbGetNodeRecordPtr(id), nullptr) << id;
    EXPECT_EQ(DbGetNodeRecordPtr(10), nullptr);
    EXPECT_EQ(xOf(5), 2.0);
    EXPECT_EQ(elemNodes(2), (std::vector<int>{2, 3, 6, 5}));
  }
  // Refused batches must not notify the listeners either. This has to be checked before the
  // successful renumberings below.
  EXPECT_TRUE(heard_.empty());
  // 999 ids from 2147483647 - 999 fit.
  std::vector<int> oldIds = {9}, newIds = {2147483647 - 999};
  // Node 9 moves to 2147482648, the highest first target accepted here, and the next step starts
  // from that id.
  EXPECT_EQ(DbFRenumberNodes(1, oldIds.data(), newIds.data()), 0);
  // A first new id below 0 leaves room for every count.
  oldIds = {2147483647 - 999};
  newIds = {-5};
  EXPECT_EQ(DbFRenumberNodes(1, oldIds.data(), newIds.data()), 0);
  EXPECT_NE(DbGetNodeRecordPtr(-5), nullptr);
  // No node has the id INT_MIN: nothing changes.
  oldIds = {-2147483647 - 1, 1};
  newIds = {30, 31};
  EXPECT_EQ(DbFRenumberNodes(2, oldIds.data(), newIds.data()), 13000020);
  EXPECT_NE(DbGetNodeRecordPtr(1), nullptr);
  EXPECT_EQ(DbGetNodeRecordPtr(31), nullptr);
}

TEST_F(NodeUpdateTest, EquivalencingMergesOntoTheRetainedNode) {
  // Node 10 coincides with node 2 and carries element 3, group 2 and an MPC.
  int ids[] = {10}, frames[] = {0}, dup = 0;
  const double xyz[] = {2, 0, 0};
  // The zeroed frames array serves as both the reference and the analysis ids. Group 2 is given
  // here so that the merge has a membership to carry over to node 2.
  ASSERT_EQ(DbCreateNodes(1, frames, frames, xyz, 2, ids, &dup), 0);
  const int tops[] = {4}, nodes[] = {10, 7, 8, 4};
  int elem[] = {3}, conflict = 0;
  ASSERT_EQ(DbFCreateElems(1, 4, tops, nullptr, nullptr, nodes, 1, elem, &conflict), 0);
  makeMpcOnNode(4, 10);

  mergedNodePairs.clear();
  // Only the node-state hook is supplied; the other three stay null.
  DbSetLbcEquivHooks(DbLbcEquivHooks{nullptr, nullptr, nullptr, recordNodeStates});
  const int removed[] = {10}, retained[] = {2};
  const int st = DbFEquivNodes(1, removed, retained);
  // The hooks are reset before the status is asserted, because a failing ASSERT returns at once
  // and would leave the recorder installed for later tests.
  DbResetLbcEquivHooks();
  ASSERT_EQ(st, 0);
  // The loads and boundary conditions merge the pair (retained, removed).
  EXPECT_EQ(mergedNodePairs, (std::vector<std::vector<int>>{{2, 10}}));
  EXPECT_EQ(DbGetNodeRecordPtr(10), nullptr);
  EXPECT_EQ(elemNodes(3), (std::vector<int>{2, 7, 8, 4}));
  // Group 1 is node 2's own; group 2 comes from the removed node 10.
  EXPECT_EQ(groupsOf(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(mpcNodes(4), (std::vector<int>{2}));
  int count = 0;
  ASSERT_EQ(DbCountElemsUsingNode(2, &count), 0);
  // Elements 1 and 2 used node 2 from the start, and element 3 joins them through the merge.
  EXPECT_EQ(count, 3);
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].action, DB_ID_EVENT_EQUIVALENCED);
  EXPECT_EQ(heard_[0].mergeLoads, 1);
  EXPECT_EQ(heard_[0].to, (std::vector<int>{2}));
}

TEST_F(NodeUpdateTest, DeletionRefusesNodesInUse) {
  int freeIds[] = {20, 21}, frames[] = {0, 0}, dup = 0;
  const double xyz[] = {9, 9, 9, 8, 8, 8};
  // Nodes 20 and 21 belong to no element, so nothing stands in the way of deleting them.
  ASSERT_EQ(DbCreateNodes(2, frames, frames, xyz, 0, freeIds, &dup), 0);
  // Node 1 is used by an element, node 8 by a layer above.
  EXPECT_EQ(DbNodeInUse(1), 13000005);
  // This refusal comes from heardNodeEvent, which sets inUse for id 8; no element in this test
  // refers to node 8.
  EXPECT_EQ(DbNodeInUse(8), 13000005);
  EXPECT_EQ(DbNodeInUse(20), 0);
  const int list[] = {20, 1, 21};
  // All or nothing: node 1 is in use, so node 20 survives although it comes earlier in the list
  // and could have been deleted.
  EXPECT_EQ(DbFDeleteNodes(3, list), 13000005);
  EXPECT_NE(DbGetNodeRecordPtr(20), nullptr);
  int statuses[3] = {-1, -1, -1};
  // The call with a status array works node by node instead. It returns 0 overall, deletes 20 and
  // 21, and reports the refusal of node 1 only in its own slot.
  ASSERT_EQ(dbDeleteNodes(3, list, 0, statuses), 0);
  EXPECT_EQ(std::vector<int>(statuses, statuses + 3), (std::vector<int>{0, 13000005, 0}));
  EXPECT_EQ(DbGetNodeRecordPtr(20), nullptr);
  EXPECT_EQ(DbGetNodeRecordPtr(21), nullptr);
  EXPECT_NE(DbGetNodeRecordPtr(1), nullptr);
  // One event covers both deleted nodes and leaves out the refused one. The earlier refused call
  // must have sent nothing.
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].action, DB_ID_EVENT_DELETED);
  EXPECT_EQ(heard_[0].from, (std::vector<int>{20, 21}));
}

TEST_F(NodeUpdateTest, NodeLocationBracketsLeaveMovesAsTheyAre) {
  const int ids[] = {5};
  const float xyz[] = {7, 4, 0};
  DbBeginNodeLocationUpdates();
  // The new position is readable inside the bracket, before the end call, and closing the bracket
  // neither reverts it nor raises a node event.
  ASSERT_EQ(DbFModifyNodeCoords(1, ids, xyz), 0);
  EXPECT_EQ(xOf(5), 7.0);
  DbEndNodeLocationUpdates();
  EXPECT_EQ(xOf(5), 7.0);
  EXPECT_TRUE(heard_.empty());
}

TEST_F(NodeUpdateTest, MovingNodesMovesElementCentres) {
  const int ids[] = {5, 99};
  const float xyz[] = {4, 4, 0, 0, 0, 0};
  // Node 99 does not exist, which sets the status, but node 5 is still moved, as the centre below
  // proves.
  EXPECT_EQ(DbFModifyNodeCoords(2, ids, xyz), DB_STS_NODE_NOT_FOUND);
  const DbElemRecord* e = nullptr;
  ASSERT_EQ(mDbGetElement(1, &e), 0);
  // Element 1 now has corners (0,0), (2,0), (4,4) and (0,2). Their mean is x = (0+2+4+0)/4 = 1.5
  // and y = (0+0+4+2)/4 = 1.5.
  EXPECT_EQ(e->centre[0], 1.5f);
  EXPECT_EQ(e->centre[1], 1.5f);
  const int frameNodes[] = {5};
  const int acid[] = {7};
  // Sets the analysis frame id alone; reading it back through the analysis and reference pair
  // confirms which of the two changed.
  ASSERT_EQ(DbFUpdateNodeAcid(1, frameNodes, acid), 0);
  int analysis = 0, reference = 0;
  ASSERT_EQ(mDbGetNodeAnalysisIds(5, &analysis, &reference), 0);
  EXPECT_EQ(analysis, 7);
}

// A node that defines a coordinate frame leaves it when it moves: one message,
// and the frame keeps no reference nodes.
TEST_F(NodeUpdateTest, MovingAFramesReferenceNodeReleasesTheFrame) {
  const double origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int frame = 0, next = 0;
  ASSERT_EQ(DbFCreateCoordinateFrameD(&frame, 1, origin, axes, &next), 0);
  const int refs[3] = {4, 5, 6};
  ASSERT_EQ(DbSetCoordRefNodes(frame, refs), 0);
  const int ids[] = {7};
  const float xyz[] = {0, 3, 1};
  dbtest::FormCapture capture;
  // The form mode is global to the process, so it is saved here and put back after the second
  // move. The checks in between are EXPECTs, which do not return early and so cannot skip the
  // restore.
  const int mode = MsgGetFormMode();
  MsgSetFormMode(1);
  // Node 7 is not among the frame's reference nodes 4, 5 and 6, so moving it must give no message
  // and leave the references alone. This also proves that the message captured later belongs to
  // node 5.
  EXPECT_EQ(DbFModifyNodeCoords(1, ids, xyz), 0);
  EXPECT_TRUE(dbtest::FormCapture::codes().empty());
  int nodes[3] = {0, 0, 0};
  EXPECT_EQ(DbGetCoordRefNodes(frame, nodes), 0);
  EXPECT_EQ(std::vector<int>(nodes, nodes + 3), (std::vector<int>{4, 5, 6}));
  const int moved[] = {5};
  EXPECT_EQ(DbFModifyNodeCoords(1, moved, xyz), 0);
  MsgSetFormMode(mode);
  EXPECT_EQ(dbtest::FormCapture::codes(), std::vector<int>{2001331});
  ASSERT_EQ(DbGetCoordRefNodes(frame, nodes), 0);
  // Moving one reference node clears all three slots, not just the slot of the node that moved.
  EXPECT_EQ(std::vector<int>(nodes, nodes + 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(xOf(5), 0.0);
}

// Each node gets an association with as many parametric values as its
// entity kind has; other kinds are skipped, a missing node or entity stops.
TEST_F(NodeUpdateTest, NodesGetGeometryWithTheValuesOfTheirKind) {
  dbInstallGeometryMethods();
  const int point = geomtest::makePoint(0, 0, 0), curve = geomtest::makeCurve(1);
  const int surface = geomtest::makeSurface(1);
  const int entities[] = {point, curve, surface, 77};
  const int types[] = {1, 2, 3, 9};
  const int nodes[] = {1, 2, 3, 4};
  // Three values are reserved per node whatever its kind, so node 2 reads from params[3] and node
  // 3 from params[6]. A point uses none of them, a curve one (0.4) and a surface two (0.7, 0.8);
  // the 0.9 is ignored.
  const float params[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1, 1, 1};
  ASSERT_EQ(DbSetNodesGeometry(4, entities, types, nodes, params), 0);
  struct Want {
    // Node 4 was paired with kind 9, which is skipped without an error, so type and entity are
    // expected to stay 0.
    int node, type, entity;
    std::vector<float> position;
  } const wants[] = {
      {1, 1, point, {0, 0, 0}},
      {2, 2, curve, {0.4f, 0, 0}},
      {3, 3, surface, {0.7f, 0.8f, 0}},
      {4, 0, 0, {0, 0, 0}},
  };
  for (const Want& w : wants) {
    int type = -1, entity = -1;
    float position[3] = {-1, -1, -1};
    ASSERT_EQ(mDbGetNodeGeometry(w.node, &type, &entity, position), 0);
    EXPECT_EQ(type, w.type) << w.node;
    EXPECT_EQ(entity, w.entity) << w.node;
    EXPECT_EQ(std::vector<float>(position, position + 3), w.position) << w.node;
  }
  // Node 6 keeps its association when node 99 is missing; an unknown curve stops the batch.
  const int missingNode[] = {6, 99}, twoPoints[] = {point, point}, pointTypes[] = {1, 1};
  // Entries are applied in order and are not rolled back: node 6 is stored before node 99 ends the
  // batch with an error.
  EXPECT_EQ(DbSetNodesGeometry(2, twoPoints, pointTypes, missingNode, params), 13000020);
  int type = 0, entity = 0;
  ASSERT_EQ(mDbGetNodeGeometry(6, &type, &entity, nullptr), 0);
  EXPECT_EQ(type, 1);
  // An entity id that no curve has. Node 8 must come out with type 0, so the entity is checked
  // before the node is changed.
  const int unknownCurve[] = {curve + 50}, curveType[] = {2}, node8[] = {8};
  EXPECT_NE(DbSetNodesGeometry(1, unknownCurve, curveType, node8, params), 0);
  ASSERT_EQ(mDbGetNodeGeometry(8, &type, &entity, nullptr), 0);
  EXPECT_EQ(type, 0);
}

// Coincident nodes found through the node position index and merged give
// the same mesh as a brute-force pairing.
TEST_F(NodeUpdateTest, EquivalencingCoincidentNodesMatchesBruteForce) {
  DbFemCacheReset();
  constexpr int kNodes = 2000, kDuplicates = 20;
  // A fixed seed repeats the same cloud of points on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(0.0, 100.0);
  std::vector<int> ids(kNodes + kDuplicates), frames(kNodes + kDuplicates, 0);
  std::vector<double> xyz(3 * (kNodes + kDuplicates));
  for (int i = 0; i < kNodes; ++i) {
    ids[i] = 100 + i;
    for (int c = 0; c < 3; ++c) xyz[3 * i + c] = coordinate(random);
  }
  for (int d = 0; d < kDuplicates; ++d) {  // copies of every 100th node
    ids[kNodes + d] = 5000 + d;
    // Copy d takes the coordinates of index 100 * d, so id 5000 duplicates id 100 and id 5019
    // duplicates id 2000. The values are copied bit for bit, which makes the distance exactly 0.
    for (int c = 0; c < 3; ++c) xyz[3 * (kNodes + d) + c] = xyz[3 * (100 * d) + c];
  }
  int dup = 0;
  ASSERT_EQ(DbCreateNodes(kNodes + kDuplicates, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup), 0);

  // Brute force: every pair closer than the tolerance, the larger id removed.
  const double tolerance = 1e-4;
  std::map<int, int> brute;
  for (std::size_t a = 0; a < ids.size(); ++a)
    for (std::size_t b = a + 1; b < ids.size(); ++b) {
      double d2 = 0;
      for (int c = 0; c < 3; ++c) d2 += (xyz[3 * a + c] - xyz[3 * b + c]) * (xyz[3 * a + c] - xyz[3 * b + c]);
      // Squared distances are compared, which avoids a square root for each of about two million
      // pairs. The map goes from removed id to retained id.
      if (d2 <= tolerance * tolerance) brute[std::max(ids[a], ids[b])] = std::min(ids[a], ids[b]);
    }
  // Guards the input: two random points that happened to lie within the tolerance would give more
  // than 20 pairs and upset the node count expected at the end.
  ASSERT_EQ(brute.size(), static_cast<std::size_t>(kDuplicates));

  std::map<int, int> indexed;
  for (std::size_t a = 0; a < ids.size(); ++a) {
    // Both are reset for every query, so a query that finds nothing leaves a null pointer and a
    // count of 0.
    int count = 0, *near = nullptr;
    ASSERT_EQ(DbFindClosestNodes(&xyz[3 * a], tolerance, &count, &near), 0);
    for (int k = 0; k < count; ++k)
      if (near[k] > ids[a]) indexed[near[k]] = ids[a];
    // The result array belongs to the caller, who must release it after each query.
    if (near) MEM_FREE(7, near);
  }
  EXPECT_EQ(indexed, brute);

  std::vector<int> removed, retained;
  // Builds the two parallel arrays the merge expects, where entry i of removed is folded into
  // entry i of retained.
  for (auto [r, k] : indexed) {
    removed.push_back(r);
    retained.push_back(k);
  }
  ASSERT_EQ(DbFEquivNodes2(static_cast<int>(removed.size()), removed.data(), retained.data()), 0);
  int total = 0;
  DbFCountNodes(&total);
  // The fixture's 9 grid nodes plus the 2000 originals remain; exactly the 20 copies are gone.
  EXPECT_EQ(total, 9 + kNodes);
  for (int r : removed) EXPECT_EQ(DbGetNodeRecordPtr(r), nullptr);
  DbFemCacheReset();
}

}  // namespace
