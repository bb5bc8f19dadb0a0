// Mesh counts of the parts of deleted surfaces and solids: a surface or
// solid that carries elements lowers its edge curves or face surfaces when
// its record goes or its label is taken; a meshed solid that goes in the
// clean-up lowers its edge curves.
#include <set>
#include <utility>
#include <vector>

#include "db/geometry/geomdellabel.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/meshstate.h"
#include "db/util/dbembed.h"
#include "tests/db/geometry/geomdeltest.h"

namespace {

using namespace geomtest;

std::set<std::pair<int, int32_t>>& meshLowerCarrying() {
  static std::set<std::pair<int, int32_t>> s;
  return s;
}

int meshLowerCount(int entityType, int32_t id, int* count) {
  *count = meshLowerCarrying().count({entityType, id}) ? 3 : 0;
  return 0;
}

class GeomMeshLowerTest : public GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    meshLowerCarrying().clear();
    DbGeometrySetElemCounter(meshLowerCount);
  }
  void TearDown() override {
    DbGeometrySetElemCounter(nullptr);
    meshLowerCarrying().clear();
    GeomSession::TearDown();
  }
  // Sets the mesh count of a curve (kind 1), surface (2) or solid (3).
  static void setMeshCount(int kind, int32_t id, int count) {
    static int (*const find[4])(int32_t, RecordKey*) = {nullptr, mDbFindCurve, mDbFindSurface, mDbFindSolid};
    static const int32_t offset[4] = {0, 40, 32, 32};
    RecordKey key{0, 0};
    ASSERT_EQ(find[kind](id, &key), 0);
    setWord(key, offset[kind], (recordWord(key, offset[kind]) & ~0xFFFF) | count);
  }
  static int meshCount(int kind, int32_t id) {
    int count = -1;
    EXPECT_EQ(DbGetMeshCount(kind, id, &count), 0);
    return count;
  }
};

// Labelled curves c1 (label 21) and c2 (label 22), mesh count 3 each, and
// surface (label 31) bounded by c1, c2 and c1 again (a seam).
struct MeshLowerSurface {
  int32_t c1, c2, surface;
};

MeshLowerSurface meshLowerSurface(int32_t base) {
  MeshLowerSurface m{};
  const int32_t p0 = makePoint(0, 0, 0, base + 1), p1 = makePoint(1, 0, 0, base + 2);
  m.c1 = makeCurve(base + 21);
  m.c2 = makeCurve(base + 22);
  setList(1, m.c1, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p0, p1});
  setList(1, m.c2, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p1, p0});
  setList(0, p0, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {m.c1, m.c2});
  setList(0, p1, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {m.c1, m.c2});
  RecordKey key{0, 0};
  m.surface = makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, base + 31, 0, {}, &key);
  setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {m.c1, 1, 0, m.c2, 1, 0, m.c1, 1, 1});
  setList(1, m.c1, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {m.surface});
  setList(1, m.c2, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {m.surface});
  return m;
}

TEST_F(GeomMeshLowerTest, ADeletedSurfaceWithElementsLowersEachEdgeItem) {
  struct Case {
    const char* name;
    bool carriesElements;
    int (*remove)(const MeshLowerSurface&, int32_t base);
    int c1After, c2After;
  };
  const auto plain = [](const MeshLowerSurface& m, int32_t) {
    if (int st = DbEmbGeomAssocAddRoot(2, m.surface)) return st;
    return DbDeleteSurface(m.surface);
  };
  const auto withAssoc = [](const MeshLowerSurface& m, int32_t) { return DbDeleteSurfaceAndAssoc(m.surface); };
  const auto byLabel = [](const MeshLowerSurface&, int32_t base) { return DbDeleteSurfaceByLabel(base + 31); };
  const auto cleanUp = [](const MeshLowerSurface& m, int32_t) { return DbDeleteSurfaceCascade(m.surface); };
  const Case cases[] = {
      {"record deletion", true, plain, 1, 2},    {"with associations", true, withAssoc, 1, 2},
      {"by label", true, byLabel, 1, 2},         {"without elements", false, withAssoc, 3, 3},
      {"clean-up cascade", true, cleanUp, 3, 3},
  };
  int32_t base = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base += 100;
    const MeshLowerSurface m = meshLowerSurface(base);
    setMeshCount(1, m.c1, 3);
    setMeshCount(1, m.c2, 3);
    // Ids of deleted records are given out again.
    meshLowerCarrying().clear();
    if (c.carriesElements) meshLowerCarrying().insert({3, m.surface});
    ASSERT_EQ(c.remove(m, base), 0);
    // The record deletions leave the surface unlabelled; the clean-up frees it.
    ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
    EXPECT_FALSE(geomDelExists(2, m.surface));
    EXPECT_EQ(meshCount(1, m.c1), c.c1After);
    EXPECT_EQ(meshCount(1, m.c2), c.c2After);
  }
}

