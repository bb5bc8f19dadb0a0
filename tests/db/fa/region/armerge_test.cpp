// Superelements and DOF lists of the merge database with the entities of
// their application-region lists.
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/region/appregion.h"
#include "db/fa/region/armerge.h"
#include "db/util/dbheap.h"
#include "db/merge/dbmerge.h"
#include "db/util/dbrel.h"
#include "db/util/dbsession.h"
#include "tests/db/util/imdb/imdbTestUtil.h"
#include "tests/db/merge/mergeTestUtil.h"

namespace {

// A stored record of `bytes` with its id and 80-character name entered in
// indexes 0 and 1 of the relation.
void armtAddNamedRecord(int relation, int32_t bytes, int idOffset, int nameOffset, int32_t id, const char* name,
                        const std::vector<std::pair<int, int32_t>>& words) {
  RecordKey key{0, 0};
  char* record = nullptr;
  // Returns both the key for the indexes and a pointer to the record, whose fields are then
  // written at byte offsets.
  ASSERT_EQ(dbAllocRecord(relation, &key, reinterpret_cast<void**>(&record), bytes), 0);
  std::memcpy(record + idOffset, &id, 4);
  // The name is padded with zeros to 80 bytes, and the index key uses all of them. A name must not
  // be longer than that.
  char text[80] = {};
  std::memcpy(text, name, std::strlen(name));
  std::memcpy(record + nameOffset, text, sizeof text);
  for (const auto& [offset, value] : words) std::memcpy(record + offset, &value, 4);
  Relation* rel = dbRel(relation);
  // The id index, the name index and the record count are updated together, so that lookups by
  // either key and the counts all see the record.
  ASSERT_EQ(bTreeInsert(&rel->index[0], &id, &key), 0);
  ASSERT_EQ(bTreeInsert(&rel->index[1], text, &key), 0);
  ++rel->recordCount;
}

// Sets up a second database with region lists, superelements and DOF lists, and merges it for the
// tests to read. The region lists come first because the other records store their ids. Some
// records are deliberately shorter than their content claims, to check that readers compare
// lengths before following an offset.
class ArMergeTest : public misctest::MergeSession {
 protected:
  void SetUp() override {
    MergeSession::SetUp();
    openOther("merge_sets.db");
    const int elems[3] = {11, 12, 15};
    ASSERT_EQ(DbCreateAppRegionListOfKindId(124, 3, elems, &elemList_), 0);
    const int nodes[2] = {3, 4};
    ASSERT_EQ(DbCreateAppRegionListOfKindId(123, 2, nodes, &nodeList_), 0);
    armtAddNamedRecord(DB_REL_SUPER_ELEMENT, 1024, 8, 12, 4, "SE_A", {{692, elemList_}});
    armtAddNamedRecord(DB_REL_SUPER_ELEMENT, 1024, 8, 12, 6, "SE_B", {{692, 0}});
    // Two items: the node list and no list.
    armtAddNamedRecord(DB_REL_DOF_LIST, 96 + 16, 0, 4, 2, "DOFS", {{92, 2}, {96, nodeList_}, {104, 0}});
    // Records whose stored counts and offsets run past their own length.
    armtAddNamedRecord(DB_REL_DOF_LIST, 96 + 16, 0, 4, 7, "TOO_MANY", {{92, 100000}, {96, nodeList_}, {104, 0}});
    // Id and name end at byte 92 and fit in the 96 bytes, so the record can be found although its
    // list id is out of reach.
    armtAddNamedRecord(DB_REL_SUPER_ELEMENT, 96, 8, 12, 9, "SE_SHORT", {});
    mergeOther();
  }
  int elemList_ = 0, nodeList_ = 0;
};

TEST_F(ArMergeTest, SuperelementsResolveTheirListInTheMergeDatabase) {
  // Resolving the region list needs the merge database, so the tests check that the caller's
  // current database is the same afterwards.
  Db* session = Db::getCurrent();
  // Includes SE_SHORT: counting and the id range work without the record's content.
  EXPECT_EQ(pdmMergeCountSuperelements(), 3);
  EXPECT_EQ(pdmMergeMinSuperelementId(), 4);
  EXPECT_EQ(pdmMergeMaxSuperelementId(), 9);
  pdmMergeSuperelementRecord* se = nullptr;
  ASSERT_EQ(pdmMergeGetSuperelementByName("SE_A", &se), 0);
  ASSERT_EQ(se->memberCount, 3);
  EXPECT_EQ(std::vector<int>(se->memberIds, se->memberIds + 3), (std::vector<int>{11, 12, 15}));
  EXPECT_EQ(Db::getCurrent(), session);
  pdmMergeFreeSuperelement(se);
  ASSERT_EQ(pdmMergeGetSuperelement(6, &se), 0);
  EXPECT_EQ(se->memberCount, 0);
  EXPECT_EQ(se->memberIds, nullptr);
  pdmMergeFreeSuperelement(se);
  // A pointer that is not null shows that a failed call sets the output to null itself.
  se = reinterpret_cast<pdmMergeSuperelementRecord*>(1);
  EXPECT_EQ(pdmMergeGetSuperelement(5, &se), 13000213);
  EXPECT_EQ(se, nullptr);
  ASSERT_EQ(pdmMergeFirstSuperelement(), 0);
  char name[80];
  ASSERT_EQ(pdmMergeNextSuperelementName(name), 0);
  EXPECT_STREQ(name, "SE_A");
  // Names and records advance one shared position: SE_A was taken by the name call, so this gives
  // SE_B.
  pdmMergeSuperelementRecord* next = pdmMergeNextSuperelement();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(std::memcmp(static_cast<const char*>(next->record) + 12, "SE_B", 5), 0);
  pdmMergeFreeSuperelement(next);
  // SE_SHORT would come next but is too short to read, so null from this call does not always mean
  // the end was reached.
  EXPECT_EQ(pdmMergeNextSuperelement(), nullptr);
  pdmMergeFreeSuperelement(nullptr);
}

TEST_F(ArMergeTest, DofListItemsGiveOneIdArrayEach) {
  Db* session = Db::getCurrent();
  EXPECT_EQ(pdmMergeCountDofLists(), 2);
  pdmMergeDofListRecord* dofs = nullptr;
  ASSERT_EQ(pdmMergeGetDofList(2, &dofs), 0);
  EXPECT_EQ(dofs->entityCounts[0], 2);
  EXPECT_EQ(dofs->entityCounts[1], 0);
  ASSERT_NE(dofs->entityIds[0], nullptr);
  EXPECT_EQ(dofs->entityIds[0][1], 4);
  EXPECT_EQ(dofs->entityIds[1], nullptr);
  EXPECT_EQ(Db::getCurrent(), session);
  pdmMergeFreeDofList(dofs);
  EXPECT_EQ(pdmMergeGetDofListByName("NONE", &dofs), 13000213);
  pdmMergeFreeDofList(nullptr);
}

TEST_F(ArMergeTest, RecordsShorterThanTheirContentAreRefused) {
  Db* session = Db::getCurrent();
  // An item count of 100000 in a record of two items.
  pdmMergeDofListRecord* dofs = reinterpret_cast<pdmMergeDofListRecord*>(1);
  // Items take 8 bytes each from byte 96, so 100000 of them need 800096 bytes, while the record
  // has 112.
  EXPECT_EQ(pdmMergeGetDofList(7, &dofs), 13000215);
  EXPECT_EQ(dofs, nullptr);
  EXPECT_EQ(pdmMergeGetDofListByName("TOO_MANY", &dofs), 13000215);
  // A superelement record of 96 bytes has no region list id at byte 692.
  pdmMergeSuperelementRecord* se = reinterpret_cast<pdmMergeSuperelementRecord*>(1);
  EXPECT_EQ(pdmMergeGetSuperelement(9, &se), 13000215);
  EXPECT_EQ(se, nullptr);
  // The refused reads must also leave the current database unchanged, not only the successful
  // ones.
  EXPECT_EQ(Db::getCurrent(), session);
  // The sound records read as before.
  ASSERT_EQ(pdmMergeGetDofList(2, &dofs), 0);
  EXPECT_EQ(dofs->entityCounts[0], 2);
  pdmMergeFreeDofList(dofs);
}

}  // namespace
