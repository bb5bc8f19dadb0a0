// A meshed curve of a new database reversed through the access functions,
// committed, and read back after the database is opened again: the curve
// runs backwards, its mesh seed's positions run the other way and the node
// attached to it sits at the mirrored parameter. The CAD tags of stored
// curves come out with the list processor's names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/fem/node/dbnode.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/meshinfo.h"
#include "db/geometry/meshseed.h"
#include "db/geometry/meshstate.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/dbsession.h"
#include "geom/eval/geocurve.h"
#include "sm/interface/smvalue.h"
#include "lp/main/lpshape.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmreverse.h"
#include "sgm/sgmugtag.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/geom/geomtestblobs.h"

#ifdef KDBINIT_EXE
namespace e2egeomreverse {

// Each test writes one straight curve into its own new database, hangs further records on it and
// checks what the access functions return for them. SetUp leaves the database path in db_, and the
// tests open and close the session themselves. The first test closes and reopens between changing
// and checking, so its results come from the committed database. Mesh control and CAD model
// records are built by hand in a fixed order: allocate a key, fill the bytes behind its write
// address, insert, then read the id from the record's first four bytes.
class E2EGeomReverse : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    // The hooks are registered before the base class sets up its session. A failed assertion
    // further down in SetUp keeps the test body from running, so no test opens an empty path.
    SgmRegisterDbSessionHooks();
    SessionTest::SetUp();
    std::filesystem::create_directories(e2eTmp() + "/e2e_geom_reverse");
    db_ = e2eNewDatabase("e2e_geom_reverse/geom.db");
    ASSERT_FALSE(db_.empty());
  }
  std::string db_;
};

