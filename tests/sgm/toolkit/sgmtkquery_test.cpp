// Toolkit queries on stored geometry: curve deviation by id, plan positions
// covered by a (trimmed) plane, iso-parametric curves and the
// single-precision trimming-boundary fronts, against hand-worked answers.
#include "sgm/toolkit/sgmtkquery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmcurvetestutil.h"
#include "tests/sgm/toolkit/tkstatusline.h"
#include "tests/sgm/toolkit/toolkitcurves.h"
#include "tests/sgm/trimclassfixtures.h"

namespace h61_tkquery_test {

using namespace tktest;

// A stored surface with a label; its id.
int32_t storeSurface(int32_t label, const std::vector<int32_t>& blob) {
  RecordKey key{0, 0};
  const std::vector<int32_t> body(blob.size() > 28 ? blob.size() - 28 : 0, 0);
  const int32_t id = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, label, blob[0], body, &key);
  int32_t* stored = nullptr;
  if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, DB_SURFACE_GEOM_KEY), &stored) != 0) return 0;
  std::copy(blob.begin(), blob.end(), stored);
  return id;
}

class SgmTkQuery : public geomtest::GeomSession {};

TEST_F(SgmTkQuery, CurveCompareMeasuresTheGapAndRefusesMissingIds) {
  // Two parallel lines 0.3 apart: the deviation is 0.3.
  const int32_t a = sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, line(0, 0, 0, 4, 0, 0));
  const int32_t b = sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, line(0, 0.3, 0, 4, 0.3, 0));
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  for (float tol : {0.0f, -1.0f, 0.001f}) {
    float dev = 0;
    ASSERT_EQ(SgmCurveCompare(a, b, tol, &dev), 0) << tol;
    EXPECT_NEAR(dev, 0.3, 1e-4) << tol;
  }
  // The stored curve keeps its unknown length.
  const int32_t* stored = nullptr;
  ASSERT_EQ(SgmUGetCurveBlobById(a, &stored), 0);
  EXPECT_LT(GeomBlobReal(stored, 20), 0.0f);
  // A missing id: the lookup's status and its status line, deviation -1.
  for (int which = 0; which < 2; ++which) {
    float dev = 5;
    StatusLineScope lines;
    const int st = which == 0 ? SgmCurveCompare(a + 999, b, 0, &dev) : SgmCurveCompare(a, b + 999, 0, &dev);
    const std::string out = lines.take();
    EXPECT_EQ(st, DB_STS_CURVE_NOT_FOUND);
    EXPECT_EQ(dev, -1.0f);
    EXPECT_TRUE(hasStatusLine(out, "SgmCurveCompare", DB_STS_CURVE_NOT_FOUND)) << out;
  }
}

TEST_F(SgmTkQuery, PlanPositionsCoveredByPlainAndTrimmedPlanes) {
  // A plane over [0, 2] x [0, 1] at z = 0, label 41; a trimmed unit plane
  // with a hole of radius 0.2 about (0.5, 0.5), label 42.
  ASSERT_NE(storeSurface(41, geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, {}, 2, 1)), 0);
  const trimclass::Surface holed = trimclass::trimmedPlane(
      {trimclass::polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), trimclass::circle(0.5, 0.5, 0.2, 8, true)});
  ASSERT_NE(storeSurface(42, holed.blob), 0);
  struct Case {
    int label;
    std::vector<float> x, y;
    std::vector<int> covered;
  };
  const std::vector<Case> cases = {
      {41, {0.5f, 2.0f, 1.5f, 2.1f, -0.01f, 1.0f}, {0.5f, 2.0f, 0.999f, 0.5f, 0.5f, 0.0f}, {1, 3, 6}},
      {42, {0.5f, 0.1f, 0.5f, 0.9f, 1.2f}, {0.5f, 0.1f, 0.65f, 0.5f, 0.5f}, {2, 4}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.x.size());
    int count = -1, status = -1;
    std::vector<int> idx(n, 0);
    QUERY_PTS_ON_SURF(&n, &c.label, c.x.data(), c.y.data(), &count, idx.data(), &status);
    ASSERT_EQ(status, 0) << c.label;
    idx.resize(count);
    EXPECT_EQ(idx, c.covered) << c.label;
  }
  // An unknown label: its lookup's status.
  const int n = 1, missing = 77;
  const float x = 0.5f;
  int count = 0, idx = 0, status = 0;
  QUERY_PTS_ON_SURF(&n, &missing, &x, &x, &count, &idx, &status);
  EXPECT_EQ(status, DB_STS_SURFACE_NOT_FOUND);
  // A curve's label is no surface label.
  RecordKey key{0, 0};
  ASSERT_NE(geomtest::makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 78, SGM_CURVE_FORM_LINE, {}, &key), 0);
  const int curveLabel = 78;
  status = 0;
  QUERY_PTS_ON_SURF(&n, &curveLabel, &x, &x, &count, &idx, &status);
  EXPECT_EQ(status, DB_STS_SURFACE_NOT_FOUND);
  // The trimmed-surface test by id (an unknown id answers 0).
  int id = 0;
  ASSERT_EQ(DbGetSurfaceIdFromLabel(42, &id), 0);
  EXPECT_EQ(SgmTrmSfTrueById(id), 1);
  ASSERT_EQ(DbGetSurfaceIdFromLabel(41, &id), 0);
  EXPECT_EQ(SgmTrmSfTrueById(id), 0);
  // The read of an unknown id reports its failure on the way out.
  {
    tktest::StatusLineScope scope;
    EXPECT_EQ(SgmTrmSfTrueById(id + 999), 0);
    EXPECT_NE(scope.take().find(": status = 13000122\n"), std::string::npos);
  }
}

