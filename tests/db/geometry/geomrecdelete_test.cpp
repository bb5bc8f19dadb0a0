// Deletion of geometry records with their associations, the clean-up
// cascades and the label index: a deleted entity stays unlabelled until the
// clean-up frees it, no upward list names a freed entity, and the label
// index stays sorted when labels are entered again.
#include <algorithm>
#include <utility>
#include <vector>

#include "db/geometry/geomrec.h"
#include "db/util/dbembed.h"
#include "tests/db/geometry/geomdeltest.h"

namespace {

using namespace geomtest;

class GeomRecDeleteTest : public GeomSession {};

// Solid 1 (label 41) with surface 1 of the deletion model as its face.
void geomRecDelAddSolid() {
  RecordKey solid{0, 0};
  ASSERT_EQ(makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 41, 0, {}, &solid), 1);
  setItems(solid, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {1, 0, 1});
  setList(2, 1, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {1});
}

struct GeomRecDelCase {
  const char* name;
  bool withSolid;
  int (*remove)(int32_t);
  int32_t id;
  GeomDelCounts changed;
  // (kind, id, count offset, key offset) of an upward list and its ids after.
  int kind;
  int32_t part, countOffset, keyOffset;
  std::vector<int32_t> listAfter;
};

TEST_F(GeomRecDeleteTest, TheEntityLeavesItsPartsUpwardLists) {
  // The deletion with the marker leaves curve 1 unlabelled; the clean-up
  // frees it with its unlabelled vertex 3 (the cascade alone leaves that).
  const GeomDelCounts curveGone = {{"points", 2},     {"curves", 1},      {"group members", 2},
                                   {"group rows", 2}, {"entity tags", 0}, {"tag rows", 0}};
  const GeomDelCounts curveCascaded = {
      {"curves", 1}, {"group members", 2}, {"group rows", 2}, {"entity tags", 0}, {"tag rows", 0}};
  const GeomDelCounts surfaceGone = {{"surfaces", 0}, {"group members", 3}, {"group rows", 3}};
  const GeomDelCounts solidGone = {{"solids", 0}};
  const GeomRecDelCase cases[] = {
      {"curve with associations",
       false,
       DbDeleteCurveAndAssoc,
       1,
       curveGone,
       0,
       1,
       DB_POINT_CURVES_COUNT,
       DB_POINT_CURVES_KEY,
       {2}},
      {"curve cascade",
       false,
       DbDeleteCurveCascade,
       1,
       curveCascaded,
       0,
       3,
       DB_POINT_CURVES_COUNT,
       DB_POINT_CURVES_KEY,
       {}},
      {"surface with associations",
       false,
       DbDeleteSurfaceAndAssoc,
       1,
       surfaceGone,
       1,
       2,
       DB_CURVE_SURFACES_COUNT,
       DB_CURVE_SURFACES_KEY,
       {}},
      {"surface cascade",
       false,
       DbDeleteSurfaceCascade,
       1,
       surfaceGone,
       1,
       2,
       DB_CURVE_SURFACES_COUNT,
       DB_CURVE_SURFACES_KEY,
       {}},
      {"solid with associations",
       true,
       DbDeleteSolidAndAssoc,
       1,
       solidGone,
       2,
       1,
       DB_SURFACE_SOLIDS_COUNT,
       DB_SURFACE_SOLIDS_KEY,
       {}},
      {"solid cascade", true, DbDeleteSolid, 1, solidGone, 2, 1, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {}},
  };
  for (const GeomRecDelCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    geomDelModel();
    if (c.withSolid) geomRecDelAddSolid();
    GeomDelCounts expected = geomDelCounts();
    ASSERT_EQ(expected.at("solids"), c.withSolid ? 1 : 0);
    for (const auto& [relation, n] : c.changed) expected[relation] = n;
    ASSERT_EQ(c.remove(c.id), 0);
    ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
    EXPECT_EQ(geomDelCounts(), expected);
    EXPECT_EQ(geomDelList(c.kind, c.part, c.countOffset, c.keyOffset), c.listAfter);
    geomDelExpectNoDanglingRows();
  }
}

// The groups of a curve.
std::vector<int32_t> geomRecDelCurveGroups(int32_t curve) {
  std::vector<int32_t> groups;
  int32_t g = 0;
  for (int st = mDbGetFirstGroupOfCurve(curve, &g); st == 0; st = mDbGetNextGroupOfCurve(&g)) groups.push_back(g);
  std::sort(groups.begin(), groups.end());
  return groups;
}

