// Deletion of geometric entities by label: the entity loses its label and
// its groups at once and stays as a candidate of the clean-up of
// unassociated geometry, which frees it once unused; after that it has left
// every relation and nothing left points at it.
#include "db/geometry/geomdellabel.h"

#include <map>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbembed.h"
#include "tests/db/geometry/geomdeltest.h"

namespace {

using namespace geomtest;

class GeomDelLabelTest : public GeomSession {};

struct GeomDelStep {
  int (*remove)(int32_t);
  int32_t label;
};

struct GeomDelCase {
  const char* name;
  std::vector<GeomDelStep> steps;
  // (kind, id, label) right after the steps: no record is freed yet.
  std::vector<std::vector<int32_t>> hidden;
  GeomDelCounts after;
  // (kind, id, label; -999 when freed) after the clean-up.
  std::vector<std::vector<int32_t>> labels;
};

TEST_F(GeomDelLabelTest, RowsOfEveryRelationBeforeAndAfter) {
  const GeomDelCounts before = {{"points", 3},        {"curves", 2},     {"surfaces", 1},     {"solids", 0},
                                {"group members", 4}, {"group rows", 4}, {"associations", 0}, {"entity tags", 1},
                                {"tag rows", 1},      {"marks", 0}};
  auto with = [&](std::initializer_list<std::pair<const std::string, int>> changes) {
    GeomDelCounts c = before;
    for (const auto& [name, n] : changes) c[name] = n;
    return c;
  };
  const GeomDelCase cases[] = {
      // Unused curve: deleted with its unlabelled vertex 3; labelled vertex 1 stays.
      {"unused curve",
       {{DbDeleteCurveByLabel, 21}},
       {{1, 1, -1}, {0, 3, -1}, {0, 1, 11}},
       with({{"points", 2},
             {"curves", 1},
             {"group members", 2},
             {"group rows", 2},
             {"entity tags", 0},
             {"tag rows", 0}}),
       {{1, 1, -999}, {0, 3, -999}, {0, 1, 11}, {1, 2, 22}}},
      // A surface's edge: only unlabelled.
      {"used curve",
       {{DbDeleteCurveByLabel, 22}},
       {{1, 2, -1}, {0, 1, 11}, {0, 2, 12}},
       before,
       {{1, 2, -1}, {2, 1, 31}, {0, 2, 12}}},
      // Unused surface: deleted; its labelled edge stays.
      {"unused surface",
       {{DbDeleteSurfaceByLabel, 31}},
       {{2, 1, -1}, {1, 2, 22}},
       with({{"surfaces", 0}, {"group members", 3}, {"group rows", 3}}),
       {{2, 1, -999}, {1, 2, 22}}},
      // The unlabelled edge then goes with the surface, and with it its
      // volatile vertex 2 that no labelled geometry uses; vertex 1 stays
      // for labelled curve 21.
      {"surface after its edge",
       {{DbDeleteCurveByLabel, 22}, {DbDeleteSurfaceByLabel, 31}},
       {{1, 2, -1}, {2, 1, -1}, {0, 2, -1}, {0, 1, 11}},
       with({{"points", 2}, {"curves", 1}, {"surfaces", 0}, {"group members", 3}, {"group rows", 3}}),
       {{1, 2, -999}, {0, 1, 11}, {0, 2, -999}}},
      // Vertex 1 of deleted curve 21 stays: its other, unlabelled curve bounds
      // labelled surface 31.
      {"vertex held by a labelled surface",
       {{DbDeleteCurveByLabel, 22}, {DbDeleteCurveByLabel, 21}},
       {{1, 1, -1}, {1, 2, -1}, {0, 1, 11}, {0, 3, -1}},
       with({{"points", 2},
             {"curves", 1},
             {"group members", 2},
             {"group rows", 2},
             {"entity tags", 0},
             {"tag rows", 0}}),
       {{1, 1, -999}, {1, 2, -1}, {0, 1, 11}, {0, 3, -999}}},
      // A vertex of curves: unlabelled, out of its group.
      {"used point",
       {{DbDeletePointByLabel, 11}},
       {{0, 1, -1}, {1, 1, 21}},
       with({{"group members", 3}, {"group rows", 3}}),
       {{0, 1, -1}, {1, 1, 21}}},
  };
  for (const GeomDelCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    geomDelModel();
    ASSERT_EQ(geomDelCounts(), before);
    for (const GeomDelStep& step : c.steps) ASSERT_EQ(step.remove(step.label), 0) << step.label;
    const GeomDelCounts hidden = geomDelCounts();
    for (const char* kind : {"points", "curves", "surfaces", "solids"})
      EXPECT_EQ(hidden.at(kind), before.at(kind)) << kind << " freed before the clean-up";
    EXPECT_EQ(hidden.at("marks"), 0);
    for (const std::vector<int32_t>& l : c.hidden) {
      EXPECT_EQ(geomDelLabelOfId(l[0], l[1]), l[2]) << "kind " << l[0] << " id " << l[1];
      if (l[2] == -1) {
        EXPECT_EQ(DbEmbGeomCandidateFind(l[0], l[1]), 0) << "kind " << l[0] << " id " << l[1];
      }
    }
    geomDelExpectNoDanglingRows();
    ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
    EXPECT_EQ(geomDelCounts(), c.after);
    for (const std::vector<int32_t>& l : c.labels)
      EXPECT_EQ(geomDelLabelOfId(l[0], l[1]), l[2]) << "kind " << l[0] << " id " << l[1];
    geomDelExpectNoDanglingRows();
  }
}

TEST_F(GeomDelLabelTest, TheLabelIsFreeAndTheLargestLabelRecomputed) {
  geomDelModel();
  ASSERT_EQ(DbDeleteCurveByLabel(22), 0);
  RecordKey key{0, 0};
  EXPECT_EQ(mDbFindCurveByLabel(22, &key), DB_STS_CURVE_NOT_FOUND);
  int32_t largest = 0;
  ASSERT_EQ(mDbGetMaxCurveLabel(&largest), 0);
  EXPECT_EQ(largest, 21);
  // The clean-up of unassociated geometry holds the hidden curve as a candidate.
  EXPECT_EQ(DbEmbGeomCandidateFind(1, 2), 0);
  EXPECT_EQ(makeCurve(22), 3);
  EXPECT_EQ(mDbFindCurveByLabel(22, &key), 0);
}

TEST_F(GeomDelLabelTest, SolidThenItsFace) {
  geomDelModel();
  RecordKey solid{0, 0};
  ASSERT_EQ(makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 41, 0, {}, &solid), 1);
  setItems(solid, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {1, 0, 1});
  setList(2, 1, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {1});
  // Used by the solid, the surface is only unlabelled.
  ASSERT_EQ(DbDeleteSurfaceByLabel(31), 0);
  EXPECT_EQ(geomDelLabelOfId(2, 1), -1);
  ASSERT_EQ(DbDeleteSolidByLabel(41), 0);
  EXPECT_EQ(geomDelLabelOfId(3, 1), -1);
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  const GeomDelCounts c = geomDelCounts();
  EXPECT_EQ(c.at("solids"), 0);
  EXPECT_EQ(c.at("surfaces"), 0) << "the unlabelled face went with its solid";
  EXPECT_EQ(c.at("curves"), 2) << "labelled edges stay";
  geomDelExpectNoDanglingRows();
}

TEST_F(GeomDelLabelTest, UnknownLabelsChangeNothing) {
  geomDelModel();
  const GeomDelCounts before = geomDelCounts();
  const struct {
    int (*remove)(int32_t);
    int status;
  } cases[] = {{DbDeletePointByLabel, DB_STS_POINT_NOT_FOUND},
               {DbDeleteCurveByLabel, DB_STS_CURVE_NOT_FOUND},
               {DbDeleteSurfaceByLabel, DB_STS_SURFACE_NOT_FOUND},
               {DbDeleteSolidByLabel, DB_STS_SOLID_NOT_FOUND}};
  for (const auto& c : cases) EXPECT_EQ(c.remove(99), c.status);
  EXPECT_EQ(geomDelCounts(), before);
}

}  // namespace
