// Hard geometry pairs, their removal and the deletion of unused hard entities.
#include "db/geometry/hardgeom.h"

#include <vector>

#include "db/geometry/geomrec.h"
#include "db/geometry/geomtopo.h"
#include "db/geometry/meshstate.h"
#include "db/util/dbcad.h"
#include "db/util/dbembed.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using namespace geomtest;

// Checks how pairs of an owning entity and a hard entity are added, counted and removed, and what
// a removal does to the surface's mesh word and to curves it leaves without a use. Entities are
// named by a kind and an id: in the pairs 1 goes with curves, 2 with surfaces and 3 with solids.
// The tests build pairs with DbAddEntityHardGeom, take them away, then walk the pairs that are
// left or look a curve up after a clean-up.
class HardGeomTest : public GeomSession {
 protected:
  // Whether the curve is there once the clean-up of unassociated geometry
  // has freed what the deletions left to it.
  static bool curveExists(int id) {
    // This check changes the database: it requests the clean-up and runs it before the lookup, so
    // the deletions made so far take effect here.
    DbEmbGeomSetCleanupNeeded();
    EXPECT_EQ(DbDeleteUnassociatedGeometry(), 0);
    void* address = nullptr;
    return mDbGetCurveReadKeyId(id, &address) == 0;
  }
  static int pairs(int kind, int id) {
    int n = 0;
    int32_t k = 0, h = 0;
    // The next call names no entity, so it continues from where the first call stood. A nonzero
    // status ends the walk, which makes an entity without pairs count as 0.
    for (int st = mDbGetFirstEntityHardGeom(kind, id, &k, &h, nullptr); st == 0;
         st = mDbGetNextEntityHardGeom(&k, &h, nullptr))
      ++n;
    return n;
  }
  const unsigned char data_[16] = {};
};

TEST_F(HardGeomTest, LastCurvePairClearsTheSurfaceFlag) {
  RecordKey surfaceKey;
  const int surface = makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 1, 0, {}, &surfaceKey);
  const int c1 = makeCurve(), c2 = makeCurve();
  ASSERT_EQ(DbAddEntityHardGeom(2, surface, 1, c1, data_), 0);
  ASSERT_EQ(DbAddEntityHardGeom(2, surface, 1, c2, data_), 0);
  // The low half holds the count 2 and the high half the flag, written after the adds so that the
  // starting value is known. Removing c2 takes the count to 1 with no flag, so the whole word
  // reads 1.
  setWord(surfaceKey, 32, 2 | (DB_MESH_FLAG_HARD << 16));

  ASSERT_EQ(DbRemoveEntityHardGeom(2, surface, 1, c1), 0);
  EXPECT_EQ(recordWord(surfaceKey, 32), 2 | (DB_MESH_FLAG_HARD << 16)) << "a curve pair is left";
  ASSERT_EQ(DbRemoveEntityHardGeom(2, surface, 1, c2), 0);
  EXPECT_EQ(recordWord(surfaceKey, 32), 1) << "flag cleared, count lowered";
  EXPECT_NE(DbRemoveEntityHardGeom(2, surface, 1, c2), 0);
}

TEST_F(HardGeomTest, UnusedHardCurvesAreDeletedOnlyWhenNothingKeepsThem) {
  const int surface = makeSurface(1);
  // The curves differ in what can keep them: loose has nothing, labelled has label 5, onSurface
  // has a surface in its list, and twice gets a second pair.
  const int loose = makeCurve(-1);
  const int labelled = makeCurve(5);
  const int onSurface = makeCurve(-1);
  const int twice = makeCurve(-1);
  setList(1, onSurface, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {surface});
  const int other = makeSurface(2);
  for (int c : {loose, labelled, onSurface, twice}) ASSERT_EQ(DbAddEntityHardGeom(2, surface, 1, c, data_), 0);
  ASSERT_EQ(DbAddEntityHardGeom(2, other, 1, twice, data_), 0);

  ASSERT_EQ(DbRemoveHardGeomAndUnused(2, surface, 1, twice), 0);
  EXPECT_TRUE(curveExists(twice)) << "still the hard entity of another pair";
  ASSERT_EQ(DbRemoveHardGeomAndUnused(2, other, 1, twice), 0);
  EXPECT_FALSE(curveExists(twice));

  ASSERT_EQ(DbRemoveHardGeomAndUnused(2, surface, 1, loose), 0);
  EXPECT_FALSE(curveExists(loose));
  ASSERT_EQ(DbRemoveHardGeomAndUnused(2, surface, 1, labelled), 0);
  EXPECT_TRUE(curveExists(labelled));
  ASSERT_EQ(DbRemoveHardGeomAndUnused(2, surface, 1, onSurface), 0);
  EXPECT_TRUE(curveExists(onSurface));
  // A pair that is not there counts as done.
  EXPECT_EQ(DbRemoveHardGeomAndUnused(2, surface, 1, loose), 0);
}

TEST_F(HardGeomTest, RemoveAllTakesBothDirections) {
  const int surface = makeSurface(1);
  const int c1 = makeCurve(), c2 = makeCurve();
  ASSERT_EQ(DbAddEntityHardGeom(2, surface, 1, c1, data_), 0);
  ASSERT_EQ(DbAddEntityHardGeom(2, surface, 1, c2, data_), 0);
  ASSERT_EQ(DbAddEntityHardGeom(1, c1, 1, c2, data_), 0);
  // c2 is the hard entity in a pair of the surface and in one of c1, so both go and the surface
  // keeps its pair with c1.
  ASSERT_EQ(DbRemoveAllHardGeomOfEntity(1, c2), 0);
  EXPECT_EQ(pairs(2, surface), 1);
  EXPECT_EQ(pairs(1, c1), 0);
  ASSERT_EQ(DbRemoveAllHardGeomOfEntity(2, surface), 0);
  EXPECT_EQ(pairs(2, surface), 0);
  EXPECT_EQ(DbRemoveAllHardGeomOfEntity(2, surface), 0);
}

TEST_F(HardGeomTest, HardnessSeenFromOneLevelUp) {
  const int surface = makeSurface(1);
  const int curve = makeCurve(1);
  const int solid = makeSolid(1);
  setList(1, curve, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {surface});
  int notHard = -1;
  // The answer is inverted: 1 means not hard. It turns 0 once the surface in the curve's list is
  // hard in a solid, though the curve has no pair itself.
  ASSERT_EQ(DbGetHardGeomOfEntity(2, curve, &notHard), 0);
  EXPECT_EQ(notHard, 1);
  ASSERT_EQ(DbAddEntityHardGeom(3, solid, 2, surface, data_), 0);
  ASSERT_EQ(DbGetHardGeomOfEntity(2, curve, &notHard), 0);
  EXPECT_EQ(notHard, 0);
  ASSERT_EQ(DbGetHardGeomOfEntity(4, solid, &notHard), 0);
  EXPECT_EQ(notHard, 1);
}

}  // namespace
