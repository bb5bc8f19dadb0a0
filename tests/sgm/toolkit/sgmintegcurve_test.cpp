// Whole-curve integration against closed forms (lengths and moments of
// polylines, lines and arcs) and Open CASCADE's length of a Bezier curve:
// span by span between break points, with field weights, pieces per span
// and the closing chord.
#include "sgm/toolkit/sgmintegcurve.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geocurvespline.h"
#include "geom/eval/numerics/lineinteg.h"
#include "tests/sgm/sgmcurvetestutil.h"

namespace sgmintegcurve_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Field 1 weighs every point 1, field 2 by its x coordinate; others fail.
int integFieldValue(int field, const float* point, float* value) {
  if (field == 1) {
    *value = 1.0f;
    return 0;
  }
  if (field == 2) {
    *value = point[0];
    return 0;
  }
  return 1;
}

class IntegCurve : public ::testing::Test {
 protected:
  void SetUp() override {
    SrfLineFieldHooks hooks;
    hooks.fieldValue = integFieldValue;
    SrfLineIntegSetFieldHooks(hooks);
  }
  void TearDown() override { SrfLineIntegSetFieldHooks(SrfLineFieldHooks{}); }
};

// Vertices (0,0,0), (1,0,0), (1,4,0) at parameters 0, 1, 3 over the range
// 0..3: the break at 1/3 joins spans of speeds 3 and 6.
std::vector<int32_t> bentPolyline() {
  std::vector<int32_t> b =
      sgmcurvetest::curveBlob(SGM_CURVE_FORM_POLYLINE, {0, 1, 3, 0, 0, 0, 1, 1, 0, 0, 1, 1, 4, 0, 1}, {4, 3});
  b[19] = sgmcurvetest::realWord(3.0f);
  return b;
}

std::vector<int32_t> line345() { return sgmcurvetest::curveBlob(SGM_CURVE_FORM_LINE, {0, 0, 0, 3, 4, 0}); }

TEST_F(IntegCurve, LengthsAndMomentsAgainstClosedForms) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
  const float quarter = static_cast<float>(kPi / 2);
  struct Case {
    const char* what;
    std::vector<int32_t> curve;
    SgmCurveIntegrand fn;
    int n, k, close, field;
    const float* matrix;
    std::vector<double> want;
  } cases[] = {
      // A two-point rule over the whole range would give 4.5: exact only
      // span by span.
      {"bent polyline, two points a span", bentPolyline(), CRV_INTEGRAND_LENGTH, 2, 1, 0, 1, identity, {5.0}},
      {"bent polyline moments", bentPolyline(), CRV_INTEGRAND_CENTROID, 2, 1, 0, 1, identity, {4.5, 8.0, 0.0, 5.0}},
      {"bent polyline, three pieces a span", bentPolyline(), CRV_INTEGRAND_LENGTH, 2, 3, 0, 1, identity, {5.0}},
      {"quarter arc of radius 3",
       sgmcurvetest::curveBlob(SGM_CURVE_FORM_ARC, {1, 2, 0, 3, quarter, 2 * quarter}),
       CRV_INTEGRAND_LENGTH,
       5,
       3,
       0,
       1,
       identity,
       {1.5 * kPi}},
      {"line weighted by x", line345(), CRV_INTEGRAND_LENGTH, 3, 1, 0, 2, identity, {7.5}},
      {"line weighted by x after a shift of 10", line345(), CRV_INTEGRAND_LENGTH, 3, 1, 0, 2, shifted, {57.5}},
      {"line closed by its chord", line345(), CRV_INTEGRAND_LENGTH, 2, 1, 1, 1, identity, {10.0}},
      {"full circle: no chord",
       sgmcurvetest::curveBlob(SGM_CURVE_FORM_ARC, {0, 0, 0, 2, 0, 4 * quarter}),
       CRV_INTEGRAND_LENGTH,
       6,
       4,
       1,
       1,
       identity,
       {4 * kPi}},
      {"no pieces", line345(), CRV_INTEGRAND_LENGTH, 2, 0, 0, 1, identity, {0.0}},
      {"failing field weighs 0", line345(), CRV_INTEGRAND_LENGTH, 2, 1, 0, 7, identity, {0.0}},
  };
  for (const Case& c : cases) {
    std::vector<float> sums(c.want.size(), -99.0f);
    const int m = static_cast<int>(c.want.size());
    INTEG_CURVE(c.curve.data(), c.fn, &c.n, &c.k, &c.close, &m, &c.field, c.matrix, sums.data());
    for (int i = 0; i < m; ++i)
      EXPECT_NEAR(sums[i], c.want[i], 2e-5 * (1 + std::fabs(c.want[i]))) << c.what << " " << i;
  }
}