TEST_F(GeomRecDeleteTest, ALabelledEntityWithoutTheDeletionMarkerStays) {
  struct Case {
    const char* name;
    int kind;
    int32_t id;
    bool marked;
    int32_t labelAfter;    // right after the deletion
    int32_t labelCleaned;  // after the clean-up; -999 when the record went
  };
  // Point 4: labelled 14, not volatile, unused; point 5: labelled 15,
  // volatile, unused; points 1 and 2 are volatile vertices of labelled
  // curves; surface 1 is the face of solid 1.
  const Case cases[] = {
      {"labelled curve", 1, 1, false, 21, 21},
      {"labelled curve with the marker", 1, 1, true, -1, -999},
      {"labelled surface", 2, 1, false, 31, 31},
      {"labelled face with the marker", 2, 1, true, -1, -1},
      {"labelled solid", 3, 1, false, 41, 41},
      {"labelled solid with the marker", 3, 1, true, -1, -999},
      {"labelled point", 0, 4, false, 14, 14},
      {"labelled point with the marker", 0, 4, true, -1, -999},
      {"volatile vertex of a labelled curve", 0, 1, false, 11, 11},
      {"volatile vertex only of a labelled curve", 0, 2, false, 12, 12},
      {"unused volatile point", 0, 5, false, -1, -999},
  };
  static int (*const remove[4])(int32_t) = {DbDeletePoint, DbDeleteCurve, DbDeleteSurface, DbDeleteSolidById};
  static int (*const findByLabel[4])(int32_t, RecordKey*) = {mDbFindPointByLabel, mDbFindCurveByLabel,
                                                             mDbFindSurfaceByLabel, mDbFindSolidByLabel};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    geomDelModel();
    geomRecDelAddSolid();
    ASSERT_EQ(makePoint(5, 0, 0, 14), 4);
    RecordKey p5{0, 0};
    ASSERT_EQ(makePoint(6, 0, 0, 15, &p5), 5);
    {
      DbPointRecord* record = nullptr;
      ASSERT_EQ(dbAddressForWrite(p5, &record), 0);
      record->volatility = 1;
    }
    if (c.marked) {
      ASSERT_EQ(DbEmbGeomAssocAddRoot(c.kind, c.id), 0);
    }
    const int32_t labelBefore = geomDelLabelOfId(c.kind, c.id);
    const GeomDelCounts before = geomDelCounts();
    ASSERT_EQ(remove[c.kind](c.id), 0);
    EXPECT_EQ(geomDelLabelOfId(c.kind, c.id), c.labelAfter);
    const GeomDelCounts after = geomDelCounts();
    EXPECT_EQ(after.at("marks"), 0);
    for (const char* kind : {"points", "curves", "surfaces", "solids"})
      EXPECT_EQ(after.at(kind), before.at(kind)) << kind << " freed by the deletion";
    RecordKey key{0, 0};
    if (c.labelAfter == labelBefore) {
      GeomDelCounts expected = before;
      expected["marks"] = 0;
      EXPECT_EQ(after, expected);
      if (c.kind == 1) {
        EXPECT_EQ(geomRecDelCurveGroups(c.id), (std::vector<int32_t>{1, 2}));
      }
      EXPECT_EQ(findByLabel[c.kind](c.labelAfter, &key), 0);
    } else {
      // Unlabelled: the label is free, the groups and the marker are gone,
      // and the clean-up holds the entity.
      EXPECT_NE(findByLabel[c.kind](labelBefore, &key), 0);
      if (c.kind == 1) {
        EXPECT_EQ(geomRecDelCurveGroups(c.id), std::vector<int32_t>{});
      }
      EXPECT_EQ(DbEmbGeomCandidateFind(c.kind, c.id), 0);
    }
    geomDelExpectNoDanglingRows();
    DbEmbGeomSetCleanupNeeded();
    ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
    EXPECT_EQ(geomDelLabelOfId(c.kind, c.id), c.labelCleaned);
    geomDelExpectNoDanglingRows();
  }
}

TEST_F(GeomRecDeleteTest, DeletingACadModelLeavesNoUpwardReferenceToItsGeometry) {
  geomDelModel();
  // Curve 1 is the only entity of the model's tag; its vertices are not.
  ASSERT_EQ(DbDeleteCadModelById(1), 0);
  EXPECT_FALSE(geomDelExists(1, 1));
  EXPECT_EQ(geomDelList(0, 1, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY), (std::vector<int32_t>{2}));
  EXPECT_EQ(geomDelList(0, 3, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY), std::vector<int32_t>{});
  const GeomDelCounts after = geomDelCounts();
  EXPECT_EQ(after.at("group members"), 2);
  EXPECT_EQ(after.at("group rows"), 2);
  geomDelExpectNoDanglingRows();
}

TEST_F(GeomRecDeleteTest, DeletingACadModelKeepsAnEdgeThatAnotherSurfaceUses) {
  geomDelModel();
  // Curve 2 (label 22) is the edge of surface 1, which is in no model.
  ASSERT_EQ(mDbAddEntityModelTag(2, 2, 1), 0);
  ASSERT_EQ(DbDeleteCadModelById(1), 0);
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  EXPECT_TRUE(geomDelExists(2, 1));
  EXPECT_TRUE(geomDelExists(1, 2)) << "the edge of a surface outside the model stays";
  geomDelExpectNoDanglingRows();
}

TEST_F(GeomRecDeleteTest, AClosedCurveLeavesItsVertexOnce) {
  geomDelModel();
  // Curve 3 starts and ends at point 2, which lists it twice.
  ASSERT_EQ(makeCurve(0), 3);
  setList(1, 3, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {2, 2});
  setList(0, 2, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {2, 3, 3});
  ASSERT_EQ(DbDeleteCurveAndAssoc(3), 0);
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  EXPECT_FALSE(geomDelExists(1, 3));
  EXPECT_EQ(geomDelList(0, 2, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY), std::vector<int32_t>{2});
  geomDelExpectNoDanglingRows();
}

