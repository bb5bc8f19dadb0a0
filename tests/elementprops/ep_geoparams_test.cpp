// Points to curve parameters and curve samples with unit tangents, on
// stored curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "db/pref/dbpref.h"
#include "elementprops/EpFrameNumerics.h"
#include "sgm/sgmcurve.h"
#include "sgm/sgmdbread.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

int32_t geoParamsReal(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

class EpGeoParams : public geomtest::GeomSession {
 protected:
  // A stored curve of the form with the given real data; its id.
  int32_t storeCurve(int32_t form, const std::vector<float>& data, float r0 = 0.0f, float r1 = 1.0f) {
    std::vector<int32_t> blob(21, 0);
    blob[0] = form;
    blob[5] = SGM_CURVE_HEADER_LENGTH;
    blob[18] = geoParamsReal(r0);
    blob[19] = geoParamsReal(r1);
    for (float f : data) blob.push_back(geoParamsReal(f));
    blob[1] = static_cast<int32_t>(blob.size());
    RecordKey key{0, 0};
    const std::vector<int32_t> body(blob.size() > 28 ? blob.size() - 28 : 0, 0);
    const int32_t id = geomtest::makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, form, body, &key);
    int32_t* stored = nullptr;
    if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, DB_CURVE_GEOM_KEY), &stored) != 0) return 0;
    std::copy(blob.begin(), blob.end(), stored);
    return id;
  }
};

TEST_F(EpGeoParams, PointsOnALineBecomeParameters) {
  const int id = storeCurve(SGM_CURVE_FORM_LINE, {0, 0, 0, 10, 0, 0});
  ASSERT_NE(id, 0);
  // On the line, slightly off it (within 0.005), and 1 away from it.
  std::vector<float> pts = {2.5f, 0, 0, 7.5f, 0.004f, 0, 5, 1, 0};
  const int kind = 2, npts = 3, check = 3;
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&id, &kind, &check, &npts, pts.data()), 0);
  EXPECT_NEAR(pts[0], 0.25f, 1e-5f);
  EXPECT_EQ(pts[1], -1.0f);
  EXPECT_EQ(pts[2], -1.0f);
  EXPECT_NEAR(pts[3], 0.75f, 1e-5f);
  uint32_t bits;
  std::memcpy(&bits, &pts[6], 4);
  EXPECT_EQ(bits, 0xC640E666u);  // off the line: the failure marker
  EXPECT_EQ(pts[7], -1.0f);
  // Without the check the nearest parameter is given.
  std::vector<float> again = {5, 1, 0};
  const int one = 1, noCheck = 0;
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&id, &kind, &noCheck, &one, again.data()), 0);
  EXPECT_NEAR(again[0], 0.5f, 1e-5f);
  // A geometry tolerance of 2 lets the far point pass the check.
  ASSERT_EQ(DbFAddPref(SGM_GEO_TOL_PREF, DB_PREF_REAL, 0, 0, 2.0f, ""), 0);
  std::vector<float> far = {5, 1, 0};
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&id, &kind, &check, &one, far.data()), 0);
  EXPECT_NEAR(far[0], 0.5f, 1e-5f);
}

TEST_F(EpGeoParams, FailuresOfTheRecordAndOfTheEvaluation) {
  const int kind = 2, check = 0, one = 1;
  const int missing = 4711;
  float p[3] = {1, 2, 3};
  EXPECT_EQ(GEO_POINTS_TO_PARAMS(&missing, &kind, &check, &one, p), DB_STS_CURVE_NOT_FOUND);
  const int surface = 3;
  EXPECT_EQ(GEO_POINTS_TO_PARAMS(&missing, &surface, &check, &one, p), SGM_STS_NO_BLOB);
  EXPECT_EQ(p[0], 1.0f);
  // A curve form without an evaluator: each point keeps its coordinates
  // with the marker first, and the call succeeds.
  const int bad = storeCurve(115, {0, 0, 0, 1, 1, 1});
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&bad, &kind, &check, &one, p), 0);
  EXPECT_EQ(p[0], EP_GEO_PARAM_FAILED);
  EXPECT_EQ(p[1], 2.0f);
  EXPECT_EQ(p[2], 3.0f);
}

TEST_F(EpGeoParams, SampleTangentsOfAnArc) {
  const float pi = static_cast<float>(std::acos(-1.0));
  const int id = storeCurve(SGM_CURVE_FORM_ARC, {0, 0, 0, 3, 0, pi});
  ASSERT_NE(id, 0);
  const int nseg = 2;
  int nout = 0;
  float params[12], points[12], tangents[12];
  ASSERT_EQ(CURVE_SAMPLE_TANGENTS(&id, &nseg, &nout, params, points, tangents), 0);
  ASSERT_EQ(nout, 4);
  for (int i = 0; i < 4; ++i) {
    const float t = static_cast<float>(i) / 3.0f, a = pi * t;
    EXPECT_FLOAT_EQ(params[3 * i], t);
    EXPECT_NEAR(points[3 * i], 3 * std::cos(a), 1e-5f);
    EXPECT_NEAR(points[3 * i + 1], 3 * std::sin(a), 1e-5f);
    EXPECT_NEAR(tangents[3 * i], -std::sin(a), 1e-5f);
    EXPECT_NEAR(tangents[3 * i + 1], std::cos(a), 1e-5f);
    EXPECT_EQ(tangents[3 * i + 2], 0.0f);
  }
  // NSEG 0: the two end points.
  const int zero = 0;
  ASSERT_EQ(CURVE_SAMPLE_TANGENTS(&id, &zero, &nout, params, points, tangents), 0);
  EXPECT_EQ(nout, 2);
  EXPECT_EQ(params[0], 0.0f);
  EXPECT_EQ(params[3], 1.0f);
  EXPECT_NEAR(points[3], -3.0f, 1e-5f);
}

TEST_F(EpGeoParams, SampleTangentsFailures) {
  float params[9], points[9], tangents[9];
  int nout = -1;
  const int missing = 4711, one = 1, negative = -1;
  EXPECT_EQ(CURVE_SAMPLE_TANGENTS(&missing, &one, &nout, params, points, tangents), EP_STS_CURVE_EVAL);
  const int line = storeCurve(SGM_CURVE_FORM_LINE, {0, 0, 0, 1, 0, 0});
  EXPECT_EQ(CURVE_SAMPLE_TANGENTS(&line, &negative, &nout, params, points, tangents), EP_STS_CURVE_EVAL);
  EXPECT_EQ(nout, -1);
  // An evaluation that fails stops the samples where it failed.
  const int bad = storeCurve(115, {0, 0, 0, 1, 1, 1});
  EXPECT_EQ(CURVE_SAMPLE_TANGENTS(&bad, &one, &nout, params, points, tangents), EP_STS_CURVE_EVAL);
  EXPECT_EQ(nout, 0);
}

}  // namespace
