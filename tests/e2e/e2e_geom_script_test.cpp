// Geometry made and measured through the bindings in a new database: a
// line, a quarter cylinder and the six faces of a box are written through
// the by-reference entries and the box is stored as a solid over its faces;
// a script run by the interpreter reads the stored blobs (the cylinder also
// as its general surface), builds an iso-curve on the cylinder, intersects it with a plane and with the line,
// and measures lengths, the cylinder's area and the box's volume, each
// against its closed form.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bindings/sgm/sgmdbblt.h"
#include "bindings/sgm/sgmdbref.h"
#include "bindings/sgm/sgmintersectblt.h"
#include "bindings/sgm/sgmtoolkitblt.h"
#include "db/geometry/geomlabel.h"
#include "db/util/dbsession.h"
#include "geom/eval/geosurface.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmincongruent.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sm/smtestrun.h"

#ifdef KDBINIT_EXE
namespace e2egeomscript {

constexpr float kTol = 0.005f;

// The script's lines joined by blanks, database notices left out.
std::string e2eGeomRun(const std::string& text) {
  std::string all;
  for (const std::string& line : smtest::Run(text))
    if (line.rfind("Sql error", 0) != 0) all += (all.empty() ? "" : " ") + line;
  return all;
}

class E2EGeomScript : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    SgmRegisterDbSessionHooks();
    SgmRegisterGeomServiceHooks();
    SessionTest::SetUp();
    std::filesystem::create_directories(e2eTmp() + "/e2e_geom_script");
    db_ = e2eNewDatabase("e2e_geom_script/geom.db");
    ASSERT_FALSE(db_.empty());
    EnvPrefDelete("create_dup_geometry");
  }
  void TearDown() override {
    (void)SgmIncongruentGeomCleanup();
    // The globals the script declares, so that no later script of the
    // program meets them with their shapes and values.
    smtest::Clean({"line", "arc", "cyl", "box", "n", "st", "ni", "gn", "len", "area", "vol", "lb",
                   "cb",   "iso", "s",   "d",   "x", "y",  "p",  "q",  "pts", "gb",   "giso"});
    SessionTest::TearDown();
  }
  std::string db_;
};

