// Geometry entity relations: ids, labels, the coordinate index, group
// membership and the record methods.
#include <cmath>
#include <vector>

#include "tests/db/util/geom/geomTestUtil.h"

using namespace geomtest;

namespace {

// Stores small geometry records and reads them back by id, label, coordinate sum and group. The
// tests build records with makePoint and makeGeom, which run a relation's allocate and insert
// methods, and take them away with deleteRecord, which runs remove and then release. Inserting
// gives a record its id and, for label 0, its label, so the expected numbers depend on the order
// of creation within a test. Several next calls take no starting key and go on from where the
// matching first call stopped, so a first/next pair must not be split by another walk of the same
// kind.
class GeomRel : public GeomSession {};

// Gathers the labels in walk order. The loop stops on any nonzero status, so the check after it
// tells a normal end of the walk from a failure halfway.
std::vector<int32_t> pointLabels() {
  std::vector<int32_t> out;
  int32_t label = 0;
  int st = mDbGetFirstPointLabel(&label);
  for (; st == 0; st = mDbGetNextPointLabel(&label)) out.push_back(label);
  // EXPECT rather than ASSERT, because a fatal googletest assertion can't be used in a function
  // that returns a value.
  EXPECT_EQ(st, DB_STS_POINT_NOT_FOUND);
  return out;
}

TEST_F(GeomRel, PointsFoundByIdLabelAndCoordinates) {
  RecordKey k1, k2, k3;
  // Label 0 asks for the label after the largest one so far, while another value is kept. The
  // three points therefore get 1, 500 and 501.
  ASSERT_EQ(makePoint(1, 2, 3, 0, &k1), 1);
  ASSERT_EQ(makePoint(0, 0, 0, 500, &k2), 2);
  ASSERT_EQ(makePoint(-4, 0, 0, 0, &k3), 3);
  EXPECT_EQ(recordWord(k1, 4), 1);
  EXPECT_EQ(recordWord(k3, 4), 501);  // after the raised label cache
  int32_t v = 0;
  ASSERT_EQ(mDbGetMaxPointId(&v), 0);
  EXPECT_EQ(v, 3);
  ASSERT_EQ(mDbGetMaxPointLabel(&v), 0);
  EXPECT_EQ(v, 501);
  EXPECT_EQ(dbRel(DB_REL_POINT)->latestLabel, 501);

  RecordKey found;
  ASSERT_EQ(mDbFindPointByLabel(500, &found), 0);
  EXPECT_EQ(recordWord(found, 0), 2);
  EXPECT_EQ(mDbFindPointByLabel(499, &found), DB_STS_POINT_NOT_FOUND);
  EXPECT_EQ(mDbFindPoint(9, &found), DB_STS_POINT_NOT_FOUND);
  void* address = nullptr;
  // The address points at the record itself, with the id in word 0 and the label in word 1.
  ASSERT_EQ(mDbGetPointReadKeyId(3, &address), 0);
  EXPECT_EQ(static_cast<int32_t*>(address)[1], 501);
  ASSERT_EQ(mDbGetPointWriteKeyByLabel(1, &address), 0);
  EXPECT_EQ(static_cast<int32_t*>(address)[0], 1);

  std::vector<int32_t> ids;
  int32_t id = 0;
  for (int st = mDbGetFirstPoint(&id); st == 0; st = mDbGetNextPoint(&id)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(pointLabels(), (std::vector<int32_t>{1, 500, 501}));

  // Coordinate sums: -4, 0, 6; from 0 upward the origin point, then (1,2,3).
  std::vector<int32_t> byXyz;
  RecordKey key;
  // No sum equals -0.5, so the walk starts at the next larger one, 0, and leaves out point 3 at
  // -4.
  for (int st = mDbGetFirstPointByXyz(-0.5f, &key); st == 0; st = mDbGetNextPointByXyz(&key))
    byXyz.push_back(recordWord(key, 0));
  EXPECT_EQ(byXyz, (std::vector<int32_t>{2, 1}));
  // A start below the smallest sum gives the full order, so point 3 (-4) comes before point 2 (0)
  // although it was made later.
  ASSERT_EQ(mDbGetPointReadKeyFirst(-100.0f, &address), 0);
  EXPECT_EQ(static_cast<int32_t*>(address)[0], 3);
  ASSERT_EQ(mDbGetPointReadKeyNext(&address), 0);
  EXPECT_EQ(static_cast<int32_t*>(address)[0], 2);
  EXPECT_EQ(mDbGetFirstPointByXyz(7.0f, &key), DB_STS_POINT_NOT_FOUND);
}

// A label of -5 is stored, but a relation holding just that label looks empty to the label walk.
// The next automatic label is then 1, not -4.
TEST_F(GeomRel, LabelWalkSkipsLabelsBelowOne) {
  ASSERT_EQ(makePoint(1, 1, 1, -5), 1);
  int32_t label = 0;
  EXPECT_EQ(mDbGetFirstPointLabel(&label), DB_STS_POINT_NOT_FOUND);
  ASSERT_EQ(makePoint(1, 1, 2, 0), 2);
  EXPECT_EQ(pointLabels(), (std::vector<int32_t>{1}));
}

TEST_F(GeomRel, CoordinateEntryRemovedThroughToleranceSearch) {
  const float xyz[3] = {1000.25f, 3.5f, -0.125f};
  // 1000.25 + 3.5 - 0.125 = 1003.625, which a float holds exactly. The index key is this sum
  // followed by the point id, four bytes each.
  const float sum = xyz[0] + xyz[1] + xyz[2];
  // One record key serves for all entries here, since the test looks at which index keys exist and
  // not at what they lead to.
  RecordKey someKey{1, 8};
  // Entries as another rounding would have stored them, among neighbours.
  ASSERT_EQ(mDbAddPointKey(xyz, 7, someKey), 0);
  // One float step above 1003.625, about 0.00006 more. With y and z at 0 the sum is this value
  // itself, so the entry lands just beside the exact key.
  const float off[3] = {std::nextafter(sum, 2000.0f), 0, 0};
  // Takes out the exact entry, so that the shifted one is the sole entry of id 7 when the
  // tolerance search runs.
  ASSERT_EQ(mDbRemovePointKeys(xyz, 7), 0);
  ASSERT_EQ(mDbAddPointKey(off, 7, someKey), 0);
  const float neighbour[3] = {sum, 0, 0};
  ASSERT_EQ(mDbAddPointKey(neighbour, 6, someKey), 0);
  ASSERT_EQ(mDbAddPointKey(neighbour, 8, someKey), 0);
  // The keys now stand as (1003.625, 6), (1003.625, 8), (1003.625 + one step, 7). The exact key is
  // missing, and the search has to pass id 8 and match on the id as well as on the nearby sum.
  EXPECT_EQ(mDbRemovePointKeys(xyz, 7), 0);
  BTreeIndex* ix = &dbRel(DB_REL_POINT)->index[dbRelIndexNumber(DB_REL_POINT, "xyz")];
  unsigned char k[8];
  std::memcpy(k, &off[0], 4);
  const int32_t seven = 7;
  std::memcpy(k + 4, &seven, 4);
  EXPECT_EQ(bTreeFetch(ix, k, nullptr), DB_STS_REL_NO_RECORD);
  // The neighbours stay.
  const int32_t six = 6;
  std::memcpy(k, &neighbour[0], 4);
  std::memcpy(k + 4, &six, 4);
  EXPECT_EQ(bTreeFetch(ix, k, nullptr), 0);
  // Nothing of id 7 left: not found. At the origin only the exact key counts.
  EXPECT_EQ(mDbRemovePointKeys(xyz, 7), DB_STS_POINT_NOT_FOUND);
  const float origin[3] = {0, 0, 0};
  const float tiny[3] = {1e-30f, 0, 0};
  // A sum of 1e-30 is close to 0 but not equal to it, so a removal at the origin must not take
  // this entry.
  ASSERT_EQ(mDbAddPointKey(tiny, 9, someKey), 0);
  EXPECT_EQ(mDbRemovePointKeys(origin, 9), DB_STS_POINT_NOT_FOUND);
}

TEST_F(GeomRel, GroupMembershipBothWaysAndMemberValues) {
  RecordKey k1, k2, k3;
  ASSERT_EQ(makePoint(1, 0, 0, 0, &k1), 1);
  ASSERT_EQ(makePoint(2, 0, 0, 0, &k2), 2);
  ASSERT_EQ(makePoint(3, 0, 0, 0, &k3), 3);
  // Point 2 enters group 10 before point 1, which shows below that members are listed by id and
  // not in order of entry.
  ASSERT_EQ(mDbAddPointToGroup(10, 2, 0), 0);
  ASSERT_EQ(mDbAddPointToGroup(10, 1, 4), 0);
  ASSERT_EQ(mDbAddPointToGroup(11, 1, 0), 0);
  ASSERT_EQ(mDbAddPointToGroup(12, 3, 1), 0);
  // The pair of group and point must be unique. The differing value, 0 against the stored 4, does
  // not make it a new entry.
  EXPECT_EQ(mDbAddPointToGroup(10, 1, 0), DB_STS_REL_DUPLICATE);

  std::vector<std::pair<int32_t, int32_t>> members;
  int32_t member = 0, value = 0;
  int st = mDbGetFirstPointInGroup(10, &member, &value);
  for (; st == 0; st = mDbGetNextPointInGroup(&member, &value)) members.emplace_back(member, value);
  EXPECT_EQ(st, DB_STS_POINT_NOT_FOUND);
  EXPECT_EQ(members, (std::vector<std::pair<int32_t, int32_t>>{{1, 4}, {2, 0}}));
  EXPECT_EQ(mDbGetFirstPointInGroup(13, &member, &value), DB_STS_POINT_NOT_FOUND);

  std::vector<int32_t> groups;
  int32_t group = 0;
  st = mDbGetFirstGroupOfPoint(1, &group);
  for (; st == 0; st = mDbGetNextGroupOfPoint(&group)) groups.push_back(group);
  EXPECT_EQ(st, DB_STS_GROUP_OF_ENTITY_NOT_FOUND);
  EXPECT_EQ(groups, (std::vector<int32_t>{10, 11}));

  // Marked members: value not 0.
  BTreePosition pos;
  RecordKey key;
  // Point 1 carries 4 and point 2 carries 0, so group 10 has one marked member. Group 11 has a
  // member too, but its value is 0.
  ASSERT_EQ(mDbGetFirstMarkedPointInGroup(10, &pos, &key), 0);
  EXPECT_EQ(recordWord(key, 0), 1);
  EXPECT_EQ(mDbGetNextMarkedPointInGroup(10, &pos, &key), DB_STS_POINT_NOT_FOUND);
  EXPECT_EQ(mDbGetFirstMarkedPointInGroup(11, &pos, &key), DB_STS_POINT_NOT_FOUND);

  // Group values: entries and the records' member byte (9 for points).
  ASSERT_EQ(mDbSetGroupPointsValue(10, 7), 0);
  ASSERT_EQ(mDbGetFirstPointInGroup(10, &member, &value), 0);
  EXPECT_EQ(value, 7);
  ASSERT_EQ(mDbGetNextPointInGroup(&member, &value), 0);
  EXPECT_EQ(value, 7);
  const char* r = nullptr;
  ASSERT_EQ(dbAddressForRead(k2, &r), 0);
  EXPECT_EQ(r[DB_POINT_MEMBER_BYTE], 7);
  ASSERT_EQ(mDbGetFirstPointInGroup(12, &member, &value), 0);
  EXPECT_EQ(value, 1);  // other groups untouched
  // Works from the point's side: its entries in groups 10 and 11 both become 3, replacing the 7
  // that group 10 had just received.
  ASSERT_EQ(mDbSetPointGroupsValue(1, 3), 0);
  ASSERT_EQ(dbAddressForRead(k1, &r), 0);
  EXPECT_EQ(r[DB_POINT_MEMBER_BYTE], 3);
  ASSERT_EQ(mDbGetFirstPointInGroup(11, &member, &value), 0);
  EXPECT_EQ(value, 3);
  ASSERT_EQ(mDbGetFirstPointInGroup(10, &member, &value), 0);
  EXPECT_EQ(member, 1);
  EXPECT_EQ(value, 3);

  // Removing a point from a group it is not in leaves point_group alone.
  EXPECT_EQ(mDbRemovePointFromGroup(12, 1), DB_STS_POINT_NOT_FOUND);
  ASSERT_EQ(mDbGetFirstGroupOfPoint(1, &group), 0);
  EXPECT_EQ(group, 10);
  // A real removal has to clear both directions: the point's first group becomes 11 and the
  // group's first member becomes 2.
  ASSERT_EQ(mDbRemovePointFromGroup(10, 1), 0);
  ASSERT_EQ(mDbGetFirstGroupOfPoint(1, &group), 0);
  EXPECT_EQ(group, 11);
  ASSERT_EQ(mDbGetFirstPointInGroup(10, &member, &value), 0);
  EXPECT_EQ(member, 2);
}

TEST_F(GeomRel, MembershipOfOtherKindsUsesTheirOwnByte) {
  RecordKey key;
  const int32_t id = makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, 0, {}, &key);
  ASSERT_EQ(id, 1);
  ASSERT_EQ(mDbAddCurveToGroup(5, id, 0), 0);
  ASSERT_EQ(mDbSetCurveGroupsValue(id, 2), 0);
  const char* r = nullptr;
  ASSERT_EQ(dbAddressForRead(key, &r), 0);
  EXPECT_EQ(r[DB_GEOM_MEMBER_BYTE], 2);
  int32_t member = 0, value = 0;
  ASSERT_EQ(mDbGetFirstCurveInGroup(5, &member, &value), 0);
  EXPECT_EQ(value, 2);
  // Membership is kept by kind. Id 1 is in group 5 as a curve, so the vector call finds nothing,
  // and each kind reports its own status.
  EXPECT_EQ(mDbRemoveVectorFromGroup(5, id), DB_STS_VECTOR_NOT_FOUND);
  EXPECT_EQ(mDbGetFirstSolidInGroup(5, &member, &value), DB_STS_SOLID_NOT_FOUND);
}

TEST_F(GeomRel, RemovingTheHighestIdReusesItExceptForPlanesAndVectors) {
  RecordKey c1, c2;
  ASSERT_EQ(makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, 0, {}, &c1), 1);
  ASSERT_EQ(makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, 0, {}, &c2), 2);
  ASSERT_EQ(deleteRecord(DB_REL_CURVE, c2), 0);
  // Curve 2 was the highest id, so its number is free again and the next curve takes it.
  EXPECT_EQ(makeCurve(), 2);

  for (int rel : {DB_REL_PLANES, DB_REL_VECTORS}) {
    SCOPED_TRACE(rel);
    RecordKey p1, p2;
    ASSERT_EQ(makeGeom(rel, DB_PLANE_GEOM_KEY, 0, 0, {}, &p1), 1);
    ASSERT_EQ(makeGeom(rel, DB_PLANE_GEOM_KEY, 0, 0, {}, &p2), 2);
    ASSERT_EQ(deleteRecord(rel, p2), 0);
    EXPECT_EQ(dbRel(rel)->recordCount, 1);
    // Here the removed id 2 stays unused although one record is left, so the relation ends up with
    // ids 1 and 3.
    EXPECT_EQ(makeGeom(rel, DB_PLANE_GEOM_KEY, 0), 3);
  }
  EXPECT_EQ(mDbFindPlane(2, nullptr), DB_STS_PLANE_NOT_FOUND);
  EXPECT_EQ(mDbRemoveVectorId(2), DB_STS_VECTOR_NOT_FOUND);
}

