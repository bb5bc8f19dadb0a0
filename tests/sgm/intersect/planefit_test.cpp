// Plane/surface intersection curves fitted as piecewise cubics, against
// closed forms: a torus cut in two circles, a cylinder in two generators, a
// trimmed floor with a hole cut in the two runs beside the hole; misses,
// short output room and the extrapolation word kept.
#include "sgm/intersect/planefit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "geom/eval/geocurve.h"
#include "ixfixtures.h"
#include "sgm/intersect/tracestate.h"

namespace {

struct PfOut {
  int status = -1, ncurves = -1;
  std::vector<int32_t> words;
  std::vector<int> offsets;
};

PfOut pfRun(const float* plane, std::vector<int32_t>& s, int maxWords = 200000, bool ext = false) {
  PfOut o;
  o.words.assign(std::max(maxWords, 1), 0);
  o.offsets.assign(200, 0);
  const float traceTol = 0.005f, fitTol = 0.001f;
  SgmTraceState() = TraceState{};
  if (ext)
    INTERSECT_PLANE_SURFACE_BY_FIT_EXT(plane, s.data(), &traceTol, &fitTol, &maxWords, &o.ncurves, o.words.data(),
                                       o.offsets.data(), &o.status);
  else
    INTERSECT_PLANE_SURFACE_BY_FIT(plane, s.data(), &traceTol, &fitTol, &maxWords, &o.ncurves, o.words.data(),
                                   o.offsets.data(), &o.status);
  return o;
}

// Largest off(point) over 101 points of curve k.
double pfWorst(const PfOut& o, int k, const std::function<double(const float*)>& off) {
  const int32_t* c = o.words.data() + o.offsets[k] - 1;
  EXPECT_EQ(c[0], 101);
  EXPECT_EQ(c[2], 52054);
  double worst = 0;
  for (int i = 0; i <= 100; ++i) {
    float r[12] = {};
    int st = 1;
    SgmCurveEvaluate(c, i / 100.0f, 0, r, &st);
    EXPECT_EQ(st, 0);
    worst = std::max(worst, off(r));
  }
  return worst;
}

}  // namespace

TEST(PlaneSurfaceFit, CurvesAgainstClosedForms) {
  std::vector<int32_t> torus = ixtest::surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {3, 1, 0, 2 * M_PI, 0, 2 * M_PI});
  torus[22] = torus[23] = 1;
  torus[24] = 1;
  std::vector<int32_t> cylinder = ixtest::surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, 4, {1.0});
  cylinder[22] = 1;
  const float zHalf[4] = {0, 0, 1, 0.5f}, x0[4] = {1, 0, 0, 0};
  {
    const PfOut o = pfRun(zHalf, torus);
    ASSERT_EQ(o.status, PLANE_FIT_OK);
    ASSERT_EQ(o.ncurves, 2);
    const double r = std::sqrt(0.75);
    const auto off = [&](const float* p) {
      const double rho = std::hypot(p[0], p[1]);
      return std::max(std::min(std::fabs(rho - 3 - r), std::fabs(rho - 3 + r)), std::fabs(p[2] - 0.5));
    };
    for (int k = 0; k < 2; ++k) {
      // The traced points lie on the circles; between them the fit follows
      // the tracer's steps, which are long on the outer circle.
      const int32_t* c = o.words.data() + o.offsets[k] - 1;
      for (float t : {0.0f, 1.0f}) {
        float e[12] = {};
        int st = 1;
        SgmCurveEvaluate(c, t, 0, e, &st);
        EXPECT_LT(off(e), 1e-3);
      }
      EXPECT_LT(pfWorst(o, k, off), 0.08);
    }
    EXPECT_EQ(torus[24], 1);
  }
  {
    const PfOut o = pfRun(x0, cylinder);
    ASSERT_EQ(o.status, PLANE_FIT_OK);
    ASSERT_EQ(o.ncurves, 2);
    for (int k = 0; k < 2; ++k)
      EXPECT_LT(pfWorst(o, k,
                        [](const float* p) {
                          return std::max(std::fabs(static_cast<double>(p[0])), std::fabs(std::fabs(p[1]) - 1.0));
                        }),
                5e-3);
  }
}