TEST_F(GeomMeshLowerTest, ASurfaceKeptUnlabelledByItsSolidLowersItsEdgesOnce) {
  const MeshLowerSurface m = meshLowerSurface(0);
  setMeshCount(1, m.c1, 3);
  setMeshCount(1, m.c2, 3);
  meshLowerCarrying().insert({3, m.surface});
  RecordKey solid{0, 0};
  const int32_t body = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 41, 0, {}, &solid);
  setItems(solid, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {m.surface, 1, 0});
  setList(2, m.surface, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {body});
  ASSERT_EQ(DbDeleteSurfaceByLabel(31), 0);
  ASSERT_TRUE(geomDelExists(2, m.surface));
  EXPECT_EQ(geomDelLabelOfId(2, m.surface), -1);
  EXPECT_EQ(meshCount(1, m.c1), 1);
  EXPECT_EQ(meshCount(1, m.c2), 2);
  // Its label is gone already: the clean-up that frees it lowers nothing more.
  ASSERT_EQ(DbDeleteSolid(body), 0);
  ASSERT_EQ(DbDeleteSurfaceCascade(m.surface), 0);
  EXPECT_FALSE(geomDelExists(2, m.surface));
  EXPECT_EQ(meshCount(1, m.c1), 1);
  EXPECT_EQ(meshCount(1, m.c2), 2);
}

TEST_F(GeomMeshLowerTest, ASolidLowersItsFacesWhenItCarriesElementsAndItsEdgesWhenMeshed) {
  int p[8];
  for (int i = 0; i < 8; ++i) p[i] = makePoint(static_cast<float>(i), 1, 0);
  const int senses[4] = {0, 0, 0, 0};
  const int bottom[4] = {p[0], p[1], p[2], p[3]}, top[4] = {p[4], p[5], p[6], p[7]};
  int curves[8];
  const int f0 = quadFace(bottom, senses, 1001, curves), f1 = quadFace(top, senses, 1001, curves + 4);
  const auto makeBody = [&] {
    RecordKey key{0, 0};
    const int32_t body = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2002, {}, &key);
    setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {f0, 1, 0, f1, 1, 0});
    return body;
  };
  const auto resetCounts = [&] {
    for (int c : curves) setMeshCount(1, c, 2);
    setMeshCount(2, f0, 2);
    setMeshCount(2, f1, 2);
  };

  // Record deletion with elements: each face surface once, no edge curve.
  resetCounts();
  int32_t body = makeBody();
  meshLowerCarrying().insert({4, body});
  ASSERT_EQ(DbDeleteSolidAndAssoc(body), 0);
  EXPECT_EQ(meshCount(2, f0), 1);
  EXPECT_EQ(meshCount(2, f1), 1);
  for (int c : curves) EXPECT_EQ(meshCount(1, c), 2);

  // The clean-up: a meshed solid lowers each of its eight edges once, its
  // faces not at all; an unmeshed one lowers nothing.
  for (int solidCount : {1, 0}) {
    SCOPED_TRACE(solidCount);
    resetCounts();
    body = makeBody();
    setMeshCount(3, body, solidCount);
    ASSERT_EQ(DbDeleteSolid(body), 0);
    EXPECT_FALSE(geomDelExists(3, body));
    for (int c : curves) EXPECT_EQ(meshCount(1, c), 2 - solidCount);
    EXPECT_EQ(meshCount(2, f0), 2);
    EXPECT_EQ(meshCount(2, f1), 2);
  }
}

// A meshed swept solid that lists a curve in two places (its base's edges
// are its cap's) goes in the clean-up: each item of its edge list lowers its
// curve once, from the last to the first.
TEST_F(GeomMeshLowerTest, ACleanUpLowersEveryItemOfASweptSolidsEdgeList) {
  const RingBody b = ringBody();
  for (int c : b.base) setMeshCount(1, c, 3);
  for (int c : b.ring) setMeshCount(1, c, 3);
  setMeshCount(3, b.solid, 1);
  ASSERT_EQ(DbDeleteSolid(b.solid), 0);
  EXPECT_FALSE(geomDelExists(3, b.solid));
  for (int c : b.base) EXPECT_EQ(meshCount(1, c), 1);
  for (int c : b.ring) EXPECT_EQ(meshCount(1, c), 2);
}

}  // namespace
