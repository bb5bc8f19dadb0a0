// Re-trimming against closed forms: the loops of a trimmed plane carried
// over to a plane of other parameters land where the affine change of
// parameters puts them; loop curves chain their edges, drop the edges
// shorter than the tolerance and re-spline them on request.
#include "solidtools/pstools/psretrim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/trimsurface.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "tests/geom/trimarea.h"
#include "tests/sgm/intersect/ixocct.h"

namespace psretrim_test {
namespace {

class PsRetrim : public ::testing::Test {
 protected:
  void SetUp() override {
    GeomBuildHooks hooks;
    hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex m, float* u, float* v, float* r) {
      SGM_MDPTSFX(p, b, &m, u, v, r);
    };
    GeomBuildSetHooks(hooks);
  }
  void TearDown() override {
    GeomBuildSetHooks(GeomBuildHooks{});
    unsetenv("REFITSPLINE");
  }
};

// One loop of straight edges through the (u, v) corners, closed, one
// segment an edge.
std::vector<int32_t> polygonTrim(const std::vector<int32_t>& base, const std::vector<std::array<float, 2>>& corners) {
  std::vector<float> segs;
  const int m = static_cast<int>(corners.size());
  for (int k = 0; k < m; ++k) {
    const auto& a = corners[static_cast<size_t>(k)];
    const auto& b = corners[static_cast<size_t>((k + 1) % m)];
    ixtest::trimLine(segs, a[0], a[1], b[0], b[1]);
  }
  const int n = 1;
  std::vector<int> e(static_cast<size_t>(m), 1);
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &n, &m, &m, e.data(), &size);
  std::vector<int32_t> blob(static_cast<size_t>(size) + 4, 0);
  const float u0 = 0, u1 = 1;
  const int origin = 0, flag = 0;
  int flags = 0;
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &n, &m, &m, e.data(), segs.data(), &u0, &u1, &u0, &u1, &origin, &flag, nullptr,
                            &flags, blob.data());
  blob.resize(static_cast<size_t>(blob[1]));
  return blob;
}

// Forms of the members of a composite curve.
std::vector<int> memberForms(const std::vector<int32_t>& c) {
  std::vector<int> forms;
  if (c[0] != 105) return forms;
  const int n = c[21];
  for (int j = 0; j < n; ++j) forms.push_back(c[c[22 + n + 1 + j] + 20]);
  return forms;
}

TEST_F(PsRetrim, LoopCurveStatuses) {
  const auto plane = ixocct::plane(0.0, 0.0, 10.0, 0.0, 10.0);
  std::vector<int32_t> curve = {1};
  EXPECT_EQ(RefitCubicSpline(0, 0.001, plane.blob.data(), 1, &curve), 1);
  EXPECT_TRUE(curve.empty());
  const auto trimmed = ixtest::trimmed(plane.blob, {{0.2f, 0.8f, 0.25f, 0.75f}});
  for (int loop : {0, 2}) EXPECT_EQ(RefitCubicSpline(0, 0.001, trimmed.data(), loop, &curve), 2) << loop;
  // One edge of four segments: the loop curve is that edge.
  ASSERT_EQ(RefitCubicSpline(0, 0.001, trimmed.data(), 1, &curve), 0);
  EXPECT_EQ(curve[0], 110);
}

