// Mesh records and hard-geometry pairs of curves and surfaces of the merge
// database, against the open database's own mesh seed reader.
#include <cstring>
#include <string>

#include "db/geometry/meshseed.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergeread.h"
#include "db/util/dbsession.h"
#include "tests/db/util/imdb/imdbTestUtil.h"
#include "tests/db/merge/mergeTestUtil.h"

namespace {

// What a mesh seed reader returns, for comparing two readers field by field. The -1 start values
// differ from the results expected below, so a field left unwritten by one reader stands out.
struct MmshSeed {
  int first = -1, second = -1, kind = -1, count = -1, flag = -1;
  float real = -1;
};

class MergeMeshTest : public misctest::MergeSession {
 protected:
  // Builds a curve or surface row by hand: id at byte 0, label at byte 4 with the same number,
  // then count and flags as two 16-bit values at countOffset, which is 40 for curves and 32 for
  // surfaces.
  static void addCurve(int relation, int32_t id, uint16_t count, uint16_t flags, int countOffset) {
    RecordKey key{0, 0};
    char* record = nullptr;
    ASSERT_EQ(dbAllocRecord(relation, &key, reinterpret_cast<void**>(&record), 0), 0);
    std::memcpy(record, &id, 4);
    std::memcpy(record + 4, &id, 4);
    std::memcpy(record + countOffset, &count, 2);
    std::memcpy(record + countOffset + 2, &flags, 2);
    // The row alone is not enough for lookups, so it is also entered in the id and label indexes
    // of its kind.
    if (relation == DB_REL_CURVE) {
      ASSERT_EQ(mDbAddCurveId(id, key), 0);
      ASSERT_EQ(mDbAddCurveLabel(id, id, key), 0);
    } else {
      ASSERT_EQ(mDbAddSurfaceId(id, key), 0);
      ASSERT_EQ(mDbAddSurfaceLabel(id, id, key), 0);
    }
    ++dbRel(relation)->recordCount;
  }
  // Writes a mesh control row and links it to its entity; type is 1 for curves and 2 for surfaces.
  static void addMeshRecord(int32_t id, int type, int32_t entity, int32_t kind, int32_t first, int32_t second,
                            float real) {
    RecordKey key{0, 0};
    char* record = nullptr;
    ASSERT_EQ(dbAllocRecord(DB_REL_MESH_CONTROL, &key, reinterpret_cast<void**>(&record), 40), 0);
    std::memcpy(record, &id, 4);
    std::memcpy(record + DB_MESH_SEED_KIND, &kind, 4);
    std::memcpy(record + DB_MESH_SEED_FIRST, &first, 4);
    std::memcpy(record + DB_MESH_SEED_SECOND, &second, 4);
    std::memcpy(record + DB_MESH_SEED_REAL, &real, 4);
    ASSERT_EQ(mDbAddMeshControlId(id, key), 0);
    // This link from type and entity to the mesh id is what pdmMergeFindMeshRecord follows: curve
    // 2 leads to record 20.
    ASSERT_EQ(mDbAddMeshControlEntity(type, entity, id), 0);
  }

  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    openOther("merge_mesh.db");
    // Curve 1 gets no mesh control record; its reading as kind 5 must come from the curve row
    // itself.
    addCurve(DB_REL_CURVE, 1, 2, 0x10 | 1, 40);  // hard mesh
    addCurve(DB_REL_CURVE, 2, 1, 1, 40);         // seeded, kind 2
    addCurve(DB_REL_CURVE, 3, 0, 0, 40);         // no mesh record
    addCurve(DB_REL_CURVE, 4, 1, 0, 40);         // a record of a bad kind
    addCurve(DB_REL_SURFACE, 7, 3, 4, 32);
    addCurve(DB_REL_SURFACE, 8, 0, 0, 32);
    addMeshRecord(20, 1, 2, 2, 12, 34, 1.75f);
    // Kind 9 is one the reader refuses, which separates a bad record from a missing one.
    addMeshRecord(21, 1, 4, 9, 0, 0, 0);
    addMeshRecord(22, 2, 7, 3, 5, 6, 0.5f);
    const unsigned char data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Rows 50 and 51 belong to curve 1 and row 52 to curve 2, so a walk over curve 1 must stop
    // after two.
    ASSERT_EQ(mDbAddEntityHardGeom(1, 1, 1, 50, data), 0);
    ASSERT_EQ(mDbAddEntityHardGeom(1, 1, 1, 51, data), 0);
    ASSERT_EQ(mDbAddEntityHardGeom(1, 2, 1, 52, data), 0);
    // The open database's reader on the same rows, for comparison.
    for (int curve = 1; curve <= 2; ++curve) {
      MmshSeed& s = direct_[curve];
      const void* table = nullptr;
      ASSERT_EQ(DbGetCurveMeshSeed(curve, &s.first, &s.second, &s.kind, &table, &s.real, &s.count, &s.flag), 0);
    }
    // The direct readings above need the other database as the current one, so the switch to
    // merging comes after them.
    mergeOther();
  }
  // Indexed by curve id, 1 and 2, hence the size of three.
  MmshSeed direct_[3];
};

