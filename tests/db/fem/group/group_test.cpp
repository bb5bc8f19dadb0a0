// The group table: ids, creation, lookups and caches, update, walks, the
// current group, deletion and persistence.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/fem/group/dbgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbevents.h"
#include "db/util/dbgeom.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// The list is a function-local static, so it outlives each test and keeps what earlier listeners
// recorded. A test that compares it must clear it first.
std::vector<std::vector<int>>& groupTestEvents() {
  static std::vector<std::vector<int>> events;
  return events;
}

// Copies the first three integers of the event by value, so the recorded entries stay comparable
// after the sender's event has gone. In the update test they come out as, for example, {103, 3,
// 2}, where the last number is the id of the updated group.
int groupTestListener(void* event, void*) {
  const int* e = static_cast<const int*>(event);
  groupTestEvents().push_back({e[0], e[1], e[2]});
  return 0;
}

// Builds a record with id 0 and recognisable settings. The name must fit r.name with its
// terminator, because strcpy does not check the length. Matrix entry i holds the value i, so a
// shifted or transposed matrix shows up on reading back. The display property, marker, result
// vector, node deform and two of the flags stay 0 for a test to fill in.
DbGroupRecord groupTestRecord(const char* name) {
  DbGroupRecord r{};
  std::strcpy(r.name, name);
  for (int i = 0; i < 16; ++i) r.matrix[i] = static_cast<float>(i);
  r.visibility = -2;
  r.color = 11;
  r.style = 3;
  r.precision = 4;
  r.iconicRepresentation = 7;
  r.crntScalar = 5;
  r.vectorLoadFlag = 1;
  r.groupLabelFlag = 1;
  return r;
}

// Sessions on a bare database: no groups, no viewport.
class GroupTableTest : public imdbtest::ImdbSession {};

// Sessions with groups g1..g3, viewport 1 showing g1 (current), QUAD4.
class GroupSessionTest : public femtest::FemSession {};

}  // namespace

// DbCreateNewGroup chooses the id itself as the largest existing id plus one, and an empty table
// gives 1. With ids 1, 2 and 5 present the next one is 6, so the gap at 3 and 4 is not filled.
// Once 6 is deleted the largest is 5 again, and 6 is handed out a second time.
TEST_F(GroupTableTest, NewIdsFollowTheLargestId) {
  DbGroupRecord r = groupTestRecord("a");
  ASSERT_EQ(DbCreateNewGroup(&r), 0);
  int id = 0;
  ASSERT_EQ(DbFGetGroupId("a", &id), 0);
  EXPECT_EQ(id, 1);

  r = groupTestRecord("b");
  // DbCreateGroup takes the id from the record, unlike DbCreateNewGroup, which lets the test leave
  // a gap in the numbering.
  r.id = 2;
  ASSERT_EQ(DbCreateGroup(&r), 0);
  r = groupTestRecord("e");
  r.id = 5;
  ASSERT_EQ(DbCreateGroup(&r), 0);
  r = groupTestRecord("f");
  ASSERT_EQ(DbCreateNewGroup(&r), 0);
  ASSERT_EQ(DbFGetGroupId("f", &id), 0);
  EXPECT_EQ(id, 6);
  ASSERT_EQ(DbDeleteGroup(6), 0);
  r = groupTestRecord("g");
  ASSERT_EQ(DbCreateNewGroup(&r), 0);
  ASSERT_EQ(DbFGetGroupId("g", &id), 0);
  EXPECT_EQ(id, 6);
}

