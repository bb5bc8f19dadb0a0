// The geometry database's by-reference entries: curves written and
// reversed through them, labels changed, and the form tables by hand.
#include "bindings/sgm/sgmdbref.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmverifybody.h"
#include "sgm/sgmwrite.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/intersect/ixfixtures.h"
#include "tests/sgm/sgmtestblobs.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace sgmdbref_test {

class SgmDbRef : public geomtest::GeomSession {};

// A trimmed surface without a blob, a body face without a blob and a B-rep
// solid over no faces: the routines' statuses come back through the
// entries, and nothing is stored.
TEST_F(SgmDbRef, BodyFacesAndSolidsWithoutGeometryAreRefused) {
  const float tolerance = 0.005f;
  const int trimmed = 1;
  int found = -1, sense = -1, id = -1, status = 0;
  EXPECT_EQ(SGM_DB_CREATE_BODY_FACE(&trimmed, nullptr, &tolerance, &found, &sense, &id, &status), 0);
  EXPECT_EQ(status, 38000003);
  const int company = 1, none = 0;
  const double tol = 0.005;
  int label = 0, f[4] = {0, 0, 0, 0}, form = 0;
  double volume = 0.0;
  id = 0;
  EXPECT_NE(
      SGM_DB_WRITE_BREP_SOLID(&company, &none, &tol, nullptr, &label, &f[0], &f[1], &f[2], &f[3], &id, &form, &volume),
      0);
  EXPECT_EQ(id, 0);
}

TEST_F(SgmDbRef, CurvesWrittenRelabelledAndReversedByAddress) {
  std::vector<int32_t> blob = tktest::line(1, 2, 3, 4, 6, 3);
  const float tolerance = 0.005f;
  int label = 0, f[4] = {0, 0, 0, 0}, status = -1;
  EXPECT_EQ(SGM_DB_WRITE_CURVE(blob.data(), &tolerance, &label, &f[0], &f[1], &f[2], &f[3], &status), 0);
  ASSERT_EQ(status, 0);
  int id = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(label, &id), 0);
  const int type = 2, newLabel = label + 40;
  EXPECT_EQ(SGM_DB_MODIFY_ENTITY_LABEL(&type, &id, &newLabel), 0);
  int back = 0;
  ASSERT_EQ(DbGetCurveLabelFromId(id, &back), 0);
  EXPECT_EQ(back, newLabel);
  // Reversed, the stored line starts at (4, 6, 3).
  std::vector<int32_t> stored(200, 0);
  SgmDbGetCurve(id, 200, stored.data(), &status);
  ASSERT_EQ(status, 0);
  const int no = 0;
  int accept = 0, refuse = 0;
  EXPECT_EQ(SGM_DB_REVERSE_CURVE(&id, stored.data(), &no, &accept, &refuse, &status), 0);
  EXPECT_EQ(status, 0);
  SgmDbGetCurve(id, 200, stored.data(), &status);
  ASSERT_EQ(status, 0);
  float p[12] = {};
  SgmCurveEvaluate(stored.data(), 0.0f, 0, p, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(p[0], 4.0f, 1e-6);
  EXPECT_NEAR(p[1], 6.0f, 1e-6);
}

// The form tests of stored solids, by id, and of an id that names none.
TEST_F(SgmDbRef, StoredSolidFormsByAddress) {
  const struct {
    int32_t form;
    int withDefn, is2014;
  } cases[] = {{2002, 0, 0}, {2010, 0, 0}, {2011, 0, 0}, {2014, 0, 1}, {2001, 1, 0}, {2012, 1, 0}};
  for (const auto& c : cases) {
    std::vector<int32_t> solid(40, 0);
    solid[0] = c.form, solid[1] = 40, solid[5] = 28;
    const int id = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, solid);
    ASSERT_NE(id, 0);
    EXPECT_EQ(DB_IS_SOLID_WITH_DEFN(&id), c.withDefn) << c.form;
    EXPECT_EQ(DB_IS_SOLID_FORM_2014(&id), c.is2014) << c.form;
  }
  const int missing = 987654;
  EXPECT_EQ(DB_IS_SOLID_WITH_DEFN(&missing), 1);
  EXPECT_EQ(DB_IS_SOLID_FORM_2014(&missing), 1);
}

