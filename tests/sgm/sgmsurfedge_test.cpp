// Boundary curves of surfaces follow the surface's edges, and the planarity
// flag tells planes from curved surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurfedge.h"
#include "sgmtestblobs.h"

namespace {

using sgmtest::surfaceBlob;
using sgmtest::word;

// A bicubic Bezier patch (form 1009), control point (i along u, j along v).
std::vector<int32_t> patch() {
  std::vector<int32_t> d(48);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      d[4 * j + i] = word(static_cast<float>(i + 0.1 * j));
      d[16 + 4 * j + i] = word(static_cast<float>(j - 0.2 * i));
      d[32 + 4 * j + i] = word(static_cast<float>(std::cos(0.9 * i + 0.3 * j) + 0.25 * i * j));
    }
  return surfaceBlob(SGM_SURFACE_FORM_BEZIER_PATCH, 1, 1, d);
}

// The edge curve at t against the surface along that edge.
void expectOnEdge(const std::vector<int32_t>& surface, const int32_t* curve, int edge, double tol) {
  for (double t : {0.0, 0.3, 0.7, 1.0}) {
    double c[12] = {}, s[21] = {};
    int cs = -1, ss = -1;
    CrvevlDbl(curve, t, 0, c, &cs);
    ASSERT_EQ(cs, 0);
    const double u = edge == 0 ? 0.0 : (edge == 2 ? 1.0 : t), v = edge == 1 ? 1.0 : (edge == 3 ? 0.0 : t);
    SrfevlDbl(surface.data(), u, v, 0, s, &ss);
    ASSERT_EQ(ss, 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], s[k], tol) << "edge " << edge << " t " << t;
  }
}

TEST(SgmSurfaceEdges, IsoCurvesFollowEveryEdge) {
  std::vector<int32_t> sphere = surfaceBlob(SGM_SURFACE_FORM_SPHERE, 1, 1, {word(2.0f)});
  sphere[2] = 40686;
  for (int edge = 0; edge < 4; ++edge) {
    std::vector<int32_t> curve(static_cast<size_t>(SgmForm110Words(sphere[1])));
    EXPECT_EQ(SgmDbBuildSurfaceEdgeCurve(edge, 0.005f, 1, sphere.data(), curve.data()), 0);
    EXPECT_EQ(curve[0], 110);
    EXPECT_EQ(curve[1], SgmForm110Words(sphere[1]));
    EXPECT_EQ(curve[2], 40686);
    expectOnEdge(sphere, curve.data(), edge, 1e-12);
  }
}

TEST(SgmSurfaceEdges, PatchEdgesAreItsControlRowsAndTrimmedIsoCurves) {
  std::vector<int32_t> p = patch();
  for (int edge = 0; edge < 4; ++edge) {
    std::vector<int32_t> curve(33);
    EXPECT_EQ(SgmDbBuildSurfaceEdgeCurve(edge, 0.005f, -1, p.data(), curve.data()), 0);
    EXPECT_EQ(curve[0], 111);
    expectOnEdge(p, curve.data(), edge, 1e-5);
  }
  // A trim range [0.25, 1] in u: edge 0 is the iso-curve u = 0.25, whose
  // parameter runs over the v range.
  p[18] = word(0.25f);
  std::vector<int32_t> curve(33);
  ASSERT_EQ(SgmDbBuildPatchEdgeCurve(0.005f, 1, 0.0f, p.data(), 0, curve.data()), 0);
  std::vector<int32_t> full = patch();
  for (double t : {0.0, 0.4, 1.0}) {
    double c[12] = {}, s[21] = {};
    int st = 0;
    CrvevlDbl(curve.data(), t, 0, c, &st);
    SrfevlDbl(full.data(), 0.25, t, 0, s, &st);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], s[k], 1e-5) << t;
  }
  // Orientation code 4 runs both parameters backwards: edge 0 (u = 0) is
  // the stored patch's u = 1 run backwards.
  std::vector<int32_t> turned = patch();
  turned[4] = 4;
  ASSERT_EQ(SgmDbBuildPatchEdgeCurve(0.005f, 1, 0.0f, turned.data(), 0, curve.data()), 0);
  for (double t : {0.0, 0.6}) {
    double c[12] = {}, s[21] = {};
    int st = 0;
    CrvevlDbl(curve.data(), t, 0, c, &st);
    SrfevlDbl(full.data(), 1.0, 1.0 - t, 0, s, &st);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], s[k], 1e-5) << t;
  }
  std::vector<int32_t> sphere = surfaceBlob(SGM_SURFACE_FORM_SPHERE, 1, 1, {word(2.0f)});
  EXPECT_EQ(SgmDbBuildPatchEdgeCurve(0.005f, 1, 0.0f, sphere.data(), 0, curve.data()), SGM_STS_NOT_PATCH);
  EXPECT_EQ(SgmDbBuildPatchEdgeCurve(0.005f, 1, 0.0f, nullptr, 0, curve.data()), 38000003);
}