TEST(SgmTkQueryBlobs, IsoCurvesAndBoundaryFronts) {
  // The iso-curve u = 0.25 of the plane over [0, 2] x [0, 3] runs from
  // (0.5, 0, 0) to (0.5, 3, 0).
  const std::vector<int32_t> plane = geomtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, {}, 2, 3);
  std::vector<int32_t> curve(2000, 0);
  ASSERT_EQ(SgmCreateCurveOnSurface(1, 0.25f, plane.data(), curve.data()), 0);
  EXPECT_EQ(curve[0], SGM_CURVE_FORM_ON_SURFACE);
  EXPECT_EQ(curve[2], 52054);
  for (float t : {0.0f, 0.4f, 1.0f}) {
    float p[12];
    int st = 0;
    SgmCurveEvaluate(curve.data(), t, 0, p, &st);
    EXPECT_NEAR(p[0], 0.5, 1e-5) << t;
    EXPECT_NEAR(p[1], 3 * t, 1e-5) << t;
    EXPECT_NEAR(p[2], 0.0, 1e-6) << t;
  }
  // Untrimmed: the nearest side of the unit square; (0.9, 0.3) is nearest
  // to u = 1 (side 3) at (1, 0.3).
  float bu = 0, bv = 0, bt = 0;
  int loop = 0, seg = 0;
  EXPECT_EQ(SgmClosestPointToBoundary(plane.data(), 0.9f, 0.3f, &bu, &bv, &bt, &loop, &seg), 0);
  EXPECT_FLOAT_EQ(bu, 1.0f);
  EXPECT_FLOAT_EQ(bv, 0.3f);
  EXPECT_EQ(seg, 3);
  // Trimmed with a hole of radius 0.2 about (0.5, 0.5): from (0.5, 0.62)
  // the nearest boundary point is (0.5, 0.7) on the hole (loop 2), by both
  // fronts.
  const trimclass::Surface holed = trimclass::trimmedPlane(
      {trimclass::polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), trimclass::circle(0.5, 0.5, 0.2, 8, true)});
  const float u = 0.5f, v = 0.62f;
  ASSERT_EQ(CLOSEST_POINT_TO_BOUNDARY(holed.blob.data(), &u, &v, &bu, &bv, &bt, &loop, &seg), 0);
  EXPECT_EQ(loop, 2);
  EXPECT_NEAR(bu, 0.5, 2e-3);
  EXPECT_NEAR(bv, 0.7, 2e-3);
  bu = bv = 0, loop = 0;
  ASSERT_EQ(TRIM_LOOP_POINT_EVAL_SHIM(holed.blob.data(), &u, &v, &bu, &bv, &bt, &loop, &seg), 0);
  EXPECT_EQ(loop, 2);
  EXPECT_NEAR(bu, 0.5, 2e-3);
  EXPECT_NEAR(bv, 0.7, 2e-3);
  // From (0.5, 0.05) the nearest is (0.5, 0) on the outer square (loop 1),
  // by value.
  bu = bv = 0, loop = 0;
  ASSERT_EQ(TrimLoopPointEval(holed.blob.data(), 0.5f, 0.05f, &bu, &bv, &bt, &loop, &seg), 0);
  EXPECT_EQ(loop, 1);
  EXPECT_NEAR(bu, 0.5, 1e-4);
  EXPECT_NEAR(bv, 0.0, 1e-4);
}

}  // namespace h61_tkquery_test