TEST_F(GeomRel, RemoveTakesEveryEntryAndReleaseFreesEveryBlock) {
  RecordKey key;
  ASSERT_EQ(makePoint(5, 5, 5, 42, &key), 1);
  // A list of curves using the point, allocated with the geometry.
  ASSERT_EQ(makePoint(6, 6, 6), 2);
  EXPECT_TRUE(imdbtest::freeSpaceConsistent());
  const auto freeBefore = imdbtest::freeBlocks().size();
  ASSERT_EQ(deleteRecord(DB_REL_POINT, key), 0);
  RecordKey found;
  EXPECT_EQ(mDbFindPoint(1, &found), DB_STS_POINT_NOT_FOUND);
  EXPECT_EQ(mDbFindPointByLabel(42, &found), DB_STS_POINT_NOT_FOUND);
  // The start lies below both sums, 15 and 18, so a leftover entry of the removed point would come
  // out first.
  ASSERT_EQ(mDbGetFirstPointByXyz(-1000.0f, &found), 0);
  EXPECT_EQ(recordWord(found, 0), 2);
  EXPECT_EQ(mDbGetNextPointByXyz(&found), DB_STS_POINT_NOT_FOUND);
  EXPECT_EQ(dbRel(DB_REL_POINT)->recordCount, 1);
  EXPECT_TRUE(imdbtest::freeSpaceConsistent());
  EXPECT_GE(imdbtest::freeBlocks().size(), freeBefore);
  // A second removal of the same id fails with the kind's status.
  EXPECT_EQ(mDbRemovePointId(1), DB_STS_POINT_NOT_FOUND);
}

