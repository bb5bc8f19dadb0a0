// Smart refit: a circular arc refitted as a piecewise cubic that stays on
// the circle and keeps its length (the geometry tolerance restored), a
// trilinear solid cell refitted by the six-face refit exactly, the forms it
// leaves alone, and the statuses of no refit, no geometry form and no
// surface refit; the copying surface refit hands its options on and always
// releases the refit's result.
#include "sgm/toolkit/sgmsmartrefit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "db/pref/dbpref.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmdbread.h"
#include "sgm/toolkit/sgmsurfrefit.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/sgmtestblobs.h"
#include "tests/sgm/toolkit/toolkitsolids.h"
#include "utilities/memory/mem.h"

namespace sgmsmartrefittest {

class SgmSmartRefit : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    ASSERT_NO_FATAL_FAILURE(sgmtest::setGeoTol(0.005f));
  }
  static float tolerancePref() {
    float p = -1;
    EXPECT_EQ(DbFGetRealPref(SGM_GEO_TOL_PREF, &p), 0);
    return p;
  }
};

TEST_F(SgmSmartRefit, ArcBecomesAPiecewiseCubicOnTheCircle) {
  const double r = 3.0, a1 = 2.0;
  std::vector<int32_t> arc = geomtest::arcAboutZBlob(0.5, r, 0.0, a1);
  int32_t* out = nullptr;
  ASSERT_EQ(SgmDbSmartRefit(arc.data(), 1, -1, &out), 0);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(out, arc.data());
  EXPECT_EQ(out[0], 101);
  EXPECT_FLOAT_EQ(tolerancePref(), 0.005f);
  // Every sample lies on the circle, and the ends are the arc's.
  for (int i = 0; i <= 40; ++i) {
    float p[12] = {};
    int st = -1;
    SgmCurveEvaluate(out, static_cast<float>(i) / 40.0f, 0, p, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(std::hypot(p[0], p[1]), r, 0.0025) << i;
    EXPECT_NEAR(p[2], 0.5, 1e-5);
  }
  float start[12] = {}, end[12] = {};
  int s0 = -1, s1 = -1;
  SgmCurveEvaluate(out, 0.0f, 0, start, &s0);
  SgmCurveEvaluate(out, 1.0f, 0, end, &s1);
  EXPECT_NEAR(start[0], r, 1e-3);
  EXPECT_NEAR(start[1], 0.0, 1e-3);
  EXPECT_NEAR(end[0], r * std::cos(a1), 1e-3);
  EXPECT_NEAR(end[1], r * std::sin(a1), 1e-3);
  float g = -1, f = -1;
  int flip = -1;
  SgmSmartRefitMeasure(1, arc.data(), out, 0.001, &g, &f, &flip);
  EXPECT_LT(g, 0.0025f);
  EXPECT_LT(f, 0.0025f);
  EXPECT_EQ(flip, 0);
  MEM_FREE(15, out);
}

TEST_F(SgmSmartRefit, TrilinearCellIsRefittedByTheSixFaceRefit) {
  const auto map = [](double u, double v, double w, double* p) {
    p[0] = 2 * u + 0.3 * v * w, p[1] = 3 * v + 0.1 * u * w, p[2] = 4 * w + 0.2 * u * v;
  };
  std::vector<int32_t> cell = tksolid::cellOf(map);
  int32_t* out = nullptr;
  ASSERT_EQ(SgmDbSmartRefit(cell.data(), 1, -1, &out), 0);
  ASSERT_NE(out, cell.data());
  EXPECT_EQ(out[0], 2013);
  for (double u : {0.2, 0.8})
    for (double v : {0.1, 0.6})
      for (double w : {0.35, 1.0}) {
        double got[33] = {}, want[3];
        int st = -1;
        SolevlDbl(out, u, v, w, 0, got, &st);
        ASSERT_EQ(st, 0);
        map(u, v, w, want);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1e-4);
      }
  MEM_FREE(15, out);
  // Part by part, a tricubic cell is left as it is.
  ASSERT_EQ(SgmDbSmartRefit(cell.data(), 0, -1, &out), 0);
  EXPECT_EQ(out, cell.data());
}

TEST_F(SgmSmartRefit, StatusesAnswerTheCallersBlob) {
  std::vector<int32_t> arc = geomtest::arcAboutZBlob(0, 1, 0, 1);
  std::vector<int32_t> other = arc;
  other[0] = 2100;
  std::vector<int32_t> glideSolid(60, 0);
  glideSolid[0] = 2008, glideSolid[1] = 60, glideSolid[5] = 29, glideSolid[28] = 2;
  std::vector<int32_t> body(31, 0);
  body[0] = 2002, body[1] = 31, body[5] = 29;
  std::vector<int32_t> plane = geomtest::surfaceBlob(1002 + 5);  // a surface the general refit takes
  struct Row {
    std::vector<int32_t>* blob;
    int mode;
    double tolerance;
    float pref;
    int status;
  } rows[] = {
      {&other, 1, -1, 0.005f, SGM_STS_REFIT_NOT_GEOMETRY}, {&other, 0, -1, 0.005f, 0},
      {&arc, 1, -1, 0.0f, SGM_STS_REFIT_FAILED},  // no round runs
      {&glideSolid, 0, -1, 0.005f, SGM_STS_REFIT_FAILED},  {&body, 0, -1, 0.005f, 0},
      {&plane, 1, 0.01, 0.005f, SGM_STS_NO_SURFACE_REFIT}, {&plane, 0, 0.01, 0.005f, 0},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(DbFSetRealPref(SGM_GEO_TOL_PREF, row.pref), 0);
    int32_t* out = nullptr;
    EXPECT_EQ(SgmDbSmartRefit(row.blob->data(), row.mode, row.tolerance, &out), row.status)
        << (*row.blob)[0] << " mode " << row.mode;
    EXPECT_EQ(out, row.blob->data()) << (*row.blob)[0];
  }
}

// A refit that answers a copy of the blob with word 2 set to the nurbs
// option; it counts its releases.
int g_releases = 0;
std::vector<int32_t> g_held;
int fakeRefit(int mode, const int32_t* blob, int entityId, int nurbs, double, int32_t** result) {
  if (mode == 1) {
    ++g_releases;
    g_held.clear();
    *result = nullptr;
    return 0;
  }
  if (entityId < 0) return 5;
  g_held.assign(blob, blob + blob[1]);
  g_held[2] = nurbs;
  *result = g_held.data();
  return 0;
}

TEST(SgmSurfaceRefitCopy, OptionsAreHandedOnAndTheResultReleased) {
  SgmSetSurfaceRefitHook(fakeRefit);
  std::vector<int32_t> blob = geomtest::surfaceBlob(1007);
  std::vector<int32_t> buffer(blob.size(), 0);
  g_releases = 0;
  EXPECT_EQ(SgmRefitSurfaceBlob(blob.data(), 4, 1, 0.01f, buffer.data()), 0);
  EXPECT_EQ(buffer[0], 1007);
  EXPECT_EQ(buffer[2], 1);
  EXPECT_EQ(g_releases, 1);
  std::vector<int32_t> small(4, 0);
  EXPECT_EQ(SgmRefitSurfaceBlobInto(blob.data(), 4, 0, 0.01f, small.data(), 4), SGM_STS_NO_SURFACE_REFIT);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(SgmRefitSurfaceBlob(blob.data(), -1, 0, 0.01f, buffer.data()), 5);
  EXPECT_EQ(g_releases, 3);
  SgmSetSurfaceRefitHook(nullptr);
}

}  // namespace sgmsmartrefittest
