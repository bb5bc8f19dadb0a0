// The loop builder that projects boundary curves onto the surface, and the
// parameter extent of a curve on a surface: planes and a cylinder whose
// nearest points and projections are given in closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/compositecurve.h"
#include "geom/build/framed.h"
#include "geom/build/trimboundary.h"
#include "geom/math/blobheader.h"
#include "tests/geom/build/buildfixtures.h"

namespace h59c_trimprojected_test {

using buildfixtures::lineBlob;
using buildfixtures::planeBlob;

const double kPi = 3.14159265358979323846;

// Straight lines (form 106) onto an unplaced plane (x, y, 0) over its
// ranges: one UvSegment in closed form.
void planeLineProjection(int32_t* curve, int32_t* surface, const int*, const int*, const int*, const int*, float*,
                         int* count, float* segments) {
  *count = 0;
  if (curve[0] != 106) return;
  float e[6], r[4];
  GeomBlobGetReals(curve, 21, e, 6);
  GeomBlobGetReals(surface, 18, r, 4);
  if (curve[GEOM_BLOB_DIRECTION] == 1) std::swap_ranges(e, e + 3, e + 3);
  const float u0 = (e[0] - r[0]) / (r[1] - r[0]), v0 = (e[1] - r[2]) / (r[3] - r[2]);
  const float u1 = (e[3] - r[0]) / (r[1] - r[0]), v1 = (e[4] - r[2]) / (r[3] - r[2]);
  const float s[12] = {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0, 0, 0, 0};
  std::copy(s, s + 12, segments);
  *count = 1;
}

struct PlaneHooks {
  PlaneHooks() {
    GeomBuildHooks h;
    h.curveProjectOntoSurface = planeLineProjection;
    h.surfaceNearestPoint = buildfixtures::planeNearest;
    GeomBuildSetHooks(h);
  }
  ~PlaneHooks() { GeomBuildSetHooks(GeomBuildHooks{}); }
};

// The closed polygon through the corners as a composite of straight lines.
std::vector<int32_t> polygon(const std::vector<std::array<float, 2>>& p) {
  std::vector<int32_t> all;
  std::vector<int> offsets;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    const std::vector<int32_t> l = lineBlob(a[0], a[1], 0, b[0], b[1], 0);
    offsets.push_back(static_cast<int>(all.size()) + 1), all.insert(all.end(), l.begin(), l.end());
  }
  offsets.push_back(static_cast<int>(all.size()) + 1);
  const int n = static_cast<int>(p.size()), tf = 0, origin = GEOM_ORIGIN_OWN;
  std::vector<float> breaks(n + 1);
  float total = 0.0f;
  std::vector<int32_t> blob(GeomCompositeCurveWords(n, static_cast<int>(all.size())) + 8, 0);
  SGM_BUILD_COMPOSITE_CURVE(&n, offsets.data(), all.data(), &tf, nullptr, &origin, breaks.data(), &total, blob.data());
  blob.resize(blob[1]);
  return blob;
}

// Signed area of a loop's records (straight UvSegments: their end points).
double polygonArea(const float* segs, int m) {
  double a = 0.0;
  for (int i = 0; i < m; ++i) {
    const float* s = segs + 12 * i;
    a += 0.5 * (static_cast<double>(s[0]) * s[5] - static_cast<double>(s[1]) * s[4]);
  }
  return a;
}

