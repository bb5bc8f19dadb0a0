// Tessellated surfaces: a grid of m x m parameter cells, each cut into two
// counter-clockwise triangles, with vertex points of a known function of
// (u, v). Points interpolate that function linearly inside each triangle;
// the derivatives are the differences the evaluator takes, worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/eval/geotessurf.h"
#include "tests/geom/geomtestblobs.h"

namespace {

using Fn = std::function<void(double, double, double*)>;

// A linear map: interpolation reproduces it exactly.
void linearMap(double u, double v, double* p) { p[0] = 2 * u + v, p[1] = u - 3 * v, p[2] = 0.5 * u + 0.25 * v + 1; }

struct Tess {
  std::vector<int32_t> words;
  int m;
};

// The record of an m x m grid; v2 selects the 48-byte vertex layout.
// Cell (i, j) holds triangle 2 (j m + i), (v00, v10, v11), and triangle
// 2 (j m + i) + 1, (v00, v11, v01).
Tess gridRecord(int m, bool v2, const Fn& f) {
  const int nv = (m + 1) * (m + 1), nt = 2 * m * m;
  const int vb = v2 ? 48 : 40, xyz = v2 ? 8 : 0, uv = v2 ? 32 : 24;
  const int vertexAt = 24, triAt = vertexAt + vb * nv;
  std::vector<unsigned char> bytes(static_cast<size_t>(triAt) + 56 * nt, 0);
  auto putD = [&](size_t at, double d) { std::memcpy(&bytes[at], &d, 8); };
  auto putW = [&](size_t at, int32_t w) { std::memcpy(&bytes[at], &w, 4); };
  putW(4, nt), putW(8, vertexAt), putW(12, triAt), putW(16, 0);
  auto vid = [m](int i, int j) { return j * (m + 1) + i; };
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= m; ++i) {
      const double u = static_cast<double>(i) / m, v = static_cast<double>(j) / m;
      double p[3];
      f(u, v, p);
      const size_t at = vertexAt + static_cast<size_t>(vb) * vid(i, j);
      for (int c = 0; c < 3; ++c) putD(at + xyz + 8 * c, p[c]);
      putD(at + uv, u), putD(at + uv + 8, v);
    }
  auto tri = [m](int i, int j, int k) { return (i < 0 || j < 0 || i >= m || j >= m) ? -1 : 2 * (j * m + i) + k; };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i)
      for (int k = 0; k < 2; ++k) {
        const int t = tri(i, j, k);
        const int V[3] = {vid(i, j), k == 0 ? vid(i + 1, j) : vid(i + 1, j + 1),
                          k == 0 ? vid(i + 1, j + 1) : vid(i, j + 1)};
        const int N[3] = {k == 0 ? tri(i, j - 1, 1) : tri(i, j, 0), k == 0 ? tri(i + 1, j, 1) : tri(i, j + 1, 0),
                          k == 0 ? tri(i, j, 1) : tri(i - 1, j, 0)};
        const size_t at = triAt + 56 * static_cast<size_t>(t);
        putD(at, 0.5 / (static_cast<double>(m) * m));
        for (int e = 0; e < 3; ++e) putW(at + 4 * (7 + e), V[e]), putW(at + 4 * (10 + e), N[e]);
      }
  Tess r{std::vector<int32_t>(bytes.size() / 4), m};
  std::memcpy(r.words.data(), bytes.data(), bytes.size());
  return r;
}

void evaluate(bool v2, Tess& t, double u, double v, int order, double* out, int* st) {
  (v2 ? TesSrfEvlDbl_V2 : TesSrfEvlDbl)(t.words.data(), u, v, order, out, st);
}