TEST_F(GeomRecDeleteTest, AMissingEntityChangesNothing) {
  geomDelModel();
  const GeomDelCounts before = geomDelCounts();
  EXPECT_EQ(DbDeleteCurveAndAssoc(9), DB_STS_CURVE_NOT_FOUND);
  EXPECT_EQ(DbDeleteSurfaceCascade(9), DB_STS_SURFACE_NOT_FOUND);
  EXPECT_EQ(DbDeleteSolid(9), DB_STS_SOLID_NOT_FOUND);
  EXPECT_EQ(DbDeletePointAndAssoc(9), DB_STS_POINT_NOT_FOUND);
  EXPECT_EQ(geomDelCounts(), before);
}

TEST_F(GeomRecDeleteTest, TheCleanUpOfUnusedGeometryLeavesNoUpwardReference) {
  geomDelModel();
  // Unlabelled curve 3 from labelled point 1 to labelled point 2, unused.
  ASSERT_EQ(makeCurve(-1), 3);
  setList(1, 3, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {1, 2});
  setList(0, 1, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {1, 2, 3});
  setList(0, 2, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {2, 3});
  ASSERT_EQ(DbEmbGeomAssocAdd(1, 3), 0);
  DbEmbGeomSetCleanupNeeded();
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  EXPECT_FALSE(geomDelExists(1, 3));
  EXPECT_EQ(geomDelList(0, 1, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(geomDelList(0, 2, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY), std::vector<int32_t>{2});
  EXPECT_EQ(geomDelCounts().at("points"), 3) << "labelled vertices stay";
  geomDelExpectNoDanglingRows();
}

// Every (label, id) pair of the curve label index in stored order.
std::vector<std::pair<int32_t, int32_t>> geomRecDelCurveLabelPairs() {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  DbRelWalk walk;
  int32_t key[2] = {0, 0};
  const int index = dbRelIndexNumber(DB_REL_CURVE, "label");
  for (int st = dbRelWalkFirst(&walk, DB_REL_CURVE, index, 0, nullptr, key, nullptr); st == 0;
       st = dbRelWalkNext(&walk, key, nullptr))
    pairs.emplace_back(key[0], key[1]);
  return pairs;
}

std::vector<int32_t> geomRecDelCurveLabelWalk() {
  std::vector<int32_t> labels;
  int32_t label = 0;
  for (int st = mDbGetFirstCurveLabel(&label); st == 0; st = mDbGetNextCurveLabel(&label)) labels.push_back(label);
  return labels;
}

TEST_F(GeomRecDeleteTest, TheLabelIndexStaysSortedWhenTheLargestLabelIsEnteredAgain) {
  struct Case {
    const char* name;
    bool askLargest;       // the largest label is asked for between removal and entry
    int32_t enteredAgain;  // the label curve 2 is entered under again
    std::vector<int32_t> walk;
    std::vector<std::pair<int32_t, int32_t>> pairs;
  };
  const Case cases[] = {
      {"under -1", false, -1, {21, 22}, {{-1, 2}, {21, 1}, {22, 3}}},
      {"under -1 after the largest is known", true, -1, {21, 22}, {{-1, 2}, {21, 1}, {22, 3}}},
      {"the same label", false, 22, {21, 22, 23}, {{21, 1}, {22, 2}, {23, 3}}},
      {"the same label after the largest is known", true, 22, {21, 22, 23}, {{21, 1}, {22, 2}, {23, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_EQ(makeCurve(21), 1);
    ASSERT_EQ(makeCurve(22), 2);
    RecordKey key{0, 0};
    ASSERT_EQ(mDbFindCurve(2, &key), 0);
    ASSERT_EQ(mDbRemoveCurveLabel(22, 2), 0);
    int32_t largest = 0;
    if (c.askLargest) {
      ASSERT_EQ(mDbGetMaxCurveLabel(&largest), 0);
      EXPECT_EQ(largest, 21);
    }
    setWord(key, 4, c.enteredAgain);
    ASSERT_EQ(mDbAddCurveLabel(c.enteredAgain, 2, key), 0);
    // A new curve numbered from the largest label takes the next free one.
    ASSERT_EQ(makeCurve(0), 3);
    const std::vector<std::pair<int32_t, int32_t>> pairs = geomRecDelCurveLabelPairs();
    EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end()));
    EXPECT_EQ(pairs, c.pairs);
    EXPECT_EQ(geomRecDelCurveLabelWalk(), c.walk);
    ASSERT_EQ(mDbGetMaxCurveLabel(&largest), 0);
    EXPECT_EQ(largest, c.walk.back());
    for (const auto& [label, id] : c.pairs) {
      if (label < 0) continue;
      ASSERT_EQ(mDbFindCurveByLabel(label, &key), 0) << label;
      EXPECT_EQ(recordWord(key, 0), id) << label;
    }
  }
}

}  // namespace