TEST_F(GeomRel, AllocateSizesBlocksFromCounts) {
  const RelationMethods* m = dbRelMethods(DB_REL_SURFACE);
  RecordKey key;
  // The first call makes the bare record. The counts are written into it before the second call,
  // which reads them to size the blocks.
  ASSERT_EQ(m->allocate(0, &key), 0);
  EXPECT_GE(imdbtest::blockBody(key), DB_SURFACE_RECORD_BYTES);
  setWord(key, DB_SURFACE_CURVES_COUNT, 3);
  setWord(key, DB_SURFACE_SOLIDS_COUNT, 2);
  // 30 geometry words need 120 bytes, 3 curve entries of 12 bytes need 36, and 2 solid entries of
  // 4 bytes need 8. Blocks may be larger, hence the lower bounds.
  ASSERT_EQ(m->allocate(30, &key), 0);
  EXPECT_GE(imdbtest::blockBody(blockKey(key, DB_SURFACE_GEOM_KEY)), 120);
  EXPECT_GE(imdbtest::blockBody(blockKey(key, DB_SURFACE_CURVES_KEY)), 36);
  EXPECT_GE(imdbtest::blockBody(blockKey(key, DB_SURFACE_SOLIDS_KEY)), 8);
  // The record was never inserted, so it is released without a remove.
  EXPECT_EQ(m->release(&key), 0);
  EXPECT_TRUE(imdbtest::freeSpaceConsistent());
}