// A unit plane at o with parameter directions eu and ev, written; its id.
int writeUnitPlane(std::array<float, 3> o, std::array<float, 3> eu, std::array<float, 3> ev) {
  std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const std::array<float, 3> n = {eu[1] * ev[2] - eu[2] * ev[1], eu[2] * ev[0] - eu[0] * ev[2],
                                  eu[0] * ev[1] - eu[1] * ev[0]};
  for (size_t r = 0; r < 3; ++r) {
    blob[6 + 4 * r] = sgmtest::word(eu[r]);
    blob[7 + 4 * r] = sgmtest::word(ev[r]);
    blob[8 + 4 * r] = sgmtest::word(n[r]);
    blob[9 + 4 * r] = sgmtest::word(o[r]);
  }
  blob[3] = 1;
  int label = 0, f[4] = {0, 0, 0, 0}, status = -1;
  SgmDbWriteSurface(blob.data(), 0.005f, &label, &f[0], &f[1], &f[2], &f[3], &status);
  EXPECT_EQ(status, 0);
  int32_t id = 0;
  EXPECT_EQ(mDbGetMaxSurfaceId(&id), 0);
  return id;
}

// A unit cube of six planes stored as solid 1: verified through the entry
// with its label, face count and face ids given by value and by address, it
// encloses volume 1 and is ordered as an extruded body (bottom and top caps
// first); with nothing that identifies a body the verification gives -1.
TEST_F(SgmDbRef, BRepBodyVerifiedByAddress) {
  SgmRegisterGeomServiceHooks();
  EnvPrefDelete("create_dup_geometry");
  const std::vector<int> faces = {
      writeUnitPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), writeUnitPlane({0, 0, 1}, {1, 0, 0}, {0, 1, 0}),
      writeUnitPlane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), writeUnitPlane({0, 1, 0}, {1, 0, 0}, {0, 0, 1}),
      writeUnitPlane({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), writeUnitPlane({1, 0, 0}, {0, 1, 0}, {0, 0, 1})};
  RecordKey key{0, 0};
  geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, 2002, {}, &key);
  std::vector<int32_t> items;
  for (int f : faces) items.insert(items.end(), {f, 1, 0});
  geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, items);

  int input[15] = {};
  input[SGM_BREP_GIVEN_LABEL] = input[SGM_BREP_GIVEN_FACE_COUNT] = input[SGM_BREP_GIVEN_FACE_IDS] = 1;
  input[SGM_BREP_PARAMETERIZE] = 1;
  const int check = 1, quiet = 0, company = 0, label = 1, id = 0, count = 6, edges = 0;
  const float tolerance = 0.005f;
  std::vector<int> ids = faces;
  int form = 0;
  float volume = -1;
  EXPECT_EQ(SGM_VERIFY_BREP_BODY(&check, &quiet, input, &tolerance, &company, &label, &id, &count, ids.data(), &edges,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &form, &volume),
            0);
  EXPECT_NEAR(volume, 1.0f, 1e-5f);
  EXPECT_EQ(form, 2010);
  EXPECT_EQ(ids[0], faces[0]);
  EXPECT_EQ(ids[1], faces[1]);
  const int none[15] = {}, zero = 0;
  EXPECT_EQ(SGM_VERIFY_BREP_BODY(&check, &quiet, none, &tolerance, &company, &zero, &zero, &zero, nullptr, &edges,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &form, &volume),
            -1);
  SgmIncongruentGeomCleanup();
}

TEST(SgmDbRefForms, FormTablesByHand) {
  const struct {
    int form, withDefn, valid;
  } cases[] = {{2002, 0, 2002}, {2010, 0, 2010}, {2011, 0, 2011}, {2014, 0, 2014}, {2001, 1, 2001},
               {101, 1, 101},   {121, 1, 121},   {122, 1, -1},    {1050, 1, 1050}, {1051, 1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(DB_IS_SOLID_FORM_WITH_DEFN(&c.form), c.withDefn) << c.form;
    EXPECT_EQ(SGM_VALID_GEOMETRY_FORM(&c.form), c.valid) << c.form;
  }
}

TEST(SgmDbRefForms, EdgeTrimPointsOfAFaceByValue) {
  // One edge of four straight segments a loop: a trim-point record a segment.
  const std::vector<int32_t> face = ixtest::floorFace();
  int count = -1, position = -1, failed = -1;
  EXPECT_EQ(SgmDbqEdlp2(face.data(), 1, 1, &count, &position, &failed), 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(count, 4);
  EXPECT_GT(position, 0);
  EXPECT_EQ(SgmDbqEdlp2(face.data(), 3, 1, &count, &position, &failed), 0);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(count, 0);
}

}  // namespace sgmdbref_test
