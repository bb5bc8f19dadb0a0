// Bicubic patches from boundary loops against closed-form surfaces: a plane
// and the paraboloid z = x^2 + y^2, whose patches are exact.
#include "geom/build/bicubicedges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/build/bsplinesurface.h"
#include "geom/build/buildhooks.h"
#include "geom/eval/numerics/cubicforms.h"
#include "geom/math/blobheader.h"
#include "geom/math/hermite.h"

namespace h53b_bicubicedges_test {

// Biquadratic B-spline over [-1, 1]^2 (u along x, v along y) with
// z = a (x^2 + y^2); a = 0 gives the plane z = 0.
std::vector<int32_t> paraboloid(float a) {
  const float cx[3] = {1, -1, 1};
  std::vector<float> pts;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) pts.insert(pts.end(), {float(i - 1), float(j - 1), a * (cx[i] + cx[j])});
  const std::vector<float> knots = {0, 0, 0, 1, 1, 1};
  const int n = 3, k = 3, nk = 6, rational = 0, flag = 0, origin = GEOM_ORIGIN_OWN, convert = 0, capacity = 4000;
  const float lo = 0, hi = 1;
  std::vector<int32_t> blob(capacity + 8, 0);
  int status = -1;
  SGM_BUILD_BSPLINE_SURFACE(&n, &n, &k, &k, pts.data(), &rational, nullptr, &nk, knots.data(), &nk, knots.data(), &lo,
                            &hi, &lo, &hi, &flag, nullptr, &origin, &convert, &capacity, blob.data(), &status);
  EXPECT_EQ(status, 0);
  return blob;
}

// Points on the surface project to u = (x + 1) / 2, v = (y + 1) / 2.
void onSurfaceNearest(const float* p, const int32_t*, MemWordIndex, float* u, float* v, float* r) {
  *u = (p[0] + 1) / 2, *v = (p[1] + 1) / 2;
  for (int k = 0; k < 12; ++k) r[k] = k < 3 ? p[k] : 0.0f;
}

struct Hook {
  explicit Hook(bool nearest) {
    GeomBuildHooks h;
    if (nearest) h.surfaceNearestPoint = onSurfaceNearest;
    GeomBuildSetHooks(h);
  }
  ~Hook() { GeomBuildSetHooks(GeomBuildHooks{}); }
};

// Hermite segment of the edge (x(t), y(t), a (x^2 + y^2)) for a straight
// (x, y) edge from p to q.
std::vector<float> edge(float a, float px, float py, float qx, float qy) {
  const float dx = qx - px, dy = qy - py;
  return {px,
          qx,
          dx,
          dx,
          py,
          qy,
          dy,
          dy,
          a * (px * px + py * py),
          a * (qx * qx + qy * qy),
          a * 2 * (px * dx + py * dy),
          a * 2 * (qx * dx + qy * dy)};
}

std::vector<float> loop(float a) {
  std::vector<float> b;
  for (const auto& e : {edge(a, -1, -1, 1, -1), edge(a, 1, -1, 1, 1), edge(a, 1, 1, -1, 1), edge(a, -1, 1, -1, -1)})
    b.insert(b.end(), e.begin(), e.end());
  return b;
}

// Patch value at row parameter s and column parameter t.
void patchAt(const float* H, double s, double t, double out[3]) {
  auto basis = [](double x, double h[4]) {
    h[0] = 2 * x * x * x - 3 * x * x + 1, h[1] = -2 * x * x * x + 3 * x * x;
    h[2] = x * x * x - 2 * x * x + x, h[3] = x * x * x - x * x;
  };
  double hs[4], ht[4];
  basis(s, hs), basis(t, ht);
  for (int c = 0; c < 3; ++c) {
    out[c] = 0;
    for (int r = 0; r < 4; ++r)
      for (int q = 0; q < 4; ++q) out[c] += hs[r] * ht[q] * H[16 * c + 4 * r + q];
  }
}

TEST(BicubicPointsToHermite, LinearGridGivesCornersDerivativesAndNoTwist) {
  const float p = 2, du = 0.5f, dv = -1;
  float grid[16], H[16];
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) grid[4 * a + b] = p + a * du + b * dv;
  const int one = 1;
  BICUBIC_POINTS_TO_HERMITE(grid, H, &one);
  const float expected[16] = {p,      p + 3 * dv, 3 * dv, 3 * dv, p + 3 * du, p + 3 * du + 3 * dv,
                              3 * dv, 3 * dv,     3 * du, 3 * du, 0,          0,
                              3 * du, 3 * du,     0,      0};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(H[i], expected[i], 1e-5f) << i;
}

TEST(BicubicTransposePatches, ExchangesDirectionsAndTwiceRestores) {
  std::vector<float> blocks(32);
  for (int i = 0; i < 32; ++i) blocks[i] = float(i * i % 17);
  const std::vector<float> original = blocks;
  const int n = 2;
  BICUBIC_TRANSPOSE_PATCHES(blocks.data(), &n);
  for (int k = 0; k < 2; ++k)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(blocks[16 * k + 4 * r + c], original[16 * k + 4 * c + r]);
  BICUBIC_TRANSPOSE_PATCHES(blocks.data(), &n);
  EXPECT_EQ(blocks, original);
}

