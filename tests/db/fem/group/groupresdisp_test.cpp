// Result display settings and markers of groups.
#include "db/fem/group/groupresdisp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "db/fem/group/dbgroup.h"
#include "platform/kdb/kdb.h"
#include "tests/db/util/imdb/imdbTestUtil.h"

namespace {

// Groups 1 and 2 ("g1", "g2") and markers 5 ("arrows") and 6 ("dots").
class GroupResDispTest : public imdbtest::ImdbSession {
 protected:
  // Both groups get the same three settings, and the values 1, 2 and 3 differ from one another,
  // from 0 and from the 7 that the setter test writes, so a write to the wrong field shows up.
  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    for (const char* name : {"g1", "g2"}) {
      DbGroupRecord r{};
      std::strcpy(r.name, name);
      r.crntScalar = 1;
      r.crntNodeDeform = 2;
      r.crntResultVector = 3;
      ASSERT_EQ(DbCreateNewGroup(&r), 0);
    }
    addMarker(5, "arrows");
    addMarker(6, "dots");
  }
  // An ASSERT failure here leaves addMarker alone; the calling test goes on. The name is set on
  // the inserted record and then stored by update.
  static void addMarker(int id, const char* name) {
    KdbRef<Marker> m;
    ASSERT_TRUE(Marker::insert(m, id).isOk());
    ASSERT_TRUE(m->set_name(name).isOk());
    ASSERT_TRUE(m.update().isOk());
  }
  // EXPECT is used because an ASSERT cannot return from a function with a result. If the group is
  // missing the test is marked failed and the record comes back as the call left it.
  static DbGroupRecord read(int id) {
    DbGroupRecord r{};
    r.id = id;
    EXPECT_EQ(DbGetGroup(&r), 0);
    return r;
  }
};

TEST_F(GroupResDispTest, SingleSettersChangeOnlyTheirSetting) {
  // Pairs a setter and its clearer with a pointer to the record field they should touch, so one
  // loop body can check all three settings.
  struct Case {
    int (*set)(int, int);
    int (*clear)(int);
    int DbGroupRecord::*field;
  };
  const Case cases[] = {
      {DbSetGroupScalar, DbClearGroupScalar, &DbGroupRecord::crntScalar},
      {DbSetGroupNodeDeform, DbClearGroupNodeDeform, &DbGroupRecord::crntNodeDeform},
      {DbSetGroupResultVector, DbClearGroupResultVector, &DbGroupRecord::crntResultVector},
  };
  for (const Case& c : cases) {
    const DbGroupRecord before = read(1);
    ASSERT_EQ(c.set(1, 7), 0);
    DbGroupRecord after = read(1);
    EXPECT_EQ(after.*c.field, 7);
    // With the old value put back in the one field that may differ, the whole records must match
    // byte for byte.
    after.*c.field = before.*c.field;
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "another setting changed";
    ASSERT_EQ(c.clear(1), 0);
    // Clearing yields 0, not the value the setting had before the set.
    EXPECT_EQ(read(1).*c.field, 0);
    // The value read from group 1 can stand for group 2, since SetUp gave both the same settings.
    EXPECT_EQ(read(2).*c.field, before.*c.field) << "the other group changed";
  }
  EXPECT_EQ(DbSetGroupScalar(42, 7), DB_GRP_STS_NOT_FOUND);
}

TEST_F(GroupResDispTest, MarkerSetClearedAndMissing) {
  ASSERT_EQ(DbSetGroupMarker(2, 6), 0);
  EXPECT_EQ(read(2).crntMarkerId, 6);
  ASSERT_EQ(DbClearGroupMarker(2), 0);
  EXPECT_EQ(read(2).crntMarkerId, 0);
  // A marker id that does not exist is refused and the cleared setting stays 0.
  EXPECT_EQ(DbSetGroupMarker(2, 99), DB_GRP_STS_MARKER_NOT_FOUND);
  EXPECT_EQ(read(2).crntMarkerId, 0);
}