TEST_F(PsRetrim, EdgesShorterThanTheToleranceLeaveTheLoop) {
  // A rectangle of four edges and a fifth of 1e-4 in space (1e-5 of the
  // plane's 10 units): at tolerance 1e-3 four members remain, at 1e-5 five.
  const auto plane = ixocct::plane(0.0, 0.0, 10.0, 0.0, 10.0);
  const auto trimmed =
      polygonTrim(plane.blob, {{0.2f, 0.25f}, {0.20001f, 0.25f}, {0.8f, 0.25f}, {0.8f, 0.75f}, {0.2f, 0.75f}});
  std::vector<int32_t> curve;
  ASSERT_EQ(RefitCubicSpline(0, 0.001, trimmed.data(), 1, &curve), 0);
  EXPECT_EQ(memberForms(curve), (std::vector<int>{110, 110, 110, 110}));
  ASSERT_EQ(RefitCubicSpline(0, 1e-5, trimmed.data(), 1, &curve), 0);
  EXPECT_EQ(memberForms(curve).size(), 5u);
  // Re-splined edges become piecewise cubics: by mode, or by the variable.
  const auto arcs = polygonTrim(ixocct::cylinder(1.0, gp_Ax3(gp::XOY()), 0.0, 3.0, 0.0, 1.0, false).blob,
                                {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}});
  ASSERT_EQ(RefitCubicSpline(1, 0.001, arcs.data(), 1, &curve), 0);
  EXPECT_EQ(memberForms(curve)[0], 101);
  setenv("REFITSPLINE", "RefitCubicSplineXYZ", 1);
  ASSERT_EQ(RefitCubicSpline(0, 0.001, arcs.data(), 1, &curve), 0);
  EXPECT_EQ(memberForms(curve)[0], 101);
  setenv("REFITSPLINE", "RefitCubic", 1);
  ASSERT_EQ(RefitCubicSpline(0, 0.001, arcs.data(), 1, &curve), 0);
  EXPECT_EQ(memberForms(curve)[0], 110);
}

TEST_F(PsRetrim, LoopsLandWhereTheNewParametersPutThem) {
  // The plane z = 0 over [0, 10]^2 keeping [2, 8] x [2.5, 7.5] less the hole
  // [4, 6]^2, carried over to the plane over [-10, 10] x [0, 20]: x maps to
  // u = (x + 10) / 20 and y to v = y / 20.
  const auto old = ixocct::plane(0.0, 0.0, 10.0, 0.0, 10.0);
  const auto trimmed = ixtest::trimmed(old.blob, {{0.2f, 0.8f, 0.25f, 0.75f}, {0.4f, 0.6f, 0.4f, 0.6f}});
  auto fresh = ixocct::plane(0.0, -10.0, 10.0, 0.0, 20.0);
  std::vector<int32_t> result(200000, 0);
  const double tol = 0.001;
  ASSERT_EQ(SgmTrimSurfaceRetrim(trimmed.data(), fresh.blob.data(), fresh.blob.data(), tol, 42.0, result.data(),
                                 static_cast<long long>(result.size())),
            0);
  ASSERT_EQ(result[0], 1002);
  EXPECT_NEAR(GeomBlobReal(result.data(), 26), 42.0, 1e-5);
  const int32_t* d = result.data() + result[5] - 1;
  ASSERT_EQ(d[0], 2);
  const float rects[2][4] = {{0.6f, 0.9f, 0.125f, 0.375f}, {0.7f, 0.8f, 0.2f, 0.3f}};
  const int32_t* at = d + 6;
  for (int loop = 0; loop < 2; ++loop) {
    const int n = at[0];
    ASSERT_GT(n, 0);
    const float* r = rects[loop];
    for (int k = 0; k < n; ++k) {
      const int32_t* seg = at + 1 + 12 * k;
      for (int end = 0; end < 2; ++end) {
        // Segments lie in the new parent's parameters.
        const double u = GeomBlobReal(seg, end), v = GeomBlobReal(seg, 4 + end);
        const double off =
            std::min({std::fabs(u - r[0]), std::fabs(u - r[1]), std::fabs(v - r[2]), std::fabs(v - r[3])});
        EXPECT_LT(off, tol / 20) << loop << " " << k;
        EXPECT_GT(u, r[0] - tol / 20);
        EXPECT_LT(u, r[1] + tol / 20);
        EXPECT_GT(v, r[2] - tol / 20);
        EXPECT_LT(v, r[3] + tol / 20);
      }
    }
    at += 1 + 12 * n;
  }
}

