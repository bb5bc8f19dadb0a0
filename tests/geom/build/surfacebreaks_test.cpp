// Break points of curves on a patch-grid surface (form 110 on form 1020):
// crossings of the surface's patch edges worked out by hand from straight
// parameter-plane segments, and the spans of iso-parametric lines.
#include "geom/build/surfacebreaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/curvebreaks.h"
#include "geom/build/curveonsurface.h"
#include "geom/build/mappedsurface.h"
#include "geom/build/surfaceforms.h"
#include "geom/math/blobheader.h"
#include "tests/geom/build/buildfixtures.h"

namespace h59c_surfacebreaks_test {

// A curve on the grid through the (u, v) points by straight segments.
std::vector<int32_t> polylineOnGrid(const std::vector<float>& uv) {
  const std::vector<int32_t> surface = buildfixtures::patchGridPlane(2.0);
  std::vector<float> segs;
  for (size_t i = 0; i + 3 < uv.size(); i += 2) {
    const float u0 = uv[i], v0 = uv[i + 1], u1 = uv[i + 2], v1 = uv[i + 3];
    segs.insert(segs.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0});
  }
  const int n = static_cast<int>(segs.size()) / 8, dim = 2, word2 = 0, flag = 0;
  std::vector<int32_t> blob(CurveFitSegmentsWords(n, surface.data()) + 4, 0);
  int st = -1;
  CURVE_FIT_SEGMENTS_A(&n, &dim, segs.data(), surface.data(), &word2, &flag, nullptr, blob.data(), &st);
  EXPECT_EQ(st, 0);
  return blob;
}

float breakValue(const std::vector<int32_t>& blob, int j) { return GeomBlobReal(blob.data(), blob[5] - 1 + 3 + j); }

void expectSortedAndApart(const float* list, int count) {
  for (int i = 1; i < count; ++i) EXPECT_GT(list[i] - list[i - 1], 0.0001f) << i;
}

bool contains(const float* list, int count, float x) {
  for (int i = 0; i < count; ++i)
    if (std::fabs(list[i] - x) < 2e-5f) return true;
  return false;
}

TEST(CurveOnSurfaceBreakpoints, PatchEdgeCrossingsJoinTheSegmentEnds) {
  // Segment 2 runs from u = 0.3 to 0.9 and crosses the patch edge u = 0.5
  // a third of the way along.
  const std::vector<int32_t> curve = polylineOnGrid({0.1f, 0.2f, 0.3f, 0.4f, 0.9f, 0.6f});
  ASSERT_EQ(curve[0], 110);
  const float b1 = breakValue(curve, 1), b2 = breakValue(curve, 2);
  ASSERT_GT(b1, 0.0f);
  const float control = 0.1f;
  const int capacity = GEOM_SURFACE_BREAKS_CAPACITY;
  float list[GEOM_SURFACE_BREAKS_CAPACITY];
  int count = 0;
  CURVE_ON_SURFACE_BREAKPOINTS(curve.data(), &control, &capacity, list, &count);
  ASSERT_GE(count, 4);
  EXPECT_EQ(list[0], 0.0f);
  EXPECT_NEAR(list[count - 1], 1.0f, 1e-6);
  EXPECT_TRUE(contains(list, count, b1));
  EXPECT_TRUE(contains(list, count, b1 + (b2 - b1) / 3.0f));
  expectSortedAndApart(list, count);
  // A capacity the refined spans overflow gives (0, 1).
  const int two = 2;
  CURVE_ON_SURFACE_BREAKPOINTS(curve.data(), &control, &two, list, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0], 0.0f);
  EXPECT_EQ(list[1], 1.0f);
}

TEST(CurveOnSurfaceBreakpoints, CrossingAtASegmentEndMergesWithIt) {
  const std::vector<int32_t> curve = polylineOnGrid({0.1f, 0.2f, 0.5f, 0.4f, 0.9f, 0.6f});
  const float b1 = breakValue(curve, 1);
  const float control = 0.1f;
  const int capacity = GEOM_SURFACE_BREAKS_CAPACITY;
  float list[GEOM_SURFACE_BREAKS_CAPACITY];
  int count = 0;
  CURVE_ON_SURFACE_BREAKPOINTS(curve.data(), &control, &capacity, list, &count);
  EXPECT_TRUE(contains(list, count, b1));
  expectSortedAndApart(list, count);
  // The segment end and the two crossings at it are one value.
  int near = 0;
  for (int i = 0; i < count; ++i) near += std::fabs(list[i] - b1) < 0.001f;
  EXPECT_EQ(near, 1);
}

// The iso-line refinement of a span: its ends and midpoint; the calls seen.
std::vector<std::array<float, 4>> gCalls;
void isoThirds(const int* dir, const float* fixed, const float* a, const float* b, const float*, const int32_t*,
               const int*, float* out, int* count) {
  gCalls.push_back({static_cast<float>(*dir), *fixed, *a, *b});
  out[0] = *a, out[1] = 0.5f * (*a + *b), out[2] = *b;
  *count = 3;
}

