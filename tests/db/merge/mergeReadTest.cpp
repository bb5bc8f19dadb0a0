// Per-table readers of the merge database on a second database written
// through the open database's access functions.
#include <cstring>
#include <string>
#include <vector>

#include "db/fem/group/dbgroup.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergeread.h"
#include "db/util/dbsession.h"
#include "tests/db/merge/mergeTestUtil.h"
#include "tests/db/util/misc/miscTestUtil.h"

namespace {

// The 26 letters and 6 digits fill a 32-character name field exactly, leaving no room for a
// terminator.
const std::string kMrtLongName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // 32 characters

// Fills a second database with points, groups, nodes and MPCs, each chosen for an edge of the
// readers, and opens it as the merge database for the tests.
class MergeReadTest : public misctest::MergeSession {
 protected:
  // Point with an id and a label, entered in "id" and "label".
  static void addPoint(int32_t id, int32_t label) {
    RecordKey key{0, 0};
    int32_t* record = nullptr;
    ASSERT_EQ(dbAllocRecord(DB_REL_POINT, &key, reinterpret_cast<void**>(&record), 0), 0);
    record[0] = id;
    record[1] = label;
    // Both indexes are filled because the tests look points up by id as well as by label.
    ASSERT_EQ(mDbAddPointId(id, key), 0);
    ASSERT_EQ(mDbAddPointLabel(label, id, key), 0);
    ++dbRel(DB_REL_POINT)->recordCount;
  }

  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    openOther("merge_read.db");
    // A negative, a zero and a positive label, on ids that are all positive, so that label and id
    // readers must give different answers.
    addPoint(11, -3);
    addPoint(12, 0);
    addPoint(13, 7);
    ASSERT_EQ(DbCreateGroupByName("MEMBERS"), 0);
    // A stored name of 32 characters (the group creation keeps 31).
    ASSERT_EQ(DbCreateGroupByName("LONG"), 0);
    KdbRef<Group> longGroup;
    ASSERT_TRUE(kdbLookupKey(longGroup, Groupname("LONG"), Db::m_current).isOk());
    // The long name is set on the stored row directly, and reaches the database only through the
    // update that follows.
    ASSERT_TRUE(longGroup->set_name(kMrtLongName.c_str()).isOk());
    ASSERT_TRUE(longGroup.update().isOk());
    ASSERT_EQ(DbFGetGroupIdByName("MEMBERS", &group_), 0);
    // Points 3 and 8 with their flags, visible node 9 and hidden node 5.
    ASSERT_EQ(mDbAddPointToGroup(group_, 8, 2), 0);
    // Entered after point 8, so that the order 3, 8 expected later must come from the reader.
    ASSERT_EQ(mDbAddPointToGroup(group_, 3, 1), 0);
    const int refs[2] = {0, 0};
    const float xyz[6] = {1, 2, 3, 4, 5, 6};
    int ids[2] = {5, 9}, duplicate = 0;
    // Creates both nodes as members of the group; node 5 is hidden afterwards to check that it is
    // still listed.
    ASSERT_EQ(DbFCreateNodes(2, refs, refs, xyz, group_, ids, &duplicate), 0);
    ASSERT_EQ(mDbSetNodeVisible(5, 0), 0);
    // An MPC without sub-MPCs, and one with a sub-MPC and a term on node 9.
    ASSERT_EQ(DbCreateMpc(40, 1, 0, 2.5), 0);
    ASSERT_EQ(DbCreateMpc(41, 1, 0, -1.0), 0);
    int sub = 0, term = 0;
    ASSERT_EQ(DbCreateSubMpc(41, &sub), 0);
    const int node = 9, dof = 3;
    // The one term has coefficient 0.75 and sits on node 9, degree of freedom 3; the MPC record
    // must gather it from the separate term and node rows.
    ASSERT_EQ(DbCreateMpcTerm(41, sub, 1, 1, 1, 0.75, &node, &dof, &term), 0);
    mergeOther();
  }
  int group_ = 0;
};

