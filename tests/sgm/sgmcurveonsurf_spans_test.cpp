// Curves on multi-patch surfaces (form 110): their break points fall where
// they cross the surface's knot lines (worked by hand for a straight
// parameter-plane line), and their lengths, integrated span by span between
// them, agree with the modelling library's length of the same line on the
// same bicubic B-spline surface.
#include <gtest/gtest.h>

#include <Adaptor3d_CurveOnSurface.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/curvebreaks.h"
#include "geom/build/curveonsurface.h"
#include "db/geometry/geomlabel.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "sgmocct.h"
#include "sgmtestblobs.h"

namespace sgmcurveonsurf_spans_test {
namespace {

using sgmocct::word;

constexpr int kSpans = 5;

std::vector<double> clampedCubic(int spans) {
  std::vector<double> knots(3, 0.0);
  for (int i = 0; i <= spans; ++i) knots.push_back(static_cast<double>(i) / spans);
  knots.insert(knots.end(), 3, 1.0);
  return knots;
}

struct LineOnSurface {
  std::vector<int32_t> curve;
  double length;  // the library's
};

// The straight parameter-plane line from (u0, v0) to (u1, v1) on a bicubic
// of kSpans x kSpans spans, as a form-110 curve and by the library.
LineOnSurface lineOnSurface(double u0, double v0, double u1, double v1) {
  const int poles = kSpans + 3;
  const sgmocct::SplineSurface s =
      sgmocct::splineSurface(4, 4, clampedCubic(kSpans), clampedCubic(kSpans), poles, poles, false);
  const std::vector<int32_t> surface = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, s.data);
  const float du = static_cast<float>(u1 - u0), dv = static_cast<float>(v1 - v0);
  const float segment[8] = {static_cast<float>(u0), static_cast<float>(u1), du, du,
                            static_cast<float>(v0), static_cast<float>(v1), dv, dv};
  const int n = 1, dim = 2, word2 = 0, flag = 0;
  LineOnSurface out;
  out.curve.assign(static_cast<size_t>(CurveFitSegmentsWords(n, surface.data())) + 4, 0);
  int st = -1;
  CURVE_FIT_SEGMENTS_A(&n, &dim, segment, surface.data(), &word2, &flag, nullptr, out.curve.data(), &st);
  EXPECT_EQ(st, 0);
  out.curve[20] = word(-1.0f);
  Handle(Geom2d_TrimmedCurve) line = GCE2d_MakeSegment(gp_Pnt2d(u0, v0), gp_Pnt2d(u1, v1)).Value();
  const Adaptor3d_CurveOnSurface onSurface(new Geom2dAdaptor_Curve(line), new GeomAdaptor_Surface(s.occ));
  out.length = GCPnts_AbscissaPoint::Length(onSurface, 1e-13);
  return out;
}

// The curve parameters where the line crosses the interior knot lines
// u = k / 5 and v = k / 5, worked by hand.
std::vector<double> knotCrossings(double u0, double v0, double u1, double v1) {
  std::vector<double> t;
  for (int k = 1; k < kSpans; ++k) {
    const double knot = static_cast<float>(static_cast<double>(k) / kSpans);
    const double tu = (knot - u0) / (u1 - u0), tv = (knot - v0) / (v1 - v0);
    if (tu > 0.0 && tu < 1.0) t.push_back(tu);
    if (tv > 0.0 && tv < 1.0) t.push_back(tv);
  }
  return t;
}

TEST(CurveOnSurfaceSpans, BreaksFallOnTheKnotLinesTheCurveCrosses) {
  // Exact single-precision ends: 3/64 .. 61/64 in u, 7/64 .. 57/64 in v.
  const double u0 = 3.0 / 64, v0 = 7.0 / 64, u1 = 61.0 / 64, v1 = 57.0 / 64;
  const LineOnSurface c = lineOnSurface(u0, v0, u1, v1);
  const std::vector<double> want = knotCrossings(u0, v0, u1, v1);
  ASSERT_EQ(want.size(), 8u);
  std::vector<float> list(SGM_BREAKPOINTS_SAMPLED_MAX + 2);
  const float tol = 0.01f;
  int count = 0;
  const int room = static_cast<int>(list.size());
  CURVE_BREAK_POINTS(c.curve.data(), &tol, &room, &count, list.data());
  ASSERT_GE(count, 10);
  EXPECT_EQ(list[0], 0.0f);
  EXPECT_EQ(list[static_cast<size_t>(count) - 1], 1.0f);
  for (double t : want) {
    double nearest = 1.0;
    for (int i = 0; i < count; ++i) nearest = std::min(nearest, std::fabs(list[static_cast<size_t>(i)] - t));
    EXPECT_LT(nearest, 2e-6) << "crossing at " << t;
  }
  for (int i = 1; i < count; ++i) EXPECT_GE(list[static_cast<size_t>(i)] - list[static_cast<size_t>(i) - 1], 0.0001f);
}

TEST(CurveOnSurfaceSpans, LengthsAcrossPatchEdgesAgreeWithTheLibrary) {
  const struct {
    double u0, v0, u1, v1;
  } lines[] = {{3.0 / 64, 7.0 / 64, 61.0 / 64, 57.0 / 64},
               {0.0, 0.5, 1.0, 0.5},
               {0.125, 0.9375, 0.875, 0.0625},
               {0.21875, 0.03125, 0.28125, 0.96875}};
  for (const auto& l : lines) {
    SCOPED_TRACE(testing::Message() << l.u0 << " " << l.v0 << " " << l.u1 << " " << l.v1);
    LineOnSurface c = lineOnSurface(l.u0, l.v0, l.u1, l.v1);
    ASSERT_GT(c.length, 1.0);
    float single = 0.0f;
    SgmCalcCurveLength(c.curve.data(), &single);
    EXPECT_NEAR(single, c.length, 1e-6 * c.length);
    EXPECT_NEAR(SgmCurveLengthBySpans(c.curve.data()), c.length, 1e-9 * c.length);
  }
}

class CurveOnSurfaceSpansWritten : public geomtest::GeomSession {};

TEST_F(CurveOnSurfaceSpansWritten, TheStoredLengthIsIntegratedAcrossThePatchEdges) {
  LineOnSurface c = lineOnSurface(3.0 / 64, 7.0 / 64, 61.0 / 64, 57.0 / 64);
  int label = 0, overwrite = 0, refuseOverwrite = 0, duplicate = 0, refuseDuplicate = 0, st = -1;
  SgmDbWriteCurve(c.curve.data(), 0.005f, &label, &overwrite, &refuseOverwrite, &duplicate, &refuseDuplicate, &st);
  ASSERT_EQ(st, 0);
  int id = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(label, &id), 0);
  const int32_t* stored = nullptr;
  ASSERT_EQ(DbGetCurveBlob(id, &stored), 0);
  float length;
  std::memcpy(&length, stored + 20, 4);
  EXPECT_NEAR(length, c.length, 1e-6 * c.length);
}

}  // namespace
}  // namespace sgmcurveonsurf_spans_test
