// Mesh counts, mesh flags, seeds and mesh records of geometric entities.
#include "db/geometry/meshstate.h"

#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using namespace geomtest;

// Checks how mesh counts, flags and mesh records change together when a count is lowered, a seed
// is removed or a flag is switched. Each test writes a known count and flags straight into the
// record, calls one operation, and reads both halves back through the key kept from makeGeom.
// Attached records are followed by id, to see whether they outlive the count.
class MeshStateTest : public GeomSession {
 protected:
  // meshCount and meshFlags of a curve (word at 40) or surface (word at 32).
  static void setMesh(RecordKey key, int32_t offset, int count, int flags) {
    setWord(key, offset, (count & 0xFFFF) | (flags << 16));
  }
  static int countOf(RecordKey key, int32_t offset) { return recordWord(key, offset) & 0xFFFF; }
  // The mask after the shift drops the sign bits that a negative word would bring down.
  static int flagsOf(RecordKey key, int32_t offset) { return (recordWord(key, offset) >> 16) & 0xFFFF; }
  static int attach(int kind, int id) {
    const int control = makeMeshControl();
    EXPECT_EQ(mDbAddMeshControlEntity(kind, id, control), 0);
    return control;
  }
  static bool controlExists(int control) {
    RecordKey key;
    return mDbFindMeshControl(control, &key) == 0;
  }
};

TEST_F(MeshStateTest, SeedGoesWithTheLastDecrement) {
  RecordKey key;
  const int curve = makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 1, 0, {}, &key);
  EXPECT_EQ(DbRemoveCurveMeshSeed(curve), DB_STS_MESH_NO_SEED);
  EXPECT_EQ(DbRemoveCurveMeshSeed(9999), DB_STS_MESH_CURVE_NOT_FOUND);
  // From count 2 the first decrement changes nothing but the count. The second reaches 0, clears
  // the seed flag and deletes the record, while the beam flag stays. A third leaves the count at
  // 0.
  setMesh(key, 40, 2, DB_MESH_FLAG_SEED | DB_MESH_FLAG_BEAM);
  const int control = attach(1, curve);
  DbDecrCurveMeshCount(curve);
  EXPECT_EQ(countOf(key, 40), 1);
  EXPECT_EQ(flagsOf(key, 40), DB_MESH_FLAG_SEED | DB_MESH_FLAG_BEAM);
  EXPECT_TRUE(controlExists(control));
  DbDecrCurveMeshCount(curve);
  EXPECT_EQ(countOf(key, 40), 0);
  EXPECT_EQ(flagsOf(key, 40), DB_MESH_FLAG_BEAM);
  EXPECT_FALSE(controlExists(control));
  DbDecrCurveMeshCount(curve);
  EXPECT_EQ(countOf(key, 40), 0);
}

TEST_F(MeshStateTest, SurfacesWithBit32KeepTheirRecords) {
  struct Case {
    int flags;
    bool kept;
  };
  // Both surfaces go from count 1 to 0; the flag alone decides whether the attached record
  // survives.
  for (const Case& c : {Case{0, false}, Case{DB_MESH_FLAG_KEEP_RECORDS, true}}) {
    RecordKey key;
    const int surface = makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, 0, {}, &key);
    setMesh(key, 32, 1, c.flags);
    const int control = attach(2, surface);
    DbDecrSurfaceMeshCount(surface);
    EXPECT_EQ(countOf(key, 32), 0);
    EXPECT_EQ(controlExists(control), c.kept) << c.flags;
  }
}

TEST_F(MeshStateTest, HardGeometryCurvesFollow) {
  RecordKey outerKey, innerKey;
  const int inner = makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, 0, {}, &innerKey);
  const int outer = makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, 0, {}, &outerKey);
  const unsigned char data[16] = {};
  ASSERT_EQ(mDbAddEntityHardGeom(1, outer, 1, inner, data), 0);
  setMesh(innerKey, 40, 1, DB_MESH_FLAG_SEED);
  setMesh(outerKey, 40, 2, DB_MESH_FLAG_SEED | DB_MESH_FLAG_HARD);
  // The removal also reaches the curve paired as hard geometry: outer goes from 2 to 1 and keeps
  // its hard flag, while inner goes from 1 to 0 and loses its seed flag.
  ASSERT_EQ(DbRemoveCurveMeshSeed(outer), 0);
  EXPECT_EQ(countOf(outerKey, 40), 1);
  EXPECT_EQ(flagsOf(outerKey, 40), DB_MESH_FLAG_HARD);
  EXPECT_EQ(countOf(innerKey, 40), 0);
  EXPECT_EQ(flagsOf(innerKey, 40), 0);

  // Clearing the hard flag gives back the remaining count, 1 to 0.
  ASSERT_EQ(DbClearHardMeshFlag(1, outer), 0);
  EXPECT_EQ(countOf(outerKey, 40), 0);
  EXPECT_EQ(flagsOf(outerKey, 40), 0);
  // The two setters add to each other's flags and do not replace them.
  ASSERT_EQ(DbSetHardMeshFlag(1, outer, 1), 0);
  ASSERT_EQ(DbSetBeamMeshFlag(outer, 1), 0);
  EXPECT_EQ(flagsOf(outerKey, 40), DB_MESH_FLAG_HARD | DB_MESH_FLAG_BEAM);
  // Kind 5 is answered with 0, not with an error status.
  EXPECT_EQ(DbSetHardMeshFlag(5, outer, 1), 0);
}

}  // namespace