TEST(SurfaceLineCurveFit, ParabolaAcrossTheParaboloid) {
  const auto blob = paraboloid(1);
  const float start[2] = {0, 0.5f}, end[2] = {1, 0.5f}, tol = 1e-4f, ptol = 1e-6f;
  // The fit option is the number of parameter corrections of the segment
  // fit: without them the chord parameters of the samples bound the
  // accuracy, with them the segment meets the parabola.
  for (int option : {0, 10}) {
    const int q = 1, samples = 10;
    float scratch[300], seg[12], error = -1, length = -1;
    int status = -1;
    SURFACE_LINE_CURVE_FIT(start, end, blob.data(), &q, &tol, &ptol, &option, scratch, &samples, &status, &error, seg,
                           &length);
    ASSERT_EQ(status, 0);
    // The curve is (x, 0, x^2) for x in [-1, 1]: its length sqrt(5) +
    // asinh(2) / 2, which the polygon of 10 samples approaches from below.
    const double exact = std::sqrt(5.0) + std::asinh(2.0) / 2;
    EXPECT_LT(length, exact);
    EXPECT_GT(length, exact * 0.99);
    // Ends on the surface, end tangents along (1, 0, -2) and (1, 0, 2).
    const float ends[6] = {-1, 1, 0, 0, 1, 1};
    for (int c = 0; c < 3; ++c)
      for (int e = 0; e < 2; ++e) EXPECT_NEAR(seg[4 * c + e], ends[2 * c + e], 1e-5f);
    EXPECT_NEAR(seg[10] / seg[2], -2.0f, 1e-3f);
    EXPECT_NEAR(seg[11] / seg[3], 2.0f, 1e-3f);
    EXPECT_EQ(seg[6], 0.0f);
    const float bound = option == 0 ? error + 1e-3f : 2e-3f;
    if (option != 0) {
      EXPECT_LT(error, 2e-3f);
    }
    const int three = 3;
    for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
      float v[3];
      HERMITE_CUBIC_EVAL(seg, &t, &three, v);
      EXPECT_NEAR(v[1], 0.0f, 1e-6f);
      EXPECT_NEAR(v[2], v[0] * v[0], bound) << option << " " << t;
    }
  }
}

TEST(SurfaceLineCurveFit, SurfaceThatCannotBeSampledGivesStatus3) {
  std::vector<int32_t> bad(64, 0);
  bad[0] = 999;
  const float start[2] = {0, 0}, end[2] = {1, 1}, tol = 1e-3f, ptol = 1e-6f;
  const int q = 1, option = 0, samples = 10;
  float scratch[300], seg[12], error = 0, length = 0;
  int status = -1;
  SURFACE_LINE_CURVE_FIT(start, end, bad.data(), &q, &tol, &ptol, &option, scratch, &samples, &status, &error, seg,
                         &length);
  EXPECT_EQ(status, 3);
}

TEST(BicubicPatchFromEdges, ReproducesThePlaneAndFollowsAShallowParaboloid) {
  Hook hook(true);
  // The cross curves are single segments fitted at chord parameters, so a
  // curved surface is followed to within a deviation that grows with its
  // curvature.
  for (float a : {0.0f, 0.1f}) {
    const auto blob = paraboloid(a);
    const auto boundary = loop(a);
    const float tol = 1e-4f;
    float patch[48];
    int status = -1;
    BICUBIC_PATCH_FROM_EDGES(boundary.data(), blob.data(), &tol, patch, &status);
    ASSERT_EQ(status, 0) << a;
    for (double s : {0.0, 0.25, 0.5, 0.9, 1.0})
      for (double t : {0.0, 0.1, 0.5, 0.75, 1.0}) {
        double p[3];
        patchAt(patch, s, t, p);
        // Rows run from B1 (y = -1) to B3 (y = 1), columns along B1 in x.
        // The boundary rows and columns are the boundary cubics; inside,
        // the patch lies near the surface (on it for the plane).
        const bool edge = s == 0.0 || s == 1.0 || t == 0.0 || t == 1.0;
        const double along = edge || a == 0.0f ? 2e-4 : 0.02;
        EXPECT_NEAR(p[0], -1 + 2 * t, along) << a << " " << s << " " << t;
        EXPECT_NEAR(p[1], -1 + 2 * s, along) << a << " " << s << " " << t;
        const double off = edge || a == 0.0f ? 5e-4 : 0.015;
        EXPECT_NEAR(p[2], a * (p[0] * p[0] + p[1] * p[1]), off) << a << " " << s << " " << t;
      }
  }
}

TEST(BicubicPatchFromEdges, FailedCrossCurveLeavesThePatchUnwritten) {
  const auto blob = paraboloid(1);
  const auto boundary = loop(1);
  const float tol = 1e-4f;
  {
    Hook none(false);  // no nearest-point service
    float patch[48];
    std::fill(patch, patch + 48, -5.0f);
    int status = -1;
    BICUBIC_PATCH_FROM_EDGES(boundary.data(), blob.data(), &tol, patch, &status);
    EXPECT_EQ(status, 1);
    for (float v : patch) EXPECT_EQ(v, -5.0f);
  }
  {
    Hook hook(true);
    std::vector<int32_t> bad(64, 0);
    bad[0] = 999;
    float patch[48];
    std::fill(patch, patch + 48, -5.0f);
    int status = -1;
    BICUBIC_PATCH_FROM_EDGES(boundary.data(), bad.data(), &tol, patch, &status);
    EXPECT_EQ(status, 1);
    for (float v : patch) EXPECT_EQ(v, -5.0f);
  }
}

}  // namespace h53b_bicubicedges_test
