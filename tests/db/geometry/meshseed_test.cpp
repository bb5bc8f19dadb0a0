// The mesh seed of a curve.
#include "db/geometry/meshseed.h"

#include <cstring>

#include "db/geometry/meshstate.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using namespace geomtest;

// Checks what the seed readers report for a curve, depending on its mesh flags and on the mesh
// record attached to it. A test sets the curve's count and flags with curveWith, attaches a record
// with seed, and compares what read returns. Without a seed the values are defaults and a count of
// hard pairs; with one, the flags and the record's kind decide which stored values come through.
class MeshSeedTest : public GeomSession {
 protected:
  struct Seed {
    int first = -1, second = -1, kind = -1;
    // Starts as a non-null pointer, so a later nullptr shows that the reader wrote it.
    const void* data = &first;
    float real = -1;
    int meshCount = -1, seedFlag = -1;
  };
  static int read(int curve, Seed* s) {
    return DbGetCurveMeshSeed(curve, &s->first, &s->second, &s->kind, &s->data, &s->real, &s->meshCount, &s->seedFlag);
  }
  // A curve with meshCount and meshFlags set.
  static int curveWith(int count, int flags) {
    RecordKey key{0, 0};
    const int curve = makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, 0, {}, &key);
    // The count takes the low 16 bits and the flags the high 16; the mask keeps a large or
    // negative count out of the flags.
    setWord(key, 40, (count & 0xFFFF) | (flags << 16));
    return curve;
  }
  // A mesh record of the kind with values, attached to the curve.
  static int seed(int curve, int kind, int first, int second, float real, int32_t dataWord = 0) {
    const RelationMethods* m = dbRelMethods(DB_REL_MESH_CONTROL);
    RecordKey key{0, 0};
    EXPECT_EQ(m->allocate(8, &key), 0);
    char* r = nullptr;
    EXPECT_EQ(dbAddressForWrite(key, &r), 0);
    const int32_t words[3] = {kind, first, second};
    std::memcpy(r + DB_MESH_SEED_KIND, words, sizeof words);
    std::memcpy(r + DB_MESH_SEED_REAL, &real, 4);
    std::memcpy(r + DB_MESH_SEED_DATA, &dataWord, 4);
    // The fields are filled before the insert, and the id is read from word 0 after it, for use in
    // attaching the record to the curve.
    EXPECT_EQ(m->insert(&key), 0);
    const int id = recordWord(key, 0);
    EXPECT_EQ(mDbAddMeshControlEntity(1, curve, id), 0);
    return id;
  }
};

TEST_F(MeshSeedTest, WithoutSeedTheHardPairsAreCounted) {
  const int curve = curveWith(0, 0), a = makeCurve(), b = makeCurve();
  const unsigned char data[16] = {};
  ASSERT_EQ(mDbAddEntityHardGeom(1, curve, 1, a, data), 0);
  // The second pair has hard kind 0, not 1, and still counts, so first is 2.
  ASSERT_EQ(mDbAddEntityHardGeom(1, curve, 0, b, data), 0);
  Seed s;
  ASSERT_EQ(read(curve, &s), 0);
  EXPECT_EQ(s.kind, 0);
  EXPECT_EQ(s.first, 2);
  EXPECT_EQ(s.second, 0);
  EXPECT_EQ(s.real, 1.0f);
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(s.meshCount, 0);
  EXPECT_EQ(s.seedFlag, 0);
  EXPECT_EQ(read(9999, &s), DB_STS_CURVE_NOT_FOUND);
}

TEST_F(MeshSeedTest, KindsOfMeshRecords) {
  // The hard flag outweighs the record: its kind 1 and values 4, 5 and 2.5 are not reported, and
  // the reader gives kind 5, first 0 and real 1.
  const int hard = curveWith(1, DB_MESH_FLAG_HARD | DB_MESH_FLAG_SEED);
  seed(hard, 1, 4, 5, 2.5f);
  Seed s;
  ASSERT_EQ(read(hard, &s), 0);
  EXPECT_EQ(s.kind, 5);
  EXPECT_EQ(s.first, 0);
  EXPECT_EQ(s.real, 1.0f);
  EXPECT_EQ(s.seedFlag, 1);

  const int uniform = curveWith(2, DB_MESH_FLAG_SEED);
  seed(uniform, 2, 7, 8, 0.25f);
  ASSERT_EQ(read(uniform, &s), 0);
  EXPECT_EQ(s.kind, 2);
  EXPECT_EQ(s.first, 7);
  EXPECT_EQ(s.second, 8);
  EXPECT_EQ(s.real, 0.25f);
  EXPECT_EQ(s.meshCount, 2);
  int second = 0, count = 0, flag = 0;
  float real = 0;
  ASSERT_EQ(DbGetCurveSeedKind12(uniform, &second, &real, &count, &flag), 0);
  EXPECT_EQ(second, 8);
  EXPECT_EQ(real, 0.25f);

  const int tabular = curveWith(1, DB_MESH_FLAG_SEED);
  // For kind 4 the stored real 9 is not passed on and 1 is reported; data points to the stored
  // word instead.
  seed(tabular, 4, 3, 1, 9.0f, 1234);
  ASSERT_EQ(DbGetCurveMeshSeedAlt(tabular, &s.first, &s.second, &s.kind, &s.data, &s.real, &s.meshCount, &s.seedFlag),
            0);
  EXPECT_EQ(s.kind, 4);
  EXPECT_EQ(s.real, 1.0f);
  ASSERT_NE(s.data, nullptr);
  int32_t word = 0;
  std::memcpy(&word, s.data, 4);
  EXPECT_EQ(word, 1234);
  EXPECT_EQ(DbGetCurveSeedKind12(tabular, &second, &real, &count, &flag), DB_STS_SEED_NOT_KIND12);

  const int bad = curveWith(1, DB_MESH_FLAG_SEED);
  // Kind 6 makes the reader return an error status, although the record itself inserts and
  // attaches normally.
  seed(bad, 6, 0, 0, 0);
  EXPECT_EQ(read(bad, &s), DB_STS_SEED_BAD_KIND);
}

}  // namespace
