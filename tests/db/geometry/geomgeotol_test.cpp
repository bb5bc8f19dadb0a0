// The geometry tolerance as the evaluators read it from an open model:
// preference 303 when it is there, the 0.005 fallback when it is not.
#include <gtest/gtest.h>

#include "db/geometry/geomrec.h"
#include "db/pref/dbpref.h"
#include "geom/eval/geotol.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace geomgeotol_test {
namespace {

class GeomGeoTolTest : public geomtest::GeomSession {};

TEST_F(GeomGeoTolTest, ReadsPreference303OrFallsBack) {
  DbGeometryRegisterEvalHooks();
  float tol = -1.0f;
  const int report = 0;
  // A model without the preference: the preference layer's status, the
  // tolerance untouched, and the fallback for the callers.
  EXPECT_NE(APP_DB_GET_GEO_TOL(&report, &tol), 0);
  EXPECT_EQ(tol, -1.0f);
  EXPECT_EQ(SgmGeoTolOrFallback(), 0.005f);
  ASSERT_EQ(DbFAddPref(SGM_GEO_TOL_PREFERENCE, DB_PREF_REAL, 0, 0, 0.02f, ""), 0);
  EXPECT_EQ(SgmGetGeoTol(1, &tol), 0);
  EXPECT_EQ(tol, 0.02f);
  EXPECT_EQ(SgmGeoTolOrFallback(), 0.02f);
}

}  // namespace
}  // namespace geomgeotol_test