TEST_F(E2EGeomReverse, ReversedMeshedCurveKeepsItsSeedAndNodesTheRightWayRound) {
  ASSERT_EQ(open(db_), 0);
  int f[4] = {0, 0, 0, 0}, status = 0;
  const float a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
  std::vector<int32_t> line = geomtest::lineBlob(a, b);
  int label = 7;
  SgmDbWriteCurve(line.data(), 0.005f, &label, &f[0], &f[1], &f[2], &f[3], &status);
  ASSERT_EQ(status, 0);
  int curve = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(label, &curve), 0);

  // A seed of three positions and a mesh count of 1 with the seed flag.
  const float positions[3] = {0.0f, 0.25f, 1.0f};
  const RelationMethods* m = dbRelMethods(DB_REL_MESH_CONTROL);
  RecordKey key{0, 0};
  // The size asked for is the 12 bytes of the three positions plus 8.
  ASSERT_EQ(m->allocate(static_cast<int>(sizeof positions) + 8, &key), 0);
  char* r = nullptr;
  ASSERT_EQ(dbAddressForWrite(key, &r), 0);
  // The first word is the seed's kind, which the check after reopening expects to find again as 4.
  const int32_t words[3] = {4, 2, 0};
  std::memcpy(r + DB_MESH_SEED_KIND, words, sizeof words);
  std::memcpy(r + DB_MESH_SEED_DATA, positions, sizeof positions);
  ASSERT_EQ(m->insert(&key), 0);
  // The address is fetched again after the insert, and the control's id is the first word of the
  // record. That id, not the key, is what ties the control to the curve.
  ASSERT_EQ(dbAddressForRead(key, &r), 0);
  int32_t control = 0;
  std::memcpy(&control, r, 4);
  ASSERT_EQ(mDbAddMeshControlEntity(1, curve, control), 0);
  RecordKey curveKey{0, 0};
  ASSERT_EQ(mDbFindCurve(curve, &curveKey), 0);
  char* rec = nullptr;
  ASSERT_EQ(dbAddressForWrite(curveKey, &rec), 0);
  // One word holds both values: the mesh count in the low 16 bits and the flags in the high 16
  // bits.
  const uint32_t mesh = 1u | (static_cast<uint32_t>(DB_MESH_FLAG_SEED) << 16);
  std::memcpy(rec + 40, &mesh, 4);

  // A node at a quarter of the curve.
  int nodes[1] = {0}, frames[1] = {0}, dup = 0;
  const double xyz[3] = {1, 0, 0};
  ASSERT_EQ(DbCreateNodes(1, frames, frames, xyz, 0, nodes, &dup), 0);
  RecordKey nodeKey{0, 0};
  ASSERT_EQ(mDbFindNode(nodes[0], &nodeKey), 0);
  const float at[3] = {0.25f, 0, 0};
  // The line runs from x = 0 to x = 4, so the node at x = 1 has parameter 1 / 4 = 0.25. After the
  // reversal the same point lies at 1 - 0.25 = 0.75.
  ASSERT_EQ(mDbSetNodeGeometry(nodes[0], 2, curve, at, nodeKey), 0);

  int acceptAll = 0, refuseAll = 0;
  SgmDbReverseCurve(curve, line.data(), 0, &acceptAll, &refuseAll, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  ASSERT_EQ(open(db_), 0);
  ASSERT_EQ(DbGetCurveIdFromLabel(7, &curve), 0);
  const int32_t* stored = nullptr;
  ASSERT_EQ(DbGetCurveBlob(curve, &stored), 0);
  for (double t : {0.0, 0.25, 1.0}) {
    double p[12] = {};
    const int order = 0;
    int st = 0;
    CRVEVL_DBL(stored, &t, &order, p, &st);
    ASSERT_EQ(st, 0);
    // The reversed line starts at x = 4 and ends at 0; at t = 0.25 it gives 4 * 0.75 = 3.
    // Comparing x is enough to show the direction because the line lies on the x axis.
    EXPECT_NEAR(p[0], 4 * (1 - t), 1e-5) << t;
  }
  int first = 0, second = 0, kind = 0, count = 0, flag = 0;
  const void* data = nullptr;
  float real = 0;
  ASSERT_EQ(DbGetCurveMeshSeed(curve, &first, &second, &kind, &data, &real, &count, &flag), 0);
  // The kind and the pointer are asserted before the copy below, which reads three floats through
  // the untyped pointer.
  ASSERT_EQ(kind, 4);
  ASSERT_NE(data, nullptr);
  float after[3];
  std::memcpy(after, data, sizeof after);
  EXPECT_FLOAT_EQ(after[0], 0.0f);
  // Each position s becomes 1 - s and the order is turned round: 0, 0.25, 1 gives 1, 0.75, 0 and
  // so 0, 0.75, 1. The middle value carries the test, since the two ends look the same with or
  // without a reversal.
  EXPECT_FLOAT_EQ(after[1], 0.75f);
  EXPECT_FLOAT_EQ(after[2], 1.0f);
  // n goes in as 1, the length of both ids and params, and is checked afterwards as the number of
  // nodes found.
  int n = 1, ids[1] = {0}, moved = -1;
  float params[1] = {0};
  ASSERT_EQ(SgmDbGetCurveNodeParams(curve, &n, ids, params, &moved), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(ids[0], nodes[0]);
  EXPECT_FLOAT_EQ(params[0], 0.75f);
  ASSERT_EQ(DbCloseDatabase(), 0);
}

TEST_F(E2EGeomReverse, CadTagsOfStoredCurvesComeOutWithTheirPickListNames) {
  ASSERT_EQ(open(db_), 0);
  LpRegisterGeometryTextHooks();
  int f[4] = {0, 0, 0, 0}, status = 0;
  const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
  std::vector<int32_t> line = geomtest::lineBlob(a, b);
  int label = 0;
  SgmDbWriteCurve(line.data(), 0.005f, &label, &f[0], &f[1], &f[2], &f[3], &status);
  ASSERT_EQ(status, 0);
  int curve = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(label, &curve), 0);
  // A CAD model of code 101254 and one tag for the curve.
  const RelationMethods* m = dbRelMethods(DB_REL_CAD_MODEL);
  RecordKey key{0, 0};
  ASSERT_EQ(m->allocate(0, &key), 0);
  char* r = nullptr;
  ASSERT_EQ(dbAddressForWrite(key, &r), 0);
  // strncpy fills the rest of the fixed-length name field with zeros, so no old bytes stay behind
  // the name.
  std::strncpy(r + DB_CAD_MODEL_NAME, "bracket", DB_CAD_MODEL_NAME_BYTES);
  const int32_t code = 101254;
  std::memcpy(r + DB_CAD_MODEL_CODE, &code, 4);
  ASSERT_EQ(m->insert(&key), 0);
  ASSERT_EQ(dbAddressForRead(key, &r), 0);
  int32_t model = 0;
  std::memcpy(&model, r, 4);
  const char* handles[1] = {"UG-4711"};
  const int kernel[1] = {9}, kinds[1] = {0}, ids[1] = {curve};
  ASSERT_EQ(SgmDbCCadModelTagEntry(model, 2, 1, 1, 0, handles, kernel, kinds, ids, nullptr, nullptr), 0);

  // names points at this array, so bounds has to live as long as names is in use.
  int32_t bounds[9] = {SM_VIRTUAL_DIMS};
  SmValue names;
  SmSymbInit(&names);
  names.storageClass = SM_CLASS_GLOBAL;
  names.dataType = SM_TYPE_STRING;
  names.maxLen = 64;
  names.bounds = bounds;
  int count = 0;
  ASSERT_EQ(SgmGetUGDataTag(&count, &names, 0), 0);
  ASSERT_EQ(count, 1);
  int maxLen = 0, left = 0;
  char* text = nullptr;
  SmSymbGetStrPtr(&names, 0, &maxLen, &left, &text);
  ASSERT_NE(text, nullptr);
  // The text is copied because the next call sets the same pointer to the second string.
  const std::string name = text;
  // One tag yields two strings, counted from 0: the name at index 0 and the handle at index 1.
  SmSymbGetStrPtr(&names, 1, &maxLen, &left, &text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "UG-4711");
  // The name is the list processor's pick-list text of a curve.
  EXPECT_EQ(name.rfind("Curve", 0), 0u) << name;
  (void)SmVirtualFree(&names, 1);
  ASSERT_EQ(DbCloseDatabase(), 0);
}

}  // namespace e2egeomreverse
#endif
