// Curve evaluation: analytic forms, range, direction and placement, the
// single-precision front, the nearest-point search and the stored records.
#include "geom/eval/geocurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "sgm/sgmcurvedist.h"
#include "sgm/sgmdbread.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmcurvetestutil.h"

namespace {

using sgmcurvetest::curveBlob;
using sgmcurvetest::realWord;

void evalD(const std::vector<int32_t>& blob, double t, int order, double* out, int* status) {
  CrvevlDbl(blob.data(), t, order, out, status);
}

TEST(SgmCurve, AnalyticFormsAgainstClosedForms) {
  const double pi = std::acos(-1.0);
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
    double t;
    double expect[12];
  } cases[] = {
      {"line midpoint, zero higher derivatives",
       curveBlob(SGM_CURVE_FORM_LINE, {0, 0, 0, 2, 4, 6}),
       0.5,
       {1, 2, 3, 2, 4, 6, 0, 0, 0, 0, 0, 0}},
      {"quarter arc of radius 2 at z 1",
       curveBlob(SGM_CURVE_FORM_ARC, {1, 0, 0, 2, 0, static_cast<float>(pi / 2)}),
       1.0,
       {0, 2, 1, -2 * pi / 2, 0, 0, 0, -2 * (pi / 2) * (pi / 2), 0, 2 * std::pow(pi / 2, 3), 0, 0}},
      {"clockwise arc carries the negative sweep",
       curveBlob(SGM_CURVE_FORM_ARC, {0, 0, 0, 1, static_cast<float>(pi / 2), 0}),
       1.0,
       {1, 0, 0, 0, -pi / 2, 0, -(pi / 2) * (pi / 2), 0, 0, 0, std::pow(pi / 2, 3), 0}},
      {"ellipse a 3 b 2 turned by 90 degrees",
       curveBlob(SGM_CURVE_FORM_CONIC, {5, 3, 2, 0, static_cast<float>(pi), 0, 0, 0, 1}, {1}),
       0.0,
       // local (3, 0), derivative (0, 2 pi); X = s y', Y = -s x'
       {0, -3, 5, 2 * pi, 0, 0, 0, 3 * pi * pi, 0, -2 * pi * pi * pi, 0, 0}},
      {"parabola has exactly zero third derivative",
       curveBlob(SGM_CURVE_FORM_CONIC, {0, 0, 2, 1, 0, 0, 1, 0, 0, 1, 0}, {3}),
       0.5,
       {1, 1, 0, 4, 2, 0, 8, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    double out[12];
    int status = -7;
    evalD(c.blob, c.t, 3, out, &status);
    EXPECT_EQ(status, 0) << c.what;
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(out[i], c.expect[i], 2e-5) << c.what << " value " << i;
  }
}

TEST(SgmCurve, CubicForms) {
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
    double t;
    double expect[12];
  } cases[] = {
      // x = s^3 over breakpoints 0..2 as Hermite values (0, 1, 0, 3): at t = 1, s = 0.5.
      {"hermite",
       curveBlob(SGM_CURVE_FORM_HERMITE, {0, 2, 0, 1, 0, 3, 0, 0, 0, 0, 5, 5, 0, 0}, {1}),
       1.0,
       {0.125, 0, 5, 0.375, 0, 0, 0.75, 0, 0, 0.75, 0, 0}},
      // x = s^3 in power form, t running over 0..2: t = 0.5 is s = 1.
      {"power",
       curveBlob(SGM_CURVE_FORM_POWER, {0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, {1}),
       0.5,
       {1, 0, 7, 6, 0, 0, 24, 0, 0, 48, 0, 0}},
      {"bezier",
       curveBlob(SGM_CURVE_FORM_BEZIER, {0, 1, 2, 3, 0, 1, 1, 0, 2, 2, 2, 2}),
       0.5,
       {1.5, 0.75, 2, 3, 0, 0, 0, -6, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    double out[12];
    int status = -7;
    evalD(c.blob, c.t, 3, out, &status);
    EXPECT_EQ(status, 0) << c.what;
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(out[i], c.expect[i], 1e-12) << c.what << " value " << i;
  }
  // A Hermite span shorter than 1e-10 is not evaluated.
  double out[3] = {9, 9, 9};
  int status = 0;
  evalD(curveBlob(SGM_CURVE_FORM_HERMITE, {1, 1, 0, 1, 0, 3, 0, 0, 0, 0, 5, 5, 0, 0}, {1}), 0.5, 0, out, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out[0], 9.0);
}

TEST(SgmCurve, HyperbolaBranchesAndBadConicKinds) {
  // sigma 0 takes tan in x: at angle 0 the point is (x0 + 0, y0 + b).
  double out[12];
  int status = 0;
  evalD(curveBlob(SGM_CURVE_FORM_CONIC, {0, 2, 3, 0, 1, 1, 1, 1, 0, 0}, {2}), 0.0, 1, out, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(out[0], 1.0, 1e-12);
  EXPECT_NEAR(out[1], 4.0, 1e-12);
  EXPECT_NEAR(out[3], 2.0, 1e-12);  // a sec^2 * 1
  evalD(curveBlob(SGM_CURVE_FORM_CONIC, {0, 2, 3, 0, 1, 1, 1, 1, 0, -1}, {2}), 0.0, 1, out, &status);
  EXPECT_NEAR(out[0], 3.0, 1e-12);  // a sec
  EXPECT_NEAR(out[1], 1.0, 1e-12);
  for (int kind : {0, 4}) {
    evalD(curveBlob(SGM_CURVE_FORM_CONIC, {0, 1, 1, 0, 1, 0, 0, 1, 0, 0}, {kind}), 0.5, 0, out, &status);
    EXPECT_EQ(status, 1) << kind;
  }
}

TEST(SgmCurve, PolylineSpansAndExtrapolation) {
  // Stride 4, three vertices at breakpoints 0, 1, 3.
  const std::vector<int32_t> blob =
      curveBlob(SGM_CURVE_FORM_POLYLINE, {0, 1, 3, 0, 0, 0, 9, 1, 0, 0, 9, 1, 4, 0, 9}, {4, 3});
  double out[6];
  int status = 0;
  evalD(blob, 1.0, 1, out, &status);  // on the inner breakpoint: the span ending there
  ASSERT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(out[0], 1.0);
  EXPECT_DOUBLE_EQ(out[3], 1.0);
  EXPECT_DOUBLE_EQ(out[4], 0.0);
  // Range 0..3 maps t = 1 onto T = 3; beyond the end the last span extends.
  std::vector<int32_t> ranged = blob;
  ranged[19] = realWord(3.0f);
  evalD(ranged, 4.0 / 3.0, 1, out, &status);
  EXPECT_DOUBLE_EQ(out[0], 1.0);
  EXPECT_DOUBLE_EQ(out[1], 6.0);
  EXPECT_DOUBLE_EQ(out[4], 2.0 * 3.0);  // slope 2 times the range
  // A span of zero length cannot be evaluated.
  const std::vector<int32_t> flat = curveBlob(SGM_CURVE_FORM_POLYLINE, {0, 0, 0, 0, 0, 1, 1, 1}, {3, 2});
  evalD(flat, 0.5, 0, out, &status);
  EXPECT_EQ(status, 1);
}

TEST(SgmCurve, RangeDirectionAndPlacement) {
  std::vector<int32_t> blob = curveBlob(SGM_CURVE_FORM_ARC, {0, 0, 0, 1, 0, 2});
  blob[18] = realWord(0.25f);
  blob[19] = realWord(0.75f);
  double fwd[12], rev[12];
  int status = 0;
  evalD(blob, 0.5, 2, fwd, &status);
  blob[4] = 1;
  evalD(blob, 0.5, 2, rev, &status);
  ASSERT_EQ(status, 0);
  // Both at T = 0.5: the direction negates the first derivative only.
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(rev[c], fwd[c], 1e-12);
    EXPECT_NEAR(rev[3 + c], -fwd[3 + c], 1e-12);
    EXPECT_NEAR(rev[6 + c], fwd[6 + c], 1e-12);
  }
  EXPECT_NEAR(fwd[3], -0.5 * 2 * std::sin(1.0), 1e-7);  // halved by the range
  // Placement: rotate 90 degrees about z and move by (10, 0, 0).
  std::vector<int32_t> line = curveBlob(SGM_CURVE_FORM_LINE, {1, 0, 0, 2, 0, 0});
  line[3] = 1;
  const float m[12] = {0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) line[6 + i] = realWord(m[i]);
  double out[6];
  evalD(line, 0.0, 1, out, &status);
  EXPECT_DOUBLE_EQ(out[0], 10.0);
  EXPECT_DOUBLE_EQ(out[1], 1.0);
  EXPECT_DOUBLE_EQ(out[3], 0.0);  // derivative rotated, not moved
  EXPECT_DOUBLE_EQ(out[4], 1.0);
}

TEST(SgmCurve, FrontRejectsUnknownFormsAndWritesOnlyWhatIsAsked) {
  float out[12];
  for (int32_t form : {100, 122, 115}) {
    std::fill(out, out + 12, 7.0f);
    int status = 0;
    SgmCurveEvaluate(curveBlob(form, {0, 0, 0, 1, 1, 1}).data(), 0.5f, 1, out, &status);
    EXPECT_EQ(status, 1) << form;
    EXPECT_EQ(out[0], 7.0f) << form;
  }
  std::fill(out, out + 12, 7.0f);
  int status = 5;
  const std::vector<int32_t> line = curveBlob(SGM_CURVE_FORM_LINE, {0, 0, 0, 2, 0, 0});
  const float t = 0.25f;
  const int order = 2;
  SGM_CURVE_EVALUATE(line.data(), &t, &order, out, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out[0], 0.5f);
  EXPECT_EQ(out[3], 2.0f);
  EXPECT_EQ(out[6], 0.0f);
  EXPECT_EQ(out[9], 7.0f);
}

TEST(SgmCurveDistance, NearestPointOnArcAndLine) {
  const double pi = std::acos(-1.0);
  const std::vector<int32_t> arc = curveBlob(SGM_CURVE_FORM_ARC, {0, 0, 0, 2, 0, static_cast<float>(pi)});
  const float p[3] = {std::sqrt(2.0f) * 3, std::sqrt(2.0f) * 3, 1};
  float u = -1, near[3];
  SGM_NEAREST_POINT_ON_CURVE(p, arc.data(), &u, near);
  EXPECT_NEAR(u, 0.25f, 1e-5f);
  EXPECT_NEAR(near[0], std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(near[1], std::sqrt(2.0f), 1e-5f);
  // Beyond the end of a line the end point is nearest.
  const std::vector<int32_t> line = curveBlob(SGM_CURVE_FORM_LINE, {0, 0, 0, 10, 0, 0});
  const float q[3] = {12, 3, 0}, r[3] = {3.3f, -1, 0};
  SGM_NEAREST_POINT_ON_CURVE(q, line.data(), &u, near);
  EXPECT_EQ(u, 1.0f);
  EXPECT_EQ(near[0], 10.0f);
  const float before[3] = {-2, 1, 0};
  SGM_NEAREST_POINT_ON_CURVE(before, line.data(), &u, near);
  EXPECT_EQ(u, 0.0f);
  EXPECT_EQ(near[0], 0.0f);
  // Nearest inside the first step: found through the probe at half a step.
  const float early[3] = {0.04f, 2, 0};
  SGM_NEAREST_POINT_ON_CURVE(early, line.data(), &u, near);
  EXPECT_NEAR(u, 0.004f, 1e-6f);
  SGM_NEAREST_POINT_ON_CURVE(r, line.data(), &u, near);
  EXPECT_NEAR(u, 0.33f, 1e-5f);
  EXPECT_NEAR(near[0], 3.3f, 1e-4f);
}

// Distances from a table: t is the sample index.
void tableDistance(const float* t, const void* a, const void*, float* distance, float* rate) {
  const float* table = static_cast<const float*>(a);
  const int k = static_cast<int>(*t);
  *distance = table[2 * k];
  *rate = table[2 * k + 1];
}

TEST(SgmCurveDistance, SamplingTiesAndClosedCurveRule) {
  const float params[4] = {0, 1, 2, 3};
  float d[4], r[4];
  int index = -1, count = 0;
  MIN_DISTANCE_SAMPLE_B(nullptr, nullptr, tableDistance, &count, params, d, r, &index);
  EXPECT_EQ(index, 0);
  count = 4;
  const float ties[8] = {5, 0, 2, 0, 2, 0, 6, 0};
  MIN_DISTANCE_SAMPLE_B(ties, nullptr, tableDistance, &count, params, d, r, &index);
  EXPECT_EQ(index, 2);
  // Seam: first and last equal; growing at the start moves to the last.
  const float seamUp[8] = {1, 0.5f, 3, 0, 3, 0, 1, 0.5f};
  MIN_DISTANCE_SAMPLE_B(seamUp, nullptr, tableDistance, &count, params, d, r, &index);
  EXPECT_EQ(index, 4);
  // Growing at the start and falling at the end ends at the first.
  const float seamBoth[8] = {1, 0.5f, 3, 0, 3, 0, 1, -0.5f};
  MIN_DISTANCE_SAMPLE_B(seamBoth, nullptr, tableDistance, &count, params, d, r, &index);
  EXPECT_EQ(index, 1);
}

class SgmCurveRecords : public geomtest::GeomSession {
 protected:
  // A stored curve holding the blob; its id.
  int32_t storeCurve(const std::vector<int32_t>& blob) {
    return sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, blob);
  }
};

TEST_F(SgmCurveRecords, BlobSizesCopiesAndReferences) {
  const std::vector<int32_t> line = curveBlob(SGM_CURVE_FORM_LINE, {0, 0, 0, 4, 0, 0});
  const int32_t id = storeCurve(line);
  ASSERT_NE(id, 0);
  int size = 0, status = -1;
  SgmDbGetBlobSize(2, id, &size, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(size, 27);
  SgmDbGetBlobSize(174, 999, &size, &status);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(status, 0);
  SgmDbGetBlobSize(1, id, &size, &status);
  EXPECT_EQ(status, SGM_STS_NO_BLOB);
  SgmDbGetBlobSize(2, 4711, &size, &status);
  EXPECT_EQ(status, DB_STS_CURVE_NOT_FOUND);
  std::vector<int32_t> copy(27, 0);
  SgmDbGetCurve(id, 26, copy.data(), &status);
  EXPECT_EQ(status, SGM_STS_BUFFER_TOO_SMALL);
  EXPECT_EQ(copy[0], 0);
  SgmDbGetCurve(id, 27, copy.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(copy, line);
  // A reference evaluates the referenced data with its own range.
  std::vector<int32_t> ref = curveBlob(SGM_CURVE_FORM_REFERENCE, {}, {0, id});
  ref[19] = realWord(0.5f);
  double out[6];
  CrvevlDbl(ref.data(), 1.0, 1, out, &status);
  ASSERT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(out[0], 2.0);
  EXPECT_DOUBLE_EQ(out[3], 2.0);
  ref[22] = 4711;
  CrvevlDbl(ref.data(), 1.0, 1, out, &status);
  EXPECT_EQ(status, 1);
  // A stored word 1 beyond its block is not trusted.
  RecordKey key{0, 0};
  ASSERT_EQ(mDbFindCurve(id, &key), 0);
  int32_t* stored = nullptr;
  ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(key, DB_CURVE_GEOM_KEY), &stored), 0);
  stored[1] = 1 << 20;
  SgmDbGetBlobSize(2, id, &size, &status);
  EXPECT_EQ(status, SGM_STS_NO_BLOB);
}

TEST(SgmDbRead, PointsEqualWithinTolerance) {
  const float a[3] = {1, 2, 3}, b[3] = {1.004f, 2, 2.996f}, c[3] = {1, 2, 3.01f};
  const float tol = 0.005f;
  EXPECT_EQ(POINTS_EQUAL_TOL(a, b, &tol), 1);
  EXPECT_EQ(POINTS_EQUAL_TOL(a, c, &tol), 0);
  // The worked edge: 0.001 apart is equal at 0.001 and not at 0.0009.
  const float o[3] = {0, 0, 0}, x[3] = {0.001f, 0, 0};
  const float exact = 0.001f, below = 0.0009f;
  EXPECT_EQ(POINTS_EQUAL_TOL(o, x, &exact), 1);
  EXPECT_EQ(POINTS_EQUAL_TOL(o, x, &below), 0);
  // A coordinate that is no number equals no point.
  const float nan[3] = {1, std::numeric_limits<float>::quiet_NaN(), 3};
  EXPECT_EQ(POINTS_EQUAL_TOL(a, nan, &tol), 0);
  EXPECT_EQ(POINTS_EQUAL_TOL(nan, nan, &tol), 0);
}

}  // namespace
