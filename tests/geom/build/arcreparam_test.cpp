// Surfaces reparameterised by the arc length of their edges, against a
// surface (L u^2, H v^3, 0) whose arc-length parameters are known in
// closed form: the new parameter (s, t) lands on (L s, H t, 0) at every
// node of the sample grid.
#include "geom/build/arcreparam.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geom/build/bsplinesurface.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace h59_arcreparam_test {

constexpr float kL = 4.0f, kH = 2.5f;

// Clamped B-spline surface of nu x nv poles (u fastest) of orders nu, nv
// (one Bezier patch).
std::vector<int32_t> bezierPatch(int nu, int nv, const std::vector<float>& pts) {
  std::vector<float> uk(2 * nu, 0.0f), vk(2 * nv, 0.0f);
  std::fill(uk.begin() + nu, uk.end(), 1.0f);
  std::fill(vk.begin() + nv, vk.end(), 1.0f);
  const int nuk = 2 * nu, nvk = 2 * nv, rational = 0, flag = 0, origin = 4711, convert = 0, capacity = 600;
  const float lo = 0, hi = 1;
  std::vector<int32_t> blob(capacity, 0);
  int status = -1;
  SGM_BUILD_BSPLINE_SURFACE(&nu, &nv, &nu, &nv, pts.data(), &rational, nullptr, &nuk, uk.data(), &nvk, vk.data(), &lo,
                            &hi, &lo, &hi, &flag, nullptr, &origin, &convert, &capacity, blob.data(), &status);
  EXPECT_EQ(status, 0);
  blob.resize(blob[1]);
  return blob;
}

// (L u^2, H v^3, 0): poles x = 0, 0, L and y = 0, 0, 0, H.
std::vector<int32_t> stretched() {
  const float xs[3] = {0, 0, kL}, ys[4] = {0, 0, 0, kH};
  std::vector<float> pts;
  for (float y : ys)
    for (float x : xs) pts.insert(pts.end(), {x, y, 0.0f});
  return bezierPatch(3, 4, pts);
}