TEST_F(MergeMeshTest, CurveMeshAsTheOpenDatabaseReadsIt) {
  for (int curve = 1; curve <= 2; ++curve) {
    MmshSeed m;
    const void* table = nullptr;
    ASSERT_EQ(pdmMergeGetCurveMesh(curve, &m.first, &m.second, &m.kind, &table, &m.real, &m.count, &m.flag), 0);
    EXPECT_EQ(m.kind, direct_[curve].kind) << curve;
    EXPECT_EQ(m.first, direct_[curve].first) << curve;
    EXPECT_EQ(m.second, direct_[curve].second) << curve;
    EXPECT_EQ(m.real, direct_[curve].real) << curve;
    EXPECT_EQ(m.count, direct_[curve].count) << curve;
    EXPECT_EQ(m.flag, direct_[curve].flag) << curve;
  }
  MmshSeed m;
  const void* table = nullptr;
  ASSERT_EQ(pdmMergeGetCurveMesh(1, &m.first, &m.second, &m.kind, &table, &m.real, &m.count, &m.flag), 0);
  EXPECT_EQ(m.kind, 5);
  ASSERT_EQ(pdmMergeGetCurveMesh(2, &m.first, &m.second, &m.kind, &table, &m.real, &m.count, &m.flag), 0);
  EXPECT_EQ(m.kind, 2);
  EXPECT_EQ(m.real, 1.75f);
  ASSERT_EQ(pdmMergeGetCurveMesh(3, &m.first, &m.second, &m.kind, &table, &m.real, &m.count, &m.flag), 0);
  // A curve without a mesh record is not an error: it reads as kind 0 with zero numbers and the
  // neutral real value 1.0.
  EXPECT_EQ(m.kind, 0);
  EXPECT_EQ(m.first, 0);
  EXPECT_EQ(m.second, 0);
  EXPECT_EQ(m.real, 1.0f);
  // The two failures stay apart: curve 4 exists but its record has kind 9, while curve 9 does not
  // exist at all.
  EXPECT_EQ(pdmMergeGetCurveMesh(4, &m.first, &m.second, &m.kind, &table, &m.real, &m.count, &m.flag), 13000219);
  EXPECT_EQ(pdmMergeGetCurveMesh(9, &m.first, &m.second, &m.kind, &table, &m.real, &m.count, &m.flag), 13000213);
}

TEST_F(MergeMeshTest, SurfaceMeshAndHardGeometryPairs) {
  int kind = 0, c = 0, b = 0, flags = 0, count = 0;
  float size = 0;
  ASSERT_EQ(pdmMergeGetSurfaceMesh(7, &kind, &c, &b, &flags, &size, &count), 0);
  EXPECT_EQ(kind, 3);
  // The record's first number, 5, arrives in b and its second, 6, in c, the reverse of the
  // argument order.
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 6);
  EXPECT_EQ(size, 0.5f);
  EXPECT_EQ(flags, 4);
  EXPECT_EQ(count, 3);
  // Unlike curve 3, a surface without a mesh record gives the not-found status instead of
  // defaults.
  EXPECT_EQ(pdmMergeGetSurfaceMesh(8, &kind, &c, &b, &flags, &size, &count), 13000213);
  int w1 = 0, w2 = 0;
  unsigned char data[16] = {};
  ASSERT_EQ(pdmMergeFirstHardGeom(1, 1, &w1, &w2, data), 0);
  EXPECT_EQ(w1, 1);
  EXPECT_EQ(w2, 50);
  EXPECT_EQ(data[15], 16);
  // Takes no entity, so it depends on the position left by pdmMergeFirstHardGeom; the pair 51 must
  // follow 50.
  ASSERT_EQ(pdmMergeNextHardGeom(&w1, &w2, data), 0);
  EXPECT_EQ(w2, 51);
  EXPECT_EQ(pdmMergeNextHardGeom(&w1, &w2, data), 13000213);
  // Curve 3 has no pairs, which the first call already reports, with the same status that ends a
  // walk.
  EXPECT_EQ(pdmMergeFirstHardGeom(1, 3, &w1, &w2, data), 13000213);
  int mesh = 0;
  ASSERT_EQ(pdmMergeFindMeshRecord(1, 2, &mesh), 0);
  EXPECT_EQ(mesh, 20);
  EXPECT_EQ(pdmMergeFindMeshRecord(1, 3, &mesh), 13000213);
}

}  // namespace