TEST_F(MergeReadTest, LabelsAtOrBelowZeroAreNeitherExtremesNorWalked) {
  EXPECT_EQ(pdmMergeCountPoints(), 3);
  // With labels -3, 0 and 7, only 7 counts as an extreme, so minimum and maximum agree. The id
  // extremes below span all three points.
  EXPECT_EQ(pdmMergeMinPointLabel(), 7);
  EXPECT_EQ(pdmMergeMaxPointLabel(), 7);
  EXPECT_EQ(pdmMergeMinPointId(), 11);
  EXPECT_EQ(pdmMergeMaxPointId(), 13);
  ASSERT_EQ(pdmMergeFirstPoint(), 0);
  std::vector<int32_t> labels;
  while (const void* p = pdmMergeNextPoint()) labels.push_back(static_cast<const int32_t*>(p)[1]);
  // The walk leaves out -3 but does deliver label 0, so it draws its line one step lower than the
  // extremes do.
  EXPECT_EQ(labels, (std::vector<int32_t>{0, 7}));
  const void* record = nullptr;
  ASSERT_EQ(pdmMergeGetPointByLabel(7, &record), 0);
  EXPECT_EQ(static_cast<const int32_t*>(record)[0], 13);
  EXPECT_EQ(pdmMergeGetPointByLabel(5, &record), 13000213);
  ASSERT_EQ(pdmMergeGetPoint(11, &record), 0);
  // A point that the label walk passes over can still be fetched by its id.
  EXPECT_EQ(static_cast<const int32_t*>(record)[1], -3);
  EXPECT_EQ(pdmMergeGetPoint(14, &record), 13000213);
  // Kinds without rows.
  EXPECT_EQ(pdmMergeCountCurves(), 0);
  EXPECT_EQ(pdmMergeMinCurveLabel(), 0);
  EXPECT_EQ(pdmMergeMaxCurveId(), 0);
  // For a kind without rows the first call succeeds and only the next one shows that there is
  // nothing, by returning null.
  EXPECT_EQ(pdmMergeFirstCurve(), 0);
  EXPECT_EQ(pdmMergeNextCurve(), nullptr);
}

TEST_F(MergeReadTest, MissingFramesAndGroupsGiveTheirStatusesWithTheRecordMarked) {
  pdmMergeCoordFrameRecord* frame = nullptr;
  EXPECT_EQ(pdmMergeGetCoordFrame(999, &frame), PDM_MERGE_STS_NO_FRAME);
  // The pointer is set even on failure, to a record marked with -1. Callers have to test the
  // status, since a null check would not notice the miss.
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->label, -1);
  EXPECT_EQ(pdmMergeGetCoordFrameByLabel(999, &frame), PDM_MERGE_STS_NO_FRAME);
  pdmMergeGroupRecord* group = nullptr;
  EXPECT_EQ(pdmMergeGetGroup(999, &group), PDM_MERGE_STS_NO_GROUP);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->id, -1);
  EXPECT_EQ(pdmMergeGetGroupByName("NOSUCHGROUP", &group), PDM_MERGE_STS_NO_GROUP);
  // A name of 32 characters is copied whole, without a terminator.
  ASSERT_EQ(pdmMergeGetGroupByName(kMrtLongName.c_str(), &group), 0);
  // The length is given explicitly because the name has no terminator; a C string comparison would
  // read past the field.
  EXPECT_EQ(std::string(group->name, 32), kMrtLongName);
  ASSERT_EQ(pdmMergeGetGroupByName("MEMBERS", &group), 0);
  EXPECT_EQ(group->id, group_);
  EXPECT_STREQ(group->name, "MEMBERS");
}