TEST_F(GroupResDispTest, BulkPostSkipsMissingGroupsAndStopsAtAMissingMarker) {
  // The missing group 99 sits in the middle, so group 2 shows whether posting goes on after it;
  // the status still reports the miss.
  const int ids[] = {1, 99, 2};
  EXPECT_EQ(DbBulkPostLoadVector(3, ids, 5), DB_GRP_STS_NOT_FOUND);
  EXPECT_EQ(read(1).crntMarkerId, 5);
  EXPECT_EQ(read(2).crntMarkerId, 5);
  EXPECT_EQ(read(1).crntScalar, 1) << "bulk posting keeps the other settings";

  const int two[] = {1, 2};
  EXPECT_EQ(DbBulkPostLbcMarker(2, two, 6), 0);
  EXPECT_EQ(read(2).crntMarkerId, 6);
  // Marker 77 does not exist, so both groups keep marker 6 from the call before.
  EXPECT_EQ(DbBulkPostLoadVector(2, two, 77), DB_GRP_STS_MARKER_NOT_FOUND);
  EXPECT_EQ(read(1).crntMarkerId, 6);
  EXPECT_EQ(read(2).crntMarkerId, 6);
}

TEST_F(GroupResDispTest, PostExceptNamedLeavesGroupsShowingThatName) {
  ASSERT_EQ(DbSetGroupMarker(1, 5), 0);
  ASSERT_EQ(DbSetGroupMarker(2, 6), 0);
  const int ids[] = {1, 2};
  addMarker(7, "new");
  // Group 1 shows "arrows", which is not "dots", and moves to marker 7; group 2 shows "dots" and
  // keeps 6.
  EXPECT_EQ(DbBulkPostMarkerExceptNamed(2, ids, 7, "dots"), 0);
  EXPECT_EQ(read(1).crntMarkerId, 7);
  EXPECT_EQ(read(2).crntMarkerId, 6);
  // A group showing no marker has no name to compare: it is left alone, and
  // only the last group's status is answered.
  ASSERT_EQ(DbClearGroupMarker(1), 0);
  EXPECT_EQ(DbBulkPostMarkerExceptNamed(2, ids, 5, "dots"), 0);
  EXPECT_EQ(read(1).crntMarkerId, 0);
  const int reversed[] = {2, 1};
  // Group 2 shows "dots", not "arrows", and takes marker 5. Group 1 comes last and shows no
  // marker, so its nonzero status is the answer; in the order 1, 2 it was hidden by group 2's 0.
  EXPECT_NE(DbBulkPostMarkerExceptNamed(2, reversed, 5, "arrows"), 0);
  EXPECT_EQ(read(2).crntMarkerId, 5);
}

TEST_F(GroupResDispTest, ResetCurrentMarkerClearsOnlyThatMarker) {
  ASSERT_EQ(DbSetGroupMarker(1, 5), 0);
  ASSERT_EQ(DbSetGroupMarker(2, 6), 0);
  EXPECT_EQ(DbGroupResetCurrentMarker(5), 0);
  EXPECT_EQ(read(1).crntMarkerId, 0);
  EXPECT_EQ(read(2).crntMarkerId, 6);
  // An id that no group shows is not an error and changes nothing.
  EXPECT_EQ(DbGroupResetCurrentMarker(123), 0);
  EXPECT_EQ(read(2).crntMarkerId, 6);
}

TEST_F(GroupResDispTest, LbcLinksInsertedLastToFirst) {
  const int lbcs[] = {10, 20, 30};
  ASSERT_EQ(DbInsertLbcMarkerInMarker(5, 3, lbcs), 0);
  std::vector<int> order;
  KdbIter<LbcMarkerInMarker> it;
  ASSERT_TRUE(Db::m_current->getAll(it, LbcMarkerInMarker::entity).isOk());
  for (KdbRef<LbcMarkerInMarker> link; it.next(link).isOk();) order.push_back(link->lbcId());
  EXPECT_EQ(order, (std::vector<int>{30, 20, 10}));
  // Repeating the call meets the links already stored for marker 5.
  EXPECT_EQ(DbInsertLbcMarkerInMarker(5, 3, lbcs), DB_STS_DUPLICATE);
  EXPECT_EQ(DbInsertLbcMarkerInMarker(99, 3, lbcs), DB_STS_MEM_NO_RECORD);
}

}  // namespace
