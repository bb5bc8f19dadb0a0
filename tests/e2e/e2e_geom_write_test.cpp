// Geometry written, changed, reversed and mirrored through the access
// functions in a new database, committed, and read back after the database
// is opened again: the stored curves and surfaces evaluate to their closed
// forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbsession.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmreverse.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/geom/geomtestblobs.h"

#ifdef KDBINIT_EXE
namespace e2egeomwrite {

// Writes a line and two quarter cylinders, alters each of them, and compares points on the stored
// shapes with formulas after a commit and a reopening. The labels 11, 21 and 31 carry the shapes
// across the reopening: curveAt and surfaceAt go from label to id to blob to point, so every
// comparison tests the label lookup along with the geometry.
constexpr double kPi = 3.14159265358979323846;

struct Xyz {
  double x, y, z;
};

// Failures are recorded with EXPECT because the ASSERT macros can't be used in a function that
// returns a value. Without a blob the evaluation is skipped and the origin is returned, with the
// failure already recorded.
Xyz curveAt(int label, double t) {
  int id = 0;
  EXPECT_EQ(DbGetCurveIdFromLabel(label, &id), 0);
  const int32_t* blob = nullptr;
  EXPECT_EQ(DbGetCurveBlob(id, &blob), 0);
  double r[12] = {};
  const int order = 0;
  int st = 0;
  if (blob) CRVEVL_DBL(blob, &t, &order, r, &st);
  EXPECT_EQ(st, 0);
  return {r[0], r[1], r[2]};
}

// Takes the same path as curveAt, with two parameters; the point is in the first three values of
// r.
Xyz surfaceAt(int label, double u, double v) {
  int id = 0;
  EXPECT_EQ(DbGetSurfaceIdFromLabel(label, &id), 0);
  const int32_t* blob = nullptr;
  EXPECT_EQ(DbGetSurfaceBlob(id, &blob), 0);
  double r[21] = {};
  int st = 0;
  if (blob) SrfevlDbl(blob, u, v, 0, r, &st);
  EXPECT_EQ(st, 0);
  return {r[0], r[1], r[2]};
}

void expectNear(const Xyz& got, const Xyz& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

// Quarter cylinder of radius 3 about z: angle pi/2 u, height 4 v.
Xyz quarterCylinder(double u, double v) { return {3 * std::cos(kPi / 2 * u), 3 * std::sin(kPi / 2 * u), 4 * v}; }

class E2EGeomWrite : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    SgmRegisterDbSessionHooks();
    SessionTest::SetUp();
    std::filesystem::create_directories(e2eTmp() + "/e2e_geom_write");
    db_ = e2eNewDatabase("e2e_geom_write/geom.db");
    ASSERT_FALSE(db_.empty());
  }
  std::string db_;
};

TEST_F(E2EGeomWrite, WrittenReversedAndMirroredGeometrySurvivesReopening) {
  ASSERT_EQ(open(db_), 0);
  int f[4] = {0, 0, 0, 0}, status = 0;
  // A line, reversed after writing.
  const float a[3] = {1, 0, 0}, b[3] = {1, 5, 0};
  std::vector<int32_t> lineWords = geomtest::lineBlob(a, b);
  int line = 11;
  SgmDbWriteCurve(lineWords.data(), 0.005f, &line, &f[0], &f[1], &f[2], &f[3], &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(line, 11);
  int lineId = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(line, &lineId), 0);
  // The line runs from y = 0 to y = 5, so reversed it has y = 5 * (1 - t): at t = 0.3 that is 3.5,
  // where the original direction would give 1.5.
  SgmDbReverseCurve(lineId, lineWords.data(), 0, &f[0], &f[1], &status);
  ASSERT_EQ(status, 0);
  // A quarter cylinder, relabelled.
  std::vector<int32_t> cyl = geomtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, {geomtest::word(3.0)}, kPi / 2, 4.0);
  int surface = 0;
  SgmDbWriteSurface(cyl.data(), 0.005f, &surface, &f[0], &f[1], &f[2], &f[3], &status);
  ASSERT_EQ(status, 0);
  int surfaceId = 0;
  ASSERT_EQ(DbGetSurfaceIdFromLabel(surface, &surfaceId), 0);
  // The call takes the surface's id, while the check after reopening finds the surface by its new
  // label 21.
  ASSERT_EQ(SgmDbModifyEntityLabel(3, surfaceId, 21), 0);
  // The same cylinder mirrored in the plane y = 0, then set the right way.
  const float mirror[12] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0};
  // The twelve numbers go in groups of four, one group for each coordinate; the -1 in the second
  // group turns y into -y. The transform applies to what is written until the exit call.
  SgmDbInitGlobalTransform(mirror);
  std::vector<int32_t> cyl2 = geomtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, {geomtest::word(3.0)}, kPi / 2, 4.0);
  int mirrored = 31;
  SgmDbWriteSurface(cyl2.data(), 0.005f, &mirrored, &f[0], &f[1], &f[2], &f[3], &status);
  // The transform is ended before the status is asserted, so a failed write can't leave it set for
  // later tests.
  SgmDbExitGlobalTransform();
  ASSERT_EQ(status, 0);
  ASSERT_EQ(SgmDbMirrorReverse(3, &mirrored), 0);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  ASSERT_EQ(open(db_), 0);
  for (double t : {0.0, 0.3, 1.0}) expectNear(curveAt(11, t), {1, 5 * (1 - t), 0}, "reversed line");
  for (double u : {0.0, 0.5, 1.0})
    for (double v : {0.25, 1.0}) {
      expectNear(surfaceAt(21, u, v), quarterCylinder(u, v), "relabelled cylinder");
      // A mirror turns the surface's normal over, and exchanging u and v turns it back, hence the
      // swapped arguments. At u = 1, v = 0.25 the angle is 22.5 degrees and the height 4, so the
      // expected point is about (2.772, -1.148, 4).
      const Xyz q = quarterCylinder(v, u);
      expectNear(surfaceAt(31, u, v), {q.x, -q.y, q.z}, "mirrored cylinder");
    }
  ASSERT_EQ(DbCloseDatabase(), 0);
}

}  // namespace e2egeomwrite
#endif