TEST_F(GeomRel, RecordsAndMembershipsSurviveCommitReopenAndUndo) {
  ASSERT_EQ(makePoint(1, 2, 3, 77), 1);
  ASSERT_EQ(mDbAddPointToGroup(4, 1, 9), 0);
  ASSERT_EQ(DbCommit(), 0);
  // Work undone by an undo.
  ASSERT_EQ(makePoint(7, 7, 7), 2);
  ASSERT_EQ(mDbAddPointToGroup(4, 2, 0), 0);
  ASSERT_EQ(dbUndo(), 0);
  dbInstallGeometryMethods();
  RecordKey key;
  EXPECT_EQ(mDbFindPoint(2, &key), DB_STS_POINT_NOT_FOUND);
  reopen();
  dbInstallGeometryMethods();
  ASSERT_EQ(mDbFindPointByLabel(77, &key), 0);
  EXPECT_EQ(recordWord(key, 0), 1);
  // 1 + 2 + 3 = 6, so a start equal to a stored sum includes that point.
  ASSERT_EQ(mDbGetFirstPointByXyz(6.0f, &key), 0);
  int32_t member = 0, value = 0;
  ASSERT_EQ(mDbGetFirstPointInGroup(4, &member, &value), 0);
  EXPECT_EQ(member, 1);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(mDbGetNextPointInGroup(&member, &value), DB_STS_POINT_NOT_FOUND);
  // The undo gave back id 2 along with the point, so the new point gets it again.
  EXPECT_EQ(makePoint(0, 0, 1), 2);
}

}  // namespace