std::array<double, 3> at(const int32_t* blob, double u, double v) {
  double r[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = -1;
  const int zero = 0;
  SRFEVL_DBL(blob, &u, &v, &zero, r, &st);
  EXPECT_EQ(st, 0);
  return {r[0], r[1], r[2]};
}

TEST(SurfaceReparamByArcLength, SampleGridNodesLieAtEqualArcLengths) {
  const auto s = stretched();
  EXPECT_LT(GeomBlobReal(s.data(), GEOM_SURFACE_AREA), 0.0f);
  std::vector<int32_t> out(GeomArcLengthSurfaceWords(s.data()), 0);
  int status = -1;
  SGM_SURFACE_REPARAM_BY_ARC_LENGTH(s.data(), out.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(out[GEOM_BLOB_FORM], 1037);
  EXPECT_LE(out[GEOM_BLOB_LENGTH], static_cast<int>(out.size()));
  EXPECT_EQ(out[GEOM_BLOB_COMPANY], 4711);
  EXPECT_EQ(out[GEOM_BLOB_TRANSFORM], 0);
  EXPECT_NEAR(GeomBlobReal(out.data(), GEOM_SURFACE_AREA), kL * kH, 1e-3 * kL * kH);
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 5; ++j) {
      const auto p = at(out.data(), 0.2 * i, 0.2 * j);
      EXPECT_NEAR(p[0], kL * 0.2 * i, 2e-4) << i << "," << j;
      EXPECT_NEAR(p[1], kH * 0.2 * j, 2e-4) << i << "," << j;
      EXPECT_NEAR(p[2], 0.0, 1e-6);
    }
  // The input, by contrast, is far from arc length at the middle.
  EXPECT_NEAR(at(s.data(), 0.5, 0.5)[0], kL * 0.25, 1e-5);
}

TEST(SurfaceReparamByArcLength, RefusesFormOverParametrisedAndZeroLengthEdges) {
  const auto s = stretched();
  std::vector<int32_t> once(GeomArcLengthSurfaceWords(s.data()), 0);
  int status = -1;
  SGM_SURFACE_REPARAM_BY_ARC_LENGTH(s.data(), once.data(), &status);
  ASSERT_EQ(status, 0);
  std::vector<int32_t> twice(GeomArcLengthSurfaceWords(once.data()), -5);
  SGM_SURFACE_REPARAM_BY_ARC_LENGTH(once.data(), twice.data(), &status);
  EXPECT_EQ(status, 2);
  for (int32_t w : twice) ASSERT_EQ(w, -5);
  // A triangle: edge u = 0 collapsed into the origin.
  const auto tri = bezierPatch(2, 2, {0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 2, 0});
  std::vector<int32_t> out(GeomArcLengthSurfaceWords(tri.data()), -5);
  SGM_SURFACE_REPARAM_BY_ARC_LENGTH(tri.data(), out.data(), &status);
  EXPECT_EQ(status, 1);
  for (int32_t w : out) ASSERT_EQ(w, -5);
}

TEST(SurfaceEdgeCurve, RunsAlongEachEdgeAndMeasuresArcLength) {
  const auto s = stretched();
  // Edge k at curve parameter t is the surface at (u, v).
  const struct {
    int k;
    double u0, u1, v0, v1;
  } rows[] = {{1, 0, 0, 0, 1}, {2, 0, 1, 1, 1}, {3, 1, 1, 0, 1}, {4, 0, 1, 0, 0}};
  for (const auto& r : rows) {
    std::vector<int32_t> curve(GeomSurfaceEdgeCurveWords(s.data()), 0);
    int status = -1;
    SGM_SURFACE_EDGE_CURVE(s.data(), &r.k, curve.data(), &status);
    ASSERT_EQ(status, 0);
    for (double t : {0.0, 0.3, 0.7, 1.0}) {
      double c[12] = {};
      int st = -1;
      CrvevlDbl(curve.data(), t, 0, c, &st);
      ASSERT_EQ(st, 0);
      const auto p = at(s.data(), r.u0 + t * (r.u1 - r.u0), r.v0 + t * (r.v1 - r.v0));
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], p[i], 1e-5) << r.k << " at " << t;
    }
    // Fractions of length: x = L u^2 along edges 2 and 4, y = H v^3 along 1 and 3.
    const float u[3] = {0.0f, 0.5f, 0.8f};
    float frac[3];
    GeomCurveConvertUToS(curve.data(), 3, u, frac, &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 3; ++i) {
      const double expected = r.k % 2 == 0 ? u[i] * u[i] : u[i] * u[i] * u[i];
      EXPECT_NEAR(frac[i], expected, 1e-5) << r.k;
    }
  }
  for (int bad : {0, 5}) {
    std::vector<int32_t> curve(GeomSurfaceEdgeCurveWords(s.data()), -5);
    int status = 0;
    SGM_SURFACE_EDGE_CURVE(s.data(), &bad, curve.data(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(curve[0], -5);
  }
}

TEST(ArcLengthSamplePositions, StepsPerSpanFollowTheBreakCount) {
  const struct {
    int n, count;
    float step;  // spans of equal length 1 / (n - 1)
  } rows[] = {{2, 6, 0.2f},        {3, 11, 0.1f},   {4, 13, 1.0f / 12}, {7, 19, 1.0f / 18},
              {10, 28, 1.0f / 27}, {11, 21, 0.05f}, {15, 29, 1.0f / 28}};
  for (const auto& r : rows) {
    std::vector<float> breaks(r.n), out(200, -1.0f);
    for (int i = 0; i < r.n; ++i) breaks[i] = static_cast<float>(i) / static_cast<float>(r.n - 1);
    const int count = GeomArcLengthSamplePositions(breaks.data(), r.n, out.data());
    ASSERT_EQ(count, r.count) << r.n;
    for (int i = 0; i < count; ++i) EXPECT_NEAR(out[i], i * r.step, 1e-6) << r.n << " at " << i;
    EXPECT_EQ(out[count - 1], 1.0f);
    EXPECT_EQ(out[count], -1.0f);
  }
}

TEST(SurfaceReparamByArcLength, EdgesAreSplitAtThePatchEdgesTheyCross) {
  // (L u^2, H v^3, 0) with the knot u = 0.5 inserted: u poles x = 0, 0,
  // L / 2, L over the knots 0, 0, 0, 0.5, 1, 1, 1. The edges v = 0 and
  // v = 1 cross the patch edge at a quarter of their length and are sampled
  // at 0, 0.05 .. 0.25 and 0.25, 0.4 .. 1 of it (ten segments); the edges
  // u = 0 and u = 1 are one span of five.
  const float xs[4] = {0, 0, kL / 2, kL}, ys[4] = {0, 0, 0, kH};
  std::vector<float> pts;
  for (float y : ys)
    for (float x : xs) pts.insert(pts.end(), {x, y, 0.0f});
  const float uk[7] = {0, 0, 0, 0.5f, 1, 1, 1}, vk[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  const int nu = 4, nv = 4, ku = 3, kv = 4, nuk = 7, nvk = 8, rational = 0, flag = 0, origin = 4711, convert = 0,
            capacity = 600;
  const float lo = 0, hi = 1;
  std::vector<int32_t> s(capacity, 0);
  int status = -1;
  SGM_BUILD_BSPLINE_SURFACE(&nu, &nv, &ku, &kv, pts.data(), &rational, nullptr, &nuk, uk, &nvk, vk, &lo, &hi, &lo, &hi,
                            &flag, nullptr, &origin, &convert, &capacity, s.data(), &status);
  ASSERT_EQ(status, 0);
  s.resize(s[1]);
  ASSERT_NEAR(at(s.data(), 0.5, 0.0)[0], kL * 0.25, 1e-6);
  std::vector<int32_t> out(GeomArcLengthSurfaceWords(s.data()), 0);
  SGM_SURFACE_REPARAM_BY_ARC_LENGTH(s.data(), out.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_LE(out[GEOM_BLOB_LENGTH], static_cast<int>(out.size()));
  // Segment counts of the four sides of the boundary record.
  int rec = out[GEOM_BLOB_BODY_START];
  const int want[4] = {5, 10, 5, 10};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(out[rec], want[k]) << "side " << k + 1;
    rec += 9 * out[rec] + 2;
  }
  // Along u the sample positions of the split edges, along v those of the
  // one-span edges: the new parameters land at the arc-length fractions.
  for (double a : {0.0, 0.1, 0.2, 0.25, 0.4, 0.55, 0.7, 0.85, 1.0})
    for (int j = 0; j <= 5; ++j) {
      const auto p = at(out.data(), a, 0.2 * j);
      EXPECT_NEAR(p[0], kL * a, 2e-4) << a << "," << j;
      EXPECT_NEAR(p[1], kH * 0.2 * j, 2e-4) << a << "," << j;
    }
}

}  // namespace h59_arcreparam_test