TEST(GeomEvalTessellated, LinearMapIsReproducedThroughBothLayoutsAndTheDispatcher) {
  for (bool v2 : {false, true}) {
    Tess t = gridRecord(8, v2, linearMap);
    const std::vector<int32_t> blob =
        geomtest::surfaceBlob(v2 ? SGM_SURFACE_FORM_TESSELLATED_V2 : SGM_SURFACE_FORM_TESSELLATED, t.words);
    for (double u : {0.0, 0.03, 0.3, 0.5, 0.77, 1.0})
      for (double v : {0.0, 0.2, 0.5, 0.61, 0.999, 1.0}) {
        double got[SGM_SURFACE_RESULT_DOUBLES] = {}, p[3];
        int st = -1;
        SrfevlDbl(blob.data(), u, v, 3, got, &st);
        ASSERT_EQ(st, 0) << u << " " << v;
        linearMap(u, v, p);
        const double su[3] = {2, 1, 0.5}, sv[3] = {1, -3, 0.25};
        const double n[3] = {su[1] * sv[2] - su[2] * sv[1], su[2] * sv[0] - su[0] * sv[2],
                             su[0] * sv[1] - su[1] * sv[0]};
        for (int c = 0; c < 3; ++c) {
          EXPECT_NEAR(got[c], p[c], 1e-12) << v2 << " (" << u << ", " << v << ")";
          EXPECT_NEAR(got[3 + c], n[c], 1e-9);
          EXPECT_NEAR(got[6 + c], su[c], 1e-9);
          EXPECT_NEAR(got[9 + c], sv[c], 1e-9);
          for (int k = 12; k < 21; k += 3) EXPECT_NEAR(got[k + c], 0.0, 1e-6);
        }
      }
  }
}