TEST(PlaneSurfaceFit, TrimmedFloorGivesTheRunsBesideTheHole) {
  // Floor z = 0 over [0, 4]^2 kept on [0.4, 3.6]^2 less [1.6, 2.4]^2, cut by x = 2.
  std::vector<int32_t> floor = ixtest::floorFace();
  const float x2[4] = {1, 0, 0, 2};
  const PfOut o = pfRun(x2, floor);
  ASSERT_EQ(o.status, PLANE_FIT_OK);
  ASSERT_EQ(o.ncurves, 2);
  std::vector<std::array<double, 2>> spans;
  for (int k = 0; k < 2; ++k) {
    const int32_t* c = o.words.data() + o.offsets[k] - 1;
    float a[12] = {}, b[12] = {};
    int s1 = 1, s2 = 1;
    SgmCurveEvaluate(c, 0.0f, 0, a, &s1);
    SgmCurveEvaluate(c, 1.0f, 0, b, &s2);
    EXPECT_NEAR(a[0], 2.0, 1e-3);
    EXPECT_NEAR(b[0], 2.0, 1e-3);
    spans.push_back({std::min(a[1], b[1]), std::max(a[1], b[1])});
  }
  std::sort(spans.begin(), spans.end());
  EXPECT_NEAR(spans[0][0], 0.4, 2e-3);
  EXPECT_NEAR(spans[0][1], 1.6, 2e-3);
  EXPECT_NEAR(spans[1][0], 2.4, 2e-3);
  EXPECT_NEAR(spans[1][1], 3.6, 2e-3);
}

TEST(PlaneSurfaceFit, MissesRoomAndTheExtrapolationWord) {
  std::vector<int32_t> torus = ixtest::surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {3, 1, 0, 2 * M_PI, 0, 2 * M_PI});
  torus[22] = torus[23] = 1;
  const float z5[4] = {0, 0, 1, 5}, zHalf[4] = {0, 0, 1, 0.5f};
  PfOut o = pfRun(z5, torus);
  EXPECT_EQ(o.status, PLANE_FIT_OK);
  EXPECT_EQ(o.ncurves, 0);
  // Room for less than the first curve: nothing written.
  o = pfRun(zHalf, torus, 30);
  EXPECT_EQ(o.status, PLANE_FIT_NO_ROOM);
  EXPECT_EQ(o.ncurves, 0);
  for (int32_t w : o.words) EXPECT_EQ(w, 0);
  // The entry that clears the word puts it back; the other leaves it alone.
  torus[24] = 7;
  o = pfRun(zHalf, torus, 30);
  EXPECT_EQ(torus[24], 7);
  o = pfRun(zHalf, torus, 200000, true);
  EXPECT_EQ(torus[24], 7);
  // The trimmed floor's parent word.
  std::vector<int32_t> floor = ixtest::floorFace();
  const int hl = floor[5];
  int32_t& parent24 = floor[hl + floor[hl] + 22];
  parent24 = 3;
  const float x2[4] = {1, 0, 0, 2};
  o = pfRun(x2, floor);
  EXPECT_EQ(parent24, 3);
}

TEST(PlaneSurfaceFit, MeridiansOfATrimmedSphereRunPoleToPole) {
  // Sphere of radius 2 (u the longitude, v the latitude from the south
  // pole), kept whole by a trimming loop; its poles are collapsed edges. A
  // plane through the poles at longitude 1 cuts it in two half meridians
  // from pole to pole, each of length 2 pi.
  std::vector<int32_t> sphere = ixtest::trimmed(
      ixtest::surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {2.0}), {{0, 1, 0, 1}});
  const float plane[4] = {static_cast<float>(std::sin(1.0)), static_cast<float>(-std::cos(1.0)), 0, 0};
  const PfOut o = pfRun(plane, sphere);
  ASSERT_EQ(o.status, PLANE_FIT_OK);
  const TraceState& ts = SgmTraceState();
  EXPECT_EQ(ts.collapsedAt0 + ts.collapsedAt1, 2);
  ASSERT_EQ(o.ncurves, 2);
  for (int k = 0; k < 2; ++k) {
    const int32_t* c = o.words.data() + o.offsets[k] - 1;
    double length = 0, worst = 0;
    float prev[12] = {};
    for (int i = 0; i <= 400; ++i) {
      float r[12] = {};
      int st = 1;
      SgmCurveEvaluate(c, i / 400.0f, 0, r, &st);
      ASSERT_EQ(st, 0);
      const double onSphere = std::fabs(std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) - 2.0);
      const double onPlane = std::fabs(plane[0] * r[0] + plane[1] * r[1]);
      worst = std::max({worst, onSphere, onPlane});
      if (i > 0)
        length += std::sqrt((r[0] - prev[0]) * (r[0] - prev[0]) + (r[1] - prev[1]) * (r[1] - prev[1]) +
                            (r[2] - prev[2]) * (r[2] - prev[2]));
      std::copy(r, r + 12, prev);
    }
    EXPECT_LT(worst, 0.01) << k;
    EXPECT_NEAR(length, 2 * M_PI, 0.01) << k;
    // One curve from pole to pole: its ends at (0, 0, -2) and (0, 0, 2).
    float a[12] = {}, b[12] = {};
    int s1 = 1, s2 = 1;
    SgmCurveEvaluate(c, 0.0f, 0, a, &s1);
    SgmCurveEvaluate(c, 1.0f, 0, b, &s2);
    EXPECT_NEAR(std::fabs(a[2]), 2.0, 0.01) << k;
    EXPECT_NEAR(a[2] + b[2], 0.0, 0.02) << k;
  }
}