// An iso-parametric line (kind 1) on the surface (the grid plane by default).
std::vector<int32_t> isoLine(int selector, float value,
                             std::vector<int32_t> surface = buildfixtures::patchGridPlane(2.0)) {
  std::vector<int32_t> blob(25, 0);
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 110, GEOM_ORIGIN_OWN, 0, nullptr, blob.data());
  blob[21] = 1, blob[22] = 5, blob[23] = selector;
  GeomBlobSetReal(blob.data(), 24, value);
  blob.insert(blob.end(), surface.begin(), surface.end());
  blob[1] = static_cast<int32_t>(blob.size());
  return blob;
}

TEST(CurveOnSurfaceBreakpoints, IsoLinesAreRefinedSpanBySpanAcrossTheOtherBreaks) {
  GeomBuildHooks h;
  h.surfaceIsoLineBreaks = isoThirds;
  GeomBuildSetHooks(h);
  const float control = 0.1f;
  const int capacity = GEOM_SURFACE_BREAKS_CAPACITY;
  float list[GEOM_SURFACE_BREAKS_CAPACITY];
  int count = 0;
  // v = 0.3 constant: the spans between the u breaks 0, 0.5, 1.
  gCalls.clear();
  const std::vector<int32_t> along = isoLine(2, 0.3f);
  CURVE_ON_SURFACE_BREAKPOINTS(along.data(), &control, &capacity, list, &count);
  ASSERT_EQ(count, 5);
  const float expect[5] = {0, 0.25f, 0.5f, 0.75f, 1};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(list[i], expect[i], 1e-6);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[1][0], 2.0f);
  EXPECT_FLOAT_EQ(gCalls[1][1], 0.3f);
  EXPECT_EQ(gCalls[1][2], 0.5f);
  EXPECT_EQ(gCalls[1][3], 1.0f);
  // u = 0.7 constant: one span over the v breaks 0, 1.
  gCalls.clear();
  const std::vector<int32_t> across = isoLine(1, 0.7f);
  CURVE_ON_SURFACE_BREAKPOINTS(across.data(), &control, &capacity, list, &count);
  ASSERT_EQ(count, 3);
  EXPECT_NEAR(list[1], 0.5, 1e-6);
  ASSERT_EQ(gCalls.size(), 1u);
  // Overflow: (0, 1).
  const int four = 4;
  CURVE_ON_SURFACE_BREAKPOINTS(along.data(), &control, &four, list, &count);
  EXPECT_EQ(count, 2);
  GeomBuildSetHooks(GeomBuildHooks{});
}

TEST(CurveOnSurfaceBreakpoints, EdgesOfABoundaryMappedSurfaceUseTheirOwnRecord) {
  // The quadrilateral (0.1, 0.1), (0.9, 0.2), (0.8, 0.9), (0.2, 0.8) of the
  // grid plane as a boundary-mapped surface.
  const std::vector<int32_t> grid = buildfixtures::patchGridPlane(2.0);
  const float P[4][2] = {{0.1f, 0.1f}, {0.9f, 0.2f}, {0.8f, 0.9f}, {0.2f, 0.8f}};
  std::vector<float> segs;
  for (int i = 0; i < 4; ++i) {
    const float* a = P[i];
    const float* b = P[(i + 1) % 4];
    segs.insert(segs.end(), {a[0], b[0], b[0] - a[0], b[0] - a[0], a[1], b[1], b[1] - a[1], b[1] - a[1],
                             std::min(a[0], b[0]), std::max(a[0], b[0]), std::min(a[1], b[1]), std::max(a[1], b[1])});
  }
  const int sides = 4, counts[4] = {1, 1, 1, 1}, origin = GEOM_ORIGIN_OWN, flag = 0;
  std::vector<int32_t> mapped(4000, 0);
  int st = -1;
  SGM_BUILD_SURFACE_BLOB(&sides, grid.data(), counts, segs.data(), &origin, &flag, nullptr, mapped.data(), &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(mapped[0], 1008);
  mapped.resize(mapped[1]);
  // Each edge's line (record 1: u = 0, 2: v = 1, 3: u = 1, 4: v = 0) takes
  // the break values of its own record and the parameter where the
  // record's u cubic crosses the patch edge u = 0.5 (bisection here).
  const int body = mapped[5] - 1;
  const int lines[4][2] = {{1, 0}, {2, 1}, {1, 1}, {2, 0}};
  const float control = 0.1f;
  const int capacity = GEOM_SURFACE_BREAKS_CAPACITY;
  float list[GEOM_SURFACE_BREAKS_CAPACITY];
  int count = 0, crossingEdges = 0;
  int rec = body + 1;
  for (int r = 0; r < 4; rec += 9 * mapped[rec] + 2, ++r) {
    SCOPED_TRACE(r + 1);
    ASSERT_EQ(mapped[rec], 1);
    float b[2], cu[4];
    GeomBlobGetReals(mapped.data(), rec + 1, b, 2);
    GeomBlobGetReals(mapped.data(), rec + 3, cu, 4);
    const auto u = [&](double t) {
      return (2 * t * t * t - 3 * t * t + 1) * cu[0] + (3 * t * t - 2 * t * t * t) * cu[1] +
             (t * t * t - 2 * t * t + t) * cu[2] + (t * t * t - t * t) * cu[3];
    };
    const std::vector<int32_t> edge = isoLine(lines[r][0], static_cast<float>(lines[r][1]), mapped);
    CURVE_ON_SURFACE_BREAKPOINTS(edge.data(), &control, &capacity, list, &count);
    if ((u(0) - 0.5) * (u(1) - 0.5) < 0.0) {
      ++crossingEdges;
      double lo = 0, hi = 1;
      for (int i = 0; i < 60; ++i) ((u(lo) - 0.5) * (u(0.5 * (lo + hi)) - 0.5) <= 0 ? hi : lo) = 0.5 * (lo + hi);
      ASSERT_EQ(count, 3);
      EXPECT_NEAR(list[1], b[0] + (b[1] - b[0]) * lo, 1e-5);
    } else {
      ASSERT_EQ(count, 2);
    }
    EXPECT_NEAR(list[0], b[0], 1e-6);
    EXPECT_NEAR(list[count - 1], b[1], 1e-6);
  }
  EXPECT_EQ(crossingEdges, 2) << "two sides of the quadrilateral cross u = 0.5";
  // A line on no edge: (0, 1).
  const std::vector<int32_t> inside = isoLine(1, 0.3f, mapped);
  CURVE_ON_SURFACE_BREAKPOINTS(inside.data(), &control, &capacity, list, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0], 0.0f);
  EXPECT_EQ(list[1], 1.0f);
}