// z = u^2 at the vertices of a 16 x 16 grid: cell i in u has the slope
// (2 i + 1) / 16. The first-derivative step is +0.001 below u = 0.5 and
// -0.001 from 0.5 on, so Su takes the slope of the cell on that side; the
// second-derivative step leaves the triangle by a quarter of its width.
TEST(GeomEvalTessellated, DifferenceStepsFollowTheSideOfTheParameter) {
  const int m = 16;
  Tess t = gridRecord(m, true, [](double u, double v, double* p) { p[0] = u, p[1] = v, p[2] = u * u; });
  auto slope = [](int i) { return (2.0 * i + 1.0) / 16.0; };
  double out[SGM_SURFACE_RESULT_DOUBLES];
  int st = -1;
  evaluate(true, t, 0.5, 0.3, 1, out, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(out[8], slope(7), 1e-9);
  evaluate(true, t, 0.4, 0.3, 1, out, &st);
  EXPECT_NEAR(out[8], slope(6), 1e-9);
  // Order 2 at u = 0.1: the triangle of (0.1, 0.301) spans u in [1/16,
  // 2/16], so hu = 2/16 + 1/64 - 0.1 and A lies in cell 2.
  evaluate(true, t, 0.1, 0.3, 2, out, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(out[14], (slope(2) - slope(1)) / (0.125 + 0.015625 - 0.1), 1e-9);
  // At u = 1 both steps go back: hu = 15/16 - 1/64 - 1, A in cell 14.
  evaluate(true, t, 1.0, 0.3, 2, out, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(out[8], slope(15), 1e-9);
  EXPECT_NEAR(out[14], (slope(14) - slope(15)) / (0.9375 - 0.015625 - 1.0), 1e-9);
  // Order 5 gives Suv as well (zero here); order 2 leaves it untouched.
  double full[SGM_SURFACE_RESULT_DOUBLES];
  std::fill(full, full + SGM_SURFACE_RESULT_DOUBLES, 7.0);
  evaluate(true, t, 0.1, 0.3, 2, full, &st);
  EXPECT_EQ(full[18], 7.0);
  evaluate(true, t, 0.1, 0.3, 5, full, &st);
  ASSERT_EQ(st, 0);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(full[18 + c], 0.0, 1e-9);
}

TEST(GeomEvalTessellated, ParametersOutsideTheSquareAreClamped) {
  Tess t = gridRecord(4, false, linearMap);
  double a[SGM_SURFACE_RESULT_DOUBLES], b[SGM_SURFACE_RESULT_DOUBLES];
  int st = -1;
  evaluate(false, t, -0.2, 1.3, 0, a, &st);
  ASSERT_EQ(st, 0);
  evaluate(false, t, 0.0, 1.0, 0, b, &st);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(a[c], b[c]);
}

TEST(GeomEvalTessellated, SearchStartIsTheTriangleFound) {
  Tess t = gridRecord(4, true, linearMap);
  double out[SGM_SURFACE_RESULT_DOUBLES];
  int st = -1;
  // (0.6, 0.8): cell (2, 3), below the diagonal: triangle 2 (3 * 4 + 2).
  evaluate(true, t, 0.6, 0.8, 1, out, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(t.words[4], 28);
  int tri = -1;
  double w[3];
  ASSERT_EQ(TesSrfGetTriForUV_V2(0.6, 0.9, t.words.data(), &tri, w), 0);
  EXPECT_EQ(tri, 29);  // above the diagonal of cell (2, 3)
  // A point on an interior (diagonal) edge: the opposite vertex weighs 0.
  ASSERT_EQ(TesSrfGetTriForUV_V2(0.6, 0.6, t.words.data(), &tri, w), 0);
  EXPECT_TRUE(tri == 20 || tri == 21) << tri;
  EXPECT_NEAR(w[tri == 20 ? 1 : 2], 0.0, 1e-12);
  EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-12);
}

// u = 0 is on the boundary, so the walk hands over to the boundary search:
// the left edge of the triangle above the diagonal of cell (0, 1) runs from
// (0, 0.5) down to (0, 0.25), and v = 0.3 lies at t = 0.8 along it.
TEST(GeomEvalTessellated, BoundaryPointsTakeTheWeightsOfTheirEdge) {
  Tess t = gridRecord(4, true, linearMap);
  int tri = -1;
  double w[3];
  testing::internal::CaptureStdout();
  ASSERT_EQ(TesSrfGetTriForUV_V2(0.0, 0.3, t.words.data(), &tri, w), 0);
  EXPECT_EQ(tri, 9);
  EXPECT_NEAR(w[0], 0.8, 1e-12);
  EXPECT_EQ(w[1], 0.0);
  EXPECT_NEAR(w[2], 0.2, 1e-12);
  // From a start far away on the other side, the same edge.
  t.words[4] = 31;
  ASSERT_EQ(TesSrfGetTriForBndyUV_V2(0.0, 0.3, t.words.data(), &tri, w), 0);
  EXPECT_EQ(tri, 9);
  EXPECT_NEAR(w[0], 0.8, 1e-12);
  // u = 1e-10 is not on the boundary (strict) and is found by weights.
  EXPECT_EQ(TesSrfGetTriForBndyUV_V2(1e-10, 0.3, t.words.data(), &tri, w), 1);
  EXPECT_EQ(TesSrfGetTriForBndyUV_V2(0.9999999999, 0.3, t.words.data(), &tri, w), 1);
  ASSERT_EQ(TesSrfGetTriForUV_V2(1e-10, 0.3, t.words.data(), &tri, w), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // On the bottom line v = 0 at u = 0.6: the bottom edge of cell (2, 0).
  ASSERT_EQ(TesSrfGetTriForBndyUV_V2(0.6, 0.0, t.words.data(), &tri, w), 0);
  EXPECT_EQ(tri, 4);
  EXPECT_NEAR(w[0], 0.6, 1e-12);
  EXPECT_NEAR(w[1], 0.4, 1e-12);
}

TEST(GeomEvalTessellated, PointOutsideTheTriangulationFails) {
  // Only the lower half of the square is covered: the triangles of the
  // upper row are stored clockwise, which makes them degenerate.
  Tess t = gridRecord(2, false, linearMap);
  const int triAt = t.words[3];
  for (int k = 4; k < 8; ++k) {
    const double negative = -0.125;
    std::memcpy(reinterpret_cast<unsigned char*>(t.words.data()) + triAt + 56 * k, &negative, 8);
  }
  double out[SGM_SURFACE_RESULT_DOUBLES];
  int st = -1;
  testing::internal::CaptureStdout();
  evaluate(false, t, 0.3, 0.8, 0, out, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "2nd trial fails.\n");
  // A record without triangles fails without reading anything.
  std::vector<int32_t> empty = {0, 0, 24, 24, 0};
  EXPECT_EQ(TesSrfGetTriForUV(0.5, 0.5, empty.data(), nullptr, nullptr), 1);
}

TEST(GeomEvalTessellated, AreaAndPointHelpers) {
  EXPECT_DOUBLE_EQ(TesSrfTriArea(0, 0, 1, 0, 0, 1), 0.5);
  EXPECT_DOUBLE_EQ(TesSrfTriArea_V2(0, 0, 0, 1, 1, 0), -0.5);
  Tess t = gridRecord(1, false, linearMap);
  const double w[3] = {0.25, 0.5, 0.25};
  double p[3], want[3];
  EXPECT_EQ(TesSrfTriPoint(w, t.words.data(), 0, p), 0);
  linearMap(0.75, 0.25, want);  // 0.25 (0,0) + 0.5 (1,0) + 0.25 (1,1)
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want[c], 1e-15);
}

}  // namespace
