// The edge check of trimmed surfaces after the translator's start-up: the
// edges of the outer loop are extracted as curves and their samples
// projected onto the surface, the failing sample's parameters those of the
// surface's point nearest to the edge's sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/mappedsurface.h"
#include "geom/build/trimsurface.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "trans/krv7zep/main/startup.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A cylinder of radius 2 about z, angle over [0, span], height [0, 3].
std::vector<int32_t> cylinder(double span) {
  std::vector<int32_t> b(29, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1014, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  GeomBlobSetReal(b.data(), 19, static_cast<float>(span));
  GeomBlobSetReal(b.data(), 21, 3.0f);
  GeomBlobSetReal(b.data(), 27, 2.0f);
  b[1] = 28;
  return b;
}

// The square [0.1, 0.9]^2 of the cylinder's parameters as four straight edges.
std::vector<int32_t> trimmedOver(const std::vector<int32_t>& base) {
  const float c[5][2] = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}, {0.1f, 0.1f}};
  std::vector<float> loop(48);
  for (int k = 0; k < 4; ++k) {
    float* s = &loop[12 * static_cast<size_t>(k)];
    const float u0 = c[k][0], v0 = c[k][1], u1 = c[k + 1][0], v1 = c[k + 1][1];
    const float w[12] = {u0,
                         u1,
                         u1 - u0,
                         u1 - u0,
                         v0,
                         v1,
                         v1 - v0,
                         v1 - v0,
                         std::fmin(u0, u1),
                         std::fmax(u0, u1),
                         std::fmin(v0, v1),
                         std::fmax(v0, v1)};
    std::copy(w, w + 12, s);
  }
  const int one = 1, four = 4, edges = 4, edgeSegs[4] = {1, 1, 1, 1}, origin = GEOM_ORIGIN_OWN, tf = 0;
  const float lo = 0.1f, hi = 0.9f;
  int size = 0, flags = 0;
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &one, &four, &edges, edgeSegs, &size);
  std::vector<int32_t> t(static_cast<size_t>(size) + 4, 0);
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &one, &four, &edges, edgeSegs, loop.data(), &lo, &hi, &lo, &hi, &origin, &tf,
                            nullptr, &flags, t.data());
  return t;
}

TEST(ZepStartUpEdgeCheck, ProjectsTheExtractedEdgesOfTheOuterLoop) {
  GeomBuildSetHooks(GeomBuildHooks{});
  zepStartUp();
  // The start-up's hooks are back whatever way the test ends.
  struct StartUpAgain {
    ~StartUpAgain() { zepStartUp(); }
  } startUpAgain;
  const float h = 0.25f;
  float u = -1, v = -1;
  int st = -1;
  // Once round: 5.76 degrees between samples along u; it passes.
  const std::vector<int32_t> plain = trimmedOver(cylinder(2 * kPi));
  ASSERT_EQ(plain[0], 1002);
  EXPECT_EQ(GeomBuildTrimLoopEdgeCount(plain.data(), 1), 4);
  SGM_SURFACE_EDGE_NORMAL_CHECK_UV(plain.data(), &h, &u, &v, &st);
  EXPECT_EQ(st, 0);
  // Fifteen turns: 86.4 degrees between the first two samples of edge 1.
  // The failing sample is the extracted edge's point at 0.02, and (u, v)
  // the surface's parameters of the point projected from it.
  const std::vector<int32_t> wound = trimmedOver(cylinder(30 * kPi));
  SGM_SURFACE_EDGE_NORMAL_CHECK_UV(wound.data(), &h, &u, &v, &st);
  EXPECT_EQ(st, 1);
  std::vector<int32_t> edge(3 * static_cast<size_t>(wound[1]) + 64, 0);
  ASSERT_EQ(GeomBuildTrimLoopEdgeCurve(wound.data(), 1, 1, edge.data()), 0);
  const float t = 0.02f;
  const int zero = 0;
  float c[12] = {}, r[12] = {};
  int cs = -1, ss = -1;
  SGM_CURVE_EVALUATE(edge.data(), &t, &zero, c, &cs);
  ASSERT_EQ(cs, 0);
  SGM_SURFACE_EVALUATE(wound.data(), &u, &v, &zero, r, &ss);
  // On the cylinder 3 * 0.1 above its base, angle 30 pi (0.1 + 0.8 x 0.02).
  EXPECT_NEAR(c[2], 0.3, 1e-5);
  EXPECT_NEAR(std::atan2(c[1], c[0]), std::remainder(30 * kPi * (0.1 + 0.8 * 0.02), 2 * kPi), 1e-4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(r[k], c[k], 1e-4) << k;
  // Without the loop-edge entries the loop's segments are sampled on the
  // base: the failing pair is the base's.
  GeomBuildSetHooks(GeomBuildHooks{});
  SGM_SURFACE_EDGE_NORMAL_CHECK_UV(wound.data(), &h, &u, &v, &st);
  EXPECT_EQ(st, 1);
  EXPECT_NEAR(u, 0.116f, 1e-6f);
  EXPECT_NEAR(v, 0.1f, 1e-6f);
}

}  // namespace