TEST(TrimBoundaryProjectToUv, OuterAndInnerLoopsOfAPlane) {
  PlaneHooks hooks;
  std::vector<int32_t> plane = planeBlob(4.0f, 2.0f);
  std::vector<int> starts;
  std::vector<int32_t> curves =
      buildfixtures::concat({polygon({{{0.4f, 0.2f}}, {{3.6f, 0.2f}}, {{3.6f, 1.8f}}, {{0.4f, 1.8f}}}),
                             polygon({{{1.0f, 0.5f}}, {{1.0f, 1.0f}}, {{2.0f, 1.0f}}, {{2.0f, 0.5f}}})},
                            &starts);
  const size_t given = curves.size();
  curves.resize(given + 400, 0);
  int n = 2, positions[3] = {starts[0] + 1, starts[1] + 1, 0}, e = 0, flags[2] = {0, 0};
  const int capacity = static_cast<int>(curves.size()), cu = 0, cv = 0, whole = 0, workWords = 0;
  int count = 0, pieces[2] = {}, table[16] = {}, status = -1;
  float box[4];
  TRIM_BOUNDARY_PROJECT_TO_UV(&n, positions, &capacity, curves.data(), plane.data(), &cu, &cv, &e, flags, &whole,
                              &workWords, nullptr, &count, box, pieces, table, &status);
  ASSERT_EQ(status, TRIM_UV_OK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(positions[0], 4);
  EXPECT_EQ(positions[1], 4);
  EXPECT_EQ(count, 8);
  // Every inner member is one piece; the outer pieces as the chain gives them.
  EXPECT_EQ(pieces[1], 4);
  // The box is the outer loop's alone: [0.1, 0.9] x [0.1, 0.9].
  EXPECT_NEAR(box[0], 0.1, 1e-6);
  EXPECT_NEAR(box[1], 0.9, 1e-6);
  EXPECT_NEAR(box[2], 0.1, 1e-6);
  EXPECT_NEAR(box[3], 0.9, 1e-6);
  const float* segs = reinterpret_cast<const float*>(curves.data());
  EXPECT_NEAR(std::fabs(polygonArea(segs, 4)), 0.8 * 0.8, 1e-6);
  EXPECT_NEAR(std::fabs(polygonArea(segs + 48, 4)), 0.25 * 0.25, 1e-6);
  // Each loop closes: every record ends where the next starts.
  for (int l = 0; l < 2; ++l)
    for (int i = 0; i < 4; ++i) {
      const float* a = segs + 48 * l + 12 * i;
      const float* b = segs + 48 * l + 12 * ((i + 1) % 4);
      EXPECT_NEAR(a[1], b[0], 1e-6);
      EXPECT_NEAR(a[5], b[4], 1e-6);
    }
}

TEST(TrimBoundaryProjectToUv, ASmallOuterLoopNarrowsTheRanges) {
  PlaneHooks hooks;
  std::vector<int32_t> plane = planeBlob(10.0f, 10.0f);
  std::vector<int32_t> curves = polygon({{{1.0f, 2.0f}}, {{1.5f, 2.0f}}, {{1.5f, 2.5f}}, {{1.0f, 2.5f}}});
  curves.resize(curves.size() + 200, 0);
  int n = 1, positions[2] = {1, 0}, e = 0, flags[2] = {0, 0};
  const int capacity = static_cast<int>(curves.size()), cu = 0, cv = 0, whole = 0, workWords = 0;
  int count = 0, pieces[1] = {}, table[8] = {}, status = -1;
  float box[4];
  TRIM_BOUNDARY_PROJECT_TO_UV(&n, positions, &capacity, curves.data(), plane.data(), &cu, &cv, &e, flags, &whole,
                              &workWords, nullptr, &count, box, pieces, table, &status);
  ASSERT_EQ(status, TRIM_UV_OK);
  // Extent (0.1 .. 0.15, 0.2 .. 0.25) widened by a quarter: u 0.0875 ..
  // 0.1625 (du 0.075), v 0.1875 .. 0.2625; ranges cut to 10 (1 - 0.075)
  // 0.0875 .. 10 (1 + 0.075) 0.1625 and likewise in v.
  const double u0 = 10 * 0.925 * 0.0875, u1 = 10 * 1.075 * 0.1625;
  const double v0 = 10 * 0.925 * 0.1875, v1 = 10 * 1.075 * 0.2625;
  EXPECT_NEAR(GeomBlobReal(plane.data(), 18), u0, 1e-5);
  EXPECT_NEAR(GeomBlobReal(plane.data(), 19), u1, 1e-5);
  EXPECT_NEAR(GeomBlobReal(plane.data(), 20), v0, 1e-5);
  EXPECT_NEAR(GeomBlobReal(plane.data(), 21), v1, 1e-5);
  // The loop in the narrowed square.
  EXPECT_NEAR(box[0], (1.0 - u0) / (u1 - u0), 1e-5);
  EXPECT_NEAR(box[1], (1.5 - u0) / (u1 - u0), 1e-5);
  EXPECT_NEAR(box[2], (2.0 - v0) / (v1 - v0), 1e-5);
  EXPECT_NEAR(box[3], (2.5 - v0) / (v1 - v0), 1e-5);
}

TEST(TrimBoundaryProjectToUv, ACurveThatCannotBeProjectedFails) {
  GeomBuildSetHooks(GeomBuildHooks{});  // no projection installed
  std::vector<int32_t> plane = planeBlob(4.0f, 2.0f);
  std::vector<int32_t> curves = polygon({{{1, 1}}, {{2, 1}}, {{2, 1.5f}}});
  curves.resize(curves.size() + 100, 0);
  const std::vector<int32_t> before = curves;
  int n = 1, positions[2] = {1, 0}, e = 0, flags[2] = {0, 0};
  const int capacity = static_cast<int>(curves.size()), cu = 0, cv = 0, whole = 1, workWords = 0;
  int count = 0, pieces[2] = {}, table[8] = {}, status = -1;
  float box[4];
  // In whole-square mode the curve is an inner loop.
  TRIM_BOUNDARY_PROJECT_TO_UV(&n, positions, &capacity, curves.data(), plane.data(), &cu, &cv, &e, flags, &whole,
                              &workWords, nullptr, &count, box, pieces, table, &status);
  EXPECT_EQ(status, TRIM_UV_NO_SEGMENT);
  EXPECT_EQ(curves, before);
}

// The cylinder of radius 2 about z over the full turn and heights [0, 4],
// closed in u; nearest points in closed form.
void cylinderNearest(const float* p, const int32_t*, MemWordIndex, float* u, float* v, float* r) {
  double a = std::atan2(p[1], p[0]) / (2 * kPi);
  if (a < 0) a += 1.0;
  *u = static_cast<float>(a), *v = std::clamp(p[2] / 4.0f, 0.0f, 1.0f);
  std::fill(r, r + 12, 0.0f);
}

TEST(CurveUvExtentOnSurface, SmallPatchIsWidenedAndAWrappingCurveCoversTheSquare) {
  GeomBuildHooks h;
  h.surfaceNearestPoint = buildfixtures::planeNearest;
  GeomBuildSetHooks(h);
  std::vector<int32_t> plane = planeBlob(4.0f, 2.0f);
  plane[GEOM_SURFACE_NO_CLAMP] = 1;
  const std::vector<int32_t> line = lineBlob(1.0f, 0.5f, 0, 1.2f, 0.7f, 0);
  const int zero = 0, flags[2] = {0, 0};
  std::vector<float> samples(3 * 400);
  float ext[4];
  CURVE_UV_EXTENT_ON_SURFACE(plane.data(), &zero, &zero, &zero, flags, line.data(), samples.data(), ext);
  // (0.25, 0.25) .. (0.3, 0.35) widened by a quarter of its size.
  EXPECT_NEAR(ext[0], 0.25 - 0.0125, 1e-6);
  EXPECT_NEAR(ext[1], 0.25 - 0.025, 1e-6);
  EXPECT_NEAR(ext[2], 0.3 + 0.0125, 1e-6);
  EXPECT_NEAR(ext[3], 0.35 + 0.025, 1e-6);
  EXPECT_EQ(plane[GEOM_SURFACE_NO_CLAMP], 1) << "no-clamp word put back";
  // Near the square's side the widening stops at 0.
  const std::vector<int32_t> edge = lineBlob(0.0f, 0.0f, 0, 2.0f, 1.0f, 0);
  CURVE_UV_EXTENT_ON_SURFACE(plane.data(), &zero, &zero, &zero, flags, edge.data(), samples.data(), ext);
  EXPECT_EQ(ext[0], 0.0f);
  EXPECT_EQ(ext[1], 0.0f);
  EXPECT_NEAR(ext[2], 0.625, 1e-6);
  EXPECT_NEAR(ext[3], 0.625, 1e-6);

  h.surfaceNearestPoint = cylinderNearest;
  GeomBuildSetHooks(h);
  std::vector<int32_t> cylinder = planeBlob(1, 1);  // only its words are passed along
  float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, o[3] = {0, 0, 1};
  const float a0 = 0.0f, a1 = static_cast<float>(2 * kPi), radius = 2.0f;
  int st = 0;
  std::vector<int32_t> circle(64, 0);
  SGM_BUILD_ARC_IN_FRAME(x, y, o, &a0, &a1, &radius, &zero, nullptr, circle.data(), &st);
  ASSERT_EQ(st, 0);
  const int one = 1;
  CURVE_UV_EXTENT_ON_SURFACE(cylinder.data(), &one, &zero, &zero, flags, circle.data(), samples.data(), ext);
  EXPECT_EQ(ext[0], 0.0f);
  EXPECT_EQ(ext[1], 0.0f);
  EXPECT_EQ(ext[2], 1.0f);
  EXPECT_EQ(ext[3], 1.0f);
  // A quarter arc stays within its angles: u 0.05 .. 0.2 widened.
  const float q0 = static_cast<float>(0.1 * kPi), q1 = static_cast<float>(0.4 * kPi);
  SGM_BUILD_ARC_IN_FRAME(x, y, o, &q0, &q1, &radius, &zero, nullptr, circle.data(), &st);
  CURVE_UV_EXTENT_ON_SURFACE(cylinder.data(), &one, &zero, &zero, flags, circle.data(), samples.data(), ext);
  EXPECT_NEAR(ext[0], 0.05 - 0.0375, 1e-5);
  EXPECT_NEAR(ext[2], 0.2 + 0.0375, 1e-5);
  EXPECT_NEAR(ext[1], 0.25, 1e-6);
  EXPECT_NEAR(ext[3], 0.25, 1e-6);
  GeomBuildSetHooks(GeomBuildHooks{});
}

}  // namespace h59c_trimprojected_test