TEST_F(MergeReadTest, GroupMembersListEveryKindInOrderHiddenNodesIncluded) {
  int count = 0;
  ASSERT_EQ(pdmMergeCountGroupMembers(group_, &count), 0);
  ASSERT_EQ(count, 4);
  std::vector<pdmMergeGroupMember> members(4);
  // Writes into an array of the caller's, which must have room for the number reported by
  // pdmMergeCountGroupMembers.
  ASSERT_EQ(pdmMergeGetGroupMembers(group_, members.data()), 0);
  // Each row is type, id and flag. Points have type 1 and keep their flags from SetUp, nodes have
  // type 123, and within a type the ids ascend.
  const int32_t expected[4][3] = {{1, 3, 1}, {1, 8, 2}, {123, 5, 1}, {123, 9, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(members[i].type, expected[i][0]) << i;
    EXPECT_EQ(members[i].id, expected[i][1]) << i;
    EXPECT_EQ(members[i].flag, expected[i][2]) << i;
  }
  int id = 0, flag = 0;
  // A group without curves fails at the first call with 13000097, whereas a walk that has run out
  // ends with 13000032, as the points show below.
  EXPECT_EQ(pdmMergeFirstCurveInGroup(group_, &id, &flag), 13000097);
  ASSERT_EQ(pdmMergeFirstPointInGroup(group_, &id, &flag), 0);
  EXPECT_EQ(id, 3);
  ASSERT_EQ(pdmMergeNextPointInGroup(&id, &flag), 0);
  EXPECT_EQ(id, 8);
  EXPECT_EQ(pdmMergeNextPointInGroup(&id, &flag), 13000032);
  // This walk keeps its position in a descriptor owned by the caller, which the point walk above
  // does without.
  PdmMergeFetchDescriptor walk{};
  ASSERT_EQ(pdmMergeFirstNodeInGroup(&walk, group_), 0);
  std::vector<int> nodes;
  while (pdmMergeNextNodeInGroup(&walk, &id) == 0) nodes.push_back(id);
  EXPECT_EQ(nodes, (std::vector<int>{5, 9}));
  int n = -1;
  ASSERT_EQ(pdmMergeCountNodesInGroup(group_, &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(pdmMergeCountElemsInGroup(group_, &n), 0);
  EXPECT_EQ(n, 0);
  // For MPCs the first call returns 0 even though the group has none; the next call reports it.
  EXPECT_EQ(pdmMergeFirstMpcInGroup(group_), 0);
  EXPECT_EQ(pdmMergeNextMpcInGroup(&id), 13000213);
}

TEST_F(MergeReadTest, MpcRecordsCollectTheirTermsNodesAndSubMpcs) {
  EXPECT_EQ(pdmMergeCountMpcs(), 2);
  EXPECT_EQ(pdmMergeMinMpcId(), 40);
  EXPECT_EQ(pdmMergeMaxMpcId(), 41);
  pdmMergeMpcRecord* bare = nullptr;
  ASSERT_EQ(pdmMergeGetMpc(40, &bare), 0);
  EXPECT_EQ(static_cast<const DbMpcRecord*>(bare->mpc)->constant, 2.5);
  EXPECT_EQ(bare->subMpcCount, 0);
  // MPC 40 has neither sub-MPCs nor terms, and its lists are null, not empty arrays.
  EXPECT_EQ(bare->subMpcs, nullptr);
  EXPECT_EQ(bare->termCount, 0);
  EXPECT_EQ(bare->terms, nullptr);
  // Records from pdmMergeGetMpc belong to the caller, and freeing null is allowed.
  pdmMergeFreeMpc(bare);
  pdmMergeFreeMpc(nullptr);
  pdmMergeMpcRecord* full = nullptr;
  ASSERT_EQ(pdmMergeGetMpc(41, &full), 0);
  ASSERT_EQ(full->subMpcCount, 1);
  ASSERT_EQ(full->termCount, 1);
  ASSERT_EQ(full->nodeCount, 1);
  // The lists hold untyped pointers, so each has to be cast to the record type of its own list.
  const auto* term = static_cast<const DbMpcTermRecord*>(full->terms[0]);
  EXPECT_EQ(term->mpc, 41);
  EXPECT_EQ(term->coefficient, 0.75);
  EXPECT_EQ(term->dependent, 1);
  EXPECT_EQ(static_cast<const DbMpcNodeRecord*>(full->nodes[0])->node, 9);
  EXPECT_EQ(static_cast<const DbSubMpcRecord*>(full->subMpcs[0])->mpc, 41);
  pdmMergeFreeMpc(full);
  pdmMergeMpcRecord* none = nullptr;
  EXPECT_EQ(pdmMergeGetMpc(42, &none), 13000213);
  EXPECT_EQ(none, nullptr);
  // The MPC walk delivers one record per MPC, in id order.
  ASSERT_EQ(pdmMergeFirstMpc(), 0);
  std::vector<int> walked;
  while (pdmMergeMpcRecord* m = pdmMergeNextMpc()) {
    walked.push_back(static_cast<const DbMpcRecord*>(m->mpc)->id);
    pdmMergeFreeMpc(m);
  }
  EXPECT_EQ(walked, (std::vector<int>{40, 41}));
  ASSERT_EQ(pdmMergeFirstMpcTerm(41), 0);
  EXPECT_NE(pdmMergeNextMpcTerm(), nullptr);
  EXPECT_EQ(pdmMergeNextMpcTerm(), nullptr);
  // MPC 40 exists but has no sub-MPCs: starting the walk succeeds and the first step returns null.
  ASSERT_EQ(pdmMergeFirstSubMpc(40), 0);
  EXPECT_EQ(pdmMergeNextSubMpc(), nullptr);
}

TEST_F(MergeReadTest, ClosedMergeDatabaseReadsAsEmpty) {
  ASSERT_EQ(DbCloseDatabaseMerge(), 0);
  // Counts and extremes fall back to 0 when nothing is open, so they cannot tell a closed database
  // from an empty one.
  EXPECT_EQ(pdmMergeCountPoints(), 0);
  EXPECT_EQ(pdmMergeCountGroups(), 0);
  EXPECT_EQ(pdmMergeMaxNodeId(), 0);
  const void* record = nullptr;
  EXPECT_EQ(pdmMergeGetNode(5, &record), 13000213);
  // Here the first call fails, while on an open database a kind without rows, such as the curves
  // above, returns 0.
  EXPECT_EQ(pdmMergeFirstNode(), 13000213);
  EXPECT_EQ(pdmMergeNextNode(), nullptr);
  pdmMergeGroupRecord* group = nullptr;
  EXPECT_EQ(pdmMergeGetGroup(1, &group), PDM_MERGE_STS_NO_GROUP);
}

}  // namespace