TEST(CurveOnSurfaceBreakpoints, CurveBreakPointsOfACurveOnASurfaceTakeItsPatchCrossings) {
  // The curve break points of form 110 go through the routine: the segment
  // ends, and the crossing of u = 0.5 a third of the way along segment 2.
  const std::vector<int32_t> curve = polylineOnGrid({0.1f, 0.2f, 0.3f, 0.4f, 0.9f, 0.6f});
  const float b0 = breakValue(curve, 0), b1 = breakValue(curve, 1), b2 = breakValue(curve, 2);
  ASSERT_EQ(b0, 0.0f);
  ASSERT_EQ(b2, 1.0f);
  const float tol = 0.1f;
  float list[GEOM_SURFACE_BREAKS_CAPACITY + 2];
  const int room = GEOM_SURFACE_BREAKS_CAPACITY + 2;
  int count = 0;
  CURVE_BREAK_POINTS(curve.data(), &tol, &room, &count, list);
  EXPECT_EQ(list[0], 0.0f);
  EXPECT_EQ(list[count - 1], 1.0f);
  EXPECT_TRUE(contains(list, count, b1));
  EXPECT_TRUE(contains(list, count, b1 + (b2 - b1) / 3.0f));
  expectSortedAndApart(list, count);
  // Break values from 0.2 to 1 stay the curve's own parameters (those its
  // evaluator takes), ending at 1: the list is not stretched back to 0.
  std::vector<int32_t> late = curve;
  GeomBlobSetReal(late.data(), late[5] - 1 + 3, 0.2f);
  CURVE_BREAK_POINTS(late.data(), &tol, &room, &count, list);
  EXPECT_EQ(list[0], 0.2f);
  EXPECT_EQ(list[count - 1], 1.0f);
  EXPECT_TRUE(contains(list, count, b1));
  // An iso line v = 0.3 is split where it crosses the patch edge u = 0.5.
  const std::vector<int32_t> along = isoLine(2, 0.3f);
  CURVE_BREAK_POINTS(along.data(), &tol, &room, &count, list);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(list[0], 0.0f);
  EXPECT_NEAR(list[1], 0.5f, 1e-6);
  EXPECT_EQ(list[2], 1.0f);
  // A curve whose surface is named by id, and one whose break value is no
  // number, give (0, 1).
  std::vector<int32_t> byId = curve;
  byId[byId[5] - 1] = 12;
  CURVE_BREAK_POINTS(byId.data(), &tol, &room, &count, list);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[1], 1.0f);
  std::vector<int32_t> bad = curve;
  GeomBlobSetReal(bad.data(), bad[5] - 1 + 4, std::nanf(""));
  CURVE_BREAK_POINTS(bad.data(), &tol, &room, &count, list);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[1], 1.0f);
}

}  // namespace h59c_surfacebreaks_test
