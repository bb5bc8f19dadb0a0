// Points to curve parameters and curve samples with unit tangents, on
// stored curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "db/pref/dbpref.h"
#include "db/util/dbgeom.h"
#include "elementprops/EpFrameNumerics.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmdbread.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmsurface.h"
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
  // A stored surface holding the blob (28-word header first); its id.
  int32_t storeSurface(const std::vector<int32_t>& blob) {
    return geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
  }
  // A stored solid holding the blob; its id.
  int32_t storeSolid(const std::vector<int32_t>& blob) {
    return geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, blob);
  }
};

// A solid of the form over [0, 1]^3 with identity placement and the data.
std::vector<int32_t> geoParamsSolid(int32_t form, const std::vector<int32_t>& data) {
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = form;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  for (int i = 0; i < 3; ++i) b[19 + 2 * i] = geoParamsReal(1.0f);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// A surface blob: unit placement, orientation 0, ranges [0, a1] x [0, b1].
std::vector<int32_t> geoParamsSurface(int32_t form, float a1, float b1, const std::vector<int32_t>& data = {}) {
  std::vector<int32_t> b(27, 0);
  b[0] = form;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = geoParamsReal(1.0f);
  b[19] = geoParamsReal(a1), b[21] = geoParamsReal(b1);
  b[26] = geoParamsReal(-1.0f);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

TEST_F(EpGeoParams, PointsOnSurfacesBecomeParameters) {
  const int plane = storeSurface(geoParamsSurface(SGM_SURFACE_FORM_PLANE, 10, 5));
  ASSERT_NE(plane, 0);
  // On the plane, within the tolerance above it, 1 above it, and beyond
  // its edge.
  std::vector<float> pts = {2.5f, 1, 0, 5, 4, 0.004f, 5, 1, 1, 12, 1, 0};
  const int kind = 3, npts = 4, check = 3;
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&plane, &kind, &check, &npts, pts.data()), 0);
  const float want[12] = {0.25f, 0.2f, -1, 0.5f, 0.8f, -1, EP_GEO_PARAM_FAILED, 0.2f, -1, EP_GEO_PARAM_FAILED,
                          0.2f,  -1};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(pts[k], want[k], 1e-5f) << k;
  std::vector<float> unchecked = {5, 1, 1, 12, 1, 0};
  const int two = 2, noCheck = 0;
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&plane, &kind, &noCheck, &two, unchecked.data()), 0);
  EXPECT_NEAR(unchecked[0], 0.5f, 1e-5f);
  EXPECT_NEAR(unchecked[3], 1.0f, 1e-5f);
  // A cylinder of radius 2 over a half turn and height 4.
  const float pi = static_cast<float>(std::acos(-1.0));
  const int cyl = storeSurface(geoParamsSurface(SGM_SURFACE_FORM_CYLINDER, pi, 4, {geoParamsReal(2.0f)}));
  std::vector<float> onCyl = {0, 2, 1, 0, 3, 1};
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&cyl, &kind, &check, &two, onCyl.data()), 0);
  EXPECT_NEAR(onCyl[0], 0.5f, 1e-5f);
  EXPECT_NEAR(onCyl[1], 0.25f, 1e-5f);
  EXPECT_EQ(onCyl[3], EP_GEO_PARAM_FAILED);
  EXPECT_NEAR(onCyl[4], 0.25f, 1e-5f);
  // Missing surfaces report the lookup; solids have no evaluator.
  const int missing = 4711, solid = 4, one = 1;
  float p[3] = {1, 2, 3};
  EXPECT_EQ(GEO_POINTS_TO_PARAMS(&missing, &kind, &check, &one, p), DB_STS_SURFACE_NOT_FOUND);
  EXPECT_EQ(GEO_POINTS_TO_PARAMS(&missing, &solid, &check, &one, p), DB_STS_SOLID_NOT_FOUND);
  const int other = 5;
  EXPECT_EQ(GEO_POINTS_TO_PARAMS(&missing, &other, &check, &one, p), SGM_STS_NO_BLOB);
  EXPECT_EQ(p[0], 1.0f);
}

