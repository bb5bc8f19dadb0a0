// Plane-curve intersections against the modelling library's intersection
// of the same B-spline curve with the same plane.
#include "geom/build/planecurve.h"

#include <gtest/gtest.h>

#include <GeomAPI_IntCS.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/bsplinecurve.h"
#include "geom/build/curveforms.h"
#include "geom/build/buildhooks.h"
#include "geom/math/blobheader.h"
#include "tests/geom/geomtestblobs.h"

namespace h53b_planecurve_test {

// Cubic B-spline through a wave of 7 poles, clamped knots on [0, 1].
const std::vector<float> kPoles = {0, 0, 0, 1, 2, 1, 2, -2, 0.5f, 3, 2, -1, 4, -2, 1, 5, 2, 0, 6, 0, 1};
const std::vector<float> kKnots = {0, 0, 0, 0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 1};

std::vector<int32_t> ourCurve() {
  const int n = 7, k = 4, d = 3, r = 0, mode = 1, knotCount = n + k, flag = 0, origin = GEOM_ORIGIN_OWN, convert = 0;
  std::vector<float> knots = kKnots;
  float start = 0, end = 1;
  std::vector<int32_t> blob(GeomBsplineCurveBlobWords(n, k, d, r) + 2, 0);
  int status = -1;
  SGM_BUILD_FORM102_FROM_POINTS(&n, &k, &r, &mode, &knotCount, &d, kPoles.data(), nullptr, knots.data(), &flag, nullptr,
                                &start, &end, &origin, &convert, blob.data(), &status);
  EXPECT_EQ(status, 0);
  return blob;
}

Handle(Geom_BSplineCurve) occtCurve() {
  TColgp_Array1OfPnt poles(1, 7);
  for (int i = 0; i < 7; ++i) poles.SetValue(i + 1, gp_Pnt(kPoles[3 * i], kPoles[3 * i + 1], kPoles[3 * i + 2]));
  TColStd_Array1OfReal knots(1, 5);
  TColStd_Array1OfInteger mults(1, 5);
  const double kv[5] = {0, 0.25, 0.5, 0.75, 1};
  const int mv[5] = {4, 1, 1, 1, 4};
  for (int i = 0; i < 5; ++i) knots.SetValue(i + 1, kv[i]), mults.SetValue(i + 1, mv[i]);
  return new Geom_BSplineCurve(poles, knots, mults, 3);
}

std::vector<float> intersect(const std::vector<int32_t>& curve, const float plane[4], int maximum, int* count) {
  std::vector<float> pts(4 * size_t(std::max(maximum, 1)), -99);
  INTERSECT_PLANE_CURVE(plane, curve.data(), &maximum, count, pts.data());
  return pts;
}

TEST(IntersectPlaneCurve, CrossingsOfAWaveMatchTheModellingLibrary) {
  const auto curve = ourCurve();
  const Handle(Geom_BSplineCurve) ref = occtCurve();
  const float tol = GeomBuildGeometryTolerance();
  // Planes y = 0, the tilted plane x - y = 2.5, and z = 0.4.
  const std::vector<std::vector<float>> planes = {
      {0, 1, 0, 0}, {0.70710678f, -0.70710678f, 0, 1.767767f}, {0, 0, 1, 0.4f}};
  for (const auto& pl : planes) {
    GeomAPI_IntCS occt(ref, new Geom_Plane(pl[0], pl[1], pl[2], -pl[3]));
    ASSERT_TRUE(occt.IsDone());
    int count = 0;
    const auto pts = intersect(curve, pl.data(), 20, &count);
    ASSERT_EQ(count, occt.NbPoints()) << pl[3];
    ASSERT_GT(count, 0);
    // Both lists run along the curve.
    std::vector<double> params;
    for (int i = 1; i <= occt.NbPoints(); ++i) {
      double u, v, w;
      occt.Parameters(i, u, v, w);
      params.push_back(w);
    }
    std::sort(params.begin(), params.end());
    for (int i = 0; i < count; ++i) {
      const gp_Pnt p = ref->Value(params[i]);
      const float* ours = pts.data() + 4 * i;
      EXPECT_LE(std::fabs(pl[0] * ours[0] + pl[1] * ours[1] + pl[2] * ours[2] - pl[3]), tol);
      // Within the tolerance of the plane, so within tol / |n . C'| along
      // the curve of the exact crossing.
      const gp_Pnt q = ref->Value(ours[3]);
      EXPECT_NEAR(q.X(), ours[0], 1e-4);
      EXPECT_NEAR(q.Y(), ours[1], 1e-4);
      EXPECT_NEAR(q.Z(), ours[2], 1e-4);
      EXPECT_LT(p.Distance(q), 10 * tol) << pl[3] << " " << i;
    }
  }
}

TEST(IntersectPlaneCurve, MaximumCountLimitsTheList) {
  const auto curve = ourCurve();
  const float plane[4] = {0, 1, 0, 0};
  int count = 0;
  const auto pts = intersect(curve, plane, 1, &count);
  EXPECT_EQ(count, 1);
  EXPECT_LT(pts[3], 0.3f);  // the first crossing along the curve
}

TEST(IntersectPlaneCurve, LineCrossingOnceAndLineInThePlane) {
  const int tf = 0, origin = GEOM_ORIGIN_OWN;
  std::vector<int32_t> line(GEOM_LINE_WORDS, 0);
  const float a[3] = {0, 0, -1}, b[3] = {0, 0, 3};
  SGM_BUILD_FORM106_BLOB(a, b, &tf, nullptr, &origin, line.data());
  const float plane[4] = {0, 0, 1, 0.5f};
  int count = 0;
  auto pts = intersect(line, plane, 5, &count);
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(pts[2], 0.5f, GeomBuildGeometryTolerance());
  EXPECT_NEAR(pts[3], 0.375f, 0.01f);
  // In the plane: every sample from the second on; a straight line is
  // sampled at its two ends, so its end point alone.
  const float inPlane[4] = {1, 0, 0, 0};
  pts = intersect(line, inPlane, 2, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(pts[3], 1.0f);
  EXPECT_EQ(pts[2], 3.0f);
  // Missing the plane entirely.
  const float far[4] = {0, 0, 1, 10};
  intersect(line, far, 5, &count);
  EXPECT_EQ(count, 0);
}

// A zigzag polyline of 1500 pieces between z = -0.5 and z = 0.5, 0.01 apart
// along x, crosses z = 0 in the middle of each piece: more samples than the
// first room holds, every crossing found.
TEST(IntersectPlaneCurve, EveryCrossingOfAZigzagOfThousandsOfPieces) {
  const int pieces = 1500, n = pieces + 1;
  std::vector<int32_t> words = {4, n};
  for (int i = 0; i < n; ++i) words.push_back(geomtest::word(static_cast<double>(i)));
  for (int i = 0; i < n; ++i)
    for (double c : {0.01 * i, 0.0, i % 2 == 0 ? -0.5 : 0.5, 1.0}) words.push_back(geomtest::word(c));
  const std::vector<int32_t> zigzag = geomtest::curveBlob(SGM_CURVE_FORM_POLYLINE, words, 0.0, pieces);
  const float plane[4] = {0, 0, 1, 0};
  int count = 0;
  const std::vector<float> pts = intersect(zigzag, plane, 2 * pieces, &count);
  ASSERT_EQ(count, pieces);
  // Within the tolerance of the plane, where a piece's steep sides (z
  // moves 1 over 1 / 1500 of the parameter) let a single-precision
  // parameter place the point to about 1e-4.
  const float tol = GeomBuildGeometryTolerance();
  for (int i = 0; i < pieces; ++i) {
    EXPECT_NEAR(pts[4 * i], 0.01 * (i + 0.5), 1e-5) << i;
    EXPECT_LE(std::fabs(pts[4 * i + 2]), tol) << i;
    EXPECT_NEAR(pts[4 * i + 3], (i + 0.5) / pieces, 2e-7) << i;
  }
}

}  // namespace h53b_planecurve_test