TEST(SgmSurfacePlanar, PlanesAndCurvedSurfaces) {
  struct Case {
    const char* name;
    std::vector<int32_t> blob;
    int planar;
  };
  // A flat bilinear B-spline (2 x 2 net, order 2) and a bent one.
  auto bilinear = [](float bend) {
    std::vector<int32_t> d = {2, 2, 2, 2, 0};
    for (float k : {0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 1.f}) d.push_back(word(k));
    const float pts[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, bend}};
    for (const auto& p : pts)
      for (float x : p) d.push_back(word(x));
    return surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, d);
  };
  std::vector<Case> cases = {
      {"plane", surfaceBlob(SGM_SURFACE_FORM_PLANE), 1},
      {"flat bspline", bilinear(0.0f), 1},
      {"bent bspline", bilinear(0.5f), 0},
      {"sphere", surfaceBlob(SGM_SURFACE_FORM_SPHERE, 1, 1, {word(2.0f)}), 0},
      {"cylinder", surfaceBlob(SGM_SURFACE_FORM_CYLINDER, 1, 1, {word(2.0f)}), 0},
      {"patch", patch(), 0},
  };
  for (Case& c : cases) {
    int flag = -1;
    EXPECT_EQ(SgmCalcSurfacePlanar(c.blob.data(), 0.001f, &flag), 0) << c.name;
    EXPECT_EQ(flag, c.planar) << c.name;
  }
  // A degenerate normal at the middle: not planar. A cylinder of radius 0.
  std::vector<int32_t> thin = surfaceBlob(SGM_SURFACE_FORM_CYLINDER, 1, 1, {word(0.0f)});
  int flag = -1;
  EXPECT_EQ(SgmCalcSurfacePlanar(thin.data(), 0.001f, &flag), 0);
  EXPECT_EQ(flag, 0);
  // A surface that cannot be evaluated.
  std::vector<int32_t> bad = surfaceBlob(1033, 1, 1, {0});
  EXPECT_EQ(SgmCalcSurfacePlanar(bad.data(), 0.001f, &flag), 38000451);
}

// A rational Bezier network (form 1007) of one bicubic patch in the plane z = 0 whose inner
// control point (1, 1) is lifted by `lift`: its control points decide, within the tolerance.
TEST(SgmSurfacePlanar, BezierNetworkByItsControlPoints) {
  auto net = [](float lift, int rational) {
    std::vector<int32_t> d = {4, 4, 1, 1, rational};
    for (float x : {0.f, 1.f, 0.f, 1.f, 1.f, 3.f, 3.f, 1.f, 1.f, 3.f, 3.f, 1.f}) d.push_back(word(x));
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        for (float x : {static_cast<float>(i), 2.0f * static_cast<float>(j), i == 1 && j == 1 ? lift : 0.0f})
          d.push_back(word(x));
        if (rational == 1) d.push_back(word(1.0f + 0.1f * static_cast<float>(i)));
      }
    return surfaceBlob(SGM_SURFACE_FORM_BEZIER_NET, 1, 1, d);
  };
  // Lifted by 0.8 of the tolerance the points lie within it, though the surface at the inner
  // Gauss points is off its plane by more than a tenth of the tolerance; by 3 it is not planar.
  const struct {
    float lift;
    int rational, planar;
  } cases[] = {{0.0f, 0, 1}, {0.0008f, 0, 1}, {0.003f, 0, 0}, {0.0f, 1, 1}, {0.0008f, 1, 1}, {0.003f, 1, 0}};
  for (const auto& c : cases) {
    const std::vector<int32_t> blob = net(c.lift, c.rational);
    double r[21] = {};
    int st = -1;
    SrfevlDbl(blob.data(), 1.0 / 3.0, 1.0 / 3.0, 0, r, &st);
    ASSERT_EQ(st, 0);
    if (c.lift == 0.0008f) {
      EXPECT_GT(std::fabs(r[2]), 0.0001) << "the surface itself leaves the plane";
    }
    int flag = -1;
    EXPECT_EQ(SgmCalcSurfacePlanar(blob.data(), 0.001f, &flag), 0);
    EXPECT_EQ(flag, c.planar) << "lift " << c.lift << " rational " << c.rational;
  }
}

}  // namespace

namespace {

TEST(SgmSurfaceVertices, BoundaryVertexCountsByForm) {
  int count = -1;
  std::vector<int32_t> plane = surfaceBlob(SGM_SURFACE_FORM_PLANE);
  EXPECT_EQ(SgmBlobBoundaryVertexCount(plane.data(), &count), 0);
  EXPECT_EQ(count, 4);
  // The holed plane: a square loop and a square hole.
  std::vector<int32_t> holed = sgmtest::holedPlane();
  EXPECT_EQ(SGM_BLOB_BOUNDARY_VERTEX_COUNT(holed.data(), &count), 0);
  EXPECT_EQ(count, 8);
  std::vector<int32_t> parent = surfaceBlob(1035, 1, 1, {0, 0, 0});
  EXPECT_EQ(SgmBlobBoundaryVertexCount(parent.data(), &count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(SgmBlobBoundaryVertexCount(nullptr, &count), 1);
}

}  // namespace
