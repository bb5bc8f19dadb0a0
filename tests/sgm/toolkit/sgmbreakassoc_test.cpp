// Breaking the associations of a surface: a curve that refers to it is
// given its smart refit as geometry of its own (still on its circle, no
// longer referring), a surface nothing refers to is left alone, and without
// a refit the break reports that the geometry stays shared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/pref/dbpref.h"
#include "db/util/dbcad.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmrefithook.h"
#include "sgm/sgmwrite.h"
#include "sgm/toolkit/sgmsmartrefit.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmbreakassoctest {

constexpr float kTol = 0.005f;

// Each test starts from a stored plane and a stored arc with no association between them and no
// refit hook set. A test adds the association, the hook or both, so the outcome of the break
// depends on that choice alone.
class SgmBreakAssoc : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    SgmRegisterGeomServiceHooks();
    EnvPrefDelete("create_dup_geometry");
    // A fatal assertion inside the helper returns only from the helper; the wrapper makes SetUp
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(sgmtest::setGeoTol(kTol));
    // The plane z = 1 over [0, 3] x [0, 3].
    std::vector<int32_t> plane = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
    // Three rows of four, with the translation in the last column: (u, v) goes to (3u, 3v, 1), so
    // (0.5, 1) lands on (1.5, 3, 1).
    const float place[12] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 1};
    for (int k = 0; k < 12; ++k) plane[static_cast<size_t>(6 + k)] = geomtest::word(place[k]);
    plane[3] = 1;
    int label = 0, f[4] = {0, 0, 0, 0}, status = -1;
    SgmDbWriteSurface(plane.data(), kTol, &label, &f[0], &f[1], &f[2], &f[3], &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(DbGetSurfaceIdFromLabel(label, &surface_), 0);
    std::vector<int32_t> arc = geomtest::arcAboutZBlob(0, 2, 0, 1.5);
    // The label still holds the surface's value from the first write.
    label = 0;
    SgmDbWriteCurve(arc.data(), kTol, &label, &f[0], &f[1], &f[2], &f[3], &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(DbGetCurveIdFromLabel(label, &curve_), 0);
  }
  void TearDown() override {
    // The hook outlives the fixture, and WithoutARefitTheGeometryStaysShared relies on finding
    // none set.
    SgmSetSmartRefitHook(nullptr);
    GeomSession::TearDown();
  }
  int surface_ = 0, curve_ = 0;
};

TEST_F(SgmBreakAssoc, ReferringCurveTakesItsRefit) {
  // The association calls number a curve 1 and a surface 2, while the break takes the same surface
  // as kind 3.
  ASSERT_EQ(mDbAddEntityAssoc(1, curve_, 2, surface_), 0);
  SgmSetSmartRefitHook(SgmDbSmartRefit);
  ASSERT_EQ(SgmUDbBreakAssociations(3, surface_), 0);
  const int32_t* blob = nullptr;
  ASSERT_EQ(SgmUGetCurveBlobById(curve_, &blob), 0);
  EXPECT_EQ(blob[0], 101);
  // Eleven samples, ends included, must lie within half of kTol of radius 2. Only x and y are
  // checked.
  for (int i = 0; i <= 10; ++i) {
    float p[12] = {};
    int st = -1;
    SgmCurveEvaluate(blob, static_cast<float>(i) / 10.0f, 0, p, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 0.0025);
  }
  int32_t kind = 0, host = 0;
  EXPECT_NE(mDbGetFirstEntityAssoc(2, surface_, &kind, &host), 0) << "nothing refers to the surface";
}

TEST_F(SgmBreakAssoc, UnreferencedSurfaceIsLeftAlone) {
  // With a refit available, an unchanged arc shows that the missing association, not a missing
  // hook, kept it as it was.
  SgmSetSmartRefitHook(SgmDbSmartRefit);
  EXPECT_EQ(SgmUDbBreakAssociations(3, surface_), 0);
  const int32_t* blob = nullptr;
  ASSERT_EQ(SgmUGetCurveBlobById(curve_, &blob), 0);
  EXPECT_EQ(blob[0], SGM_CURVE_FORM_ARC);
}

TEST_F(SgmBreakAssoc, WithoutARefitTheGeometryStaysShared) {
  ASSERT_EQ(mDbAddEntityAssoc(1, curve_, 2, surface_), 0);
  EXPECT_EQ(SgmUDbBreakAssociations(3, surface_), SGM_STS_SHARED_GEOMETRY);
  EXPECT_EQ(SgmUDbBreakAssociations(5, surface_), 13000022);
}

}  // namespace sgmbreakassoctest