// The parameters of the blob nearest to p: a grid search, then Gauss-Newton
// steps.
void nearestUv(const int32_t* blob, const double p[3], double* bu, double* bv) {
  double best = 1e300;
  constexpr int kGrid = 100;
  for (int i = 0; i <= kGrid; ++i)
    for (int j = 0; j <= kGrid; ++j) {
      double r[21] = {};
      int st = -1;
      SrfevlDbl(blob, double(i) / kGrid, double(j) / kGrid, 0, r, &st);
      const double d = std::hypot(r[0] - p[0], r[1] - p[1], r[2] - p[2]);
      if (st == 0 && d < best) best = d, *bu = double(i) / kGrid, *bv = double(j) / kGrid;
    }
  for (int it = 0; it < 30; ++it) {
    double r[21] = {};
    int st = -1;
    SrfevlDbl(blob, *bu, *bv, 1, r, &st);
    if (st != 0) return;
    const double d[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
    const double *su = r + 6, *sv = r + 9;
    const double a = su[0] * su[0] + su[1] * su[1] + su[2] * su[2], b = su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2],
                 c = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
    const double pu = su[0] * d[0] + su[1] * d[1] + su[2] * d[2], pv = sv[0] * d[0] + sv[1] * d[1] + sv[2] * d[2];
    const double det = a * c - b * b;
    if (!(det > 0)) return;
    *bu = std::clamp(*bu + (c * pu - b * pv) / det, 0.0, 1.0);
    *bv = std::clamp(*bv + (a * pv - b * pu) / det, 0.0, 1.0);
  }
}

// Whether (u, v), fractions of the trimming box, lies inside the outer loop
// and outside every hole: winding numbers about the loops' Hermite
// segments (in the parent's parameters), 32 chords a segment.
bool insideLoops(const int32_t* blob, double u, double v) {
  const int32_t* d = blob + blob[5] - 1;
  float box[4];
  GeomBlobGetReals(d, 2, box, 4);
  u = box[0] + u * (box[1] - box[0]), v = box[2] + v * (box[3] - box[2]);
  const int32_t* at = d + 6;
  bool inside = false;
  for (int loop = 0; loop < d[0]; ++loop) {
    const int n = at[0];
    double turn = 0.0;
    for (int k = 0; k < n; ++k) {
      float g[12];
      GeomBlobGetReals(at + 1 + 12 * k, 0, g, 12);
      for (int i = 0; i < 32; ++i) {
        const double t0 = i / 32.0, t1 = (i + 1) / 32.0;
        const double a0 = std::atan2(trimarea::hermite(g[4], g[5], g[6], g[7], t0) - v,
                                     trimarea::hermite(g[0], g[1], g[2], g[3], t0) - u);
        const double a1 = std::atan2(trimarea::hermite(g[4], g[5], g[6], g[7], t1) - v,
                                     trimarea::hermite(g[0], g[1], g[2], g[3], t1) - u);
        turn += std::remainder(a1 - a0, 2 * M_PI);
      }
    }
    const bool in = std::fabs(turn) > M_PI;
    if (loop == 0)
      inside = in;
    else if (in)
      inside = false;
    at += 1 + 12 * n;
  }
  return inside;
}

