// Closed point lists through the B-spline builders: the periodic control
// polygon against Open CASCADE's periodic B-spline over the same poles and
// chord-length knots, and the interpolating closed curve against the
// points it must pass through and the circle they sample.
#include "geom/build/closedpoints.h"

#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geom/build/bsplinecurve.h"
#include "geom/build/bsplineinterp.h"
#include "geom/eval/geocurve.h"

namespace closedpoints_test {
namespace {

const double kPi = 3.14159265358979323846;

// The closed curve of the list (m points and the first again) as the
// curve-through-points kernel builds it: form 102 over the prepared list.
std::vector<int32_t> closedCurve(std::vector<float> pts, int k, int q, int* status) {
  const int m = static_cast<int>(pts.size()) / 3;
  pts.insert(pts.end(), pts.begin(), pts.begin() + 3);
  std::vector<float> scratch(static_cast<size_t>(GeomClosedListWords(m, k)), -1.0f);
  int n = m + 1;
  const int mode = 1;
  POINT_LIST_CHORD_PARAMS_B(&n, &k, pts.data(), scratch.data(), &q, &mode);
  EXPECT_EQ(n, q ? m + 2 * k - 1 : m + k - 1);
  float* knots = scratch.data() + 3 * n;
  if (q) {
    SGM_BSPLINE_INTERPOLATE_CLOSED(&n, &k, scratch.data(), knots, status);
    if (*status) return {};
  }
  std::vector<int32_t> blob(static_cast<size_t>(GeomBsplineCurveBlobWords(n, k, 3, 0)), 0);
  const int zero = 0, two = 2, three = 3, knotCount = n + k, origin = 52054;
  float start = 0, end = 1;
  SGM_BUILD_FORM102_FROM_POINTS(&n, &k, &zero, &two, &knotCount, &three, scratch.data(), nullptr, knots, &zero, nullptr,
                                &start, &end, &origin, &zero, blob.data(), status);
  return blob;
}

std::array<float, 6> at(const std::vector<int32_t>& blob, float t) {
  float r[12] = {};
  int st = -1;
  SgmCurveEvaluate(blob.data(), t, 1, r, &st);
  EXPECT_EQ(st, 0);
  return {r[0], r[1], r[2], r[3], r[4], r[5]};
}

TEST(ClosedPointList, ControlPolygonIsOnePeriodOfThePeriodicBSpline) {
  // An irregular pentagon, cubic and quadratic.
  const std::vector<float> pts = {0, 0, 0, 4, 0, 1, 5, 3, 0, 2, 5, 2, -1, 2, 0};
  const int m = 5;
  for (int k : {3, 4}) {
    SCOPED_TRACE(k);
    int status = -1;
    const auto blob = closedCurve(pts, k, 0, &status);
    ASSERT_EQ(status, 0);
    // The reference: the same poles and the chord-length knots of the
    // closed polygon, periodic.
    std::vector<double> c(m + 1, 0.0);
    for (int i = 1; i <= m; ++i) {
      const float* a = &pts[3 * (i - 1)];
      const float* b = &pts[3 * (i % m)];
      c[i] = c[i - 1] +
             std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
    }
    TColgp_Array1OfPnt poles(1, m);
    for (int i = 0; i < m; ++i) poles(i + 1) = gp_Pnt(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
    TColStd_Array1OfReal knots(1, m + 1);
    TColStd_Array1OfInteger mults(1, m + 1);
    for (int i = 0; i <= m; ++i) knots(i + 1) = c[i] / c[m], mults(i + 1) = 1;
    Handle(Geom_BSplineCurve) ref = new Geom_BSplineCurve(poles, knots, mults, k - 1, true);
    // Our period starts at the knot after k - 1 poles; the reference's
    // parameter is shifted by the knots between.
    const double shift = ref->FirstParameter();
    double best = 1e9;
    for (int s = 0; s <= m; ++s) {
      const double off = knots(s + 1) - shift;
      double worst = 0;
      for (int i = 0; i <= 20; ++i) {
        const float t = static_cast<float>(i) / 20;
        const auto p = at(blob, t);
        const gp_Pnt q = ref->Value(shift + std::fmod(t + off + 1.0, 1.0));
        worst = std::max(worst, q.Distance(gp_Pnt(p[0], p[1], p[2])));
      }
      best = std::min(best, worst);
    }
    EXPECT_LT(best, 2e-5);
    // Closed and smooth at the seam.
    const auto a = at(blob, 0), b = at(blob, 1);
    for (int d = 0; d < 6; ++d) EXPECT_NEAR(a[d], b[d], 2e-4) << d;
  }
}

TEST(ClosedPointList, InterpolatingCurvePassesThroughThePointsAndCloses) {
  // Twelve points of the circle of radius 5 in the plane z = 1.
  const int m = 12;
  std::vector<float> pts;
  for (int i = 0; i < m; ++i) {
    const double a = 2 * kPi * i / m;
    pts.insert(pts.end(), {static_cast<float>(5 * std::cos(a)), static_cast<float>(5 * std::sin(a)), 1.0f});
  }
  int status = -1;
  const auto blob = closedCurve(pts, 4, 1, &status);
  ASSERT_EQ(status, 0);
  // Starts and ends at the first point; the k - 1 points wrapped round each
  // end bring the tangent directions there to within a degree.
  const auto a = at(blob, 0), b = at(blob, 1);
  EXPECT_NEAR(a[0], 5, 1e-4);
  EXPECT_NEAR(a[1], 0, 1e-4);
  EXPECT_NEAR(b[0], 5, 1e-4);
  EXPECT_NEAR(b[1], 0, 1e-4);
  const double la = std::hypot(a[3], a[4]), lb = std::hypot(b[3], b[4]);
  EXPECT_NEAR(a[3] / la, b[3] / lb, 0.02);
  EXPECT_NEAR(a[4] / la, b[4] / lb, 1e-3);
  // Every point lies on the curve (nearest of dense samples), and the curve
  // stays on the circle within the error of a cubic through 30-degree steps.
  std::vector<std::array<float, 6>> samples;
  for (int i = 0; i <= 2400; ++i) samples.push_back(at(blob, static_cast<float>(i) / 2400));
  for (int i = 0; i < m; ++i) {
    double nearest = 1e9;
    for (const auto& s : samples)
      nearest = std::min<double>(nearest, std::hypot(s[0] - pts[3 * i], s[1] - pts[3 * i + 1], s[2] - pts[3 * i + 2]));
    EXPECT_LT(nearest, 2e-3) << i;
  }
  for (const auto& s : samples) {
    EXPECT_NEAR(std::hypot(s[0], s[1]), 5.0, 5e-3);
    EXPECT_NEAR(s[2], 1.0, 1e-5);
  }
}

TEST(ClosedPointList, TooFewPointsWriteNothing) {
  const float pts[6] = {1, 2, 3, 1, 2, 3};
  std::vector<float> scratch(64, -1.0f);
  const int k = 4, q = 1, r = 1;
  int n = 2;
  POINT_LIST_CHORD_PARAMS_B(&n, &k, pts, scratch.data(), &q, &r);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(scratch[0], -1.0f);
}

}  // namespace
}  // namespace closedpoints_test