// Either clash is enough for a refusal: id 3 under a new name, or name "a" under the new id 4. The
// count of 1 shows that neither attempt left a row behind, and the abort check shows that a
// duplicate does not condemn the running transaction.
TEST_F(GroupTableTest, DuplicateIdOrNameCreatesNothing) {
  DbGroupRecord r = groupTestRecord("a");
  r.id = 3;
  ASSERT_EQ(DbCreateGroup(&r), 0);
  r = groupTestRecord("b");
  r.id = 3;
  EXPECT_EQ(DbCreateGroup(&r), DB_STS_DUPLICATE);
  r = groupTestRecord("a");
  r.id = 4;
  EXPECT_EQ(DbCreateGroup(&r), DB_STS_DUPLICATE);
  // Starting from -1 makes a call that succeeds without writing the count visible.
  int count = -1;
  ASSERT_EQ(DbCountGroupIds(&count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(DbIsAbortPending());
}

TEST_F(GroupTableTest, RecordRoundTripsEverySetting) {
  // The display property and the marker are stored as links to other rows, so both rows have to
  // exist before the group that names them is created.
  KdbRef<DisplayProperty> dp;
  ASSERT_TRUE(DisplayProperty::insert(dp, 4).isOk());
  KdbRef<Marker> marker;
  ASSERT_TRUE(Marker::insert(marker, 8).isOk());
  DbGroupRecord r = groupTestRecord("round");
  // These are the settings that groupTestRecord leaves at 0. With them filled, each scalar setting
  // has a nonzero value, and one that is lost on the way cannot pass for a zero read back.
  r.displayPropertyId = 4;
  r.crntMarkerId = 8;
  r.crntResultVector = 9;
  r.crntNodeDeform = 10;
  r.vectorResultFlag = 1;
  r.deformFlag = 1;
  ASSERT_EQ(DbCreateNewGroup(&r), 0);
  DbGroupRecord back{};
  ASSERT_EQ(DbGetGroupByName("round", &back), 0);
  EXPECT_EQ(back.id, 1);
  EXPECT_STREQ(back.name, "round");
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back.matrix[i], static_cast<float>(i));
  EXPECT_EQ(back.displayPropertyId, 4);
  EXPECT_EQ(back.visibility, -2);  // 16 bits, sign-extended
  EXPECT_EQ(back.iconicRepresentation, 7);
  EXPECT_EQ(back.crntScalar, 5);
  EXPECT_EQ(back.crntResultVector, 9);
  EXPECT_EQ(back.crntMarkerId, 8);
  EXPECT_EQ(back.crntNodeDeform, 10);
  EXPECT_EQ(back.color, 11);
  EXPECT_EQ(back.style, 3);
  EXPECT_EQ(back.precision, 4);
  EXPECT_EQ(back.vectorResultFlag, 1);
  EXPECT_EQ(back.vectorLoadFlag, 1);
  EXPECT_EQ(back.deformFlag, 1);
  EXPECT_EQ(back.groupLabelFlag, 1);

  // A missing display property is no error; a missing marker is.
  r = groupTestRecord("nodp");
  // There is no display property 99. The group is still created, without the link, and therefore
  // reads back 0 and not 99.
  r.displayPropertyId = 99;
  ASSERT_EQ(DbCreateNewGroup(&r), 0);
  ASSERT_EQ(DbGetGroupByName("nodp", &back), 0);
  EXPECT_EQ(back.displayPropertyId, 0);
  r = groupTestRecord("nomarker");
  // Marker 77 does not exist. The call reports the error, yet it does not undo the row, so a
  // caller that sees this status must expect the group to be in the table.
  r.crntMarkerId = 77;
  EXPECT_EQ(DbCreateNewGroup(&r), DB_GRP_STS_MARKER_NOT_FOUND);
  // The group stays, with its matrix and the settings before the marker; those after it are
  // left at their defaults.
  ASSERT_EQ(DbGetGroupByName("nomarker", &back), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back.matrix[i], static_cast<float>(i)) << i;
  EXPECT_EQ(back.visibility, -2);
  EXPECT_EQ(back.iconicRepresentation, 7);
  EXPECT_EQ(back.crntScalar, 5);
  // The marker link marks the point where writing stopped: visibility, representation and scalar
  // before it were stored, while color 11 and style 3 after it never arrived.
  EXPECT_EQ(back.crntMarkerId, 0);
  EXPECT_EQ(back.color, 0);
  EXPECT_EQ(back.style, 0);
}

// The bare database has no viewport and so no current group to copy from. Display property 1 is
// inserted first because the default settings link to it, as the check on displayPropertyId shows.
TEST_F(GroupTableTest, CreateByNameWithoutCurrentGroupUsesTheDefaults) {
  KdbRef<DisplayProperty> dp;
  ASSERT_TRUE(DisplayProperty::insert(dp, 1).isOk());
  // An empty name and a null pointer are refused with the same status. DbGroupStatusFailed then
  // answers 1, and it goes back to 0 after the next creation that succeeds.
  EXPECT_EQ(DbCreateGroupByName(""), DB_GRP_STS_NO_NAME);
  EXPECT_EQ(DbGroupStatusFailed(), 1);
  EXPECT_EQ(DbCreateGroupByName(nullptr), DB_GRP_STS_NO_NAME);
  // The name field holds 31 characters and a terminator, so the 40 letters are cut to 31. The
  // second call with the same 40 letters must still find the group, which means that the shortened
  // name is what counts for the duplicate check.
  const std::string longName(40, 'x');
  ASSERT_EQ(DbCreateGroupByName(longName.c_str()), 0);
  EXPECT_EQ(DbGroupStatusFailed(), 0);
  EXPECT_EQ(DbCreateGroupByName(longName.c_str()), DB_GRP_STS_NAME_EXISTS);

  DbGroupRecord r{};
  r.id = 1;
  ASSERT_EQ(DbGetGroup(&r), 0);
  EXPECT_EQ(std::string(r.name), std::string(31, 'x'));
  EXPECT_EQ(r.displayPropertyId, 1);
  EXPECT_EQ(r.color, 6);
  EXPECT_EQ(r.style, 1);
  EXPECT_EQ(r.precision, 0);
  EXPECT_EQ(r.groupLabelFlag, 0);
  EXPECT_EQ(r.iconicRepresentation, 0);
  EXPECT_EQ(r.vectorLoadFlag, 1);
  EXPECT_EQ(r.visibility, 0);
  // The indexes divisible by 5 are 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix, so the
  // default is the identity.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

// Only part of the current group is inherited. Color 42 and style 9 are taken over from g1,
// whereas its scalar 3 is not and the copy starts at 0. The new id is 4 because g1 to g3 are
// already there.
TEST_F(GroupSessionTest, CreateByNameTakesTheCurrentGroupsSettings) {
  DbGroupRecord g1{};
  g1.id = 1;
  // DbUpdateGroup is given a whole record, so the test reads g1 first and changes three fields,
  // leaving the others as they were stored.
  ASSERT_EQ(DbGetGroup(&g1), 0);
  g1.color = 42;
  g1.style = 9;
  g1.crntScalar = 3;
  ASSERT_EQ(DbUpdateGroup(&g1), 0);
  ASSERT_EQ(DbCreateGroupByName("copy"), 0);
  DbGroupRecord r{};
  ASSERT_EQ(DbGetGroupByName("copy", &r), 0);
  EXPECT_EQ(r.id, 4);
  EXPECT_EQ(r.color, 42);
  EXPECT_EQ(r.style, 9);
  EXPECT_EQ(r.crntScalar, 0);
  EXPECT_EQ(r.matrix[0], 1.0f);
}

// DbGetGroup keeps the row it read last and answers from it while the same id is asked for.
// Passing a null record empties that cache and returns DB_GRP_STS_NOT_FOUND, so the status of such
// a call is expected and is no failure.
TEST_F(GroupSessionTest, GetGroupServesTheCacheUntilItIsEmptied) {
  DbGroupRecord r{};
  r.id = 2;
  ASSERT_EQ(DbGetGroup(&r), 0);
  EXPECT_STREQ(r.name, "g2");
  // A change that bypasses the access layer is not seen through the cache.
  KdbRef<Group> g;
  ASSERT_TRUE(Group::lookup(g, 2).isOk());
  ASSERT_TRUE(g->set_color(77).isOk());
  ASSERT_TRUE(g.update().isOk());
  DbGroupRecord again{};
  again.id = 2;
  ASSERT_EQ(DbGetGroup(&again), 0);
  // The stored color is 77 by now. Reading 0 proves that the answer came from the cached row.
  EXPECT_EQ(again.color, 0);
  // A missing id leaves the cache holding group 2.
  DbGroupRecord missing{};
  missing.id = 99;
  EXPECT_EQ(DbGetGroup(&missing), DB_GRP_STS_NOT_FOUND);
  again.id = 2;
  ASSERT_EQ(DbGetGroup(&again), 0);
  EXPECT_EQ(again.color, 0);
  // The null record drops the cached row, so the next read goes to the table and finds 77.
  EXPECT_EQ(DbGetGroup(nullptr), DB_GRP_STS_NOT_FOUND);
  ASSERT_EQ(DbGetGroup(&again), 0);
  EXPECT_EQ(again.color, 77);
  // Id 0 names no group, even before anything was cached.
  EXPECT_EQ(DbGetGroup(nullptr), DB_GRP_STS_NOT_FOUND);
  // An emptied cache must not be taken for a match with id 0, which would hand back a blank group
  // as if it existed.
  DbGroupRecord zero{};
  EXPECT_EQ(DbGetGroup(&zero), DB_GRP_STS_NOT_FOUND);
}

// Covers what the lookups do with their output on a miss. DbGetGroupNameById empties the name and
// DbFGetGroupIdByName sets the id to 0, so neither leaves the caller's old value standing.
TEST_F(GroupSessionTest, LookupsByNameAndId) {
  char name[32] = "junk";
  ASSERT_EQ(DbFGetGroupName(3, name), 0);
  EXPECT_STREQ(name, "g3");
  // A null buffer is accepted, which turns the call into a plain test of whether the group exists.
  EXPECT_EQ(DbFGetGroupName(3, nullptr), 0);
  EXPECT_EQ(DbFGetGroupName(9, name), DB_GRP_STS_NOT_FOUND);
  EXPECT_EQ(DbGetGroupNameById(9, name), DB_GRP_STS_NOT_FOUND);
  EXPECT_STREQ(name, "");
  int id = -1;
  EXPECT_EQ(DbFGetGroupIdByName("nope", &id), DB_GRP_STS_NOT_FOUND);
  EXPECT_EQ(id, 0);
  ASSERT_EQ(DbFGetGroupIdByName("g3", &id), 0);
  EXPECT_EQ(id, 3);
  // The miss on "nope" came before this successful lookup, so the 0 shows that the earlier failure
  // does not linger in DbLastSqlCode.
  EXPECT_EQ(DbLastSqlCode, 0);
  DbGroupRecord r{};
  EXPECT_EQ(DbGetGroupByName("nope", &r), DB_GRP_STS_NOT_FOUND);
}

// A refused update has to be all or nothing: the name g3 belongs to another group, so the color 5
// in the same record must not be stored either, and no event may go out.
TEST_F(GroupSessionTest, UpdateRenamesAndRefusesAnotherGroupsName) {
  groupTestEvents().clear();
  DbEventListenerItem* listener = DbEventListenerAdd(DB_GRP_EVENT_CLASS, groupTestListener, nullptr);
  DbGroupRecord r{};
  r.id = 2;
  ASSERT_EQ(DbGetGroup(&r), 0);
  std::strcpy(r.name, "g3");
  r.color = 5;
  EXPECT_EQ(DbUpdateGroup(&r), DB_STS_DUPLICATE);
  EXPECT_TRUE(groupTestEvents().empty());
  DbGroupRecord check{};
  check.id = 2;
  ASSERT_EQ(DbGetGroup(&check), 0);
  EXPECT_STREQ(check.name, "g2");
  EXPECT_EQ(check.color, 0);

  // Record r still carries color 5. Writing it under the group's own name is no duplicate, because
  // the name clashes only when a different group holds it.
  std::strcpy(r.name, "g2");
  ASSERT_EQ(DbUpdateGroup(&r), 0);
  std::strcpy(r.name, "renamed");
  ASSERT_EQ(DbUpdateGroup(&r), 0);
  ASSERT_EQ(DbGetGroupByName("renamed", &check), 0);
  EXPECT_EQ(check.id, 2);
  EXPECT_EQ(check.color, 5);
  // Each successful update sends two events, with code 3 and then code 4, both for group 2. Two
  // updates succeeded, hence four entries, and the refused one adds none.
  const std::vector<std::vector<int>> expected = {{103, 3, 2}, {103, 4, 2}, {103, 3, 2}, {103, 4, 2}};
  EXPECT_EQ(groupTestEvents(), expected);

  r.id = 50;
  std::strcpy(r.name, "fifty");
  EXPECT_EQ(DbUpdateGroup(&r), DB_GRP_STS_NOT_FOUND);
  // The listener is removed at the end so that later tests do not write into the shared list.
  DbEventListenerRemove(listener);
}

// Group a_first is created last and gets id 4, yet its name sorts before g1. That makes the two
// orders differ: the name walk starts with it and the id walk ends with it.
TEST_F(GroupSessionTest, WalksByIdAndByName) {
  DbGroupRecord r = groupTestRecord("a_first");
  ASSERT_EQ(DbCreateNewGroup(&r), 0);
  // Despite its name this call returns a status and starts the name walk. It has to come before
  // the first DbGetNextGroupName.
  ASSERT_EQ(DbCountGroupNames(), 0);
  std::vector<std::string> names;
  char name[32];
  int st;
  while ((st = DbGetNextGroupName(name)) == 0) names.emplace_back(name);
  EXPECT_EQ(st, DB_GRP_STS_END_OF_WALK);
  EXPECT_EQ(names, (std::vector<std::string>{"a_first", "g1", "g2", "g3"}));

  ASSERT_EQ(DbGetAllGroups(), 0);
  std::vector<int> ids;
  int id = 0;
  while ((st = DbGetNextGroupId(&id)) == 0) ids.push_back(id);
  EXPECT_EQ(st, DB_GRP_STS_END_OF_WALK);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
  // The named start of the same walk begins it again from the first group.
  ASSERT_EQ(DbInitGroupWalk(), 0);
  ids.clear();
  while ((st = DbGetNextGroupId(&id)) == 0) ids.push_back(id);
  EXPECT_EQ(st, DB_GRP_STS_END_OF_WALK);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));

  // The array has more room than there are groups. Only the first four entries are filled, and the
  // remaining -1 values show that the call leaves the rest alone.
  int all[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(DbGetAllGroupIds(6, all), 0);
  EXPECT_EQ(std::vector<int>(all, all + 6), (std::vector<int>{1, 2, 3, 4, -1, -1}));
  int count = 0;
  ASSERT_EQ(DbCountGroupIds(&count), 0);
  EXPECT_EQ(count, 4);
}

// Starting a walk succeeds even when there is nothing to visit. The first step then answers
// DB_GRP_STS_NO_WALK, not DB_GRP_STS_END_OF_WALK, so a loop that waits only for the end status
// would not recognise an empty table.
TEST_F(GroupTableTest, WalksOverNoGroupsAnswerNoWalk) {
  ASSERT_EQ(DbCountGroupNames(), 0);
  char name[32];
  EXPECT_EQ(DbGetNextGroupName(name), DB_GRP_STS_NO_WALK);
  ASSERT_EQ(DbGetAllGroups(), 0);
  int id = 0;
  EXPECT_EQ(DbGetNextGroupId(&id), DB_GRP_STS_NO_WALK);
  int count = -1;
  ASSERT_EQ(DbCountGroupIds(&count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(GroupSessionTest, CurrentGroupIsCachedAndSetThroughTheViewport) {
  int id = 0;
  ASSERT_EQ(DbGetCurrentGroupId(&id), 0);
  EXPECT_EQ(id, 1);
  char name[32];
  ASSERT_EQ(DbGetCurrentGroupName(name), 0);
  EXPECT_STREQ(name, "g1");

  // A refused change leaves the current group as it was, so the id read next is still 1.
  EXPECT_EQ(DbSetCurrentGroup(42), DB_GRP_STS_NOT_FOUND);
  ASSERT_EQ(DbGetCurrentGroupId(&id), 0);
  EXPECT_EQ(id, 1);
  ASSERT_EQ(DbSetCurrentGroupByName("g3"), 0);
  ASSERT_EQ(DbGetCurrentGroupId(&id), 0);
  EXPECT_EQ(id, 3);
  // Looks at the viewport row itself, since the id returned above could have come from the cache
  // alone.
  KdbRef<Viewport> vp;
  ASSERT_TRUE(Viewport::lookup(vp, 1).isOk());
  EXPECT_EQ(vp->activeGroup()->id(), 3);
  EXPECT_EQ(DbSetCurrentGroupByName("none"), DB_GRP_STS_NOT_FOUND);

  // Without an active group: 13000008, and the 0 is not cached.
  setActiveGroupNull();
  (void)DbGetGroup(nullptr);
  EXPECT_EQ(DbGetCurrentGroupId(&id), DB_GRP_STS_NOT_FOUND);
  ASSERT_TRUE(Viewport::lookup(vp, 1).isOk());
  // Group 2 is made active directly on the viewport row, past the access layer. Reading 2
  // afterwards shows that the failed read before it cached nothing and that the viewport was
  // consulted again.
  KdbRef<Group> g2;
  ASSERT_TRUE(Group::lookup(g2, 2).isOk());
  ASSERT_TRUE(vp->set_activeGroup(g2).isOk());
  ASSERT_TRUE(vp.update().isOk());
  ASSERT_EQ(DbGetCurrentGroupId(&id), 0);
  EXPECT_EQ(id, 2);
}

// Group 1 does not exist here either, but setting it still answers DB_GRP_STS_NO_VIEWPORT, so the
// viewport is looked for before the group.
TEST_F(GroupTableTest, CurrentGroupWithoutViewport) {
  int id = -1;
  EXPECT_EQ(DbGetCurrentGroupId(&id), DB_GRP_STS_NO_VIEWPORT);
  EXPECT_EQ(DbSetCurrentGroup(1), DB_GRP_STS_NO_VIEWPORT);
}

// Deleting by name obeys the same rule as deleting by id: the group that is active in a viewport
// cannot go. The count of 3 confirms that no refusal removed a row.
TEST_F(GroupSessionTest, DeleteRefusesActiveAndMissingGroups) {
  EXPECT_EQ(DbDeleteGroup(1), DB_GRP_STS_ACTIVE_IN_VIEWPORT);
  EXPECT_EQ(DbDeleteGroup(17), DB_GRP_STS_NOT_FOUND);
  EXPECT_EQ(DbDeleteGroupByName("g1"), DB_GRP_STS_ACTIVE_IN_VIEWPORT);
  int count = 0;
  ASSERT_EQ(DbCountGroupIds(&count), 0);
  EXPECT_EQ(count, 3);
}

// Group 2 is tied to one thing of each kind before it is deleted: a node and a curve as members, a
// posting in the viewport, a field and the targets of two objects. Group 1 stays active, so the
// deletion is allowed.
TEST_F(GroupSessionTest, DeleteCascadesIntoMembersPostingsFieldsAndObjects) {
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  const DbGroupEntity node{DB_GRP_NODE, 4, 1};
  ASSERT_EQ(DbAddEntityToGroup(&node, 2), 0);
  ASSERT_EQ(mDbAddCurveToGroup(2, 11, 1), 0);

  KdbRef<Group> g2, g3;
  ASSERT_TRUE(Group::lookup(g2, 2).isOk());
  ASSERT_TRUE(Group::lookup(g3, 3).isOk());
  KdbRef<Viewport> vp;
  ASSERT_TRUE(Viewport::lookup(vp, 1).isOk());
  ASSERT_TRUE(vp->postedGroups().insert(g2).isOk());
  ASSERT_TRUE(vp->postedGroups().insert(g3).isOk());

  KdbRef<Field> field;
  ASSERT_TRUE(Field::insert(field, 5).isOk());
  KdbRef<FieldFem> fem;
  ASSERT_TRUE(FieldFem::insert(fem, field).isOk());
  ASSERT_TRUE(fem->set_group(g2).isOk());
  ASSERT_TRUE(fem.update().isOk());

  // The three objects differ in their targets. The first names only g2, the second names g2 and
  // g3, and the third names no group.
  KdbRef<VKIObject> only, both, none;
  ASSERT_TRUE(VKIObject::insert(only, 1).isOk());
  ASSERT_TRUE(VKIObject::insert(both, 2).isOk());
  ASSERT_TRUE(VKIObject::insert(none, 3).isOk());
  ASSERT_TRUE(only->groupTargets().setSize(1).isOk());
  ASSERT_TRUE(only->groupTargets().set(0, g2).isOk());
  ASSERT_TRUE(both->groupTargets().setSize(2).isOk());
  ASSERT_TRUE(both->groupTargets().set(0, g2).isOk());
  ASSERT_TRUE(both->groupTargets().set(1, g3).isOk());

  ASSERT_EQ(DbDeleteGroupByName("g2"), 0);
  int id = 0;
  EXPECT_EQ(DbFGetGroupId("g2", &id), DB_GRP_STS_NOT_FOUND);
  int count = -1;
  // Counting by the id of a deleted group still returns status 0, with a count of 0.
  ASSERT_EQ(DbFCountNodesInGroup(2, &count), 0);
  EXPECT_EQ(count, 0);
  int member = 0, value = 0;
  EXPECT_EQ(mDbGetFirstCurveInGroup(2, &member, &value), DB_STS_CURVE_NOT_FOUND);
  // The viewport is looked up again so that the check sees the row as the deletion left it. Of the
  // two postings, only the one for g3 remains.
  ASSERT_TRUE(Viewport::lookup(vp, 1).isOk());
  EXPECT_EQ(vp->postedGroups().getCount(), 1);
  KdbRef<FieldFem> gone;
  EXPECT_FALSE(FieldFem::lookup(gone, field).isOk());
  // Object 1 lost its only target and is deleted with the group. Object 2 survives, and its target
  // list is not closed up: slot 0 becomes null while g3 keeps slot 1, so code that reads the
  // targets must expect null entries.
  KdbRef<VKIObject> o;
  EXPECT_FALSE(VKIObject::lookup(o, 1).isOk());
  ASSERT_TRUE(VKIObject::lookup(o, 2).isOk());
  EXPECT_EQ(o->groupTargets()[1]->id(), 3);
  EXPECT_TRUE(o->groupTargets()[0].isNull());
  // An object that never named the group stays.
  EXPECT_TRUE(VKIObject::lookup(o, 3).isOk());
}

TEST_F(GroupSessionTest, GroupsAndMembersSurviveCloseAndReopen) {
  ASSERT_EQ(femtest::makeGridNodes(), 0);
  ASSERT_EQ(DbCreateGroupByName("kept"), 0);
  int id = 0;
  ASSERT_EQ(DbFGetGroupId("kept", &id), 0);
  // The nodes are added to the new group by its id. They come back in ascending order after the
  // reopen.
  for (int n : {2, 5, 8}) ASSERT_EQ(DbFAddMemberToGroup(DB_GRP_NODE, n, 1, id), 0);
  reopen();
  int again = 0;
  ASSERT_EQ(DbFGetGroupId("kept", &again), 0);
  EXPECT_EQ(again, id);
  int count = 0;
  ASSERT_EQ(DbFCountNodesInGroup(id, &count), 0);
  ASSERT_EQ(count, 3);
  int ids[3];
  ASSERT_EQ(DbFGetNodeIdsInGroup(3, id, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{2, 5, 8}));
}

namespace {

// A listener of the close that reads the current group and group 2 after the session dropped
// its row caches, as a modeller that stores its pending geometry in the current group does.
int groupReadAtStop(void*) {
  // Both statuses are ignored because the reads matter only for what they may leave in the caches
  // while the database is closing.
  int id = 0;
  (void)DbGetCurrentGroupId(&id);
  DbGroupRecord r{};
  r.id = 2;
  (void)DbGetGroup(&r);
  return 0;
}

// Ties the listener to a scope. An ASSERT that fails returns from the test at once, and the
// destructor still removes the listener. Copying is disabled because every copy would remove the
// same registration again.
struct StopReaderRegistration {
  StopReaderRegistration() { (void)DbSessionListenerAdd(DB_SESSION_MODELLER_STOP, groupReadAtStop); }
  ~StopReaderRegistration() { DbSessionListenerRemove(DB_SESSION_MODELLER_STOP, groupReadAtStop); }
  StopReaderRegistration(const StopReaderRegistration&) = delete;
  StopReaderRegistration& operator=(const StopReaderRegistration&) = delete;
};

}  // namespace

TEST_F(GroupSessionTest, CachesBelongToTheDatabaseTheyWereReadFrom) {
  // Caches 3 as the current id. In the second database the current group is 1, so a value carried
  // over would be noticed.
  ASSERT_EQ(DbSetCurrentGroupByName("g3"), 0);
  int id = 0;
  ASSERT_EQ(DbGetCurrentGroupId(&id), 0);
  EXPECT_EQ(id, 3);
  {
    // The braces end the registration right after this close, so the reader does not run at any
    // later one.
    StopReaderRegistration reader;
    ASSERT_EQ(DbCloseDatabase(), 0);
  }

  // The second database: groups g1 and "second", g1 current.
  const std::string second = dbtest::scratchPath("second.db");
  dbtest::createModelDb(second);
  ASSERT_EQ(open(second), 0);
  catalogtest::insertGroupsAndCurrentViewport(2);
  // Group 2 is renamed because it would otherwise look the same in both databases, and a cached
  // row from the first could not be told from a fresh one.
  KdbRef<Group> group;
  ASSERT_TRUE(Group::lookup(group, 2).isOk());
  ASSERT_TRUE(group->set_name("second").isOk());
  ASSERT_TRUE(group.update().isOk());

  ASSERT_EQ(DbGetCurrentGroupId(&id), 0);
  EXPECT_EQ(id, 1);
  DbGroupRecord r{};
  r.id = 2;
  ASSERT_EQ(DbGetGroup(&r), 0);
  EXPECT_STREQ(r.name, "second");
  // Only the first database has a group 3, so finding one here would mean an answer from a stale
  // cache.
  r.id = 3;
  EXPECT_EQ(DbGetGroup(&r), DB_GRP_STS_NOT_FOUND);
}