TEST_F(PsRetrim, ClosedSurfaceWhoseSeamLiesElsewhere) {
  // A full cylinder wall of radius 3 and height 4 (its seam edges the sides
  // u = 0 and u = 1 of the outer loop) with two holes, carried over to the
  // same cylinder turned so that its seam lies `turn` of a turn further on:
  // the outer loop encloses the whole wall less the holes (one of them
  // across the new seam at some turns), each hole's centre lies outside the
  // loops and the points beside the holes inside.
  constexpr double kR = 3.0, kH = 4.0;
  const auto old = ixocct::cylinder(kR, gp_Ax3(gp::XOY()), 0.0, 2 * M_PI, 0.0, kH, true);
  const std::array<float, 4> holes[2] = {{0.3f, 0.4f, 0.4f, 0.6f}, {0.55f, 0.7f, 0.2f, 0.35f}};
  const auto trimmed = ixtest::trimmed(old.blob, {{0.0f, 1.0f, 0.0f, 1.0f}, holes[0], holes[1]}, true);
  double holeArea = 0.0;
  for (const auto& h : holes) holeArea += (h[1] - h[0]) * 2 * M_PI * kR * (h[3] - h[2]) * kH;
  const double expected = 2 * M_PI * kR * kH - holeArea;
  for (double turn : {0.0, 0.35, 0.62, 0.9}) {
    SCOPED_TRACE(turn);
    const double a = 2 * M_PI * turn;
    auto fresh = ixocct::cylinder(kR, gp_Ax3(gp::Origin(), gp::DZ(), gp_Dir(std::cos(a), std::sin(a), 0)), 0.0,
                                  2 * M_PI, 0.0, kH, true);
    std::vector<int32_t> result(400000, 0);
    ASSERT_EQ(SgmTrimSurfaceRetrim(trimmed.data(), fresh.blob.data(), fresh.blob.data(), 1e-4, 1.0, result.data(),
                                   static_cast<long long>(result.size())),
              0);
    ASSERT_EQ(result[0], 1002);
    EXPECT_NEAR(trimarea::GreenArea(result.data()).trimmed() / expected, 1.0, 1e-5);

    // Each hole's centre lies outside, points beside the holes inside.
    for (const auto& h : holes) {
      const double angle = M_PI * (h[0] + h[1]), z = 0.5 * kH * (h[2] + h[3]);
      for (double off : {0.0, 0.12}) {
        const double p[3] = {kR * std::cos(angle + off * 2 * M_PI), kR * std::sin(angle + off * 2 * M_PI), z};
        double u = 0, v = 0;
        nearestUv(result.data(), p, &u, &v);
        EXPECT_EQ(insideLoops(result.data(), u, v), off != 0.0) << "at angle " << angle + off * 2 * M_PI;
        int code = 1;
        IN_OUT_ON_DBL(result.data(), &u, &v, &code);
        EXPECT_EQ(code, off != 0.0 ? 0 : -20) << "at angle " << angle + off * 2 * M_PI;
      }
    }
    // The in/out/on classification of seeded points against the winding
    // numbers, away from the loops; the box lies off [0, 1] where the new
    // seam cuts the wall elsewhere than the old.
    const int32_t* d = result.data() + result[5] - 1;
    if (turn != 0.0) {
      EXPECT_GT(std::fabs(GeomBlobReal(d, 2)), 0.01) << "the box starts off 0";
    }
    for (unsigned seed : {11u, 12u, 13u}) {
      std::mt19937 gen(seed);
      std::uniform_real_distribution<double> unit(0.0, 1.0);
      int compared = 0;
      for (int k = 0; k < 200; ++k) {
        const double u = unit(gen), v = unit(gen);
        const bool in = insideLoops(result.data(), u, v);
        bool clear = true;
        for (double du : {-2e-3, 2e-3})
          for (double dv : {-2e-3, 2e-3}) clear = clear && insideLoops(result.data(), u + du, v + dv) == in;
        if (!clear) continue;
        int code = 1;
        IN_OUT_ON_DBL(result.data(), &u, &v, &code);
        EXPECT_EQ(code, in ? 0 : -20) << "(" << u << ", " << v << ") seed " << seed;
        ++compared;
      }
      EXPECT_GT(compared, 150);
    }
  }
}

TEST_F(PsRetrim, RefusalsAndRoom) {
  const auto plane = ixocct::plane(0.0, 0.0, 10.0, 0.0, 10.0);
  auto fresh = plane;
  std::vector<int32_t> result(200000, 0);
  EXPECT_EQ(
      SgmTrimSurfaceRetrim(plane.blob.data(), fresh.blob.data(), fresh.blob.data(), 0.001, 1.0, result.data(), 200000),
      PS_RETRIM_NOT_TRIMMED);
  const auto trimmed = ixtest::trimmed(plane.blob, {{0.2f, 0.8f, 0.25f, 0.75f}});
  EXPECT_EQ(SgmTrimSurfaceRetrim(trimmed.data(), fresh.blob.data(), fresh.blob.data(), 0.001, 1.0, result.data(), 40),
            PS_RETRIM_MEMORY);
}

}  // namespace
}  // namespace psretrim_test
