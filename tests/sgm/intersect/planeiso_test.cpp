// Crossings of iso-parameter lines with planes against closed forms: the
// meridians and parallels of a sphere, the tube circles of a torus.
#include "sgm/intersect/planeiso.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ixfixtures.h"
#include "sgm/intersect/tracestate.h"

namespace {

using ixtest::surface;

struct Roots {
  int count = -1;
  float pairs[20] = {};
  int flags[10] = {};
};

Roots roots(const float plane[4], int direction, float param, const std::vector<int32_t>& s) {
  TraceState& st = SgmTraceState();
  st.smallTolerance = 0.1f * 0.005f;
  st.floatEpsilon = FLOAT_EPSILON();
  st.extrapolate = 0;
  Roots r;
  PLANE_ISO_LINE_ROOTS(plane, &direction, &param, s.data(), &r.count, r.pairs, r.flags);
  return r;
}

TEST(FloatEpsilon, IsTwoToTheMinus23) { EXPECT_EQ(FLOAT_EPSILON(), std::ldexp(1.0f, -23)); }

TEST(PlaneIsoLineRoots, SphereAndTorusLinesAgainstClosedForms) {
  // Sphere of radius 2: u the longitude over [0, 2 pi], v the latitude over
  // [-pi/2, pi/2]; torus R = 3, r = 1 with v the tube angle over [0, 2 pi].
  const std::vector<int32_t> sphere = surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {2.0});
  const std::vector<int32_t> torus = surface(SGM_SURFACE_FORM_TORUS, 0, 1, 0, 1, {3, 1, 0, 2 * M_PI, 0, 2 * M_PI});
  const float z1[4] = {0, 0, 1, 1}, zHigh[4] = {0, 0, 1, 1.9999f}, zHalf[4] = {0, 0, 2, 1};
  const double highV = (std::asin(1.9999 / 2) + M_PI / 2) / M_PI;
  struct Case {
    const char* name;
    const float* plane;
    const std::vector<int32_t>* s;
    int direction;
    float param;
    std::vector<float> pairs;
    std::vector<int> flags;
    double tol = 2e-4;  // in the parameters
  };
  const Case cases[] = {
      // A meridian crosses z = 1 at latitude 30 degrees.
      {"meridian", z1, &sphere, 1, 0.3f, {0.3f, 2.0f / 3.0f}, {0}},
      // The equator stays below it.
      {"equator", z1, &sphere, 2, 0.5f, {}, {}},
      // The parallel at latitude 30 degrees lies in it: its two ends.
      {"parallel", z1, &sphere, 2, 2.0f / 3.0f, {0.0f, 2.0f / 3.0f, 1.0f, 2.0f / 3.0f}, {0, 0}},
      // Near the pole the normal is within 3 degrees of the plane's; the
      // surface rises 0.063 per unit of v there, so the point is found
      // where it comes within 0.1 x the small tolerance of the plane.
      {"near-pole", zHigh, &sphere, 1, 0.3f, {0.3f, static_cast<float>(highV)}, {1}, 1e-3},
      // A tube circle of the torus crosses z = 0.5 twice (2z = 1 as given).
      {"tube", zHalf, &torus, 1, 0.3f, {0.3f, 1.0f / 12.0f, 0.3f, 5.0f / 12.0f}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Roots r = roots(c.plane, c.direction, c.param, *c.s);
    ASSERT_EQ(r.count, static_cast<int>(c.flags.size())) << c.name;
    for (int k = 0; k < 2 * r.count; ++k)
      EXPECT_NEAR(r.pairs[k], c.pairs[static_cast<size_t>(k)], c.tol) << c.name << k;
    for (int k = 0; k < r.count; ++k) {
      EXPECT_EQ(r.flags[k], c.flags[static_cast<size_t>(k)]) << c.name << k;
      // Every point lies on the plane within 0.1 x the small tolerance.
      double p[SGM_SURFACE_RESULT_DOUBLES];
      int st = 1;
      SrfevlDbl(c.s->data(), r.pairs[2 * k], r.pairs[2 * k + 1], 0, p, &st);
      ASSERT_NE(st, 1);
      const double value = c.plane[0] * p[0] + c.plane[1] * p[1] + c.plane[2] * p[2] - c.plane[3];
      EXPECT_LE(std::fabs(value), 0.1 * 0.0005 * std::hypot(c.plane[0], c.plane[1], c.plane[2]) + 1e-6) << c.name;
    }
  }
}

TEST(PlaneIsoLineRoots, CollapsedLineGivesNothing) {
  // The line v = 1 of the sphere is its north pole.
  const std::vector<int32_t> sphere = surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {2.0});
  const float pole[4] = {0, 0, 1, 2};
  EXPECT_EQ(roots(pole, 2, 1.0f, sphere).count, 0);
}

TEST(PlaneIsoRootRefine, ConvergesInsideTheInterval) {
  const std::vector<int32_t> sphere = surface(SGM_SURFACE_FORM_SPHERE, 0, 2 * M_PI, -M_PI / 2, M_PI / 2, {2.0});
  SgmTraceState().smallTolerance = 0.0005f;
  const float plane[4] = {0, 0, 1, 1};
  const int direction = 1;
  const float param = 0.3f, from = 0.5f, to = 0.9f, dFrom = 1.0f, dTo = -1.0f;
  float t = -1;
  int found = -1;
  PLANE_ISO_ROOT_REFINE(plane, sphere.data(), &direction, &param, &from, &to, &dFrom, &dTo, &t, &found);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(t, 2.0 / 3.0, 1e-5);
}

}  // namespace
