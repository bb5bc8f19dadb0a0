// Checks of geometry deletion tests: row counts of every relation that can
// name a geometric entity, a walk that no reference names a deleted entity,
// and a small model of points, curves and a surface in groups and a CAD tag.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "tests/db/geometry/geomlisttest.h"

namespace geomtest {

// Builds a small linked geometry model and inspects the database around a deletion, by counting
// rows and by checking that the references it walks still name existing entities. The counts are
// keyed by relation name, so two snapshots can be compared as whole maps. Both checks collect the
// ids of a kind first, then follow id lists, groups, tags and marks through the lookups. Kinds run
// from 0 for a point to 3 for a solid, while model tags number the same entities from 1. Only
// groups 1 to 3 and tag 1 are walked from their own side, which are the ones the model fills.
inline constexpr int geomDelGroups[] = {1, 2, 3};

// The ids of one kind (0 point .. 3 solid).
inline std::vector<int32_t> geomDelIds(int kind) {
  // The kind indexes both tables unchecked, so it must be 0 to 3.
  static int (*const first[4])(int32_t*) = {mDbGetFirstPoint, mDbGetFirstCurve, mDbGetFirstSurface, mDbGetFirstSolid};
  static int (*const next[4])(int32_t*) = {mDbGetNextPoint, mDbGetNextCurve, mDbGetNextSurface, mDbGetNextSolid};
  std::vector<int32_t> ids;
  int32_t id = 0;
  // Any status other than 0 ends the walk, so a read error looks the same as the end of the
  // relation.
  for (int st = first[kind](&id); st == 0; st = next[kind](&id)) ids.push_back(id);
  return ids;
}

// Existence is the status of the lookup by id: 0 means found, and every other status counts as
// absent.
inline bool geomDelExists(int kind, int32_t id) {
  static int (*const find[4])(int32_t, RecordKey*) = {mDbFindPoint, mDbFindCurve, mDbFindSurface, mDbFindSolid};
  RecordKey key{0, 0};
  return find[kind](id, &key) == 0;
}

// A 4-byte id list of a record.
inline std::vector<int32_t> geomDelList(int kind, int32_t id, int32_t countOffset, int32_t keyOffset) {
  static int (*const find[4])(int32_t, RecordKey*) = {mDbFindPoint, mDbFindCurve, mDbFindSurface, mDbFindSolid};
  RecordKey key{0, 0};
  if (find[kind](id, &key) != 0) return {};
  // The count is tested before the block key is used, so the key of an empty list is never
  // resolved. A missing record and an unreadable block also give an empty list.
  const int32_t n = recordWord(key, countOffset);
  if (n <= 0) return {};
  const int32_t* list = nullptr;
  if (dbAddressForRead(blockKey(key, keyOffset), &list) != 0) return {};
  // The ids are copied out, so the result does not depend on the mapped address staying valid
  // during later database calls.
  return std::vector<int32_t>(list, list + n);
}

// Rows of every relation that can name a geometric entity, by relation.
inline std::map<std::string, int> geomDelCounts() {
  // These keys start at 0 so that a relation without rows still appears in the map; otherwise two
  // snapshots could differ by a missing key instead of by a count.
  std::map<std::string, int> c = {
      {"group members", 0}, {"group rows", 0}, {"associations", 0}, {"entity tags", 0}, {"tag rows", 0}};
  const char* names[4] = {"points", "curves", "surfaces", "solids"};
  for (int kind = 0; kind < 4; ++kind) {
    const std::vector<int32_t> ids = geomDelIds(kind);
    c[names[kind]] = static_cast<int>(ids.size());
    static int (*const firstGroup[4])(int32_t, int32_t*) = {mDbGetFirstGroupOfPoint, mDbGetFirstGroupOfCurve,
                                                            mDbGetFirstGroupOfSurface, mDbGetFirstGroupOfSolid};
    static int (*const nextGroup[4])(int32_t*) = {mDbGetNextGroupOfPoint, mDbGetNextGroupOfCurve,
                                                  mDbGetNextGroupOfSurface, mDbGetNextGroupOfSolid};
    for (int32_t id : ids) {
      int32_t g = 0, k = 0, h = 0, tag = 0;
      for (int st = firstGroup[kind](id, &g); st == 0; st = nextGroup[kind](&g)) ++c["group members"];
      // Associations take the kind as it is, but the tag lookup below takes kind + 1: curve 1 of
      // the model is kind 1 here and entity type 2 there.
      for (int st = mDbGetFirstEntityAssoc(kind, id, &k, &h); st == 0; st = mDbGetNextEntityAssoc(&k, &h))
        ++c["associations"];
      for (int st = mDbGetFirstModelTagOfEntity(kind + 1, id, &tag); st == 0; st = mDbGetNextModelTagOfEntity(&tag))
        ++c["entity tags"];
    }
  }
  // Group members seen from the groups.
  for (int g : geomDelGroups) {
    // The same memberships counted from the other side, so a row removed on one side only shows up
    // as a difference. The model's four additions give 4 here and 4 under "group members". Solids
    // are not walked from the groups.
    int32_t m = 0, v = 0;
    for (int st = mDbGetFirstPointInGroup(g, &m, &v); st == 0; st = mDbGetNextPointInGroup(&m, &v)) ++c["group rows"];
    for (int st = mDbGetFirstCurveInGroup(g, &m, &v); st == 0; st = mDbGetNextCurveInGroup(&m, &v)) ++c["group rows"];
    for (int st = mDbGetFirstSurfaceInGroup(g, &m, &v); st == 0; st = mDbGetNextSurfaceInGroup(&m, &v))
      ++c["group rows"];
  }
  int32_t k = 0, id = 0;
  for (int st = mDbGetFirstEntityOfModelTag(1, &k, &id); st == 0; st = mDbGetNextEntityOfModelTag(&k, &id))
    ++c["tag rows"];
  c["marks"] = 0;
  // Marks are the association rows found in reverse from kind 0, id 0.
  for (int st = mDbGetFirstEntityAssocRev(0, 0, &k, &id); st == 0; st = mDbGetNextEntityAssocRev(&k, &id)) ++c["marks"];
  return c;
}

// Every reference between geometric entities, groups, tags and marks names
// an entity that exists.
inline void geomDelExpectNoDanglingRows() {
  for (int32_t p : geomDelIds(0))
    for (int32_t c : geomDelList(0, p, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY))
      EXPECT_TRUE(geomDelExists(1, c)) << "point " << p << " names curve " << c;
  for (int32_t c : geomDelIds(1)) {
    for (int32_t p : geomDelList(1, c, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY))
      EXPECT_TRUE(geomDelExists(0, p)) << "curve " << c << " names point " << p;
    for (int32_t s : geomDelList(1, c, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY))
      EXPECT_TRUE(geomDelExists(2, s)) << "curve " << c << " names surface " << s;
  }
  for (int32_t s : geomDelIds(2)) {
    std::vector<int32_t> edges;
    // ASSERT_EQ returns from this helper only: a surface whose items cannot be read ends the
    // remaining checks, but the calling test goes on.
    ASSERT_EQ(DbGeomRecordItems(mDbGetSurfaceReadKeyId, s, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 3, &edges),
              0);
    // Each item is three words with the curve id first, so the step of 3 skips the loop and
    // direction words: {2, 1, 1} checks curve 2 alone.
    for (std::size_t i = 0; i < edges.size(); i += 3)
      EXPECT_TRUE(geomDelExists(1, edges[i])) << "surface " << s << " names curve " << edges[i];
    for (int32_t b : geomDelList(2, s, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY))
      EXPECT_TRUE(geomDelExists(3, b)) << "surface " << s << " names solid " << b;
  }
  for (int g : geomDelGroups) {
    int32_t m = 0, v = 0;
    for (int st = mDbGetFirstPointInGroup(g, &m, &v); st == 0; st = mDbGetNextPointInGroup(&m, &v))
      EXPECT_TRUE(geomDelExists(0, m)) << "group " << g << " point " << m;
    for (int st = mDbGetFirstCurveInGroup(g, &m, &v); st == 0; st = mDbGetNextCurveInGroup(&m, &v))
      EXPECT_TRUE(geomDelExists(1, m)) << "group " << g << " curve " << m;
    for (int st = mDbGetFirstSurfaceInGroup(g, &m, &v); st == 0; st = mDbGetNextSurfaceInGroup(&m, &v))
      EXPECT_TRUE(geomDelExists(2, m)) << "group " << g << " surface " << m;
  }
  int32_t k = 0, id = 0;
  // Tag rows hold the entity type counted from 1, hence k - 1; the mark rows below already hold
  // the kind.
  for (int st = mDbGetFirstEntityOfModelTag(1, &k, &id); st == 0; st = mDbGetNextEntityOfModelTag(&k, &id))
    EXPECT_TRUE(geomDelExists(k - 1, id)) << "tag entity " << k << "/" << id;
  for (int st = mDbGetFirstEntityAssocRev(0, 0, &k, &id); st == 0; st = mDbGetNextEntityAssocRev(&k, &id))
    EXPECT_TRUE(geomDelExists(k, id)) << "mark " << k << "/" << id;
}

// Points 1 (label 11), 2 (label 12), both volatile, 3 (unlabelled); curve 1 (label 21) from
// point 1 to point 3, curve 2 (label 22) from point 1 to point 2; surface 1
// (label 31) bounded by curve 2. Curve 1 is in groups 1 and 2 and in CAD
// tag 1, surface 1 in group 3, point 1 in group 1.
inline void geomDelModel() {
  // The ids are asserted because the lines below use them as literals, so the model needs a
  // database without earlier geometry.
  ASSERT_EQ(makeCadModel("m"), 1);
  ASSERT_EQ(makeTag(1, 10), 1);
  RecordKey p1{0, 0}, p2{0, 0};
  ASSERT_EQ(makePoint(0, 0, 0, 11, &p1), 1);
  ASSERT_EQ(makePoint(1, 0, 0, 12, &p2), 2);
  for (RecordKey p : {p1, p2}) {
    DbPointRecord* record = nullptr;
    ASSERT_EQ(dbAddressForWrite(p, &record), 0);
    record->volatility = 1;
  }
  ASSERT_EQ(makePoint(0, 1, 0, -1), 3);
  ASSERT_EQ(makeCurve(21), 1);
  ASSERT_EQ(makeCurve(22), 2);
  // setList writes one side of a link only, so each link is set twice: curve 1 names points 1 and
  // 3, and both points name curve 1 in turn.
  setList(1, 1, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {1, 3});
  setList(1, 2, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {1, 2});
  setList(0, 1, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {1, 2});
  setList(0, 2, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {2});
  setList(0, 3, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {1});
  RecordKey surface{0, 0};
  ASSERT_EQ(makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 31, 0, {}, &surface), 1);
  setItems(surface, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {2, 1, 1});
  setList(1, 2, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {1});
  ASSERT_EQ(mDbAddCurveToGroup(1, 1, 0), 0);
  ASSERT_EQ(mDbAddCurveToGroup(2, 1, 0), 0);
  ASSERT_EQ(mDbAddPointToGroup(1, 1, 0), 0);
  ASSERT_EQ(mDbAddSurfaceToGroup(3, 1, 0), 0);
  // Type 2 is a curve here, so this tags curve 1, not a surface.
  ASSERT_EQ(mDbAddEntityModelTag(2, 1, 1), 0);
}

// Answers -999 for a missing entity, which keeps it apart from the -1 of an entity that exists
// without a label.
inline int32_t geomDelLabelOfId(int kind, int32_t id) {
  static int (*const find[4])(int32_t, RecordKey*) = {mDbFindPoint, mDbFindCurve, mDbFindSurface, mDbFindSolid};
  RecordKey key{0, 0};
  if (find[kind](id, &key) != 0) return -999;
  return recordWord(key, 4);
}

using GeomDelCounts = std::map<std::string, int>;

}  // namespace geomtest