// Pieces per span: a two-point rule too weak for a cubic's length comes
// closer to Open CASCADE's length of the same Bezier curve as k grows.
TEST_F(IntegCurve, MorePiecesBringTheLengthCloser) {
  const std::vector<int32_t> bezier =
      sgmcurvetest::curveBlob(SGM_CURVE_FORM_BEZIER, {0, 1, 2, 3, 0, 1, 1, 0, 2, 2, 2, 2});
  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = gp_Pnt(0, 0, 2), poles(2) = gp_Pnt(1, 1, 2), poles(3) = gp_Pnt(2, 1, 2), poles(4) = gp_Pnt(3, 0, 2);
  GeomAdaptor_Curve occt(new Geom_BezierCurve(poles));
  const double reference = GCPnts_AbscissaPoint::Length(occt, 1e-10);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const int n = 2, m = 1, close = 0, field = 1;
  std::vector<double> errors;
  for (int k : {1, 4}) {
    float sum = 0;
    INTEG_CURVE(bezier.data(), CRV_INTEGRAND_LENGTH, &n, &k, &close, &m, &field, identity, &sum);
    errors.push_back(std::fabs(sum - reference));
  }
  EXPECT_GT(errors[0], 1e-4);
  EXPECT_LT(errors[1], errors[0] / 20);
  const int fine = 12, gauss = 6;
  float sum = 0;
  INTEG_CURVE(bezier.data(), CRV_INTEGRAND_LENGTH, &gauss, &fine, &close, &m, &field, identity, &sum);
  EXPECT_NEAR(sum, reference, 1e-5 * reference);
}

// The degree-1 B-spline through (0,0,0), (1,0,0), (1,1,0), (2,1,0) on the
// knots 0, 0, 0.5, 0.5 + g, 1, 1 is 3 long and its centroid lies at (1, 0.5)
// whatever the width g of the span that carries its middle side; narrow
// spans were merged into their neighbour and integrated across the corner.
TEST_F(IntegCurve, ANarrowSpanBetweenCornersIsIntegratedToo) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (float g : {1e-3f, 9e-5f, 5e-5f, 2e-6f}) {
    SCOPED_TRACE(g);
    const std::vector<int32_t> curve =
        sgmcurvetest::curveBlobOfWords(SGM_CURVE_FORM_NURBS, {4,
                                                              2,
                                                              3,
                                                              0,
                                                              sgmcurvetest::realWord(0),
                                                              sgmcurvetest::realWord(0),
                                                              sgmcurvetest::realWord(0.5f),
                                                              sgmcurvetest::realWord(0.5f + g),
                                                              sgmcurvetest::realWord(1),
                                                              sgmcurvetest::realWord(1),
                                                              sgmcurvetest::realWord(0),
                                                              sgmcurvetest::realWord(0),
                                                              sgmcurvetest::realWord(0),
                                                              sgmcurvetest::realWord(1),
                                                              sgmcurvetest::realWord(0),
                                                              sgmcurvetest::realWord(0),
                                                              sgmcurvetest::realWord(1),
                                                              sgmcurvetest::realWord(1),
                                                              sgmcurvetest::realWord(0),
                                                              sgmcurvetest::realWord(2),
                                                              sgmcurvetest::realWord(1),
                                                              sgmcurvetest::realWord(0)});
    const int n = 4, k = 2, close = 0, one = 1, four = 4, field = 1;
    float length = -1;
    ASSERT_EQ(INTEG_CURVE(curve.data(), CRV_INTEGRAND_LENGTH, &n, &k, &close, &one, &field, identity, &length), 0);
    EXPECT_NEAR(length, 3.0, 1e-5);
    // First moments and length: the unit sides' middles (0.5, 0), (1, 0.5)
    // and (1.5, 1) give x 3 and y 1.5.
    float sums[4] = {-1, -1, -1, -1};
    ASSERT_EQ(INTEG_CURVE(curve.data(), CRV_INTEGRAND_CENTROID, &n, &k, &close, &four, &field, identity, sums), 0);
    EXPECT_NEAR(sums[0], 3.0, 1e-5);
    // Inside the narrow span a single-precision parameter places a point to
    // about 6e-8 / g of the side: so far the moment of its side is resolved.
    EXPECT_NEAR(sums[1], 1.5, 1e-5 + 1e-7 / g);
    EXPECT_NEAR(sums[2], 0.0, 1e-6);
    EXPECT_NEAR(sums[3], 3.0, 1e-5);
  }
}

}  // namespace
}  // namespace sgmintegcurve_test