TEST_F(EpGeoParams, PointsOverATrimmedHoleGoToItsBoundary) {
  // Plane [0, 1]^2 trimmed to the square [0.25, 0.75]^2 of one loop.
  std::vector<int32_t> loop = {4};
  const float pts[5][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}, {0.25f, 0.25f}};
  for (int s = 0; s < 4; ++s) {
    const float u0 = pts[s][0], v0 = pts[s][1], u1 = pts[s + 1][0], v1 = pts[s + 1][1];
    for (float f : {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::fmin(u0, u1), std::fmax(u0, u1),
                    std::fmin(v0, v1), std::fmax(v0, v1)})
      loop.push_back(geoParamsReal(f));
  }
  std::vector<int32_t> data = {1, static_cast<int32_t>(6 + loop.size() + 1)};
  for (float f : {0.0f, 1.0f, 0.0f, 1.0f}) data.push_back(geoParamsReal(f));
  data.insert(data.end(), loop.begin(), loop.end());
  const std::vector<int32_t> parent = geoParamsSurface(SGM_SURFACE_FORM_PLANE, 1, 1);
  data.insert(data.end(), parent.begin(), parent.end());
  for (int32_t w : {4, 1, 1, 1, 1}) data.push_back(w);
  const int trimmed = storeSurface(geoParamsSurface(SGM_SURFACE_FORM_TRIMMED, 1, 1, data));
  ASSERT_NE(trimmed, 0);
  std::vector<float> p = {0.5f, 0.5f, 0, 0.1f, 0.5f, 0};
  const int kind = 3, two = 2, check = 3, noCheck = 0;
  std::vector<float> q = p;
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&trimmed, &kind, &check, &two, p.data()), 0);
  EXPECT_NEAR(p[0], 0.5f, 1e-5f);
  EXPECT_NEAR(p[1], 0.5f, 1e-5f);
  EXPECT_EQ(p[3], EP_GEO_PARAM_FAILED);
  EXPECT_NEAR(p[4], 0.5f, 1e-5f);
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&trimmed, &kind, &noCheck, &two, q.data()), 0);
  EXPECT_NEAR(q[3], 0.25f, 1e-5f);
  EXPECT_NEAR(q[4], 0.5f, 1e-5f);
}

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
  const int solid = 4;
  EXPECT_EQ(GEO_POINTS_TO_PARAMS(&missing, &solid, &check, &one, p), DB_STS_SOLID_NOT_FOUND);
  const int other = 5;
  EXPECT_EQ(GEO_POINTS_TO_PARAMS(&missing, &other, &check, &one, p), SGM_STS_NO_BLOB);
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

// A Bezier cell filling the box [0, 10] x [0, 5] x [0, 2]: points inside get
// their natural coordinates, a point outside is marked when it must lie in
// the solid, and a solid form without an evaluator marks every point.
TEST_F(EpGeoParams, PointsInSolidsBecomeParameters) {
  std::vector<int32_t> net(192);
  const float size[3] = {10, 5, 2};
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const int at[3] = {i, j, k};
        for (int c = 0; c < 3; ++c) net[64 * c + 16 * k + 4 * j + i] = geoParamsReal(size[c] * at[c] / 3.0f);
      }
  const int box = storeSolid(geoParamsSolid(SGM_SOLID_FORM_BEZIER_CELL, net));
  ASSERT_NE(box, 0);
  std::vector<float> pts = {2.5f, 1, 1.5f, 10, 5, 0, 5, 2, 3};
  const int kind = 4, three = 3, check = 3, noCheck = 0;
  std::vector<float> unchecked = pts;
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&box, &kind, &check, &three, pts.data()), 0);
  const float want[9] = {0.25f, 0.2f, 0.75f, 1, 1, 0, EP_GEO_PARAM_FAILED, 0.4f, 1};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(pts[k], want[k], 1e-4f) << k;
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&box, &kind, &noCheck, &three, unchecked.data()), 0);
  EXPECT_NEAR(unchecked[6], 0.5f, 1e-4f);
  EXPECT_NEAR(unchecked[8], 1.0f, 1e-4f);

  const int faceBounded = storeSolid(geoParamsSolid(2010, net));
  std::vector<float> q = {1, 2, 3};
  const int one = 1;
  ASSERT_EQ(GEO_POINTS_TO_PARAMS(&faceBounded, &kind, &check, &one, q.data()), 0);
  EXPECT_EQ(q[0], EP_GEO_PARAM_FAILED);
  EXPECT_EQ(q[1], 2.0f);
}