TEST_F(E2EGeomScript, CurvesSurfacesAndASolidIntersectedAndMeasured) {
  ASSERT_EQ(open(db_), 0);
  int f[4] = {0, 0, 0, 0}, status = -1;
  // The line from (0, 0, 2) to (4, 4, 2).
  const float a[3] = {0, 0, 2}, b[3] = {4, 4, 2};
  std::vector<int32_t> lineWords = geomtest::lineBlob(a, b);
  int lineLabel = 0;
  ASSERT_EQ(SGM_DB_WRITE_CURVE(lineWords.data(), &kTol, &lineLabel, &f[0], &f[1], &f[2], &f[3], &status), 0);
  ASSERT_EQ(status, 0);
  // A quarter circle of radius 3.
  using geomtest::word;
  std::vector<int32_t> arcWords = geomtest::curveBlob(
      SGM_CURVE_FORM_ARC, {word(0.0), word(0.0), word(2.0), word(3.0), word(0.0), word(std::acos(-1.0) / 2)});
  int arcLabel = 0;
  ASSERT_EQ(SGM_DB_WRITE_CURVE(arcWords.data(), &kTol, &arcLabel, &f[0], &f[1], &f[2], &f[3], &status), 0);
  ASSERT_EQ(status, 0);
  // The quarter cylinder of radius 3 about z, height 4: (3 cos(pi/2 u),
  // 3 sin(pi/2 u), 4 v).
  const double pi = std::acos(-1.0);
  std::vector<int32_t> cyl = geomtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, {geomtest::word(3.0)}, pi / 2, 4.0);
  int cylLabel = 0;
  ASSERT_EQ(SGM_DB_WRITE_SURFACE(cyl.data(), &kTol, &cylLabel, &f[0], &f[1], &f[2], &f[3], &status), 0);
  ASSERT_EQ(status, 0);
  // The box [0, 2] x [0, 3] x [0, 4] from its six faces.
  const std::vector<std::vector<int32_t>> sides = geomtest::boxSides();
  std::vector<int> faces;
  for (std::vector<int32_t> side : sides) {
    const int plain = 0;
    int found = -1, sense = -1, face = 0;
    ASSERT_EQ(SGM_DB_CREATE_BODY_FACE(&plain, side.data(), &kTol, &found, &sense, &face, &status), 0);
    ASSERT_EQ(status, 0);
    faces.push_back(face);
  }
  const int company = 52054, six = 6;
  const double tol = kTol;
  int solidLabel = 0, solid = 0, form = 0, g[4] = {0, 0, 0, 1};
  double volume = -1.0;
  ASSERT_EQ(SGM_DB_WRITE_BREP_SOLID(&company, &six, &tol, faces.data(), &solidLabel, &g[0], &g[1], &g[2], &g[3], &solid,
                                    &form, &volume),
            0);
  ASSERT_GT(solid, 0);
  ASSERT_EQ(DbCommit(), 0);

  int lineId = 0, arcId = 0, cylId = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(lineLabel, &lineId), 0);
  ASSERT_EQ(DbGetCurveIdFromLabel(arcLabel, &arcId), 0);
  ASSERT_EQ(DbGetSurfaceIdFromLabel(cylLabel, &cylId), 0);
  SmInit();
  if (!SmBltFind("sgm_get_curve_length")) SgmBltToolkitRegisterRows();
  if (!SmBltFind("intersect_plane_curve")) SgmBltIntersectRegisterRows();
  if (!SmBltFind("sgm_db_get_gen_surface")) SgmDbBltRegisterRows();
  const std::string ids = "INTEGER line = " + std::to_string(lineId) + ", arc = " + std::to_string(arcId) +
                          ", cyl = " + std::to_string(cylId) + ", box = " + std::to_string(solid) + "\n";
  // Lengths: the line 4 sqrt(2), the quarter circle 3 pi / 2. The iso-curve
  // v = 1/2 of the cylinder is a quarter circle of radius 3 at z = 2: half
  // its length lies before parameter 1/2.
  // The plane x = y and the line cross it at (3 / sqrt(2), 3 / sqrt(2), 2),
  // halfway along it; the line there at 3 / (4 sqrt(2)) of its length. The
  // cylinder's area is 6 pi, the box's volume 24.
  const std::string line = e2eGeomRun(
      ids +
      "INTEGER n, st, ni, gn\nREAL len, area, vol, lb(64), cb(64), iso(128), s(1), d, x, y, p(3), q(3), pts(8), "
      "gb(64), giso(128)\n"
      "st = sgm_get_curve_length(line, len)\nwrite(st, mth_abs(len - 5.656854) < 1.0e-4)\n"
      "st = sgm_get_curve_length(arc, len)\nwrite(st, mth_abs(len - 4.712389) < 1.0e-4)\n"
      "st = sgm_get_surface_area(cyl, area)\nwrite(st, mth_abs(area - 18.849556) < 2.0e-3)\n"
      "st = sgm_get_solid_volume(box, vol)\nwrite(st, mth_abs(vol - 24.0) < 1.0e-3)\n"
      "sgm_db_get_blob_size(2, line, n, st)\nsgm_db_get_curve(line, n, lb, st)\nwrite(st)\n"
      "sgm_db_get_blob_size(3, cyl, n, st)\nsgm_db_get_surface(cyl, n, cb, st)\nwrite(st)\n"
      "st = sgm_create_curve_on_surface(2, 0.5, cb, iso)\n"
      "sgm_curve_convert_u_to_s(iso, 1, [0.5], s, st)\nwrite(st, mth_abs(s(1) - 0.5) < 1.0e-4)\n"
      "st = sgm_db_get_gen_surface_size(cyl, gn)\nwrite(st, gn == n)\n"
      "st = sgm_db_get_gen_surface(cyl, gn, gb)\nst = sgm_create_curve_on_surface(2, 0.5, gb, giso)\n"
      "sgm_curve_convert_u_to_s(giso, 1, [0.25], s, st)\nwrite(st, mth_abs(s(1) - 0.25) < 1.0e-4)\n"
      "intersect_plane_curve([0.70710678, -0.70710678, 0.0, 0.0], iso, 2, ni, pts)\n"
      "write(ni, mth_abs(pts(1) - 2.1213203) < 1.0e-3, mth_abs(pts(2) - 2.1213203) < 1.0e-3, "
      "mth_abs(pts(3) - 2.0) < 1.0e-3, mth_abs(pts(4) - 0.5) < 1.0e-3)\n"
      "st = sgm_intersect_curves(lb, iso, d, x, y, p, q)\n"
      "write(st, d < 1.0e-3, mth_abs(x - 0.5303301) < 1.0e-3, mth_abs(y - 0.5) < 1.0e-3, "
      "mth_abs(p(1) - 2.1213203) < 1.0e-3, mth_abs(q(3) - 2.0) < 1.0e-3)");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  EXPECT_EQ(line,
            "0 TRUE 0 TRUE 0 TRUE 0 TRUE 0 0 0 TRUE 0 TRUE 0 TRUE 1 TRUE TRUE TRUE TRUE "
            "0 TRUE TRUE TRUE TRUE TRUE")
      << line;
  ASSERT_EQ(DbCloseDatabase(), 0);
}

}  // namespace e2egeomscript
#endif
