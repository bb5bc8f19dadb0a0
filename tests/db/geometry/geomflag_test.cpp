// Single mesh flags of curve, surface and solid records.
#include "db/geometry/geomflag.h"

#include "db/geometry/meshstate.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

class GeomFlagTest : public geomtest::GeomSession {
 protected:
  // The mesh-flag word of a record: the upper half of the word at 40 (curve)
  // or 32 (surface, solid).
  static int flagsOf(RecordKey key, int32_t offset) { return (geomtest::recordWord(key, offset) >> 16) & 0xFFFF; }
};

}  // namespace

TEST_F(GeomFlagTest, CurveFlagAndHardGeometryFlagBySetAndClear) {
  RecordKey curveKey, surfaceKey, solidKey;
  const int curve = geomtest::makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 1, 0, {}, &curveKey);
  const int surface = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 1, 0, {}, &surfaceKey);
  const int solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, 0, {}, &solidKey);
  ASSERT_EQ(DbSetCurveFlag(curve, 1), 0);
  EXPECT_EQ(flagsOf(curveKey, 40), DB_MESH_FLAG_BEAM);
  ASSERT_EQ(DbSetGeomFlag(1, curve, 7), 0);
  EXPECT_EQ(flagsOf(curveKey, 40), DB_MESH_FLAG_BEAM | DB_MESH_FLAG_HARD);
  ASSERT_EQ(DbSetCurveFlag(curve, 0), 0);
  EXPECT_EQ(flagsOf(curveKey, 40), DB_MESH_FLAG_HARD);
  ASSERT_EQ(DbSetGeomFlag(2, surface, 1), 0);
  ASSERT_EQ(DbSetGeomFlag(3, solid, 1), 0);
  EXPECT_EQ(flagsOf(surfaceKey, 32), DB_MESH_FLAG_HARD);
  EXPECT_EQ(flagsOf(solidKey, 32), DB_MESH_FLAG_HARD);
  ASSERT_EQ(DbSetGeomFlag(3, solid, 0), 0);
  EXPECT_EQ(flagsOf(solidKey, 32), 0);
  // Another kind changes nothing; a missing record gives the lookup's status.
  EXPECT_EQ(DbSetGeomFlag(4, surface, 0), 0);
  EXPECT_EQ(flagsOf(surfaceKey, 32), DB_MESH_FLAG_HARD);
  EXPECT_NE(DbSetCurveFlag(9999, 1), 0);
}
